// CreateResourceFromFileInMemory: decodes an image file, decides the texture's size, levels and format
// against the device, creates a plain, volume or cube texture, fills the levels the file holds
// through the surface loader and builds the others by filtering. A JPEG whose texture keeps its size
// and format is decoded straight into the top level, without a buffer of its own and a copy.
#include <cstring>

#include "d3dx/core/ref.h"
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/jpeg_rows.h"
#include "d3dx/tex/tex_internal.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

constexpr DWORD kDefaultFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
constexpr DWORD kDefaultMipFilter = D3DX_FILTER_BOX;
constexpr UINT kCubeFaces = 6;

UINT CountLevels(const DecodedImage* image) {
  UINT n = 0;
  for (; image; image = image->nextLevel) ++n;
  return n;
}

UINT CountFaces(const DecodedImage* image) {
  UINT n = 0;
  for (; image; image = image->nextFace) ++n;
  return n;
}

// The format asked of the device when the caller left it to the file (D3DFMT_UNKNOWN).
D3DFORMAT FormatFromImage(const DecodedImage& top, D3DCOLOR colorKey, D3DPOOL pool) {
  D3DFORMAT f = top.format;
  if (colorKey != 0) {
    const PixelFormatInfo* info = GetPixelFormatInfo(f);
    const bool keyable =
        info->kind == kKindColor || info->kind == kKindPalette || info->kind == kKindLuminance;
    if (keyable && info->channelBits[kSlotAlpha] == 0) {
      // A keyed colour becomes transparent, so the texture needs at least one bit of alpha.
      PixelFormatInfo wanted = *info;
      wanted.format = 0;
      wanted.channelBits[kSlotAlpha] = 1;
      const D3DFORMAT keyed = FindClosestFormat(wanted, nullptr, nullptr);
      if (keyed != D3DFMT_UNKNOWN) f = keyed;
    }
  }
  f = ToExternalFormat(f);
  if (pool != D3DPOOL_SCRATCH && f == D3DFMT_R8G8B8) f = D3DFMT_X8R8G8B8;
  return f;
}

HRESULT CreateByType(IDirect3DDevice8* device, DWORD type, UINT width, UINT height, UINT depth, UINT levels,
                     DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DBaseTexture8** out) {
  HRESULT hr;
  if (type == D3DRTYPE_VOLUMETEXTURE) {
    IDirect3DVolumeTexture8* t = nullptr;
    hr = device->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, &t);
    *out = t;
  } else if (type == D3DRTYPE_CUBETEXTURE) {
    IDirect3DCubeTexture8* t = nullptr;
    hr = device->CreateCubeTexture(width, levels, usage, format, pool, &t);
    *out = t;
  } else {
    IDirect3DTexture8* t = nullptr;
    hr = device->CreateTexture(width, height, levels, usage, format, pool, &t);
    *out = t;
  }
  return hr;
}

struct LevelLoad {
  IDirect3DBaseTexture8* target;
  DWORD type;
  UINT face;
  const PALETTEENTRY* destPalette;
  const PALETTEENTRY* workingPalette;
  DWORD filter;
  D3DCOLOR colorKey;
};

// Loads `image` into level `level` of face `face` of the target, scaled to the level's size.
HRESULT LoadLevel(const LevelLoad& load, UINT level, const DecodedImage& image) {
  if (load.type == D3DRTYPE_VOLUMETEXTURE) {
    Ref<IDirect3DVolume8> volume;
    HRESULT hr = static_cast<IDirect3DVolumeTexture8*>(load.target)->GetVolumeLevel(level, volume.Put());
    if (FAILED(hr)) return hr;
    hr = D3DXLoadVolumeFromMemory(volume.Get(), load.destPalette, nullptr, image.pixels, image.format,
                                  image.rowPitch, image.slicePitch, load.workingPalette, &image.box,
                                  load.filter, load.colorKey);
    return FAILED(hr) ? hr : D3D_OK;
  }
  Ref<IDirect3DSurface8> surface;
  HRESULT hr = load.type == D3DRTYPE_CUBETEXTURE
                   ? static_cast<IDirect3DCubeTexture8*>(load.target)
                         ->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(load.face), level, surface.Put())
                   : static_cast<IDirect3DTexture8*>(load.target)->GetSurfaceLevel(level, surface.Put());
  if (FAILED(hr)) return hr;
  const RECT rect = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
  hr = D3DXLoadSurfaceFromMemory(surface.Get(), load.destPalette, nullptr, image.pixels, image.format,
                                 image.rowPitch, load.workingPalette, &rect, load.filter, load.colorKey);
  return FAILED(hr) ? hr : D3D_OK;
}

// Everything asked of one creation.
struct Request {
  IDirect3DDevice8* device;
  const void* data;
  size_t size;
  UINT width, height, depth, levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  DWORD filter, mipFilter;
  D3DCOLOR colorKey;
  D3DXIMAGE_INFO* info;
  PALETTEENTRY* palette;
  DWORD type;
  IDirect3DBaseTexture8** resource;
};

