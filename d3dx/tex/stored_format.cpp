// The conversion table of saving: which pixel format each image file type stores a surface's
// format as. Formats a type holds are kept; the others go to the nearest one it can hold.
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/save_image.h"

namespace zentu {
namespace {

bool HasAlpha(D3DFORMAT format, const PALETTEENTRY* palette) {
  if (format == D3DFMT_P8) return PaletteHasAlpha(palette);
  return GetPixelFormatInfo(format)->channelBits[kSlotAlpha] != 0;
}

bool IsLuminance(D3DFORMAT format) {
  return GetPixelFormatInfo(format)->kind == kKindLuminance;
}

// BMP and DIB: 8-bit indexed (opaque palettes; grey for L8), 16-bit 5:5:5 and 5:6:5, 24-bit, and
// 32-bit with an alpha mask for anything with alpha.
D3DFORMAT ForBmp(D3DFORMAT format, const PALETTEENTRY* palette) {
  if (HasAlpha(format, palette)) return D3DFMT_A8R8G8B8;
  switch (format) {
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_R5G6B5:
      return format;
    default:
      return D3DFMT_R8G8B8;
  }
}

// TGA: colour-mapped 8-bit (map entries of 24 or 32 bits), grey 8-bit, 15/16-bit 5:5:5, 24 and 32-bit.
D3DFORMAT ForTga(D3DFORMAT format, const PALETTEENTRY* palette) {
  switch (format) {
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return format;
    default:
      return HasAlpha(format, palette) ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
  }
}

// PNG: palette (with transparency), grey and grey-alpha 8-bit, RGB and RGBA 8-bit, and 16 bits per
// sample for the formats with more than 8 bits in a channel.
D3DFORMAT ForPng(D3DFORMAT format, const PALETTEENTRY* palette) {
  switch (format) {
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
      return format;
    case D3DFMT_A4L4:
      return D3DFMT_A8L8;
    case D3DFMT_A2B10G10R10:
      return FMT_A16R16G16B16;
    case D3DFMT_G16R16:
      return FMT_R16G16B16;
    default:
      return HasAlpha(format, palette) ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
  }
}

// JPEG: grey for luminance formats, RGB for the rest; alpha is dropped.
D3DFORMAT ForJpeg(D3DFORMAT format) {
  return IsLuminance(format) ? D3DFMT_L8 : D3DFMT_R8G8B8;
}

}  // namespace

bool PaletteHasAlpha(const PALETTEENTRY* palette) {
  if (!palette) return false;
  for (unsigned i = 0; i < 256; ++i)
    if (palette[i].peFlags != 0xFF) return true;
  return false;
}

D3DFORMAT StoredFormat(D3DXIMAGE_FILEFORMAT type, D3DFORMAT format, const PALETTEENTRY* palette) {
  switch (type) {
    case D3DXIFF_BMP:
    case D3DXIFF_DIB:
      return ForBmp(format, palette);
    case D3DXIFF_TGA:
      return ForTga(format, palette);
    case D3DXIFF_PNG:
      return ForPng(format, palette);
    case D3DXIFF_JPG:
      return ForJpeg(format);
    case D3DXIFF_PPM:
      return D3DFMT_R8G8B8;
    default:
      return D3DFMT_UNKNOWN;
  }
}

}  // namespace zentu
