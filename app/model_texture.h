// The texture a model's material names, made from its image file.
#pragma once

#include "zentu/d3d8.h"

namespace zentu {

// D3DXCreateTextureFromFileA for a material's file name (which may be null): a negative result
// leaves the material untextured.
HRESULT CreateModelTexture(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture);

}  // namespace zentu
