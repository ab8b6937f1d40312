// BMP and DIB files: a BITMAPINFOHEADER (a V4 header with an alpha mask for 32-bit images with alpha),
// the colour table of indexed images, and the rows bottom row first, each padded to four bytes.
#include <cstring>

#include "d3dx/tex/save_image.h"

namespace zentu {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV4HeaderBytes = 108;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;
constexpr uint32_t kSrgbColorSpace = 0x73524742;  // "sRGB"

struct Layout {
  uint32_t bitCount;
  uint32_t compression;
  uint32_t headerBytes;
  uint32_t masks[4];  // red, green, blue, alpha, written for BI_BITFIELDS
  bool indexed;
};

bool LayoutOf(D3DFORMAT format, Layout* out) {
  switch (format) {
    case D3DFMT_P8:
    case D3DFMT_L8:
      *out = {8, kBiRgb, kInfoHeaderBytes, {}, true};
      return true;
    case D3DFMT_X1R5G5B5:
      *out = {16, kBiRgb, kInfoHeaderBytes, {}, false};
      return true;
    case D3DFMT_R5G6B5:
      *out = {16, kBiBitfields, kInfoHeaderBytes, {0xF800, 0x7E0, 0x1F, 0}, false};
      return true;
    case D3DFMT_R8G8B8:
      *out = {24, kBiRgb, kInfoHeaderBytes, {}, false};
      return true;
    case D3DFMT_A8R8G8B8:
      *out = {32, kBiBitfields, kV4HeaderBytes, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false};
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT WriteBmp(const PixelRows& image, bool fileHeader, std::vector<BYTE>& out) {
  Layout layout;
  if (!LayoutOf(image.format, &layout) || image.width == 0 || image.height == 0) return D3DERR_INVALIDCALL;
  const uint64_t rowBytes = uint64_t(image.width) * layout.bitCount / 8;
  const uint64_t stride = (rowBytes + 3) & ~uint64_t(3);
  const uint32_t tableBytes = layout.indexed ? 256 * 4 : 0;
  // Masks follow a plain info header; a V4 header carries them inside.
  const uint32_t maskBytes =
      (layout.compression == kBiBitfields && layout.headerBytes == kInfoHeaderBytes) ? 12 : 0;
  const uint64_t pixelOffset =
      (fileHeader ? kFileHeaderBytes : 0) + layout.headerBytes + maskBytes + tableBytes;
  const uint64_t fileBytes = pixelOffset + stride * image.height;
  if (fileBytes > 0xFFFFFFFFu || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF)
    return D3DERR_INVALIDCALL;
  out.reserve(out.size() + fileBytes);

  if (fileHeader) {
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, uint32_t(fileBytes));
    PutLe32(out, 0);
    PutLe32(out, uint32_t(pixelOffset));
  }
  PutLe32(out, layout.headerBytes);
  PutLe32(out, image.width);
  PutLe32(out, image.height);  // positive: bottom row first, which every reader takes
  PutLe16(out, 1);
  PutLe16(out, layout.bitCount);
  PutLe32(out, layout.compression);
  PutLe32(out, uint32_t(stride * image.height));
  PutLe32(out, 2835);  // 72 dots per inch
  PutLe32(out, 2835);
  PutLe32(out, layout.indexed ? 256 : 0);
  PutLe32(out, 0);
  if (layout.headerBytes == kV4HeaderBytes) {
    for (uint32_t m : layout.masks) PutLe32(out, m);
    PutLe32(out, kSrgbColorSpace);
    out.insert(out.end(), kV4HeaderBytes - 60, 0);  // end points and gamma, unused for sRGB
  } else if (maskBytes) {
    for (int i = 0; i < 3; ++i) PutLe32(out, layout.masks[i]);
  }
  if (layout.indexed) {
    for (unsigned i = 0; i < 256; ++i) {
      if (image.format == D3DFMT_L8) {
        const BYTE grey[4] = {BYTE(i), BYTE(i), BYTE(i), 0};
        out.insert(out.end(), grey, grey + 4);
      } else {
        const PALETTEENTRY e = image.palette ? image.palette[i] : PALETTEENTRY{255, 255, 255, 255};
        const BYTE quad[4] = {e.peBlue, e.peGreen, e.peRed, 0};
        out.insert(out.end(), quad, quad + 4);
      }
    }
  }
  for (UINT y = image.height; y-- > 0;) {
    const BYTE* row = image.bits + size_t(y) * image.rowPitch;
    out.insert(out.end(), row, row + rowBytes);
    out.insert(out.end(), size_t(stride - rowBytes), 0);
  }
  return D3D_OK;
}

}  // namespace zentu
