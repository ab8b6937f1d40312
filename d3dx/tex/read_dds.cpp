// DDS files: the header's pixel format matched against a fixed table, then the mip levels of each
// cube face or of a volume described in place: every level points into the file bytes, none copied.
#include <algorithm>
#include <new>

#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/read_bytes.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr size_t kHeaderEnd = 128;
constexpr size_t kPaletteBytes = 1024;
constexpr uint32_t kDepthFlag = 0x800000;
constexpr uint32_t kCubeFaces = 0xFC00;

constexpr uint32_t kFourCc = 0x4;
constexpr uint32_t Cc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

struct DdsFormatRow {
  D3DFORMAT format;
  uint32_t flags, fourCc, bitCount, red, green, blue, alpha;
};

constexpr DdsFormatRow kFormatRows[] = {
    {D3DFMT_R8G8B8, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_A8R8G8B8, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DFMT_X1R5G5B5, 0x40, 0, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DFMT_A8P8, 0x21, 0, 16, 0, 0, 0, 0xFF00},
    {D3DFMT_P8, 0x20, 0, 8, 0, 0, 0, 0},
    {D3DFMT_A1R5G5B5, 0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DFMT_A4R4G4B4, 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DFMT_R3G3B2, 0x40, 0, 8, 0xE0, 0x1C, 0x3, 0},
    {D3DFMT_A8, 0x2, 0, 8, 0, 0, 0, 0xFF},
    {D3DFMT_A8R3G3B2, 0x41, 0, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {D3DFMT_X4R4G4B4, 0x40, 0, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DFMT_A2B10G10R10, 0x41, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {D3DFMT_G16R16, 0x40, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DFMT_L8, 0x20000, 0, 8, 0xFF, 0, 0, 0},
    {D3DFMT_A8L8, 0x20001, 0, 16, 0xFF, 0, 0, 0xFF00},
    {D3DFMT_A4L4, 0x20001, 0, 8, 0xF, 0, 0, 0xF0},
    {D3DFMT_V8U8, 0x80000, 0, 16, 0xFF, 0xFF00, 0, 0},
    {D3DFMT_L6V5U5, 0x40000, 0, 16, 0x1F, 0x3E0, 0xFC00, 0},
    {D3DFMT_X8L8V8U8, 0x40000, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {D3DFMT_Q8W8V8U8, 0x80000, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {D3DFMT_V16U16, 0x80000, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DFMT_W11V11U10, 0x80000, 0, 32, 0x3FF, 0x1FFC00, 0xFFE00000, 0},
    {D3DFMT_A2W10V10U10, 0x80001, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {D3DFMT_UYVY, kFourCc, Cc('U', 'Y', 'V', 'Y'), 0, 0, 0, 0, 0},
    {D3DFMT_YUY2, kFourCc, Cc('Y', 'U', 'Y', '2'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT1, kFourCc, Cc('D', 'X', 'T', '1'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT2, kFourCc, Cc('D', 'X', 'T', '2'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT3, kFourCc, Cc('D', 'X', 'T', '3'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT4, kFourCc, Cc('D', 'X', 'T', '4'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT5, kFourCc, Cc('D', 'X', 'T', '5'), 0, 0, 0, 0, 0},
    {D3DFMT_D16_LOCKABLE, 0x400, 0, 16, 0, 0xFFFF, 0, 0},
};

// The flags under which each field is compared (the row's flags equal the file's).
constexpr uint32_t kComparesFourCc = 0x4, kComparesBitCount = 0xC4462, kComparesRed = 0xE4040,
                   kComparesGreen = 0xC4440, kComparesBlue = 0xC4040, kComparesAlpha = 0x80003;

D3DFORMAT MatchFormat(const BYTE* pf) {
  const uint32_t flags = ReadLe32(pf + 4), fourCc = ReadLe32(pf + 8), bitCount = ReadLe32(pf + 12);
  const uint32_t red = ReadLe32(pf + 16), green = ReadLe32(pf + 20), blue = ReadLe32(pf + 24),
                 alpha = ReadLe32(pf + 28);
  for (const DdsFormatRow& r : kFormatRows) {
    if (r.flags != flags) continue;
    if ((flags & kComparesFourCc) && r.fourCc != fourCc) continue;
    if ((flags & kComparesBitCount) && r.bitCount != bitCount) continue;
    if ((flags & kComparesRed) && r.red != red) continue;
    if ((flags & kComparesGreen) && r.green != green) continue;
    if ((flags & kComparesBlue) && r.blue != blue) continue;
    if ((flags & kComparesAlpha) && r.alpha != alpha) continue;
    return r.format;
  }
  return D3DFMT_UNKNOWN;
}

// Row pitch and bytes of one slice of a level; all values stay far below 2^64 under the size limits.
void LevelBytes(D3DFORMAT format, uint64_t width, uint64_t height, uint64_t& rowPitch, uint64_t& slice) {
  switch (format) {
    case D3DFMT_DXT1:
      rowPitch = (width + 3) / 4 * 8;
      slice = rowPitch * ((height + 3) / 4);
      return;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      rowPitch = (width + 3) / 4 * 16;
      slice = rowPitch * ((height + 3) / 4);
      return;
    case D3DFMT_YUY2:
    case D3DFMT_UYVY:
      rowPitch = (width + 1) / 2 * 4;
      slice = rowPitch * height;
      return;
    default:
      rowPitch = GetPixelFormatInfo(format)->bitsPerPixel / 8 * width;
      slice = rowPitch * height;
      return;
  }
}

}  // namespace

HRESULT ReadDds(DecodedImage& image, const BYTE* data, size_t size) {
  if (size < 4 || ReadLe32(data) != kMagic) return Refuse(E_FAIL, Refusal::DdsBadMagic, RefusalAt::AtByte(0));
  if (size < kHeaderEnd) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
  const uint32_t flags = ReadLe32(data + 8);
  const uint32_t height0 = ReadLe32(data + 12);
  const uint32_t width0 = ReadLe32(data + 16);
  const bool volume = (flags & kDepthFlag) != 0;
  uint32_t depth0 = volume ? ReadLe32(data + 24) : 1;
  if (depth0 == 0) depth0 = 1;
  const uint32_t levelCount = ReadLe32(data + 28) ? ReadLe32(data + 28) : 1;
  const uint32_t caps2 = ReadLe32(data + 112);

  uint32_t faces = 1;
  if ((caps2 & kCubeFaces) == kCubeFaces) {
    faces = 6;
  } else if (caps2 & kCubeFaces) {
    return Refuse(E_FAIL, Refusal::DdsPartialCube, RefusalAt::AtByte(112));
  }
  // A resource is a cube or a volume, not both.
  if (faces == 6 && volume) return Refuse(E_FAIL, Refusal::DdsCubeVolume, RefusalAt::AtByte(112));
  if (HRESULT hr = CheckImageSize(width0, height0, depth0, 12); FAILED(hr)) return hr;
  uint32_t fullChain = 1;
  for (uint32_t side = std::max({width0, height0, depth0}); side > 1; side /= 2) ++fullChain;
  if (levelCount > fullChain) return Refuse(E_FAIL, Refusal::DdsTooManyLevels, RefusalAt::AtByte(28));

  if (ReadLe32(data + 76) != 32) return Refuse(E_FAIL, Refusal::DdsBadPixelFormatSize, RefusalAt::AtByte(76));
  const D3DFORMAT format = MatchFormat(data + 76);
  if (format == D3DFMT_UNKNOWN) return Refuse(E_FAIL, Refusal::DdsUnknownPixelFormat, RefusalAt::AtByte(80));
  const D3DRESOURCETYPE type = volume       ? D3DRTYPE_VOLUMETEXTURE
                               : faces == 6 ? D3DRTYPE_CUBETEXTURE
                                            : D3DRTYPE_TEXTURE;

  size_t pos = kHeaderEnd;
  PALETTEENTRY* palette = nullptr;
  if (GetPixelFormatInfo(format)->kind == kKindPalette) {
    if (size - pos < kPaletteBytes) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
    palette = reinterpret_cast<PALETTEENTRY*>(const_cast<BYTE*>(data + pos));  // in place, never written
    pos += kPaletteBytes;
  }

  image.resourceType = type;
  DecodedImage* face = &image;
  for (uint32_t f = 0; f < faces; ++f) {
    if (f > 0) {
      face->nextFace = new (std::nothrow) DecodedImage;
      if (!face->nextFace) return E_OUTOFMEMORY;
      face = face->nextFace;
      face->resourceType = type;
      face->fileFormat = image.fileFormat;
    }
    uint64_t width = width0, height = height0, depth = depth0;
    DecodedImage* level = face;
    for (uint32_t l = 0; l < levelCount; ++l) {
      uint64_t rowPitch = 0, slice = 0;
      LevelBytes(format, width, height, rowPitch, slice);
      const uint64_t bytes = slice * depth;
      if (size - pos < bytes) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
      if (l > 0) {
        level->nextLevel = new (std::nothrow) DecodedImage;
        if (!level->nextLevel) return E_OUTOFMEMORY;
        level = level->nextLevel;
        level->resourceType = type;
        level->fileFormat = image.fileFormat;
      }
      level->format = format;
      level->pixels = const_cast<BYTE*>(data + pos);  // in place, never written
      level->palette = palette;
      level->width = static_cast<UINT>(width);
      level->height = static_cast<UINT>(height);
      level->depth = static_cast<UINT>(depth);
      level->rowPitch = static_cast<UINT>(rowPitch);
      level->slicePitch = static_cast<UINT>(slice);
      level->ownsPixels = level->ownsPalette = false;
      pos += bytes;
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
      depth = depth > 1 ? depth / 2 : 1;
    }
  }
  return S_OK;
}

}  // namespace zentu
