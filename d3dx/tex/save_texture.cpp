// Saving surfaces and textures as image files: lock, convert to the format the file type stores
// (DDS keeps the stored bytes of every level and face), encode, then write the file in one go.
#include <new>

#include "d3dx/blt/blit.h"
#include "d3dx/blt/image_lock.h"
#include "d3dx/core/ref.h"
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/save_image.h"
#include "platform/system/no_throw.h"

namespace zentu {
namespace {

// Accepts every enumerator from D3DXIFF_BMP through D3DXIFF_DIB. This includes DDS, which callers
// route separately, and every type the switch below handles.
bool KnownFileType(D3DXIMAGE_FILEFORMAT type) {
  return type >= D3DXIFF_BMP && type <= D3DXIFF_DIB;
}

// Converts the region of `source` (its first slice) to the format `type` stores and encodes it.
HRESULT EncodeFlat(std::vector<BYTE>& out, D3DXIMAGE_FILEFORMAT type, const ImageDesc& source) {
  // D3DFMT_UNKNOWN here means the file type cannot store this format, so the save is refused
  // before anything is allocated.
  const D3DFORMAT format = StoredFormat(type, source.Format, source.Palette);
  if (format == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
  const UINT width = BoxWidth(source.Region), height = BoxHeight(source.Region);
  // Rows are tightly packed; for example, width 100 in D3DFMT_R8G8B8 gives a pitch of 300. The
  // 32-bit limit exists because ImageDesc and PixelRows hold the pitch as UINT.
  const uint64_t pitch = uint64_t(width) * (GetPixelFormatInfo(format)->bitsPerPixel / 8);
  if (pitch > 0xFFFFFFFFu) return D3DERR_INVALIDCALL;
  // A failed allocation throws std::bad_alloc, which SaveInto turns into E_OUTOFMEMORY.
  std::vector<BYTE> pixels(size_t(pitch) * height);
  ImageDesc dest;
  dest.Bits = pixels.data();
  dest.Format = format;
  dest.RowPitch = UINT(pitch);
  // The destination starts at the origin even when the source region is an offset rectangle.
  dest.Extent = dest.Region = {0, 0, width, height, 0, 1};
  dest.Palette = source.Palette;
  ImageDesc slice = source;
  // Narrowing the region to one slice means a volume contributes only its front slice.
  slice.Region.Back = slice.Region.Front + 1;
  // The sizes are equal, so the blit only converts format and no filter is needed.
  const HRESULT hr = Blit(dest, slice, D3DX_FILTER_NONE);
  if (FAILED(hr)) return hr;

  PixelRows rows;
  rows.format = format;
  rows.bits = pixels.data();
  rows.width = width;
  rows.height = height;
  rows.rowPitch = UINT(pitch);
  // The palette travels on so that P8 writers can emit it; it may be null.
  rows.palette = source.Palette;
  switch (type) {
    case D3DXIFF_BMP:
      return WriteBmp(rows, true, out);
    case D3DXIFF_DIB:
      return WriteBmp(rows, false, out);
    case D3DXIFF_TGA:
      return WriteTga(rows, out);
    case D3DXIFF_PNG:
      return WritePng(rows, out);
    case D3DXIFF_JPG:
      return WriteJpeg(rows, kJpegQuality, out);
    case D3DXIFF_PPM:
      return WritePpm(rows, out);
    default:
      return D3DERR_INVALIDCALL;
  }
}

HRESULT SaveSurface(std::vector<BYTE>& out, D3DXIMAGE_FILEFORMAT type, IDirect3DSurface8* surface,
                    const PALETTEENTRY* palette, const RECT* rect) {
  D3DSURFACE_DESC desc = {};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  // With no rect, the whole surface is saved.
  D3DBOX region = {0, 0, desc.Width, desc.Height, 0, 1};
  if (rect) {
    // The rectangle must be non-empty and lie within the surface, with right and bottom exclusive.
    // For example, {0, 0, 64, 32} passes on a 64×64 surface, but {0, 0, 65, 32} does not.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        UINT(rect->right) > desc.Width || UINT(rect->bottom) > desc.Height)
      return D3DERR_INVALIDCALL;
    region = {UINT(rect->left), UINT(rect->top), UINT(rect->right), UINT(rect->bottom), 0, 1};
  }
  SurfaceLock lock;
  ImageDesc image;
  // `image` describes memory held by `lock`, which lives to the end of the function, past all
  // encoding.
  hr = lock.LockImage(&image, surface, palette, nullptr, 0, kLockReadOnly);
  if (FAILED(hr)) return hr;
  // Overriding the region after locking restricts both encoders to the rectangle.
  image.Region = region;
  if (type != D3DXIFF_DDS) return EncodeFlat(out, type, image);
  // A DDS file from a surface holds one level, sized to the region rather than the surface.
  const D3DFORMAT stored = DdsStoredFormat(desc.Format);
  hr = WriteDdsHeader(out, stored, BoxWidth(region), BoxHeight(region), 1, 1, D3DRTYPE_TEXTURE, palette);
  if (FAILED(hr)) return hr;
  return WriteDdsLevel(out, stored, image);
}

// Unlike SaveSurface, the whole level is appended, with the region set by LockImage.
HRESULT AppendSurfaceLevel(std::vector<BYTE>& out, D3DFORMAT stored, IDirect3DSurface8* surface,
                           const PALETTEENTRY* palette) {
  SurfaceLock lock;
  ImageDesc image;
  const HRESULT hr = lock.LockImage(&image, surface, palette, nullptr, 0, kLockReadOnly);
  if (FAILED(hr)) return hr;
  return WriteDdsLevel(out, stored, image);
}

HRESULT AppendVolumeLevel(std::vector<BYTE>& out, D3DFORMAT stored, IDirect3DVolume8* volume,
                          const PALETTEENTRY* palette) {
  VolumeLock lock;
  ImageDesc image;
  const HRESULT hr = lock.LockImage(&image, volume, palette, nullptr, 0, kLockReadOnly);
  if (FAILED(hr)) return hr;
  return WriteDdsLevel(out, stored, image);
}

// The header takes size and format from level 0. Levels then follow in order; for cubes, each
// face's full chain is written before the next face.
HRESULT SaveTextureDds(std::vector<BYTE>& out, IDirect3DBaseTexture8* base, const PALETTEENTRY* palette) {
  const D3DRESOURCETYPE type = base->GetType();
  const UINT levels = base->GetLevelCount();
  HRESULT hr = D3D_OK;
  if (type == D3DRTYPE_VOLUMETEXTURE) {
    auto* texture = static_cast<IDirect3DVolumeTexture8*>(base);
    D3DVOLUME_DESC desc = {};
    if (FAILED(hr = texture->GetLevelDesc(0, &desc))) return hr;
    const D3DFORMAT stored = DdsStoredFormat(desc.Format);
    hr = WriteDdsHeader(out, stored, desc.Width, desc.Height, desc.Depth, levels, type, palette);
    // A failed header or level stops the loop, and that failure is returned.
    for (UINT l = 0; l < levels && SUCCEEDED(hr); ++l) {
      Ref<IDirect3DVolume8> volume;
      hr = texture->GetVolumeLevel(l, volume.Put());
      if (SUCCEEDED(hr)) hr = AppendVolumeLevel(out, stored, volume.Get(), palette);
    }
    return hr;
  }
  // Any other resource type is refused without writing anything.
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_CUBETEXTURE) return D3DERR_INVALIDCALL;
  const bool cube = type == D3DRTYPE_CUBETEXTURE;
  D3DSURFACE_DESC desc = {};
  hr = cube ? static_cast<IDirect3DCubeTexture8*>(base)->GetLevelDesc(0, &desc)
            : static_cast<IDirect3DTexture8*>(base)->GetLevelDesc(0, &desc);
  if (FAILED(hr)) return hr;
  const D3DFORMAT stored = DdsStoredFormat(desc.Format);
  hr = WriteDdsHeader(out, stored, desc.Width, desc.Height, 1, levels, type, palette);
  // Faces 0 to 5 are passed as D3DCUBEMAP_FACES values, in enumeration order.
  for (UINT face = 0; face < (cube ? 6u : 1u) && SUCCEEDED(hr); ++face)
    for (UINT l = 0; l < levels && SUCCEEDED(hr); ++l) {
      Ref<IDirect3DSurface8> surface;
      hr = cube ? static_cast<IDirect3DCubeTexture8*>(base)->GetCubeMapSurface(D3DCUBEMAP_FACES(face), l,
                                                                               surface.Put())
                : static_cast<IDirect3DTexture8*>(base)->GetSurfaceLevel(l, surface.Put());
      if (SUCCEEDED(hr)) hr = AppendSurfaceLevel(out, stored, surface.Get(), palette);
    }
  return hr;
}

// The flat file types hold one image: the top level (of the positive-X face; the first slice).
HRESULT SaveTextureFlat(std::vector<BYTE>& out, D3DXIMAGE_FILEFORMAT type, IDirect3DBaseTexture8* base,
                        const PALETTEENTRY* palette) {
  // Only level 0 is saved; lower levels are never read.
  HRESULT hr = D3D_OK;
  switch (base->GetType()) {
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE: {
      Ref<IDirect3DSurface8> surface;
      hr = base->GetType() == D3DRTYPE_TEXTURE
               ? static_cast<IDirect3DTexture8*>(base)->GetSurfaceLevel(0, surface.Put())
               : static_cast<IDirect3DCubeTexture8*>(base)->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0,
                                                                              surface.Put());
      if (FAILED(hr)) return hr;
      // A null rect saves the whole top level.
      return SaveSurface(out, type, surface.Get(), palette, nullptr);
    }
    case D3DRTYPE_VOLUMETEXTURE: {
      Ref<IDirect3DVolume8> volume;
      hr = static_cast<IDirect3DVolumeTexture8*>(base)->GetVolumeLevel(0, volume.Put());
      if (FAILED(hr)) return hr;
      VolumeLock lock;
      ImageDesc image;
      hr = lock.LockImage(&image, volume.Get(), palette, nullptr, 0, kLockReadOnly);
      if (FAILED(hr)) return hr;
      // EncodeFlat narrows the volume's region to its front slice.
      return EncodeFlat(out, type, image);
    }
    default:
      return D3DERR_INVALIDCALL;
  }
}

// Runs `save` into a fresh buffer that replaces `out` only on success; no exception leaves.
template <class Save>
HRESULT SaveInto(std::vector<BYTE>& out, Save save) {
  // `bytes` is local, so a half-written file never reaches `out`.
  try {
    std::vector<BYTE> bytes;
    const HRESULT hr = save(bytes);
    // The caller's buffer changes only on success.
    if (SUCCEEDED(hr)) out.swap(bytes);
    // Any success code is reported as D3D_OK.
    return FAILED(hr) ? hr : D3D_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

// Null surfaces and unknown file types are refused before any buffer is built.
HRESULT SaveSurfaceToMemory(std::vector<BYTE>& out, D3DXIMAGE_FILEFORMAT type, IDirect3DSurface8* surface,
                            const PALETTEENTRY* palette, const RECT* rect) {
  if (!surface || !KnownFileType(type)) return D3DERR_INVALIDCALL;
  return SaveInto(out,
                  [&](std::vector<BYTE>& bytes) { return SaveSurface(bytes, type, surface, palette, rect); });
}

HRESULT SaveTextureToMemory(std::vector<BYTE>& out, D3DXIMAGE_FILEFORMAT type, IDirect3DBaseTexture8* texture,
                            const PALETTEENTRY* palette) {
  if (!texture || !KnownFileType(type)) return D3DERR_INVALIDCALL;
  return SaveInto(out, [&](std::vector<BYTE>& bytes) {
    // Only DDS keeps every level and face; the flat types hold one image.
    return type == D3DXIFF_DDS ? SaveTextureDds(bytes, texture, palette)
                               : SaveTextureFlat(bytes, type, texture, palette);
  });
}

}  // namespace zentu

// The file is built fully in memory first, so an encoding failure leaves any existing file at the
// path untouched.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               LPDIRECT3DSURFACE8 pSrcSurface, const PALETTEENTRY* pSrcPalette,
                               const RECT* pSrcRect) try {
  // An empty name is refused like a null one.
  if (!pDestFile || !*pDestFile) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  const HRESULT hr = zentu::SaveSurfaceToMemory(bytes, DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
  return FAILED(hr) ? hr : zentu::ReplaceFile(pDestFile, bytes);
} catch (...) {
  // No exception crosses this API boundary; any exception becomes an HRESULT.
  return zentu::ResultOfException();
}

HRESULT D3DXSaveTextureToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               LPDIRECT3DBASETEXTURE8 pSrcTexture, const PALETTEENTRY* pSrcPalette) try {
  if (!pDestFile || !*pDestFile) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  const HRESULT hr = zentu::SaveTextureToMemory(bytes, DestFormat, pSrcTexture, pSrcPalette);
  return FAILED(hr) ? hr : zentu::ReplaceFile(pDestFile, bytes);
} catch (...) {
  return zentu::ResultOfException();
}
