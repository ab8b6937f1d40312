// DDS files: a header naming the stored pixel format exactly as the reader's table does, the palette of
// palette formats, then every level of every face (or every slice of every volume level) as stored.
#include <algorithm>

#include "d3dx/blt/blit.h"
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/dds_layout.h"
#include "d3dx/tex/save_image.h"

namespace zentu {
namespace {

// Sizes and flag bits written into the DDS header; the depth flag and the cube-face bits come from
// the shared DDS layout header.
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kCapsFlag = 0x1, kHeightFlag = 0x2, kWidthFlag = 0x4, kPitchFlag = 0x8;
constexpr uint32_t kPixelFormatFlag = 0x1000, kMipMapCountFlag = 0x20000, kLinearSizeFlag = 0x80000;
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2CubeMap = 0x200, kCaps2Volume = 0x200000;

// Filter handed to FindClosestFormat: it accepts exactly the formats that have a row in the DDS
// format table, and it ignores its context pointer.
bool AcceptsDdsFormat(void*, D3DFORMAT format) {
  return FindDdsFormatRow(format) != nullptr;
}

// Whether the region's bytes can be copied as they are: it must start on a block (DXT) or pixel
// pair (YUV) and end on one or at the image's edge.
bool CopiesAsStored(const ImageDesc& level) {
  const D3DBOX& r = level.Region;
  // DXT example: Left 4, Right 10 passes only when 10 is the image's right edge; against an extent
  // of 12 it fails and the level goes through Blit.
  if (IsDxtFormat(level.Format))
    return !(r.Left & 3) && !(r.Top & 3) && (!(r.Right & 3) || r.Right == level.Extent.Right) &&
           (!(r.Bottom & 3) || r.Bottom == level.Extent.Bottom);
  if (IsYuvFormat(level.Format)) return !(r.Left & 1) && (!(r.Right & 1) || r.Right == level.Extent.Right);
  return true;
}

// Copies a region that CopiesAsStored accepted, with rows packed back to back at the DDS row size
// and no source padding.
void AppendAsStored(std::vector<BYTE>& out, const ImageDesc& level) {
  const D3DBOX& r = level.Region;
  uint64_t rowBytes = 0, sliceBytes = 0;
  DdsLevelBytes(level.Format, BoxWidth(r), BoxHeight(r), rowBytes, sliceBytes);
  const BYTE* bits = static_cast<const BYTE*>(level.Bits);
  size_t left = 0;
  UINT top = r.Top, rows = BoxHeight(r);
  // For DXT, rows and the top are counted in 4-row blocks: DXT1 with Left 8, Top 4 and height 6
  // gives a 16-byte offset, block row 1 and 2 block rows.
  if (IsDxtFormat(level.Format)) {
    left = size_t(r.Left / 4) * (level.Format == D3DFMT_DXT1 ? 8 : 16);
    top = r.Top / 4;
    rows = (rows + 3) / 4;
  } else if (IsYuvFormat(level.Format)) {
    left = size_t(r.Left / 2) * 4;
  } else {
    left = size_t(r.Left) * (GetPixelFormatInfo(level.Format)->bitsPerPixel / 8);
  }
  // Each slice from Front up to Back is SlicePitch bytes further on in the source.
  for (UINT z = r.Front; z < r.Back; ++z)
    for (UINT y = 0; y < rows; ++y) {
      const BYTE* row = bits + size_t(z) * level.SlicePitch + size_t(top + y) * level.RowPitch + left;
      out.insert(out.end(), row, row + rowBytes);
    }
}

}  // namespace

// A format without a table row is swapped for the nearest format that has one.
D3DFORMAT DdsStoredFormat(D3DFORMAT format) {
  if (FindDdsFormatRow(format)) return format;
  return FindClosestFormat(*GetPixelFormatInfo(format), AcceptsDdsFormat, nullptr);
}

HRESULT WriteDdsHeader(std::vector<BYTE>& out, D3DFORMAT format, UINT width, UINT height, UINT depth,
                       UINT levels, D3DRESOURCETYPE type, const PALETTEENTRY* palette) {
  const DdsFormatRow* row = FindDdsFormatRow(format);
  if (!row || width == 0 || height == 0 || depth == 0 || levels == 0) return D3DERR_INVALIDCALL;
  const bool compressed = IsDxtFormat(format);
  const bool volume = type == D3DRTYPE_VOLUMETEXTURE, cube = type == D3DRTYPE_CUBETEXTURE;
  uint64_t rowPitch = 0, slice = 0;
  DdsLevelBytes(format, width, height, rowPitch, slice);
  // The pitch or linear-size field holds 32 bits, so a larger level is refused.
  if (slice > 0xFFFFFFFFu) return D3DERR_INVALIDCALL;

  uint32_t flags = kCapsFlag | kHeightFlag | kWidthFlag | kPixelFormatFlag;
  // Compressed formats record the whole level's byte count in the field written below; the others
  // record the row pitch.
  flags |= compressed ? kLinearSizeFlag : kPitchFlag;
  if (levels > 1) flags |= kMipMapCountFlag;
  if (volume) flags |= kDdsDepthFlag;
  uint32_t caps = kCapsTexture;
  if (levels > 1) caps |= kCapsComplex | kCapsMipMap;
  if (cube || volume) caps |= kCapsComplex;

  PutLe32(out, kDdsMagic);
  PutLe32(out, kHeaderSize);
  PutLe32(out, flags);
  PutLe32(out, height);
  PutLe32(out, width);
  PutLe32(out, uint32_t(compressed ? slice : rowPitch));
  PutLe32(out, volume ? depth : 0);
  PutLe32(out, levels);
  // Eleven reserved dwords, then the 32-byte pixel-format block copied from the table row.
  for (int i = 0; i < 11; ++i) PutLe32(out, 0);
  PutLe32(out, 32);
  for (uint32_t v : {row->flags, row->fourCc, row->bitCount, row->red, row->green, row->blue, row->alpha})
    PutLe32(out, v);
  PutLe32(out, caps);
  PutLe32(out, cube ? kCaps2CubeMap | kDdsCubeFaces : volume ? kCaps2Volume : 0);
  for (int i = 0; i < 3; ++i) PutLe32(out, 0);
  if (GetPixelFormatInfo(format)->kind == kKindPalette) {
    for (unsigned i = 0; i < 256; ++i) {
      const PALETTEENTRY e = palette ? palette[i] : PALETTEENTRY{255, 255, 255, 255};
      // Entries go red, green, blue, flags; without a palette every entry is opaque white.
      const BYTE bytes[4] = {e.peRed, e.peGreen, e.peBlue, e.peFlags};
      out.insert(out.end(), bytes, bytes + 4);
    }
  }
  return D3D_OK;
}

HRESULT WriteDdsLevel(std::vector<BYTE>& out, D3DFORMAT format, const ImageDesc& level) {
  if (!FindDdsFormatRow(format)) return D3DERR_INVALIDCALL;
  // When the format and the alignment allow it, the bytes are copied as stored; otherwise the
  // region is converted into new space at the end of out.
  if (format == level.Format && CopiesAsStored(level)) {
    AppendAsStored(out, level);
    return D3D_OK;
  }
  const UINT width = BoxWidth(level.Region), height = BoxHeight(level.Region), depth = BoxDepth(level.Region);
  uint64_t rowPitch = 0, slice = 0;
  DdsLevelBytes(format, width, height, rowPitch, slice);
  if (rowPitch > 0xFFFFFFFFu || slice > 0xFFFFFFFFu) return D3DERR_INVALIDCALL;
  const size_t start = out.size();
  // dest.Bits is taken only after the resize, since growing the vector can move its storage.
  out.resize(start + size_t(slice) * depth);
  ImageDesc dest;
  dest.Bits = out.data() + start;
  dest.Format = format;
  dest.RowPitch = UINT(rowPitch);
  dest.SlicePitch = UINT(slice);
  dest.Extent = dest.Region = {0, 0, width, height, 0, depth};
  dest.Palette = level.Palette;
  const HRESULT hr = Blit(dest, level, D3DX_FILTER_NONE);
  // On failure the partly written level is cut off, so out holds what it held before the call.
  if (FAILED(hr)) out.resize(start);
  return hr;
}

}  // namespace zentu
