// What the texture-creation files share: the size, level and format rule and the one routine that
// makes plain, volume and cube textures from image-file bytes.
#pragma once

#include <cstddef>

#include "zentu/d3dx_tex.h"

namespace zentu {

// Fits a wanted size, level count and format to the device (`type` is the resource type). Every
// pointer may be null: it then reads as D3DX_DEFAULT (the format as D3DFMT_UNKNOWN) and receives
// nothing. D3D_OK; D3DERR_INVALIDCALL for a null device, usage bits outside 0x20B or a pool above
// 3; D3DERR_NOTAVAILABLE when the device accepts no format close to the wanted one; or a device
// failure. The device is only used during the call.
HRESULT CheckResourceRequirements(IDirect3DDevice8* device, DWORD usage, UINT* width, UINT* height,
                                  UINT* depth, UINT* levels, D3DFORMAT* format, D3DPOOL pool,
                                  D3DRESOURCETYPE type);

// Decodes an image file held in memory and makes from it a texture (type D3DRTYPE_TEXTURE), volume
// texture (D3DRTYPE_VOLUMETEXTURE) or cube texture (D3DRTYPE_CUBETEXTURE), or the kind the file holds
// when `type` is D3DX_DEFAULT. On success *resource receives a new reference that the caller owns;
// on failure it is left untouched. `info`, when given, is filled once the data has been decoded, and
// stays filled if a later step fails; `palette`, when given, receives 256 entries. The device and the
// data are only used during the call.
HRESULT CreateResourceFromFileInMemory(IDirect3DDevice8* device, const void* data, size_t size, UINT width,
                                       UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                       D3DXIMAGE_INFO* info, PALETTEENTRY* palette, DWORD type,
                                       IDirect3DBaseTexture8** resource);

}  // namespace zentu
