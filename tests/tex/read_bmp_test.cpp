// The BMP and DIB readers: header forms, palettes, bit fields, run-length codes, row orders, the
// refusals and limits, and files written by ImageMagick and netpbm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/refusal.h"
#include "tests/tex/image_test_util.h"

namespace zentu {
namespace {

using test::Bytes;
using test::PutLe16;
using test::PutLe32;

// The fields of an info header to be written. A negative height means rows are stored top-down.
// Colours and masks left empty get defaults or are omitted by MakeDib.
struct DibSpec {
  uint32_t headerSize = 40;
  int32_t width = 2;
  int32_t height = 2;
  uint32_t planes = 1;
  uint32_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> colors;  // 0x00RRGGBB, written as RGBQUAD
  std::vector<uint32_t> masks;   // red, green, blue (after a 40-byte header) or red, green, blue, alpha (V4)
  Bytes pixels;
};

// Writes the info header, then the masks, the colour table and the pixels, with no 14-byte file
// header in front.
Bytes MakeDib(const DibSpec& s) {
  Bytes b;
  PutLe32(b, s.headerSize);
  PutLe32(b, static_cast<uint32_t>(s.width));
  PutLe32(b, static_cast<uint32_t>(s.height));
  PutLe16(b, s.planes);
  PutLe16(b, s.bitCount);
  PutLe32(b, s.compression);
  // Image size and the two resolutions, all left at zero.
  for (int i = 0; i < 3; ++i) PutLe32(b, 0);
  PutLe32(b, s.colorsUsed);
  // Important colour count, left at zero.
  PutLe32(b, 0);
  // Headers of 108 bytes or more carry the four masks inside the header, right after the first 40
  // bytes. Shorter headers are followed by the masks instead.
  if (s.headerSize >= 108) {
    for (size_t i = 0; i < 4; ++i) PutLe32(b, i < s.masks.size() ? s.masks[i] : 0);
    b.resize(s.headerSize, 0);
  } else {
    // For a header size under 40, such as 12, this cuts the 40 bytes already written down to that
    // size.
    b.resize(s.headerSize, 0);
    for (uint32_t m : s.masks) PutLe32(b, m);
  }
  std::vector<uint32_t> colors = s.colors;
  if (colors.empty() && s.bitCount <= 8) {  // the table the header implies, shades of grey
    uint32_t count = s.colorsUsed ? s.colorsUsed : 1u << s.bitCount;
    // Grey entries with red, green and blue all equal to i: entry 5 is 0x050505. 8 bits with no
    // colour count give 256 entries.
    for (uint32_t i = 0; i < count; ++i) colors.push_back((i & 255) * 0x010101);
  }
  // Little-endian output puts each entry in RGBQUAD order: blue, green, red, then a zero reserved
  // byte.
  for (uint32_t c : colors) PutLe32(b, c & 0xFFFFFF);
  test::Append(b, s.pixels);
  return b;
}

Bytes MakeBmp(const DibSpec& s) {
  Bytes dib = MakeDib(s);
  Bytes b = {'B', 'M'};
  // The file-size field counts the DIB plus the 14-byte file header.
  PutLe32(b, static_cast<uint32_t>(dib.size() + 14));
  PutLe32(b, 0);
  PutLe32(b, 0);  // pixel offset: unused by the reader
  test::Append(b, dib);
  return b;
}

HRESULT ReadBmpBytes(DecodedImage& image, const Bytes& b) {
  return ReadBmp(image, b.data(), b.size());
}

TEST(ReadBmp, TwoByTwoBottomUp24BitRowsComeTopFirst) {
  DibSpec s;
  // Bottom row: blue, green; top row: red, white. Rows padded to 8 bytes.
  s.pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  DecodedImage im;
  ASSERT_EQ(ReadBmpBytes(im, MakeBmp(s)), S_OK);
  EXPECT_EQ(im.format, D3DFMT_R8G8B8);
  // The padded row width from the file is kept: 2 × 3 = 6 bytes rounded up to 8.
  EXPECT_EQ(im.rowPitch, 8u);
  EXPECT_EQ(im.depth, 1u);
  EXPECT_EQ(im.slicePitch, 0u);
  // Bottom-up rows are reordered into a buffer of the reader's own.
  EXPECT_TRUE(im.ownsPixels);
  EXPECT_EQ(test::PixelRgba(im, 0, 0), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(test::PixelRgba(im, 1, 0), (Bytes{255, 255, 255, 255}));
  EXPECT_EQ(test::PixelRgba(im, 0, 1), (Bytes{0, 0, 255, 255}));
  EXPECT_EQ(test::PixelRgba(im, 1, 1), (Bytes{0, 255, 0, 255}));
}

TEST(ReadBmp, EveryUncompressedBitCount) {
  struct Case {
    const char* name;
    uint32_t bits;
    int32_t width;
    Bytes row;  // one row, padded
    D3DFORMAT format;
    UINT rowPitch;
    Bytes expectFirstRowBytes;  // decoded bytes of the row
  };
  // 1 bit: 0xA5 0xC0 unpacks as 1 0 1 0 0 1 0 1 1 1 for ten pixels. Sub-byte formats expand to one
  // byte per pixel, so 10 pixels get a pitch of 12. 16 bits with no masks reads as X1R5G5B5.
  const Case cases[] = {
      {"1 bit", 1, 10, {0xA5, 0xC0, 0, 0}, D3DFMT_P8, 12, {1, 0, 1, 0, 0, 1, 0, 1, 1, 1}},
      {"4 bits", 4, 3, {0x12, 0x30, 0, 0}, D3DFMT_P8, 4, {1, 2, 3}},
      {"8 bits", 8, 3, {7, 8, 9, 0}, D3DFMT_P8, 4, {7, 8, 9}},
      {"16 bits", 16, 1, {0x34, 0x12, 0, 0}, D3DFMT_X1R5G5B5, 4, {0x34, 0x12}},
      {"24 bits", 24, 1, {1, 2, 3, 0}, D3DFMT_R8G8B8, 4, {1, 2, 3}},
      {"32 bits", 32, 1, {1, 2, 3, 4}, D3DFMT_X8R8G8B8, 4, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibSpec s;
    s.bitCount = c.bits;
    s.width = c.width;
    s.height = 1;
    s.pixels = c.row;
    DecodedImage im;
    ASSERT_EQ(ReadBmpBytes(im, MakeBmp(s)), S_OK);
    EXPECT_EQ(im.format, c.format);
    EXPECT_EQ(im.rowPitch, c.rowPitch);
    // Only the first decoded row is compared, byte for byte.
    EXPECT_EQ(Bytes(im.pixels, im.pixels + c.expectFirstRowBytes.size()), c.expectFirstRowBytes);
    EXPECT_EQ(im.palette != nullptr, c.format == D3DFMT_P8);
  }
}

TEST(ReadBmp, PaletteTakesTheColourCountAndFillsTheRestWithWhite) {
  DibSpec s;
  s.bitCount = 4;
  s.width = 1;
  s.height = 1;
  // Entry i is i × 0x010203, so entry 15 is 0x0F1E2D, giving red 15, green 30 and blue 45.
  for (uint32_t i = 0; i < 16; ++i) s.colors.push_back(i * 0x010203);
  // The high nibble is the first pixel, so the pixel uses index 15.
  s.pixels = {0xF0, 0, 0, 0};
  DecodedImage im;
  ASSERT_EQ(ReadBmpBytes(im, MakeBmp(s)), S_OK);
  ASSERT_TRUE(im.ownsPalette);
  EXPECT_EQ(im.palette[15].peRed, 15);
  EXPECT_EQ(im.palette[15].peGreen, 30);
  EXPECT_EQ(im.palette[15].peBlue, 45);
  EXPECT_EQ(im.palette[15].peFlags, 255);
  // Entries past the 16 the file supplies must be white and opaque in every field.
  for (int i = 16; i < 256; ++i) {
    ASSERT_EQ(im.palette[i].peRed & im.palette[i].peGreen & im.palette[i].peBlue & im.palette[i].peFlags, 255)
        << i;
  }
  EXPECT_EQ(im.pixels[0], 15);

  // A colour count past 256 reads only 256 entries, and the pixels start after the whole table.
  DibSpec big;
  big.bitCount = 8;
  big.width = 1;
  big.height = 1;
  big.colorsUsed = 300;
  big.colors.assign(300, 0x112233);
  // Pixel 42 is only found if the reader skips all 300 × 4 table bytes and not just the 256 it
  // keeps.
  big.pixels = {42, 0, 0, 0};
  DecodedImage im2;
  ASSERT_EQ(ReadBmpBytes(im2, MakeBmp(big)), S_OK);
  EXPECT_EQ(im2.pixels[0], 42);
  EXPECT_EQ(im2.palette[255].peRed, 0x11);
}

TEST(ReadBmp, TopDownEightBitsIsUsedInPlaceAndFourBitsIsExpanded) {
  DibSpec s;
  s.bitCount = 8;
  s.width = 3;
  s.height = -2;
  s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  Bytes file = MakeBmp(s);
  DecodedImage im;
  ASSERT_EQ(ReadBmpBytes(im, file), S_OK);
  EXPECT_FALSE(im.ownsPixels);
  // Top-down 8-bit rows are used where they lie in the file: the last 8 bytes, which are two rows
  // padded to 4.
  EXPECT_EQ(im.pixels, file.data() + file.size() - 8);
  EXPECT_EQ(im.height, 2u);
  EXPECT_EQ(im.pixels[4], 4);

  // The same top-down layout at 4 bits still has to be unpacked to one byte per pixel, so it gets
  // an owned buffer.
  s.bitCount = 4;
  s.pixels = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
  DecodedImage im4;
  ASSERT_EQ(ReadBmpBytes(im4, MakeBmp(s)), S_OK);
  EXPECT_TRUE(im4.ownsPixels);
  EXPECT_EQ(Bytes(im4.pixels, im4.pixels + 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(Bytes(im4.pixels + 4, im4.pixels + 7), (Bytes{4, 5, 6}));
}

TEST(ReadBmp, BitFieldsOfEveryTableRow) {
  struct Case {
    uint32_t bits;
    std::vector<uint32_t> masks;
    D3DFORMAT format;
  };
  // Each row maps a red, green, blue and alpha mask set to the format the reader must pick. Equal
  // red, green and blue masks with an alpha mask give A8L8.
  const Case cases[] = {
      {16, {0xFF, 0xFF, 0xFF, 0xFF00}, D3DFMT_A8L8},
      {16, {0xF800, 0x7E0, 0x1F, 0}, D3DFMT_R5G6B5},
      {16, {0x7C00, 0x3E0, 0x1F, 0}, D3DFMT_X1R5G5B5},
      {16, {0x7C00, 0x3E0, 0x1F, 0x8000}, D3DFMT_A1R5G5B5},
      {16, {0xF00, 0xF0, 0xF, 0xF000}, D3DFMT_A4R4G4B4},
      {16, {0xF00, 0xF0, 0xF, 0}, D3DFMT_X4R4G4B4},
      {16, {0xE0, 0x1C, 0x3, 0xFF00}, D3DFMT_A8R3G3B2},
      {24, {0xFF0000, 0xFF00, 0xFF, 0}, D3DFMT_R8G8B8},
      {32, {0xFF0000, 0xFF00, 0xFF, 0}, D3DFMT_X8R8G8B8},
      {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, D3DFMT_A8R8G8B8},
      {32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, D3DFMT_A2B10G10R10},
      {32, {0xFFFF, 0xFFFF0000, 0, 0}, D3DFMT_G16R16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, format " << c.format);
    for (uint32_t header : {40u, 108u, 124u}) {
      if (header == 40 && c.masks[3] != 0) continue;  // a short header carries no alpha mask
      DibSpec s;
      s.headerSize = header;
      s.compression = 3;
      s.bitCount = c.bits;
      s.width = 1;
      s.height = -1;
      s.masks = c.masks;
      // Only red, green and blue go after a 40-byte header. The rows that need an alpha mask were
      // skipped above.
      if (header == 40) s.masks.resize(3);
      // Four bytes fill one padded row for 16, 24 and 32 bits alike.
      s.pixels = {0xAB, 0xCD, 0xEF, 0x12};
      const Bytes file = MakeBmp(s);  // top-down rows are used in place
      DecodedImage im;
      ASSERT_EQ(ReadBmpBytes(im, file), S_OK) << "header " << header;
      EXPECT_EQ(im.format, c.format) << "header " << header;
      EXPECT_EQ(im.pixels[0], 0xAB) << "header " << header;  // the masks were skipped
    }
  }
}

TEST(ReadBmp, Rle8WithEveryEscape) {
  DibSpec s;
  s.bitCount = 8;
  s.compression = 1;
  s.width = 6;
  s.height = 4;
  s.pixels = {
      3, 7,              // bottom row: 7 7 7
      0, 3, 1, 2, 3, 0,  // absolute run of 3, padded to an even count
      0, 0,              // end of line
      0, 2, 2, 1,        // delta: 2 right and 1 up, to the second row from the top
      2, 9,              // 9 9
      0, 1,              // end of bitmap: the rest stays index 0
  };
  DecodedImage im;
  ASSERT_EQ(ReadBmpBytes(im, MakeBmp(s)), S_OK);
  EXPECT_EQ(im.format, D3DFMT_P8);
  EXPECT_EQ(im.rowPitch, 8u);
  // Decoded rows are top first, so the file's first, bottom row is row(3).
  auto row = [&](int y) { return Bytes(im.pixels + y * 8, im.pixels + y * 8 + 6); };
  EXPECT_EQ(row(3), (Bytes{7, 7, 7, 1, 2, 3}));
  EXPECT_EQ(row(2), (Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row(1), (Bytes{0, 0, 9, 9, 0, 0}));
  EXPECT_EQ(row(0), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(ReadBmp, Rle4RunsAlternateNibblesAndAbsoluteRunsArePadded) {
  DibSpec s;
  s.bitCount = 4;
  s.compression = 2;
  s.width = 8;
  s.height = 2;
  s.pixels = {
      3, 0x12,                       // 1 2 1
      0, 5,    0x34, 0x56, 0x70, 0,  // absolute run of 5: 3 4 5 6 7, three bytes padded to four
      0, 0,                          // end of line
      8, 0xAB,                       // top row: A B A B A B A B
      0, 0,                          // end of line: the cursor leaves the image
  };
  DecodedImage im;
  ASSERT_EQ(ReadBmpBytes(im, MakeBmp(s)), S_OK);
  // The bottom row is at offset 8, one pitch in. Index 0xA decodes as 10 and 0xB as 11.
  EXPECT_EQ(Bytes(im.pixels + 8, im.pixels + 16), (Bytes{1, 2, 1, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Bytes(im.pixels, im.pixels + 8), (Bytes{10, 11, 10, 11, 10, 11, 10, 11}));
}

TEST(ReadBmp, RunLengthRunsIntoTheRowPaddingAreClipped) {
  DibSpec s;
  s.bitCount = 8;
  s.compression = 1;
  s.width = 3;
  s.height = 2;
  // Width 3 pads to 4. The run of four 5s fills the padding byte, and the absolute run of 1 2 3 4
  // does the same. The reader keeps only the first three pixels of each row.
  s.pixels = {4, 5, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1};  // both rows fill their padding byte too
  DecodedImage im;
  ASSERT_EQ(ReadBmpBytes(im, MakeBmp(s)), S_OK);
  EXPECT_EQ(Bytes(im.pixels, im.pixels + 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(Bytes(im.pixels + 4, im.pixels + 7), (Bytes{5, 5, 5}));
}

TEST(ReadBmp, RefusesBadDataWithItsReason) {
  DibSpec good;
  good.bitCount = 8;
  good.width = 2;
  good.height = 1;
  good.pixels = {0, 0, 0, 0};
  auto with = [&](auto change) {
    DibSpec s = good;
    change(s);
    return MakeBmp(s);
  };
  // Cuts 3 bytes off the pixel rows and rewrites the file-size field to match, so that only the
  // short rows are at fault.
  Bytes truncatedRows = MakeBmp(good);
  truncatedRows.resize(truncatedRows.size() - 3);
  test::SetLe32(truncatedRows, 2, static_cast<uint32_t>(truncatedRows.size()));
  struct Case {
    const char* name;
    Bytes file;
    HRESULT result;
    Refusal reason;
  };
  // Each case breaks one thing in the good file and expects that reason. An unknown compression
  // gives E_NOTIMPL; every other case gives E_FAIL.
  const Case cases[] = {
      {"no signature", Bytes{'B', 'X', 0, 0}, E_FAIL, Refusal::BmpBadSignature},
      {"shorter than the file header", Bytes{'B', 'M', 0, 0}, E_FAIL, Refusal::Truncated},
      {"file size past the data",
       [&] {
         Bytes b = MakeBmp(good);
         test::SetLe32(b, 2, 100000);
         return b;
       }(),
       E_FAIL, Refusal::BmpFileSizePastData},
      {"header under 40", with([](DibSpec& s) { s.headerSize = 12; }), E_FAIL, Refusal::DibBadHeaderSize},
      {"two planes", with([](DibSpec& s) { s.planes = 2; }), E_FAIL, Refusal::DibBadPlanes},
      {"zero width", with([](DibSpec& s) { s.width = 0; }), E_FAIL, Refusal::EmptyImage},
      {"negative width", with([](DibSpec& s) { s.width = -2; }), E_FAIL, Refusal::EmptyImage},
      {"zero height", with([](DibSpec& s) { s.height = 0; }), E_FAIL, Refusal::EmptyImage},
      {"colour table past the data", with([](DibSpec& s) {
         // A count of 1000 colours needs 4000 table bytes, but only one entry is written.
         s.colorsUsed = 1000;
         s.colors = {0};
       }),
       E_FAIL, Refusal::Truncated},
      {"top-down RLE8", with([](DibSpec& s) {
         s.height = -1;
         s.compression = 1;
       }),
       E_FAIL, Refusal::DibTopDownCompressed},
      {"7 bits", with([](DibSpec& s) { s.bitCount = 7; }), E_FAIL, Refusal::DibBadBitCount},
      {"RLE8 of 24 bits", with([](DibSpec& s) {
         s.bitCount = 24;
         s.compression = 1;
       }),
       E_FAIL, Refusal::DibBadBitCount},
      {"masks swapped", with([](DibSpec& s) {
         s.bitCount = 16;
         s.compression = 3;
         s.masks = {0x3E0, 0x7C00, 0x1F};
       }),
       E_FAIL, Refusal::DibBadMasks},
      {"unknown compression", with([](DibSpec& s) { s.compression = 4; }), E_NOTIMPL,
       Refusal::DibUnknownCompression},
      {"rows past the data", truncatedRows, E_FAIL, Refusal::Truncated},
      // Two pixels in a row padded to four: runs may fill the padding, not go past it.
      {"RLE8 run past the padded row", with([](DibSpec& s) {
         s.compression = 1;
         // A run of 5 is longer than the 4-byte padded row.
         s.pixels = {5, 1, 0, 1};
       }),
       E_FAIL, Refusal::DibRunPastRow},
      {"RLE8 absolute run past the padded row", with([](DibSpec& s) {
         s.compression = 1;
         // A run of 2 followed by an absolute run of 3 reaches 5 pixels, past 4.
         s.pixels = {2, 1, 0, 3, 1, 2, 3, 0};
       }),
       E_FAIL, Refusal::DibRunPastRow},
      {"RLE8 delta past the padded row", with([](DibSpec& s) {
         s.compression = 1;
         s.pixels = {0, 2, 5, 0};
       }),
       E_FAIL, Refusal::DibRunPastRow},
      {"RLE8 delta above the image", with([](DibSpec& s) {
         s.compression = 1;
         // A delta of 0 right and 1 up leaves an image that is only one row tall.
         s.pixels = {0, 2, 0, 1};
       }),
       E_FAIL, Refusal::DibDeltaPastImage},
      {"RLE8 ends inside the image", with([](DibSpec& s) {
         s.compression = 1;
         // There is no end-of-line or end-of-bitmap code, so the data runs out.
         s.pixels = {2, 1};
       }),
       E_FAIL, Refusal::Truncated},
      {"RLE4 absolute run past the data", with([](DibSpec& s) {
         s.bitCount = 4;
         s.compression = 2;
         s.width = 4;
         // An absolute run of 3 nibbles needs two data bytes, but only one is present.
         s.pixels = {0, 3, 0x12};
       }),
       E_FAIL, Refusal::Truncated},
      {"wider than the limit", with([](DibSpec& s) { s.width = 16385; }), E_FAIL, Refusal::TooLarge},
  };
  for (const Case& c : cases) {
    // Clears the last refusal so the reason checked below comes from this case alone.
    ClearLastRefusal();
    DecodedImage im;
    EXPECT_EQ(ReadBmpBytes(im, c.file), c.result) << c.name;
    // Compared by name, so a mismatch prints both reasons readably.
    EXPECT_STREQ(RefusalName(LastRefusal()), RefusalName(c.reason)) << c.name;
  }
}

TEST(ReadBmp, RefusalsNameFileOffsets) {
  DibSpec s;
  // Three planes are refused. The planes field sits 12 bytes into the info header, which is byte
  // 14 + 12 = 26 of a BMP and byte 12 of a bare DIB.
  s.planes = 3;
  // 16 bytes are enough for two 24-bit rows of 2 pixels, each padded to 8.
  s.pixels.assign(16, 0);
  std::vector<std::string> lines;
  SetRefusalSink([&](const std::string& line) { lines.push_back(line); });
  DecodedImage bmp, dib;
  const Bytes bmpFile = MakeBmp(s), dibFile = MakeDib(s);
  EXPECT_EQ(ReadBmp(bmp, bmpFile.data(), bmpFile.size()), E_FAIL);
  EXPECT_EQ(ReadDib(dib, dibFile.data(), dibFile.size()), E_FAIL);
  SetRefusalSink({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("(byte 26)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("(byte 12)"), std::string::npos) << lines[1];
}

TEST(ReadBmp, SizeLimitsHoldAtTheLimitAndRefuseOnePast) {
  struct Case {
    int32_t width, height;
    HRESULT result;
  };
  // Run-length data that ends at once describes any size in two bytes, so only the limits stop it.
  const Case cases[] = {
      {16384, 1, S_OK},   {16385, 1, E_FAIL},  {1, 16384, S_OK},
      {1, 16385, E_FAIL}, {16384, 4096, S_OK}, {16384, 4097, E_FAIL},
  };
  for (const Case& c : cases) {
    DibSpec s;
    s.bitCount = 8;
    s.compression = 1;
    s.width = c.width;
    s.height = c.height;
    // An end-of-bitmap code straight away.
    s.pixels = {0, 1};
    ClearLastRefusal();
    DecodedImage im;
    EXPECT_EQ(ReadBmpBytes(im, MakeBmp(s)), c.result) << c.width << " x " << c.height;
    if (c.result != S_OK) {
      EXPECT_EQ(LastRefusal(), Refusal::TooLarge) << c.width << " x " << c.height;
    }
  }
}

TEST(ReadBmp, EveryPrefixFailsCleanlyOrDecodes) {
  DibSpec rgb;
  rgb.width = 3;
  rgb.height = 2;
  rgb.pixels.assign(24, 0x5A);
  DibSpec rle;
  rle.bitCount = 4;
  rle.compression = 2;
  rle.width = 5;
  rle.height = 2;
  rle.pixels = {3, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0};
  DibSpec topDown;
  topDown.bitCount = 1;
  topDown.width = 9;
  topDown.height = -3;
  topDown.pixels.assign(12, 0xA5);
  // Covers a padded 24-bit image, RLE4 with an absolute run, and a top-down 1-bit image of 9
  // pixels in 4-byte rows. Each goes through both readers, with and without the file header.
  for (const DibSpec& s : {rgb, rle, topDown}) {
    test::CheckEveryPrefix(MakeBmp(s), ReadBmp);
    test::CheckEveryPrefix(MakeDib(s), ReadDib);
  }
}

// Files written by other programs, compared with ImageMagick's own decode.
TEST(ReadBmp, FilesFromImageMagickAndNetpbmMatchTheReferenceDecode) {
  test::ScratchDir dir;
  const std::string source = dir / "source.ppm";
  // A fixed seed gives the same plasma picture on every run. Its width of 13 makes 24-bit rows of
  // 39 bytes, which need padding.
  test::RunTool("/usr/bin/convert -size 13x7 -seed 7 plasma: -depth 8 '" + source + "'");
  struct Case {
    const char* name;
    std::string command;  // writes dir/out.bmp
  };
  const std::string out = dir / "out.bmp";
  const std::string convert = "/usr/bin/convert '" + source + "' ";
  const Case cases[] = {
      {"24-bit BMP3", convert + "BMP3:'" + out + "'"},
      {"24-bit V5 header", convert + "-define bmp:format=bmp4 BMP:'" + out + "'"},
      {"32-bit with alpha", convert + "-alpha set -channel A -fx 'i/w' +channel BMP:'" + out + "'"},
      {"8-bit palette", convert + "-colors 200 -type Palette BMP3:'" + out + "'"},
      {"8-bit RLE", convert + "-colors 200 -type Palette -compress RLE BMP3:'" + out + "'"},
      {"4-bit palette", convert + "-colors 16 -type Palette BMP3:'" + out + "'"},
      {"1-bit", convert + "-monochrome BMP3:'" + out + "'"},
      {"16-bit", convert + "-define bmp:subtype=RGB565 BMP:'" + out + "'"},
      {"netpbm 24-bit", "ppmtobmp '" + source + "' > '" + out + "' 2>/dev/null"},
      {"netpbm 8-bit",
       "pnmquant 100 '" + source + "' 2>/dev/null | ppmtobmp -bpp 8 > '" + out + "' 2>/dev/null"},
      {"netpbm 4-bit",
       "pnmquant 16 '" + source + "' 2>/dev/null | ppmtobmp -bpp 4 > '" + out + "' 2>/dev/null"},
      {"netpbm 1-bit", "ppmtopgm '" + source + "' | pgmtopbm | ppmtobmp -bpp 1 > '" + out + "' 2>/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RunTool(c.command);
    Bytes file = test::ReadWholeFile(out);
    Bytes reference = test::ReferenceRgba(out);
    DecodedImage im;
    ASSERT_EQ(ReadBmp(im, file.data(), file.size()), S_OK);
    ASSERT_EQ(im.width, 13u);
    ASSERT_EQ(im.height, 7u);
    Bytes decoded = test::ImageRgba(im);
    ASSERT_EQ(decoded.size(), reference.size());
    int worst = 0;
    // The bytes are promoted to int before subtracting, so the difference can be negative.
    for (size_t i = 0; i < decoded.size(); ++i) worst = std::max(worst, std::abs(decoded[i] - reference[i]));
    // A tolerance of 4 allows for rounding when 5- and 6-bit samples are widened to 8. Every other
    // format must match exactly.
    EXPECT_LE(worst, im.format == D3DFMT_R5G6B5 ? 4 : 0);
  }
}

}  // namespace
}  // namespace zentu
