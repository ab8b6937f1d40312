// Box halving in the stored format: every format's routine against the averaging rule and the
// float path on random images, the worked examples, odd sizes, and the choice of the 32-bit
// vector variant.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "d3dx/blt/blit.h"
#include "d3dx/blt/box_halve.h"
#include "tests/blt/blt_test_util.h"

namespace zentu {
namespace {

struct Field {
  unsigned shift, bits;
  bool luminance = false;
};

struct FormatCase {
  const char* name;
  D3DFORMAT format;
  UINT bytes;
  std::vector<Field> fields;
  uint32_t xMask;  // bits that carry no channel
};

const std::vector<FormatCase>& Formats() {
  static const std::vector<FormatCase> formats = {
      {"A8R8G8B8", D3DFMT_A8R8G8B8, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}, 0},
      {"X8R8G8B8", D3DFMT_X8R8G8B8, 4, {{0, 8}, {8, 8}, {16, 8}}, 0xFF000000},
      {"R5G6B5", D3DFMT_R5G6B5, 2, {{0, 5}, {5, 6}, {11, 5}}, 0},
      {"X1R5G5B5", D3DFMT_X1R5G5B5, 2, {{0, 5}, {5, 5}, {10, 5}}, 0x8000},
      {"A1R5G5B5", D3DFMT_A1R5G5B5, 2, {{0, 5}, {5, 5}, {10, 5}, {15, 1}}, 0},
      {"A4R4G4B4", D3DFMT_A4R4G4B4, 2, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}, 0},
      {"X4R4G4B4", D3DFMT_X4R4G4B4, 2, {{0, 4}, {4, 4}, {8, 4}}, 0xF000},
      {"R3G3B2", D3DFMT_R3G3B2, 1, {{0, 2}, {2, 3}, {5, 3}}, 0},
      {"A8R3G3B2", D3DFMT_A8R3G3B2, 2, {{0, 2}, {2, 3}, {5, 3}, {8, 8}}, 0},
      {"A8L8", D3DFMT_A8L8, 2, {{0, 8, true}, {8, 8}}, 0},
      {"A4L4", D3DFMT_A4L4, 1, {{0, 4, true}, {4, 4}}, 0},
      {"A8", D3DFMT_A8, 1, {{0, 8}}, 0},
      {"L8", D3DFMT_L8, 1, {{0, 8, true}}, 0},
  };
  return formats;
}

struct Image {
  Image(D3DFORMAT format, UINT w, UINT h, UINT bytes) : img(format, w, h, 1, w * bytes), bytes(bytes) {}
  uint32_t get(UINT x, UINT y) {
    uint32_t v = 0;
    std::memcpy(&v, img.row(y) + x * bytes, bytes);
    return v;
  }
  void put(UINT x, UINT y, uint32_t v) { std::memcpy(img.row(y) + x * bytes, &v, bytes); }
  test::GuardedImage img;
  UINT bytes;
};

// The float path for the same blit: a source colour key that can only match transparent black,
// which the float path turns into itself, keeps the integer routines out.
void GenericHalve(Image& dst, Image& src) {
  Blitter b;
  b.filter = kFilterBox;
  b.src = CreateCodec(src.img.desc);
  b.dst = CreateCodec(dst.img.desc);
  ASSERT_TRUE(b.src && b.dst);
  b.src->ColorKeyRaw = 1;  // KeyColor stays (0, 0, 0, 0)
  ASSERT_EQ(b.ResampleBox2D(), D3D_OK);
}

TEST(BoxFastPath, EveryFormatFollowsTheAveragingRuleAndTheFloatPath) {
  std::mt19937 rng(99);
  const bool vector = ChosenBoxHalveA8R8G8B8() == BoxHalve32Vector;
  struct Size {
    UINT w, h;
  };
  for (const FormatCase& f : Formats())
    for (Size s : {Size{2, 2}, Size{16, 8}, Size{7, 5}, Size{10, 3}, Size{34, 6}}) {
      Image src(f.format, s.w, s.h, f.bytes);
      for (UINT y = 0; y < s.h; ++y)
        for (UINT x = 0; x < s.w; ++x) src.put(x, y, rng());
      const UINT w = s.w / 2, h = s.h / 2;
      Image fast(f.format, w, h, f.bytes), generic(f.format, w, h, f.bytes);
      ASSERT_EQ(Blit(fast.img.desc, src.img.desc, kFilterBox), D3D_OK);
      GenericHalve(generic, src);
      EXPECT_TRUE(fast.img.guardsIntact() && generic.img.guardsIntact()) << f.name;
      // The vector variant averages the X byte of X8R8G8B8 too.
      const uint32_t xMask = f.format == D3DFMT_X8R8G8B8 && vector ? 0 : f.xMask;
      for (UINT i = 0; i < h; ++i)
        for (UINT j = 0; j < w; ++j) {
          const uint32_t p[4] = {src.get(2 * j, 2 * i), src.get(2 * j + 1, 2 * i), src.get(2 * j, 2 * i + 1),
                                 src.get(2 * j + 1, 2 * i + 1)};
          const uint32_t got = fast.get(j, i), other = generic.get(j, i);
          EXPECT_EQ(got & xMask, 0u) << f.name;
          for (const Field& fd : f.fields) {
            const uint32_t mask = (1u << fd.bits) - 1;
            uint32_t sum = 2;
            for (uint32_t q : p) sum += (q >> fd.shift) & mask;
            const uint32_t want = sum >> 2, mine = (got >> fd.shift) & mask,
                           theirs = (other >> fd.shift) & mask;
            ASSERT_EQ(mine, want) << f.name << " " << s.w << "x" << s.h << " at " << j << "," << i
                                  << " field " << fd.shift;
            // The float path encodes with the processor rounding toward zero, and its 1/31 and 1/255
            // lie a little off the true fractions (its luminance weights sum to a little below 1):
            // an exact half may come out one code lower there.
            const bool half = (sum & 3) == 0 && theirs + 1 == mine;
            EXPECT_TRUE(theirs == mine || half)
                << f.name << " field " << fd.shift << ": " << theirs << " vs " << mine;
          }
        }
    }
}

