// Texture creation for models: the library's file form, with the model loader's defaults.
#include "app/model_texture.h"

#include "zentu/d3dx_tex.h"

namespace zentu {

HRESULT CreateModelTexture(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture) {
  *texture = nullptr;
  return D3DXCreateTextureFromFileA(device, fileName, texture);
}

}  // namespace zentu
