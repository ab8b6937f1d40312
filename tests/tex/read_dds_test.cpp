// The DDS reader: the pixel-format table and its compared fields, mip chains, cube faces, volumes and
// palettes described in place, the refusals and limits, and files written by ImageMagick.
#include <gtest/gtest.h>

#include <vector>

#include "platform/system/refusal.h"
#include "tests/tex/dds_test_util.h"

namespace zentu {
namespace {

using test::Bytes;
using test::DdsSpec;
using test::DxtSpec;
using test::MakeDds;

// Collects a face and every level after it by following nextLevel until it is null, top level
// first; the pointers borrow from face and stay valid only while it lives.
std::vector<const DecodedImage*> Levels(const DecodedImage& face) {
  std::vector<const DecodedImage*> out;
  for (const DecodedImage* l = &face; l; l = l->nextLevel) out.push_back(l);
  return out;
}

// A 256 by 256 DXT1 chain of 9 levels whose data lies back to back, so the 43704 data bytes are
// exactly the sum of the per-level sizes below, and every level must point into the file rather
// than into a copy.
TEST(ReadDds, Dxt1MipChainPointsIntoTheFile) {
  Bytes file = MakeDds(DxtSpec("DXT1", 256, 256, 9, 43704));
  DecodedImage im;
  ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
  auto levels = Levels(im);
  ASSERT_EQ(levels.size(), 9u);
  // Eight bytes per 4 by 4 block: 256 by 256 is 64 × 64 blocks, 64 × 64 × 8 = 32768. The 4 by 4, 2
  // by 2 and 1 by 1 levels each still take one whole block, hence the last three 8s.
  const uint32_t bytes[] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
  // Level data starts after the four-byte magic and the 124-byte header.
  size_t offset = 128;
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(levels[i]->format, D3DFMT_DXT1);
    // The shift halves the width per level, and max keeps it at 1 for any level where 256 >> i
    // would reach 0.
    EXPECT_EQ(levels[i]->width, std::max(256u >> i, 1u));
    EXPECT_EQ(levels[i]->pixels, file.data() + offset);
    EXPECT_EQ(levels[i]->slicePitch, bytes[i]);
    EXPECT_EQ(levels[i]->depth, 1u);
    EXPECT_FALSE(levels[i]->ownsPixels);
    EXPECT_EQ(levels[i]->palette, nullptr);
    offset += bytes[i];
  }
  // One row of blocks: 64 blocks of 8 bytes, 512 bytes.
  EXPECT_EQ(levels[0]->rowPitch, 64u * 8);
  EXPECT_EQ(im.resourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(im.nextFace, nullptr);

  // One byte short of the last level.
  DecodedImage shortIm;
  ASSERT_EQ(ReadDds(shortIm, file.data(), file.size() - 1), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::Truncated);
}

// Pitches round partial blocks up. DXT3 at 5 by 9 is 2 blocks across and 3 down, so 2 × 16 = 32
// per row and 3 × 32 = 96 in all. YUY2 and UYVY hold two pixels in four bytes, so 3 pixels round
// up to 2 pairs: 8 bytes per row, 16 for 2 rows.
TEST(ReadDds, PitchesOfBlockAndPairFormats) {
  struct Case {
    const char* fourCc;
    uint32_t width, height;
    UINT rowPitch, slice;
  };
  const Case cases[] = {{"DXT5", 2, 2, 16, 16}, {"DXT3", 5, 9, 32, 96}, {"DXT1", 1, 1, 8, 8},
                        {"YUY2", 3, 2, 8, 16},  {"UYVY", 4, 1, 8, 8},   {"DXT2", 8, 4, 32, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourCc);
    // Each file holds exactly slice bytes of data, so the one-byte-short read below checks that
    // the computed slice is the size the reader actually requires.
    Bytes file = MakeDds(DxtSpec(c.fourCc, c.width, c.height, 1, c.slice));
    DecodedImage im;
    ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
    EXPECT_EQ(im.rowPitch, c.rowPitch);
    EXPECT_EQ(im.slicePitch, c.slice);
    DecodedImage shortIm;
    EXPECT_EQ(ReadDds(shortIm, file.data(), file.size() - 1), E_FAIL);
  }
}

// Each row builds a one-level file with only the pixel-format fields changed. The cases show which
// fields a flag word makes the reader compare: bit count and masks for plain RGB, the alpha mask
// once its bit is set, the whole flag word (one extra bit refuses), and for some flag words
// neither the bit count nor the unused masks.
TEST(ReadDds, PixelFormatFieldsAreComparedByFlag) {
  struct Case {
    const char* name;
    uint32_t flags, bitCount, red, green, blue, alpha;
    D3DFORMAT format;  // D3DFMT_UNKNOWN: no row matches
  };
  const Case cases[] = {
      {"X8R8G8B8", 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
      {"A8R8G8B8", 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
      {"alpha flag without a mask", 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_UNKNOWN},
      {"R8G8B8", 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
      {"R5G6B5", 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
      {"A2B10G10R10, red mask high", 0x41, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2B10G10R10},
      {"A2B10G10R10 with red low", 0x41, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_UNKNOWN},
      {"A2W10V10U10", 0x80001, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2W10V10U10},
      {"L8, green not compared", 0x20000, 99, 0xFF, 0x1234, 0, 0, D3DFMT_L8},
      {"A8L8 by its masks", 0x20001, 0, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
      {"A4L4 by its masks", 0x20001, 0, 0xF, 0, 0, 0xF0, D3DFMT_A4L4},
      {"A8, masks other than alpha ignored", 0x2, 8, 1, 2, 3, 0xFF, D3DFMT_A8},
      {"V8U8", 0x80000, 16, 0xFF, 0xFF00, 0, 0, D3DFMT_V8U8},
      {"X8L8V8U8", 0x40000, 32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8L8V8U8},
      {"D16_LOCKABLE", 0x400, 16, 0, 0xFFFF, 0, 0, D3DFMT_D16_LOCKABLE},
      {"extra flag bit", 0x40 | 0x200, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    DdsSpec s;
    s.pfFlags = c.flags;
    s.bitCount = c.bitCount;
    s.red = c.red;
    s.green = c.green;
    s.blue = c.blue;
    s.alpha = c.alpha;
    // 64 bytes is 4 by 4 pixels at four bytes each, enough for the largest, 32-bit, format in the
    // table.
    s.dataBytes = 4 * 4 * 4;
    Bytes file = MakeDds(s);
    DecodedImage im;
    HRESULT hr = ReadDds(im, file.data(), file.size());
    if (c.format == D3DFMT_UNKNOWN) {
      EXPECT_EQ(hr, E_FAIL) << c.name;
      EXPECT_EQ(LastRefusal(), Refusal::DdsUnknownPixelFormat) << c.name;
    } else {
      ASSERT_EQ(hr, S_OK) << c.name;
      EXPECT_EQ(im.format, c.format) << c.name;
      // With a width of 4 this gives 16 bytes for 32-bit formats, 12 for R8G8B8, 8 for 16-bit and
      // 4 for 8-bit ones.
      EXPECT_EQ(im.rowPitch, GetPixelFormatInfo(c.format)->bitsPerPixel / 8 * 4) << c.name;
    }
  }
  // A four-character code compares only the code.
  DdsSpec dxt = DxtSpec("DXT4", 4, 4, 1, 16);
  // Once the four-character-code flag is set, a bit count and red mask that match no row do not
  // stop the read.
  dxt.bitCount = 77;
  dxt.red = 5;
  Bytes file = MakeDds(dxt);
  DecodedImage im;
  ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
  EXPECT_EQ(im.format, D3DFMT_DXT4);
}

TEST(ReadDds, CubeFacesEachCarryTheirLevels) {
  // A 64 by 64 cube of 32-bit pixels with all six faces and one level: each face is 64 × 64 × 4 =
  // 16384 bytes, and nextFace links them in file order.
  DdsSpec s;
  s.pfFlags = 0x41;
  s.alpha = 0xFF000000;
  s.width = s.height = 64;
  s.caps2 = 0xFE00;
  s.dataBytes = 6 * 16384;
  Bytes file = MakeDds(s);
  DecodedImage im;
  ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
  int faces = 0;
  for (const DecodedImage* f = &im; f; f = f->nextFace, ++faces) {
    // faces counts up as the loop advances, so face n must start n × 16384 bytes into the data.
    EXPECT_EQ(f->pixels, file.data() + 128 + faces * 16384);
    EXPECT_EQ(f->resourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(f->width, 64u);
    EXPECT_EQ(f->nextLevel, nullptr);
  }
  EXPECT_EQ(faces, 6);
  DecodedImage shortIm;
  EXPECT_EQ(ReadDds(shortIm, file.data(), file.size() - 1), E_FAIL);

  // Two levels per face: face 1 starts after both levels of face 0.
  DdsSpec mips = DxtSpec("DXT1", 8, 8, 2, 6 * (32 + 8));
  mips.caps2 = 0xFC00;
  Bytes mipFile = MakeDds(mips);
  DecodedImage cube;
  ASSERT_EQ(ReadDds(cube, mipFile.data(), mipFile.size()), S_OK);
  ASSERT_NE(cube.nextFace, nullptr);
  EXPECT_EQ(cube.nextFace->pixels, mipFile.data() + 128 + 40);
  ASSERT_NE(cube.nextFace->nextLevel, nullptr);
  EXPECT_EQ(cube.nextFace->nextLevel->width, 4u);
  EXPECT_EQ(cube.nextFace->nextLevel->pixels, mipFile.data() + 128 + 40 + 32);
}

TEST(ReadDds, VolumeLevelsHalveTheDepth) {
  // An 8 by 8 by 4 volume of 8-bit samples with three levels. slicePitch is one depth slice, so
  // each level takes slicePitch × depth bytes: 64 × 4 = 256, then 16 × 2 = 32, then 4 × 1 = 4,
  // which is the 292 data bytes given.
  DdsSpec s;
  s.flags |= 0x800000;
  s.pfFlags = 0x20000;
  s.bitCount = 8;
  s.red = 0xFF;
  s.width = s.height = 8;
  s.depth = 4;
  s.mipCount = 3;
  s.dataBytes = 256 + 32 + 4;
  Bytes file = MakeDds(s);
  DecodedImage im;
  ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
  auto levels = Levels(im);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(im.resourceType, D3DRTYPE_VOLUMETEXTURE);
  const UINT depths[] = {4, 2, 1}, slices[] = {64, 16, 4};
  size_t offset = 128;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(levels[i]->depth, depths[i]);
    EXPECT_EQ(levels[i]->slicePitch, slices[i]);
    EXPECT_EQ(levels[i]->pixels, file.data() + offset);
    offset += slices[i] * depths[i];
  }
  // Depth 0 with the depth flag reads as 1.
  s.depth = 0;
  s.mipCount = 1;
  // 64 bytes is one 8 by 8 slice at one byte per pixel; the resource stays a volume even though
  // its depth becomes 1.
  s.dataBytes = 64;
  Bytes flat = MakeDds(s);
  DecodedImage one;
  ASSERT_EQ(ReadDds(one, flat.data(), flat.size()), S_OK);
  EXPECT_EQ(one.depth, 1u);
  EXPECT_EQ(one.resourceType, D3DRTYPE_VOLUMETEXTURE);
}

TEST(ReadDds, PaletteIsSharedInPlaceByEveryLevel) {
  // A palette of 256 four-byte entries, 1024 bytes, sits between the header and the first level;
  // the 4 by 4 level (16 bytes) and the 2 by 2 level (4 bytes) follow it.
  DdsSpec s;
  s.pfFlags = 0x20;
  s.bitCount = 8;
  s.red = s.green = s.blue = 0;
  s.mipCount = 2;
  s.dataBytes = 1024 + 16 + 4;
  Bytes file = MakeDds(s);
  DecodedImage im;
  ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
  EXPECT_EQ(im.format, D3DFMT_P8);
  // The palette is used where it lies in the file buffer, so the image does not own it and it is
  // only valid while the file bytes are.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(im.palette), file.data() + 128);
  EXPECT_FALSE(im.ownsPalette);
  EXPECT_EQ(im.pixels, file.data() + 128 + 1024);
  ASSERT_NE(im.nextLevel, nullptr);
  EXPECT_EQ(im.nextLevel->palette, im.palette);

  s.mipCount = 1;
  // 1023 bytes cannot hold even the palette, so the file is refused as truncated.
  s.dataBytes = 1023;
  Bytes shortFile = MakeDds(s);
  DecodedImage shortIm;
  EXPECT_EQ(ReadDds(shortIm, shortFile.data(), shortFile.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::Truncated);
}

TEST(ReadDds, RefusesBadDataWithItsReason) {
  // Starts from a default spec with 64 data bytes and applies one change, so each case departs
  // from a readable file in a single field.
  auto with = [](auto change) {
    DdsSpec s;
    s.dataBytes = 64;
    change(s);
    return MakeDds(s);
  };
  struct Case {
    const char* name;
    Bytes file;
    Refusal reason;
  };
  const Case cases[] = {
      {"three bytes", Bytes{'D', 'D', 'S'}, Refusal::DdsBadMagic},
      {"other magic",
       [] {
         Bytes b = MakeDds(DdsSpec{});
         b[3] = 'X';
         return b;
       }(),
       Refusal::DdsBadMagic},
      {"header short",
       [] {
         Bytes b = MakeDds(DdsSpec{});
         // 127 bytes keep a valid magic but end one byte before the header does, which gives
         // Truncated rather than a bad magic.
         b.resize(127);
         return b;
       }(),
       Refusal::Truncated},
      {"pixel-format size 24", with([](DdsSpec& s) { s.pfSize = 24; }), Refusal::DdsBadPixelFormatSize},
      {"unknown four-character code", with([](DdsSpec& s) {
         // The four-character-code flag with a code missing from the table is refused as an
         // unknown format.
         s.pfFlags = 4;
         s.fourCc = test::FourCc("ATI2");
       }),
       Refusal::DdsUnknownPixelFormat},
      {"two cube faces", with([](DdsSpec& s) { s.caps2 = 0xC00; }), Refusal::DdsPartialCube},
      {"cube with depth", with([](DdsSpec& s) {
         // Every cube face together with a depth of 2 makes the file both a cube and a volume,
         // which is refused.
         s.caps2 = 0xFC00;
         s.flags |= 0x800000;
         s.depth = 2;
       }),
       Refusal::DdsCubeVolume},
      {"more levels than the chain", with([](DdsSpec& s) { s.mipCount = 4; }), Refusal::DdsTooManyLevels},
      {"zero width", with([](DdsSpec& s) { s.width = 0; }), Refusal::EmptyImage},
      {"zero height", with([](DdsSpec& s) { s.height = 0; }), Refusal::EmptyImage},
      {"level past the data", with([](DdsSpec& s) { s.dataBytes = 63; }), Refusal::Truncated},
  };
  for (const Case& c : cases) {
    // The refusal is cleared before each case, so a reason left by an earlier case cannot pass for
    // this one.
    ClearLastRefusal();
    DecodedImage im;
    EXPECT_EQ(ReadDds(im, c.file.data(), c.file.size()), E_FAIL) << c.name;
    // Comparing names instead of enum values makes a mismatch print both reasons readably.
    EXPECT_STREQ(RefusalName(LastRefusal()), RefusalName(c.reason)) << c.name;
  }
}

// The limits these cases pin: width and height at most 16384, depth at most 2048, and width ×
// height × depth at most 16384 × 4096 = 2048 × 2048 × 16 = 67108864 pixels; each is tried at its
// value and one past it.
TEST(ReadDds, SizeLimitsHoldAtTheLimitAndRefuseOnePast) {
  struct Case {
    uint32_t width, height, depth;
    bool withinLimits;
  };
  const Case cases[] = {
      {16384, 4, 0, true},    {16385, 4, 0, false},    {4, 16384, 0, true},    {4, 16385, 0, false},
      {1, 1, 2048, true},     {1, 1, 2049, false},     {16384, 4096, 0, true}, {16384, 4097, 0, false},
      {2048, 2048, 16, true}, {2048, 2048, 17, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.depth);
    DdsSpec s;
    s.pfFlags = 0x20000;
    s.bitCount = 8;
    s.red = 0xFF;
    s.width = c.width;
    s.height = c.height;
    if (c.depth) {
      s.flags |= 0x800000;
      s.depth = c.depth;
    }
    // One byte per pixel for this 8-bit luminance format, so the pixel count is the byte count; a
    // depth of 0 counts as a single slice.
    uint64_t bytes = uint64_t(c.width) * c.height * (c.depth ? c.depth : 1);
    // Files within the limits are given their bytes when small; the largest are refused only for
    // their length, after the size checks passed.
    const bool small = bytes <= (1u << 20);
    if (c.withinLimits && small) s.dataBytes = bytes;
    Bytes file = MakeDds(s);
    ClearLastRefusal();
    DecodedImage im;
    HRESULT hr = ReadDds(im, file.data(), file.size());
    if (!c.withinLimits) {
      EXPECT_EQ(LastRefusal(), Refusal::TooLarge);
    } else if (small) {
      EXPECT_EQ(hr, S_OK);
    } else {
      // 16384 by 4096 and 2048 by 2048 by 16 pass the size checks and then run out of data, so
      // Truncated here shows that the size checks accepted them.
      EXPECT_EQ(LastRefusal(), Refusal::Truncated);
    }
  }
}

TEST(ReadDds, EveryPrefixFailsCleanlyOrDecodes) {
  // Four layouts for CheckEveryPrefix: an 8 by 8 DXT1 chain of 4 levels (32 + 8 + 8 + 8 = 56
  // bytes); a two-level DXT5 cube whose 8 by 4 level is 2 blocks of 16 and whose 4 by 2 level is
  // one block; a two-level volume; and a 2 by 2 palette file with 16-bit pixels after its
  // 1024-byte palette.
  DdsSpec cube = DxtSpec("DXT5", 8, 4, 2, 6 * (32 + 16));
  cube.caps2 = 0xFC00;
  DdsSpec volume;
  volume.flags |= 0x800000;
  volume.width = volume.height = 2;
  volume.depth = 2;
  volume.mipCount = 2;
  volume.dataBytes = 32 + 4;
  DdsSpec palette;
  palette.pfFlags = 0x21;
  palette.bitCount = 16;
  palette.red = palette.green = palette.blue = 0;
  palette.alpha = 0xFF00;
  palette.width = palette.height = 2;
  palette.dataBytes = 1024 + 8;
  for (const DdsSpec& s : {DxtSpec("DXT1", 8, 8, 4, 56), cube, volume, palette}) {
    test::CheckEveryPrefix(MakeDds(s), ReadDds);
  }
}

TEST(ReadDds, FilesFromImageMagick) {
  test::ScratchDir dir;
  const std::string source = dir / "source.png", out = dir / "out.dds";
  // The source is a 16 by 8 plasma whose alpha rises from left to right (i / w), so alpha differs
  // from column to column and a lost or misplaced alpha channel shows in the comparison.
  test::RunTool("/usr/bin/convert -size 16x8 -seed 9 plasma: -alpha set -channel A -fx 'i/w' +channel '" +
                source + "'");
  const std::string convert = "/usr/bin/convert '" + source + "' ";
  // Uncompressed files are compared with ImageMagick's decode.
  struct Plain {
    const char* name;
    std::string options;
    D3DFORMAT format;
  };
  const Plain plains[] = {
      {"32-bit with alpha", "-define dds:compression=none -define dds:mipmaps=0", D3DFMT_A8R8G8B8},
      {"24-bit", "-alpha off -define dds:compression=none -define dds:mipmaps=0", D3DFMT_R8G8B8},
  };
  for (const Plain& p : plains) {
    SCOPED_TRACE(p.name);
    test::RunTool(convert + p.options + " 'DDS:" + out + "'");
    Bytes file = test::ReadWholeFile(out);
    DecodedImage im;
    ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
    EXPECT_EQ(im.format, p.format);
    // Every sample must equal what ImageMagick itself decodes from the same file.
    EXPECT_EQ(test::ImageRgba(im), test::ReferenceRgba(out));
  }
  // Block-compressed files with mip levels: the chain ImageMagick wrote, every level in place.
  struct Blocks {
    const char* compression;
    D3DFORMAT format;
    UINT blockBytes;
  };
  // mipmaps=4 asks for four levels below the top, so five in all: 16 by 8, 8 by 4, 4 by 2, 2 by 1
  // and 1 by 1.
  for (const Blocks& b : {Blocks{"dxt1", D3DFMT_DXT1, 8}, Blocks{"dxt5", D3DFMT_DXT5, 16}}) {
    SCOPED_TRACE(b.compression);
    test::RunTool(convert + "-define dds:compression=" + b.compression +
                  " -define dds:mipmaps=4 'DDS:" + out + "'");
    Bytes file = test::ReadWholeFile(out);
    DecodedImage im;
    ASSERT_EQ(ReadDds(im, file.data(), file.size()), S_OK);
    auto levels = Levels(im);
    ASSERT_EQ(levels.size(), 5u);
    size_t offset = 128;
    for (size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i]->format, b.format);
      EXPECT_EQ(levels[i]->width, std::max(16u >> i, 1u));
      EXPECT_EQ(levels[i]->height, std::max(8u >> i, 1u));
      EXPECT_EQ(levels[i]->pixels, file.data() + offset);
      offset += levels[i]->slicePitch;
    }
    // The levels must end exactly at the end of the file, so no level is skipped and no data is
    // left over.
    EXPECT_EQ(offset, file.size());
    // 16 by 8 is 4 blocks across and 2 down: 8 blocks of 8 bytes for DXT1 (64) or of 16 for DXT5
    // (128).
    EXPECT_EQ(levels[0]->slicePitch, 4u * 2 * b.blockBytes);
  }
}

}  // namespace
}  // namespace zentu
