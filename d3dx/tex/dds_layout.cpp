// The DDS pixel-format rows and level sizes shared by the reader and the writer.
#include "d3dx/tex/dds_layout.h"

#include "d3dx/pixel/format_table.h"

namespace zentu {
namespace {

// Packs four characters into a 32-bit code with the first character in the lowest byte, so the
// value equals those four header bytes read as a little-endian word.
constexpr uint32_t Cc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// Order matters, because the reader takes the first row that matches a header. Rows flagged
// kDdsFourCcFlag carry only a four-character code and leave bit count and masks at zero. The other
// rows carry a bit count and channel masks.
constexpr DdsFormatRow kRows[] = {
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
    {D3DFMT_UYVY, kDdsFourCcFlag, Cc('U', 'Y', 'V', 'Y'), 0, 0, 0, 0, 0},
    {D3DFMT_YUY2, kDdsFourCcFlag, Cc('Y', 'U', 'Y', '2'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT1, kDdsFourCcFlag, Cc('D', 'X', 'T', '1'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT2, kDdsFourCcFlag, Cc('D', 'X', 'T', '2'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT3, kDdsFourCcFlag, Cc('D', 'X', 'T', '3'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT4, kDdsFourCcFlag, Cc('D', 'X', 'T', '4'), 0, 0, 0, 0, 0},
    {D3DFMT_DXT5, kDdsFourCcFlag, Cc('D', 'X', 'T', '5'), 0, 0, 0, 0, 0},
    {D3DFMT_D16_LOCKABLE, 0x400, 0, 16, 0, 0xFFFF, 0, 0},
};

}  // namespace

// The count comes from the array size, so adding a row needs no other change; callers walk rows[0]
// to rows[count - 1].
const DdsFormatRow* DdsFormatRows(size_t* count) {
  *count = sizeof(kRows) / sizeof(kRows[0]);
  return kRows;
}

// This is a linear search, and it returns the first row for the format. Null means the table has
// no row for it, which callers take as "a DDS file cannot hold this format".
const DdsFormatRow* FindDdsFormatRow(D3DFORMAT format) {
  for (const DdsFormatRow& r : kRows)
    if (r.format == format) return &r;
  return nullptr;
}

// All values stay far below 2^64 under the readers' size limits.
void DdsLevelBytes(D3DFORMAT format, uint64_t width, uint64_t height, uint64_t& rowPitch, uint64_t& slice) {
  // Block-compressed and packed-YUV formats have their own pitch rules; every other format is
  // sized as whole bytes per pixel times the width.
  switch (format) {
    case D3DFMT_DXT1:
      // Each 4×4 DXT1 block takes 8 bytes, and both sides round up to whole blocks. A 10×10 level
      // has 3 blocks per row, so its row pitch is 24 bytes and its slice is 24 × 3 = 72 bytes.
      rowPitch = (width + 3) / 4 * 8;
      slice = rowPitch * ((height + 3) / 4);
      return;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      // These blocks take 16 bytes each, so the same 10×10 level has a 48-byte row pitch and a
      // 144-byte slice.
      rowPitch = (width + 3) / 4 * 16;
      slice = rowPitch * ((height + 3) / 4);
      return;
    case D3DFMT_YUY2:
    case D3DFMT_UYVY:
      // Two pixels share four bytes, so an odd width rounds up to a whole pair: width 5 gives 3
      // pairs, which is a 12-byte row.
      rowPitch = (width + 1) / 2 * 4;
      slice = rowPitch * height;
      return;
    default:
      // Bits are divided by 8 before multiplying by the width. A 32-bit format at width 3 gives 4
      // × 3 = 12 bytes, and a 16-bit format at the same width gives 6 bytes.
      rowPitch = GetPixelFormatInfo(format)->bitsPerPixel / 8 * width;
      slice = rowPitch * height;
      return;
  }
}

}  // namespace zentu