TEST(BoxFastPath, WorkedExamples) {
  Image argb(D3DFMT_A8R8G8B8, 2, 2, 4), one(D3DFMT_A8R8G8B8, 1, 1, 4);
  argb.put(0, 0, 0), argb.put(1, 0, 1), argb.put(0, 1, 1), argb.put(1, 1, 0);
  ASSERT_EQ(Blit(one.img.desc, argb.img.desc, kFilterBox), D3D_OK);
  EXPECT_EQ(one.get(0, 0), 1u);

  Image rgb(D3DFMT_R5G6B5, 2, 2, 2), small(D3DFMT_R5G6B5, 1, 1, 2);
  rgb.put(0, 0, 0xFFFF), rgb.put(1, 0, 0xFFFF), rgb.put(0, 1, 0), rgb.put(1, 1, 0);
  ASSERT_EQ(Blit(small.img.desc, rgb.img.desc, kFilterBox), D3D_OK);
  EXPECT_EQ(small.get(0, 0), 0x8410u);

  // A 4x3 source halves to 2x1 from its first two rows.
  Image tall(D3DFMT_L8, 4, 3, 1), flat(D3DFMT_L8, 2, 1, 1);
  for (UINT x = 0; x < 4; ++x) tall.put(x, 0, 10), tall.put(x, 1, 20), tall.put(x, 2, 200);
  ASSERT_EQ(Blit(flat.img.desc, tall.img.desc, kFilterBox), D3D_OK);
  EXPECT_EQ(flat.get(0, 0), 15u);
  EXPECT_EQ(flat.get(1, 0), 15u);
}

TEST(BoxFastPath, ColorKeyedSourcesTakeTheFloatPath) {
  Image src(D3DFMT_A8R8G8B8, 2, 2, 4), dst(D3DFMT_A8R8G8B8, 1, 1, 4);
  for (UINT i = 0; i < 4; ++i) src.put(i & 1, i >> 1, 0xFFFF0000);
  ImageDesc keyed = src.img.desc;
  keyed.ColorKey = 0xFFFF0000;
  ASSERT_EQ(Blit(dst.img.desc, keyed, kFilterBox), D3D_OK);
  EXPECT_EQ(dst.get(0, 0), 0u);
}

// X8R8G8B8 shows which variant ran: the portable routine writes 0 in the X byte, the vector one
// averages it, and so does the A8R8G8B8 routine it hands widths that are not a multiple of 4.
uint32_t XByteAfterHalving(UINT width) {
  Image src(D3DFMT_X8R8G8B8, width, 2, 4), dst(D3DFMT_X8R8G8B8, width / 2, 1, 4);
  for (UINT y = 0; y < 2; ++y)
    for (UINT x = 0; x < width; ++x) src.put(x, y, 0xC0123456);
  if (Blit(dst.img.desc, src.img.desc, kFilterBox) != D3D_OK) return 0xFFFFFFFF;
  return dst.get(0, 0) >> 24;
}

TEST(BoxFastPath, VariantFollowsTheDisableMmxSetting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the choice is made once
  EXPECT_EXIT(
      {
        setenv("ZENTU_DisableMMX", "1", 1);
        std::exit(XByteAfterHalving(8) == 0 && XByteAfterHalving(6) == 0 &&
                          ChosenBoxHalveA8R8G8B8() == BoxHalveA8R8G8B8
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        setenv("ZENTU_DisableMMX", "0", 1);
        std::exit(XByteAfterHalving(8) == 0xC0 && XByteAfterHalving(6) == 0xC0 &&
                          ChosenBoxHalveA8R8G8B8() == BoxHalve32Vector
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zentu
