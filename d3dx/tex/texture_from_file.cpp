// The public doors to texture creation from image files: plain, cube and volume textures, from a
// file name (mapped read-only for the call) or from bytes in memory.
#include "d3dx/tex/tex_internal.h"
#include "platform/system/mapped_file.h"
#include "platform/system/no_throw.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// Hands the reference in `out` to *typed only on success, so a failure leaves the caller's pointer.
template <class T>
HRESULT CreateTyped(IDirect3DDevice8* device, const void* data, size_t size, UINT width, UINT height,
                    UINT depth, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                    DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                    D3DRESOURCETYPE type, T** typed) {
  // A null output pointer is refused before any data is decoded.
  if (!typed) return D3DERR_INVALIDCALL;
  IDirect3DBaseTexture8* out = nullptr;
  // The texture kind follows `type`; `out` receives a new reference only on success.
  const HRESULT hr =
      CreateResourceFromFileInMemory(device, data, size, width, height, depth, levels, usage, format, pool,
                                     filter, mipFilter, colorKey, info, palette, type, &out);
  // The cast relies on the requested `type` matching T, as each caller below pairs
  // D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE or D3DRTYPE_VOLUMETEXTURE with its interface.
  if (SUCCEEDED(hr)) *typed = static_cast<T*>(out);
  return hr;
}

// Maps `file` for the length of `create`, which receives the bytes.
template <class Create>
HRESULT WithMappedFile(LPCSTR file, Create create) {
  // The mapping stays open until this function returns, so the bytes passed to `create` are valid
  // throughout.
  MappedFile mapped;
  const HRESULT hr = mapped.Open(file);
  // An open failure is returned unchanged, and `create` never runs.
  if (FAILED(hr)) return hr;
  // `source` is constructed only after the file opened and stays in scope for the whole of
  // `create`.
  RefusalSource source(file);
  // Data is only used during the call, so nothing keeps the mapping past its closing.
  return create(mapped.Data(), mapped.Size());
}

}  // namespace
}  // namespace zentu

using zentu::CreateTyped;
using zentu::WithMappedFile;

// A plain texture is one slice deep, so depth 1 is passed.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE8* ppTexture) try {
  // SrcDataSize is a UINT, widened to size_t for the reader.
  return CreateTyped(pDevice, pSrcData, SrcDataSize, Width, Height, 1, MipLevels, Usage, Format, Pool, Filter,
                     MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_TEXTURE, ppTexture);
} catch (...) {
  // Function-try-block: an exception from any step becomes an HRESULT rather than leaving the API.
  return zentu::ResultOfException();
}

// Defaults: size, levels and both filters are D3DX_DEFAULT; usage is 0 with an unknown format, the
// managed pool and no colour key; no info or palette is requested.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          LPDIRECT3DTEXTURE8* ppTexture) try {
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
} catch (...) {
  return zentu::ResultOfException();
}

// Same as the in-memory form, except the bytes come from the mapped file.
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     LPDIRECT3DTEXTURE8* ppTexture) try {
  // The lambda captures the arguments by reference and runs while the file is mapped.
  return WithMappedFile(pSrcFile, [&](const BYTE* data, size_t size) {
    return CreateTyped(pDevice, data, size, Width, Height, 1, MipLevels, Usage, Format, Pool, Filter,
                       MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_TEXTURE, ppTexture);
  });
} catch (...) {
  return zentu::ResultOfException();
}

// Passes the same defaults as the short in-memory door, reading from a file instead.
HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile,
                                   LPDIRECT3DTEXTURE8* ppTexture) try {
  return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                      nullptr, ppTexture);
} catch (...) {
  return zentu::ResultOfException();
}

// Cube faces are square: Size is used for both width and height, with depth 1.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                UINT Size, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY* pPalette,
                                                LPDIRECT3DCUBETEXTURE8* ppCubeTexture) try {
  return CreateTyped(pDevice, pSrcData, SrcDataSize, Size, Size, 1, MipLevels, Usage, Format, Pool, Filter,
                     MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_CUBETEXTURE, ppCubeTexture);
} catch (...) {
  return zentu::ResultOfException();
}

// The file form of the cube door; Size again fills both width and height.
HRESULT D3DXCreateCubeTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Size,
                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                         D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                         LPDIRECT3DCUBETEXTURE8* ppCubeTexture) try {
  return WithMappedFile(pSrcFile, [&](const BYTE* data, size_t size) {
    return CreateTyped(pDevice, data, size, Size, Size, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter,
                       ColorKey, pSrcInfo, pPalette, D3DRTYPE_CUBETEXTURE, ppCubeTexture);
  });
} catch (...) {
  return zentu::ResultOfException();
}

// Cube defaults: Size and levels are D3DX_DEFAULT, the format is left to the file and device, and
// the pool is managed.
HRESULT D3DXCreateCubeTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile,
                                       LPDIRECT3DCUBETEXTURE8* ppCubeTexture) try {
  return D3DXCreateCubeTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                          ppCubeTexture);
} catch (...) {
  return zentu::ResultOfException();
}

// Only the volume doors pass a caller's Depth through; the others fix it at 1.
HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData,
                                                  UINT SrcDataSize, UINT Width, UINT Height, UINT Depth,
                                                  UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                  D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                  LPDIRECT3DVOLUMETEXTURE8* ppVolumeTexture) try {
  return CreateTyped(pDevice, pSrcData, SrcDataSize, Width, Height, Depth, MipLevels, Usage, Format, Pool,
                     Filter, MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_VOLUMETEXTURE,
                     ppVolumeTexture);
} catch (...) {
  return zentu::ResultOfException();
}

// The file form of the volume door, with Depth passed through unchanged.
HRESULT D3DXCreateVolumeTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width,
                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                           D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                           PALETTEENTRY* pPalette,
                                           LPDIRECT3DVOLUMETEXTURE8* ppVolumeTexture) try {
  // The mapping is released when WithMappedFile returns, after the texture has been created.
  return WithMappedFile(pSrcFile, [&](const BYTE* data, size_t size) {
    return CreateTyped(pDevice, data, size, Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter,
                       MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_VOLUMETEXTURE, ppVolumeTexture);
  });
} catch (...) {
  return zentu::ResultOfException();
}

// Volume defaults include Depth as D3DX_DEFAULT, leaving the depth to the file.
HRESULT D3DXCreateVolumeTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile,
                                         LPDIRECT3DVOLUMETEXTURE8* ppVolumeTexture) try {
  return D3DXCreateVolumeTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                            D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                            D3DX_DEFAULT, 0, nullptr, nullptr, ppVolumeTexture);
} catch (...) {
  return zentu::ResultOfException();
}