// What the straight JPEG path returns on any failure: the general path then runs from the start, so
// a damaged file or a short memory ends exactly as it would there.
constexpr HRESULT kDecodeAgain = S_FALSE;

bool LooksLikeJpeg(const void* data, size_t size) {
  const BYTE* b = static_cast<const BYTE*>(data);
  return size >= 2 && b[0] == 0xFF && b[1] == 0xD8;
}

// The top level as the surface loader would write it from the decoded rows: same size and format, no
// colour key, a filter word it accepts (which makes its copy a plain one).
bool TopLevelIsPlainCopy(IDirect3DBaseTexture8* target, DWORD type, const DecodedImage& image, DWORD filter,
                         D3DCOLOR colorKey) {
  if (type != D3DRTYPE_TEXTURE || colorKey != 0) return false;
  const DWORD filterType = filter & 0xFFFF;
  if (filterType < D3DX_FILTER_NONE || filterType > D3DX_FILTER_BOX || (filter & 0xFFF00000u)) return false;
  D3DSURFACE_DESC desc = {};
  if (FAILED(static_cast<IDirect3DTexture8*>(target)->GetLevelDesc(0, &desc))) return false;
  return desc.Width == image.width && desc.Height == image.height && desc.Format == image.format;
}

// Decodes the rows of a JPEG read so far as its header: into the locked top level when that is a
// plain copy (`loaded`), else into pixels of the image's own.
HRESULT DecodeDeferred(JpegRows& jpeg, DecodedImage& image, IDirect3DBaseTexture8* target, DWORD type,
                       DWORD filter, D3DCOLOR colorKey, bool& loaded) {
  loaded = false;
  if (TopLevelIsPlainCopy(target, type, image, filter, colorKey)) {
    D3DLOCKED_RECT locked = {};
    IDirect3DTexture8* texture = static_cast<IDirect3DTexture8*>(target);
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
      const HRESULT hr = jpeg.Read(static_cast<BYTE*>(locked.pBits), size_t(locked.Pitch));
      texture->UnlockRect(0);
      loaded = SUCCEEDED(hr);
      return hr;
    }
  }
  HRESULT hr = AllocatePixels(image, uint64_t(image.rowPitch) * image.height, false);
  return FAILED(hr) ? hr : jpeg.Read(image.pixels, image.rowPitch);
}

