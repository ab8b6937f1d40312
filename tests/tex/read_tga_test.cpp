// The TGA reader: colour maps with their first entry, true colour, grey, run-length packets, both row
// orders and right-to-left rows, the refusals and limits, and files written by ImageMagick and netpbm.
#include <gtest/gtest.h>

#include "platform/system/refusal.h"
#include "tests/tex/image_test_util.h"

namespace zentu {
namespace {

using test::Bytes;
using test::PutLe16;

// The fields of the 18-byte TGA header and the bytes that follow it. The defaults describe a 2 x
// 2, 24-bit true-colour image with no id and no colour map, stored bottom row first.
struct TgaSpec {
  Bytes id;
  uint32_t mapType = 0, imageType = 2, mapFirst = 0, mapLength = 0, mapEntryBits = 0;
  uint32_t width = 2, height = 2, pixelBits = 24, descriptor = 0;
  Bytes map, pixels;
};

// Writes the header fields in file order, with the 16-bit fields little endian, then appends the
// id, the map and the pixel bytes unchanged. The id length is taken from id.size(), so the two
// agree unless a caller patches the bytes afterwards.
Bytes MakeTga(const TgaSpec& s) {
  Bytes b = {static_cast<uint8_t>(s.id.size()), static_cast<uint8_t>(s.mapType),
             static_cast<uint8_t>(s.imageType)};
  PutLe16(b, s.mapFirst);
  PutLe16(b, s.mapLength);
  b.push_back(static_cast<uint8_t>(s.mapEntryBits));
  // The image's x and y origin, which are always zero here.
  PutLe16(b, 0);
  PutLe16(b, 0);
  PutLe16(b, s.width);
  PutLe16(b, s.height);
  b.push_back(static_cast<uint8_t>(s.pixelBits));
  b.push_back(static_cast<uint8_t>(s.descriptor));
  test::Append(b, s.id);
  test::Append(b, s.map);
  test::Append(b, s.pixels);
  return b;
}

HRESULT ReadTgaBytes(DecodedImage& image, const Bytes& b) {
  return ReadTga(image, b.data(), b.size());
}

// Copies all rowPitch bytes of row y, padding included, so Row matches a tight byte list only when
// the rows have no padding.
Bytes Row(const DecodedImage& im, uint32_t y) {
  return Bytes(im.pixels + y * im.rowPitch, im.pixels + y * im.rowPitch + im.rowPitch);
}

TEST(ReadTga, RowOrdersAndDirectionsOfUncompressedData) {
  // Pixels 1 byte each (grey), stored row by row as they come: 1 2 3 / 4 5 6.
  struct Case {
    const char* name;
    uint32_t descriptor;
    Bytes top, bottom;
    bool inPlace;
  };
  // Descriptor bit 0x20 puts the first stored row at the top, and bit 0x10 stores each row right
  // to left. Only the top-first, left-to-right order matches memory, so only that case keeps the
  // pixels inside the file buffer instead of copying them.
  const Case cases[] = {
      {"bottom first", 0x00, {4, 5, 6}, {1, 2, 3}, false},
      {"top first", 0x20, {1, 2, 3}, {4, 5, 6}, true},
      {"bottom first, right to left", 0x10, {6, 5, 4}, {3, 2, 1}, false},
      {"top first, right to left", 0x30, {3, 2, 1}, {6, 5, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TgaSpec s;
    s.imageType = 3;
    s.pixelBits = 8;
    s.width = 3;
    s.descriptor = c.descriptor;
    // A two-byte id moves the pixels from byte 18 to byte 20, and the reader must skip it.
    s.id = {'i', 'd'};
    s.pixels = {1, 2, 3, 4, 5, 6};
    Bytes file = MakeTga(s);
    DecodedImage im;
    ASSERT_EQ(ReadTgaBytes(im, file), S_OK);
    EXPECT_EQ(im.format, D3DFMT_L8);
    EXPECT_EQ(im.rowPitch, 3u);
    EXPECT_EQ(Row(im, 0), c.top);
    EXPECT_EQ(Row(im, 1), c.bottom);
    EXPECT_EQ(!im.ownsPixels, c.inPlace);
    if (c.inPlace) {
      // With no colour map, the pixels are the last 6 bytes of the file.
      EXPECT_EQ(im.pixels, file.data() + file.size() - 6);
    }
  }
}

TEST(ReadTga, TrueColourDepthsGiveTheirFormats) {
  struct Case {
    uint32_t bits;
    D3DFORMAT format;
  };
  // Depths of 15 and 16 bits both take 2 bytes per pixel, since (15 + 7) / 8 = 2. The 15-bit depth
  // gives a format without alpha, and 16 bits gives one with a one-bit alpha.
  for (const Case& c : {Case{15, D3DFMT_X1R5G5B5}, Case{16, D3DFMT_A1R5G5B5}, Case{24, D3DFMT_R8G8B8},
                        Case{32, D3DFMT_A8R8G8B8}}) {
    TgaSpec s;
    s.pixelBits = c.bits;
    s.width = 1;
    s.height = 1;
    // Top first, so a one-pixel row needs no reordering, and rowPitch is just the bytes of that
    // single pixel.
    s.descriptor = 0x20;
    s.pixels.assign((c.bits + 7) / 8, 0x42);
    DecodedImage im;
    ASSERT_EQ(ReadTgaBytes(im, MakeTga(s)), S_OK) << c.bits;
    EXPECT_EQ(im.format, c.format) << c.bits;
    EXPECT_EQ(im.rowPitch, (c.bits + 7) / 8) << c.bits;
  }
}

TEST(ReadTga, ColourMapsFillTheirEntriesFromTheFirstOne) {
  struct Case {
    uint32_t entryBits;
    Bytes entry;  // one map entry
    PALETTEENTRY expected;
  };
  // Entries of 15 and 16 bits widen each 5-bit channel so that 31 becomes 255 and 1 becomes 8,
  // both as x << 3 | x >> 2 gives; peFlags carries the alpha.
  const Case cases[] = {
      {15, {0x1F, 0x7C}, {255, 0, 255, 255}},  // red 31, blue 31
      {16, {0x21, 0x04}, {8, 8, 8, 0}},        // 1, 1, 1 widened to 8; alpha bit clear
      {16, {0x00, 0x80}, {0, 0, 0, 255}},      // alpha bit set
      {24, {1, 2, 3}, {3, 2, 1, 255}},         // blue, green, red
      {32, {1, 2, 3, 4}, {3, 2, 1, 4}},        // blue, green, red, alpha
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entryBits);
    TgaSpec s;
    s.mapType = 1;
    s.imageType = 1;
    // The map covers only entries 250 and 251, which get the same bytes, and the pixel uses index
    // 251; so the map's first entry decides which palette slots are written.
    s.mapFirst = 250;
    s.mapLength = 2;
    s.mapEntryBits = c.entryBits;
    s.map = c.entry;
    test::Append(s.map, c.entry);
    s.pixelBits = 8;
    s.width = 1;
    s.height = 1;
    s.pixels = {251};
    DecodedImage im;
    ASSERT_EQ(ReadTgaBytes(im, MakeTga(s)), S_OK);
    EXPECT_EQ(im.format, D3DFMT_P8);
    ASSERT_TRUE(im.ownsPalette);
    const PALETTEENTRY& e = im.palette[251];
    EXPECT_EQ(Bytes({e.peRed, e.peGreen, e.peBlue, e.peFlags}),
              Bytes({c.expected.peRed, c.expected.peGreen, c.expected.peBlue, c.expected.peFlags}));
    EXPECT_EQ(im.palette[249].peRed & im.palette[252].peFlags, 255);  // untouched entries are white
  }
}

TEST(ReadTga, RunLengthPacketsRunOnAcrossRows) {
  TgaSpec s;
  s.imageType = 10;
  s.pixelBits = 32;
  // 0x20 for top first, plus 8 in the low bits, which TGA uses for the alpha bits per pixel.
  s.descriptor = 0x28;
  s.width = 3;
  s.height = 2;
  s.pixels = {0x83, 1, 2, 3, 4,                  // repeat 4: fills the top row and one more
              0x01, 5, 6, 7, 8, 9, 10, 11, 12};  // raw 2
  DecodedImage im;
  ASSERT_EQ(ReadTgaBytes(im, MakeTga(s)), S_OK);
  EXPECT_EQ(im.format, D3DFMT_A8R8G8B8);
  // Packed data has to be expanded, so the pixels here are always a copy.
  EXPECT_TRUE(im.ownsPixels);
  EXPECT_EQ(Row(im, 0), (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_EQ(Row(im, 1), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

  // Types 9 and 11, bottom row first and right to left.
  TgaSpec grey;
  grey.imageType = 11;
  grey.pixelBits = 8;
  grey.descriptor = 0x10;
  grey.width = 2;
  // Type 11 grey data: a repeat of 2 pixels of 7, then a raw run of 8, 9. Bottom first puts the
  // first stored row, 7 7, into row 1; right to left turns the second row, 8 9, into 9 8 in row 0.
  grey.pixels = {0x81, 7, 0x01, 8, 9};
  DecodedImage g;
  ASSERT_EQ(ReadTgaBytes(g, MakeTga(grey)), S_OK);
  EXPECT_EQ(Row(g, 1), (Bytes{7, 7}));
  EXPECT_EQ(Row(g, 0), (Bytes{9, 8}));

  // Copying the grey spec keeps its packets and descriptor, so only the type and the map change.
  TgaSpec mapped = grey;
  mapped.imageType = 9;
  mapped.mapType = 1;
  mapped.mapLength = 1;
  mapped.mapEntryBits = 24;
  // Entries are stored as blue, green, red, so this entry is pure red.
  mapped.map = {0, 0, 255};
  DecodedImage m;
  ASSERT_EQ(ReadTgaBytes(m, MakeTga(mapped)), S_OK);
  EXPECT_EQ(m.format, D3DFMT_P8);
  EXPECT_EQ(m.palette[0].peRed, 255);
}

TEST(ReadTga, RefusesBadDataWithItsReason) {
  TgaSpec good;
  // 12 bytes: 2 x 2 pixels of 3 bytes each, which is exactly what the good file needs.
  good.pixels.assign(12, 0);
  // Each case copies the good spec and changes only what its lambda touches, so each case tests a
  // single fault.
  auto with = [&](auto change) {
    TgaSpec s = good;
    change(s);
    return MakeTga(s);
  };
  struct Case {
    const char* name;
    Bytes file;
    Refusal reason;
  };
  // Beyond the header's 18 bytes, an entry size of 8 is refused; a mapped type needs a map and
  // refuses 16-bit indices; true colour refuses 8 bits and grey refuses 16. A map starting at
  // entry 250 with 10 entries would reach entry 259, past the 256-entry palette, so it is refused
  // for its range even though all 30 of its bytes are present.
  const Case cases[] = {
      {"short header", Bytes(17, 0), Refusal::Truncated},
      {"colour-map type 2", with([](TgaSpec& s) { s.mapType = 2; }), Refusal::TgaBadColorMapType},
      {"image type 4", with([](TgaSpec& s) { s.imageType = 4; }), Refusal::TgaBadImageType},
      {"image type 0", with([](TgaSpec& s) { s.imageType = 0; }), Refusal::TgaBadImageType},
      {"zero width", with([](TgaSpec& s) { s.width = 0; }), Refusal::EmptyImage},
      {"zero height", with([](TgaSpec& s) { s.height = 0; }), Refusal::EmptyImage},
      {"entry size 8", with([](TgaSpec& s) {
         s.mapType = 1;
         s.mapEntryBits = 8;
       }),
       Refusal::TgaBadColorMapEntry},
      {"mapped without a map", with([](TgaSpec& s) {
         s.imageType = 1;
         s.pixelBits = 8;
       }),
       Refusal::TgaMissingColorMap},
      {"mapped of 16 bits", with([](TgaSpec& s) {
         s.imageType = 1;
         s.mapType = 1;
         s.mapEntryBits = 24;
         s.pixelBits = 16;
       }),
       Refusal::TgaBadPixelDepth},
      {"true colour of 8 bits", with([](TgaSpec& s) { s.pixelBits = 8; }), Refusal::TgaBadPixelDepth},
      {"grey of 16 bits", with([](TgaSpec& s) {
         s.imageType = 3;
         s.pixelBits = 16;
       }),
       Refusal::TgaBadPixelDepth},
      {"map past entry 255", with([](TgaSpec& s) {
         s.imageType = 1;
         s.mapType = 1;
         s.mapEntryBits = 24;
         s.pixelBits = 8;
         s.mapFirst = 250;
         s.mapLength = 10;
         s.map.assign(30, 0);
       }),
       Refusal::TgaColorMapRange},
      {"image id past the data",
       [&] {
         // Only the header is kept, with an id length of 5 that no bytes follow.
         Bytes b = MakeTga(good);
         b.resize(18);
         b[0] = 5;
         return b;
       }(),
       Refusal::Truncated},
      {"colour map past the data", with([](TgaSpec& s) {
         // The pixels are also cleared, so the file ends right after the header.
         s.mapLength = 200;
         s.mapEntryBits = 24;
         s.pixels.clear();
       }),
       Refusal::Truncated},
      {"pixels past the data", with([](TgaSpec& s) { s.pixels.resize(11); }), Refusal::Truncated},
      {"in-place pixels past the data", with([](TgaSpec& s) {
         s.descriptor = 0x20;
         s.pixels.resize(11);
       }),
       Refusal::Truncated},
      {"packet past the data", with([](TgaSpec& s) {
         s.imageType = 10;
         // 0x80 is a repeat of one pixel, complete with its 3 bytes; 0x82 then needs 3 more bytes
         // and finds only 1.
         s.pixels = {0x80, 1, 2, 3, 0x82, 1};
       }),
       Refusal::Truncated},
      {"packets end before the image", with([](TgaSpec& s) {
         s.imageType = 10;
         // A single packet of 3 pixels where the 2 x 2 image needs 4, so the data ends before the
         // image is full.
         s.pixels = {0x82, 1, 2, 3};
       }),
       Refusal::Truncated},
      {"wider than the limit", with([](TgaSpec& s) { s.width = 16385; }), Refusal::TooLarge},
  };
  for (const Case& c : cases) {
    // Clearing first makes LastRefusal report this file's reason only.
    ClearLastRefusal();
    DecodedImage im;
    EXPECT_EQ(ReadTgaBytes(im, c.file), E_FAIL) << c.name;
    EXPECT_STREQ(RefusalName(LastRefusal()), RefusalName(c.reason)) << c.name;
  }
}

TEST(ReadTga, SizeLimitsHoldAtTheLimitAndRefuseOnePast) {
  struct Case {
    uint32_t width, height;
    bool withinLimits;
  };
  // The same limits as the PPM reader: 16384 per side and 16384 x 4096 pixels in all.
  const Case cases[] = {{16384, 1, true},  {16385, 1, false},   {1, 16384, true},
                        {1, 16385, false}, {16384, 4096, true}, {16384, 4097, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    TgaSpec s;
    s.imageType = 11;
    s.pixelBits = 8;
    s.width = c.width;
    s.height = c.height;
    // One repeat packet of 128 pixels for every 128 pixels: the least data such an image needs.
    uint64_t packets = (uint64_t(c.width) * c.height + 127) / 128;
    // Cases past the limits get no data at all, so the size check must come before any length
    // check.
    if (c.withinLimits) {
      for (uint64_t i = 0; i < packets; ++i) test::Append(s.pixels, {0xFF, 9});
    }
    ClearLastRefusal();
    DecodedImage im;
    HRESULT hr = ReadTgaBytes(im, MakeTga(s));
    if (c.withinLimits) {
      EXPECT_EQ(hr, S_OK);
      // This index treats the rows as packed at one byte per pixel, as the rowPitch of 3 for a
      // 3-wide grey image above shows.
      EXPECT_EQ(im.pixels[uint64_t(c.width) * c.height - 1], 9);
    } else {
      EXPECT_EQ(LastRefusal(), Refusal::TooLarge);
    }
  }
}

TEST(ReadTga, EveryPrefixFailsCleanlyOrDecodes) {
  // Three files cover separate paths: a packed file whose repeat fills the first row and whose raw
  // run fills the second; a mapped, top-first file with an id and a 16-bit map; and a top-first,
  // right-to-left file that must be copied.
  TgaSpec rle;
  rle.imageType = 10;
  rle.pixelBits = 24;
  rle.width = 3;
  rle.pixels = {0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  TgaSpec mapped;
  mapped.id = {'x'};
  mapped.mapType = 1;
  mapped.imageType = 1;
  mapped.mapLength = 2;
  mapped.mapEntryBits = 16;
  mapped.map = {1, 2, 3, 4};
  mapped.pixelBits = 8;
  mapped.descriptor = 0x20;
  mapped.pixels = {0, 1, 1, 0};
  TgaSpec reversed;
  reversed.descriptor = 0x30;
  reversed.pixels.assign(12, 3);
  for (const TgaSpec& s : {rle, mapped, reversed}) test::CheckEveryPrefix(MakeTga(s), ReadTga);
}

TEST(ReadTga, FilesFromImageMagickAndNetpbmMatchTheReferenceDecode) {
  test::ScratchDir dir;
  const std::string source = dir / "source.ppm", out = dir / "out.tga";
  // A 13 x 7 picture fixed by its seed; each case below converts it into out.tga.
  test::RunTool("/usr/bin/convert -size 13x7 -seed 3 plasma: -depth 8 '" + source + "'");
  const std::string convert = "/usr/bin/convert '" + source + "' ";
  struct Case {
    const char* name;
    std::string command;
  };
  // The alpha case sets alpha from the column position with -fx 'i/w', so alpha varies along every
  // row; pnmquant's messages are discarded.
  const Case cases[] = {
      {"24-bit", convert + "-compress none '" + out + "'"},
      {"24-bit RLE", convert + "-compress RLE '" + out + "'"},
      {"32-bit RLE with alpha",
       convert + "-alpha set -channel A -fx 'i/w' +channel -compress RLE '" + out + "'"},
      {"colour-mapped", convert + "-colors 50 -type Palette -compress none '" + out + "'"},
      {"colour-mapped RLE", convert + "-colors 50 -type Palette -compress RLE '" + out + "'"},
      {"grey", convert + "-colorspace Gray -type Grayscale -compress none '" + out + "'"},
      {"grey RLE", convert + "-colorspace Gray -type Grayscale -compress RLE '" + out + "'"},
      {"netpbm", "pamtotga -rgb -norle '" + source + "' > '" + out + "'"},
      {"netpbm RLE", "pamtotga -rgb '" + source + "' > '" + out + "'"},
      {"netpbm mapped", "pnmquant 30 '" + source + "' 2>/dev/null | pamtotga -cmap > '" + out + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RunTool(c.command);
    Bytes file = test::ReadWholeFile(out);
    // ImageMagick keeps a TGA's row order as an orientation tag unless asked to apply it.
    Bytes reference = test::RunTool("/usr/bin/convert '" + out + "' -auto-orient -depth 8 rgba:-");
    DecodedImage im;
    ASSERT_EQ(ReadTga(im, file.data(), file.size()), S_OK);
    ASSERT_EQ(im.width, 13u);
    ASSERT_EQ(im.height, 7u);
    // Every case must match exactly, with no tolerance.
    EXPECT_EQ(test::ImageRgba(im), reference);
  }
}

}  // namespace
}  // namespace zentu
