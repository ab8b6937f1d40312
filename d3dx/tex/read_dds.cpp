// DDS files: the header's pixel format matched against a fixed table, then the mip levels of each
// cube face or of a volume described in place: every level points into the file bytes, none copied.
#include <algorithm>
#include <new>

#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/dds_layout.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/read_bytes.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// The flags under which each field is compared (the row's flags equal the file's).
constexpr uint32_t kComparesFourCc = 0x4, kComparesBitCount = 0xC4462, kComparesRed = 0xE4040,
                   kComparesGreen = 0xC4440, kComparesBlue = 0xC4040, kComparesAlpha = 0x80003;

// pf points at the 32-byte pixel-format block; flags, code, bit count and the four masks sit at
// offsets 4 to 28. A row needs identical flags, and then a field is compared only when those flags
// share a bit with that field's mask. With flags 0x4 only the code is compared. With 0x40 the bit
// count and the red, green and blue masks are compared, but not alpha.
D3DFORMAT MatchFormat(const BYTE* pf) {
  const uint32_t flags = ReadLe32(pf + 4), fourCc = ReadLe32(pf + 8), bitCount = ReadLe32(pf + 12);
  const uint32_t red = ReadLe32(pf + 16), green = ReadLe32(pf + 20), blue = ReadLe32(pf + 24),
                 alpha = ReadLe32(pf + 28);
  size_t count = 0;
  const DdsFormatRow* rows = DdsFormatRows(&count);
  for (size_t i = 0; i < count; ++i) {
    const DdsFormatRow& r = rows[i];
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

}  // namespace

HRESULT ReadDds(DecodedImage& image, const BYTE* data, size_t size) {
  // The magic is checked before anything else is read, so a non-DDS file is refused at byte 0.
  if (size < 4 || ReadLe32(data) != kDdsMagic)
    return Refuse(E_FAIL, Refusal::DdsBadMagic, RefusalAt::AtByte(0));
  if (size < kDdsHeaderEnd) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
  const uint32_t flags = ReadLe32(data + 8);
  const uint32_t height0 = ReadLe32(data + 12);
  const uint32_t width0 = ReadLe32(data + 16);
  const bool volume = (flags & kDdsDepthFlag) != 0;
  // Depth is read only when the volume flag is set, and a stored depth of 0 is taken as 1.
  uint32_t depth0 = volume ? ReadLe32(data + 24) : 1;
  if (depth0 == 0) depth0 = 1;
  // A stored mip count of 0 means a single level.
  const uint32_t levelCount = ReadLe32(data + 28) ? ReadLe32(data + 28) : 1;
  const uint32_t caps2 = ReadLe32(data + 112);

  uint32_t faces = 1;
  // All six face bits make a cube. Some but not all of them is refused, because a partial cube is
  // not supported.
  if ((caps2 & kDdsCubeFaces) == kDdsCubeFaces) {
    faces = 6;
  } else if (caps2 & kDdsCubeFaces) {
    return Refuse(E_FAIL, Refusal::DdsPartialCube, RefusalAt::AtByte(112));
  }
  // A resource is a cube or a volume, not both.
  if (faces == 6 && volume) return Refuse(E_FAIL, Refusal::DdsCubeVolume, RefusalAt::AtByte(112));
  // The size is checked before the level count or any allocation, so a huge header is refused at
  // byte 12.
  if (HRESULT hr = CheckImageSize(width0, height0, depth0, 12); FAILED(hr)) return hr;
  uint32_t fullChain = 1;
  // Counts the levels down to 1×1×1 along the longest side. For 100×40×1, the side goes 100, 50,
  // 25, 12, 6, 3, 1, so fullChain is 7.
  for (uint32_t side = std::max({width0, height0, depth0}); side > 1; side /= 2) ++fullChain;
  if (levelCount > fullChain) return Refuse(E_FAIL, Refusal::DdsTooManyLevels, RefusalAt::AtByte(28));

  // The pixel-format block starts at byte 76, and its first field must state the block's own size
  // of 32.
  if (ReadLe32(data + 76) != 32) return Refuse(E_FAIL, Refusal::DdsBadPixelFormatSize, RefusalAt::AtByte(76));
  const D3DFORMAT format = MatchFormat(data + 76);
  // The refusal points at byte 80, the flags on which the match depends.
  if (format == D3DFMT_UNKNOWN) return Refuse(E_FAIL, Refusal::DdsUnknownPixelFormat, RefusalAt::AtByte(80));
  const D3DRESOURCETYPE type = volume       ? D3DRTYPE_VOLUMETEXTURE
                               : faces == 6 ? D3DRTYPE_CUBETEXTURE
                                            : D3DRTYPE_TEXTURE;

  size_t pos = kDdsHeaderEnd;
  PALETTEENTRY* palette = nullptr;
  // Palette formats carry a 1024-byte palette right after the header. pos is 128 here, and the
  // earlier check guarantees size ≥ 128, so size - pos cannot wrap.
  if (GetPixelFormatInfo(format)->kind == kKindPalette) {
    if (size - pos < kDdsPaletteBytes) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
    palette = reinterpret_cast<PALETTEENTRY*>(const_cast<BYTE*>(data + pos));  // in place, never written
    pos += kDdsPaletteBytes;
  }

  image.resourceType = type;
  DecodedImage* face = &image;
  // Faces follow one another in the file, each with its full level chain. Face 0 is the image
  // itself.
  for (uint32_t f = 0; f < faces; ++f) {
    if (f > 0) {
      face->nextFace = new (std::nothrow) DecodedImage;
      // On failure, whatever was already built is linked under image, so the caller's Clear frees
      // it.
      if (!face->nextFace) return E_OUTOFMEMORY;
      face = face->nextFace;
      face->resourceType = type;
      face->fileFormat = image.fileFormat;
    }
    // Each face starts again at the top-level size.
    uint64_t width = width0, height = height0, depth = depth0;
    DecodedImage* level = face;
    for (uint32_t l = 0; l < levelCount; ++l) {
      uint64_t rowPitch = 0, slice = 0;
      DdsLevelBytes(format, width, height, rowPitch, slice);
      const uint64_t bytes = slice * depth;
      // pos never exceeds size, because each step is checked before pos advances. So size - pos
      // cannot wrap, and a level that runs past the end is refused as truncated.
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
      // Every level and face shares the one palette pointer into the file. The owns flags stay
      // false, so Clear frees neither pixels nor palette.
      level->palette = palette;
      level->width = static_cast<UINT>(width);
      level->height = static_cast<UINT>(height);
      level->depth = static_cast<UINT>(depth);
      level->rowPitch = static_cast<UINT>(rowPitch);
      level->slicePitch = static_cast<UINT>(slice);
      level->ownsPixels = level->ownsPalette = false;
      pos += bytes;
      // Each side halves and stops at 1. A 5×3 level is followed by 2×1, then 1×1.
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
      depth = depth > 1 ? depth / 2 : 1;
    }
  }
  return S_OK;
}

}  // namespace zentu