// One attempt; `straightJpeg` lets a JPEG take the straight path.
HRESULT Create(const Request& r, bool straightJpeg) {
  IDirect3DDevice8* const device = r.device;
  const void* const data = r.data;
  const size_t size = r.size;
  UINT width = r.width, height = r.height, depth = r.depth, levels = r.levels;
  const DWORD usage = r.usage;
  D3DFORMAT format = r.format;
  const D3DPOOL pool = r.pool;
  DWORD filter = r.filter, mipFilter = r.mipFilter;
  D3DCOLOR colorKey = r.colorKey;
  D3DXIMAGE_INFO* const info = r.info;
  PALETTEENTRY* const palette = r.palette;
  DWORD type = r.type;
  IDirect3DBaseTexture8** const resource = r.resource;

  DecodedImage image;
  D3DXIMAGE_INFO fileInfo = {};
  JpegRows jpeg;
  const bool deferred = straightJpeg && LooksLikeJpeg(data, size);
  HRESULT hr;
  if (deferred) {
    if (jpeg.Start(static_cast<const BYTE*>(data), size) != S_OK) return kDecodeAgain;
    image.format = jpeg.Format();
    image.width = jpeg.Width();
    image.height = jpeg.Height();
    image.depth = 1;
    image.rowPitch = jpeg.RowBytes();
    image.fileFormat = D3DXIFF_JPG;
    image.resourceType = D3DRTYPE_TEXTURE;
    DescribeImage(image, &fileInfo);
  } else {
    hr = LoadImageFromMemory(image, data, size, &fileInfo);
    if (FAILED(hr)) return hr;
  }
  if (info) *info = fileInfo;
  if (type == D3DX_DEFAULT) type = fileInfo.ResourceType;
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_VOLUMETEXTURE && type != D3DRTYPE_CUBETEXTURE)
    return D3DERR_INVALIDCALL;

  const UINT fileLevels = CountLevels(&image);
  const UINT faces = type == D3DRTYPE_CUBETEXTURE ? kCubeFaces : 1;
  if (type == D3DRTYPE_CUBETEXTURE) {
    if (!image.nextFace || CountFaces(&image) != kCubeFaces)
      return Refuse(E_FAIL, Refusal::CubeNeedsSixFaces);
    for (const DecodedImage* f = &image; f; f = f->nextFace) {
      if (CountLevels(f) != fileLevels) return Refuse(E_FAIL, Refusal::CubeFacesUneven);
    }
  }

  if (width == 0 || width == D3DX_DEFAULT) width = image.width;
  if (height == 0 || height == D3DX_DEFAULT) height = image.height;
  if (depth == 0 || depth == D3DX_DEFAULT) depth = image.depth;

  if (filter == D3DX_DEFAULT) filter = kDefaultFilter;
  if (mipFilter == D3DX_DEFAULT) mipFilter = kDefaultMipFilter;
  if (type == D3DRTYPE_CUBETEXTURE) {
    filter |= D3DX_FILTER_MIRROR;
    mipFilter |= D3DX_FILTER_MIRROR;
  }
  const DWORD filterType = filter & 0xFF, mipFilterType = mipFilter & 0xFF;
  const bool filterMips = filterType == D3DX_FILTER_NONE || mipFilterType == D3DX_FILTER_POINT ||
                          mipFilterType == D3DX_FILTER_BOX;

  if (format == D3DFMT_UNKNOWN) format = FormatFromImage(image, colorKey, pool);

  PALETTEENTRY working[256];
  if (image.palette) {
    std::memcpy(working, image.palette, sizeof working);
    if (colorKey != 0) {
      // D3DCOLOR keeps blue in the low byte, PALETTEENTRY red.
      const DWORD key = (colorKey & 0xFF00FF00u) | ((colorKey >> 16) & 0xFF) | ((colorKey & 0xFF) << 16);
      for (PALETTEENTRY& e : working) {
        DWORD v;
        std::memcpy(&v, &e, sizeof v);
        if (v == key) e = {0, 0, 0, 0};
      }
      colorKey = 0;
    }
  } else {
    std::memset(working, 0xFF, sizeof working);
  }
  if (palette) {
    std::memcpy(palette, working, sizeof working);
  } else if (format == D3DFMT_A8P8) {
    format = D3DFMT_A8R8G8B8;
  } else if (format == D3DFMT_P8) {
    format = D3DFMT_X8R8G8B8;
    for (const PALETTEENTRY& e : working) {
      if (e.peFlags != 255) format = D3DFMT_A8R8G8B8;
    }
  }

  const bool staging = pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC);
  hr = CheckResourceRequirements(device, usage, &width, &height, &depth, &levels, &format, pool,
                                 static_cast<D3DRESOURCETYPE>(type));
  if (FAILED(hr)) return hr;

  Ref<IDirect3DBaseTexture8> texture, stage;
  hr = CreateByType(device, type, width, height, depth, levels, usage, format, pool, texture.Put());
  if (FAILED(hr)) return hr;
  if (staging) {
    hr = CreateByType(device, type, width, height, depth, levels, 0, format, D3DPOOL_SYSTEMMEM, stage.Put());
    if (FAILED(hr)) return hr;
  }
  IDirect3DBaseTexture8* target = staging ? stage.Get() : texture.Get();
  const UINT textureLevels = target->GetLevelCount();

  const DecodedImage* faceImage = &image;
  for (UINT face = 0; face < faces; ++face, faceImage = faceImage->nextFace) {
    const LevelLoad load = {target, type, face, palette, working, filter, colorKey};
    const DecodedImage* levelImage = faceImage;
    UINT level = 0;
    for (; level < fileLevels && level < textureLevels; ++level) {
      bool loaded = false;
      if (deferred && level == 0) {
        hr = DecodeDeferred(jpeg, image, target, type, filter, colorKey, loaded);
        if (FAILED(hr)) return hr;
      }
      if (!loaded) hr = LoadLevel(load, level, *levelImage);
      if (FAILED(hr)) return hr;
      if (level + 1 < fileLevels) levelImage = levelImage->nextLevel;
    }
    if (!filterMips) {
      for (; level < textureLevels; ++level) {
        hr = LoadLevel(load, level, *levelImage);
        if (FAILED(hr)) return hr;
      }
    }
  }
  if (filterMips && fileLevels < textureLevels) {
    hr = D3DXFilterTexture(target, working, fileLevels - 1, mipFilter);
    if (FAILED(hr)) return hr;
  }
  if (staging) {
    hr = device->UpdateTexture(stage.Get(), texture.Get());
    if (FAILED(hr)) return hr;
  }
  *resource = texture.Detach();
  return D3D_OK;
}

}  // namespace

HRESULT CreateResourceFromFileInMemory(IDirect3DDevice8* device, const void* data, size_t size, UINT width,
                                       UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                       D3DXIMAGE_INFO* info, PALETTEENTRY* palette, DWORD type,
                                       IDirect3DBaseTexture8** resource) {
  if (!device || !data || size == 0 || !resource) return D3DERR_INVALIDCALL;
  Request r = {device, data,   size,      width,    height,  depth,   levels, usage,   format,
               pool,   filter, mipFilter, colorKey, nullptr, palette, type,   resource};
  if (LooksLikeJpeg(data, size)) {
    // The straight attempt writes the information aside, so that a retry leaves it as the general
    // path alone would.
    D3DXIMAGE_INFO aside = {};
    r.info = &aside;
    const HRESULT hr = Create(r, true);
    if (SUCCEEDED(hr) && hr != kDecodeAgain) {
      if (info) *info = aside;
      return hr;
    }
  }
  r.info = info;
  return Create(r, false);
}

}  // namespace zentu
