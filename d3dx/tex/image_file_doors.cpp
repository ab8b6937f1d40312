// Image files without a texture: their information, and loading one into an existing surface.
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/tex_internal.h"
#include "platform/system/mapped_file.h"
#include "platform/system/no_throw.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// The whole file is decoded only to describe it. The information goes to a local first, so *out is
// written only when decoding succeeds. The decoded image is freed when it goes out of scope.
HRESULT ImageInfo(const void* data, size_t size, D3DXIMAGE_INFO* out) {
  if (!data || size == 0 || !out) return D3DERR_INVALIDCALL;
  DecodedImage image;
  D3DXIMAGE_INFO info = {};
  const HRESULT hr = LoadImageFromMemory(image, data, size, &info);
  if (SUCCEEDED(hr)) *out = info;
  return hr;
}

// The file is decoded, the source rectangle is checked against the top level's size, and then the
// top level's pixels, format, pitch and palette go to D3DXLoadSurfaceFromMemory for conversion.
// Further mip levels and cube faces are decoded but not used here.
HRESULT LoadSurfaceFromImageFile(IDirect3DSurface8* surface, const PALETTEENTRY* destPalette,
                                 const RECT* destRect, const void* data, size_t size, const RECT* srcRect,
                                 DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* out) {
  if (!surface || !data || size == 0) return D3DERR_INVALIDCALL;
  DecodedImage image;
  D3DXIMAGE_INFO info = {};
  HRESULT hr = LoadImageFromMemory(image, data, size, &info);
  if (FAILED(hr)) return hr;
  // The file information is handed back even if the rectangle check or the conversion below then
  // fails.
  if (out) *out = info;
  // With no source rectangle, the whole decoded image is copied.
  RECT rect = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
  if (srcRect) {
    // Negative, inverted or out-of-bounds rectangles are refused. Because left and top are checked
    // to be non-negative and no larger than right and bottom, the unsigned casts are on
    // non-negative values. For a 64×32 image, {0, 0, 64, 33} fails because bottom 33 exceeds
    // height 32.
    if (srcRect->left < 0 || srcRect->top < 0 || srcRect->left > srcRect->right ||
        srcRect->top > srcRect->bottom || static_cast<UINT>(srcRect->right) > image.width ||
        static_cast<UINT>(srcRect->bottom) > image.height)
      return D3DERR_INVALIDCALL;
    rect = *srcRect;
  }
  hr = D3DXLoadSurfaceFromMemory(surface, destPalette, destRect, image.pixels, image.format, image.rowPitch,
                                 image.palette, &rect, filter, colorKey);
  // Any success code from the conversion is reported as D3D_OK.
  return FAILED(hr) ? hr : D3D_OK;
}

}  // namespace
}  // namespace zentu

// Each exported entry point catches every exception and turns it into an HRESULT through
// ResultOfException, so no exception leaves the API.
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo) try {
  return zentu::ImageInfo(pSrcData, SrcDataSize, pSrcInfo);
} catch (...) {
  return zentu::ResultOfException();
}

// The output pointer is checked before the file is mapped, so a bad call opens nothing.
HRESULT D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo) try {
  if (!pSrcInfo) return D3DERR_INVALIDCALL;
  zentu::MappedFile mapped;
  const HRESULT hr = mapped.Open(pSrcFile);
  if (FAILED(hr)) return hr;
  // Constructed only once the file has opened, and it stays in scope for the whole decode below.
  zentu::RefusalSource source(pSrcFile);
  // The mapping stays open until this returns. That matters, because decoded pixels may point
  // straight into the mapped bytes.
  return zentu::ImageInfo(mapped.Data(), mapped.Size(), pSrcInfo);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette,
                                        const RECT* pDestRect, LPCVOID pSrcData, UINT SrcDataSize,
                                        const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo) try {
  return zentu::LoadSurfaceFromImageFile(pDestSurface, pDestPalette, pDestRect, pSrcData, SrcDataSize,
                                         pSrcRect, Filter, ColorKey, pSrcInfo);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette,
                                 const RECT* pDestRect, LPCSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                 D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo) try {
  // The surface is checked before the file is opened, so a null destination does no file work.
  if (!pDestSurface) return D3DERR_INVALIDCALL;
  zentu::MappedFile mapped;
  const HRESULT hr = mapped.Open(pSrcFile);
  if (FAILED(hr)) return hr;
  zentu::RefusalSource source(pSrcFile);
  return zentu::LoadSurfaceFromImageFile(pDestSurface, pDestPalette, pDestRect, mapped.Data(), mapped.Size(),
                                         pSrcRect, Filter, ColorKey, pSrcInfo);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 pDevice, UINT* pWidth, UINT* pHeight,
                                     UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool) try {
  // Depth is passed as null because a texture has only width and height.
  return zentu::CheckResourceRequirements(pDevice, Usage, pWidth, pHeight, nullptr, pNumMipLevels, pFormat,
                                          Pool, D3DRTYPE_TEXTURE);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXCreateTexture(LPDIRECT3DDEVICE8 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE8* ppTexture) try {
  if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
  // D3DX_DEFAULT usage is treated as no usage flags before the requirements check sees it.
  if (Usage == D3DX_DEFAULT) Usage = 0;
  // Width, height, mip count and format are passed by address and may be changed in place; the
  // texture below is created from the values as they stand after this call.
  HRESULT hr = zentu::CheckResourceRequirements(pDevice, Usage, &Width, &Height, nullptr, &MipLevels, &Format,
                                                Pool, D3DRTYPE_TEXTURE);
  if (FAILED(hr)) return hr;
  return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture);
} catch (...) {
  return zentu::ResultOfException();
}
