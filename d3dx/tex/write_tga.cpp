// TGA files: uncompressed, top row first; colour-mapped 8-bit images with a 24 or 32-bit map, grey
// 8-bit, and true colour of 15, 16, 24 or 32 bits with the alpha-bit count in the descriptor.
#include "d3dx/tex/save_image.h"

namespace zentu {
namespace {

constexpr BYTE kTopFirst = 0x20;

struct Layout {
  BYTE imageType;  // 1 colour-mapped, 2 true colour, 3 grey
  BYTE pixelDepth;
  BYTE alphaBits;
  UINT bytesPerPixel;
};

bool LayoutOf(D3DFORMAT format, Layout* out) {
  switch (format) {
    case D3DFMT_P8:
      *out = {1, 8, 0, 1};
      return true;
    case D3DFMT_L8:
      *out = {3, 8, 0, 1};
      return true;
    case D3DFMT_X1R5G5B5:
      *out = {2, 15, 0, 2};
      return true;
    case D3DFMT_A1R5G5B5:
      *out = {2, 16, 1, 2};
      return true;
    case D3DFMT_R8G8B8:
      *out = {2, 24, 0, 3};
      return true;
    case D3DFMT_A8R8G8B8:
      *out = {2, 32, 8, 4};
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT WriteTga(const PixelRows& image, std::vector<BYTE>& out) {
  Layout layout;
  if (!LayoutOf(image.format, &layout) || image.width == 0 || image.height == 0 || image.width > 0xFFFF ||
      image.height > 0xFFFF)
    return D3DERR_INVALIDCALL;
  const bool mapped = layout.imageType == 1;
  const bool mapAlpha = mapped && PaletteHasAlpha(image.palette);
  out.push_back(0);               // no image ID
  out.push_back(mapped ? 1 : 0);  // colour-map type
  out.push_back(layout.imageType);
  PutLe16(out, 0);  // first map entry
  PutLe16(out, mapped ? 256 : 0);
  out.push_back(mapped ? (mapAlpha ? 32 : 24) : 0);
  PutLe16(out, 0);  // x and y origin
  PutLe16(out, 0);
  PutLe16(out, image.width);
  PutLe16(out, image.height);
  out.push_back(layout.pixelDepth);
  out.push_back(BYTE(kTopFirst | (mapAlpha ? 8 : layout.alphaBits)));
  if (mapped) {
    for (unsigned i = 0; i < 256; ++i) {
      const PALETTEENTRY e = image.palette ? image.palette[i] : PALETTEENTRY{255, 255, 255, 255};
      out.push_back(e.peBlue);
      out.push_back(e.peGreen);
      out.push_back(e.peRed);
      if (mapAlpha) out.push_back(e.peFlags);
    }
  }
  const size_t rowBytes = size_t(image.width) * layout.bytesPerPixel;
  out.reserve(out.size() + rowBytes * image.height);
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* row = image.bits + size_t(y) * image.rowPitch;
    out.insert(out.end(), row, row + rowBytes);
  }
  return D3D_OK;
}

}  // namespace zentu
