// Block codec: decoding tables for every block mode, the encoder's special cases, and
// decode(encode(x)) staying close to x on random blocks.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "d3dx/pixel/dxt_block.h"

namespace zentu {
namespace {

using Block16 = std::array<BYTE, 16>;

FloatPixel Mix(FloatPixel p, FloatPixel q, float k) {
  return {p.r + (q.r - p.r) * k, p.g + (q.g - p.g) * k, p.b + (q.b - p.b) * k, p.a + (q.a - p.a) * k};
}

void ExpectPixel(const FloatPixel& got, const FloatPixel& want, const char* name, int texel) {
  EXPECT_FLOAT_EQ(got.r, want.r) << name << " texel " << texel;
  EXPECT_FLOAT_EQ(got.g, want.g) << name << " texel " << texel;
  EXPECT_FLOAT_EQ(got.b, want.b) << name << " texel " << texel;
  EXPECT_FLOAT_EQ(got.a, want.a) << name << " texel " << texel;
}

constexpr FloatPixel kRed = {1, 0, 0, 1}, kBlue = {0, 0, 1, 1}, kClear = {0, 0, 0, 0};

TEST(DxtBlock, ConstantsAreBitExact) {
  const WeightedColor w = {0.29703665f, 1.0f, 0.10078278f};
  uint32_t bits;
  std::memcpy(&bits, &w.r, 4);
  EXPECT_EQ(bits, 0x3E981530u);
  std::memcpy(&bits, &w.b, 4);
  EXPECT_EQ(bits, 0x3DCE6734u);
  // The R5G6B5 levels decode with the single-precision reciprocals.
  const FloatPixel p = ColorFromR5G6B5(0x0821);  // 1, 1, 1
  std::memcpy(&bits, &p.r, 4);
  EXPECT_EQ(bits, 0x3D042108u);
  std::memcpy(&bits, &p.g, 4);
  EXPECT_EQ(bits, 0x3C820821u);
}

struct DecodeCase {
  const char* name;
  D3DFORMAT format;
  Block16 block;
  FloatPixel want[4];  // texels 0 to 3
};

TEST(DxtBlock, DecodesEveryMode) {
  const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
  const DecodeCase cases[] = {
      {"DXT1 four colours",
       D3DFMT_DXT1,
       {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0},
       {kRed, kBlue, Mix(kRed, kBlue, third), Mix(kRed, kBlue, twoThirds)}},
      {"DXT1 three colours and transparency",
       D3DFMT_DXT1,
       {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
       {kBlue, kRed, Mix(kBlue, kRed, 0.5f), kClear}},
      // Code 3 of a three-colour block is black before the explicit alpha replaces its alpha.
      {"DXT3 three-colour block",
       D3DFMT_DXT3,
       {0xF0, 0xFF, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
       {{0, 0, 1, 0}, {1, 0, 0, 1}, {0.5f, 0, 0.5f, 1}, {0, 0, 0, 1}}},
      {"DXT5 eight values",
       D3DFMT_DXT5,
       {255, 0, 0x88, 0xC6, 0xFA, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0},
       {{1, 0, 0, 1}, {1, 0, 0, 0}, {1, 0, 0, 6.0f / 7.0f}, {1, 0, 0, 5.0f / 7.0f}}},
      {"DXT5 six values",
       D3DFMT_DXT5,
       {0, 255, 0x1A, 0x0B, 0x00, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0},
       {{1, 0, 0, 0.2f}, {1, 0, 0, 0.4f}, {1, 0, 0, 0.6f}, {1, 0, 0, 0.8f}}},
      // Premultiplied: red 0.25 at alpha 0.5 is 0.5; 0.75 at alpha 0.5 saturates; alpha 0 is black.
      {"DXT2 unpremultiplied",
       D3DFMT_DXT2,
       {0x77, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x40, 0x00, 0, 0, 0},
       {{1, 0, 0, 7.0f / 15.0f}, {1, 0, 0, 7.0f / 15.0f}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const DecodeCase& c : cases) {
    UINT bytes;
    DecodeBlockFn decode;
    EncodeBlockFn encode;
    ASSERT_TRUE(DxtBlockRoutines(c.format, &bytes, &decode, &encode));
    FloatPixel out[16];
    EXPECT_EQ(decode(out, c.block.data()), 0);
    for (int i = 0; i < 4; ++i) ExpectPixel(out[i], c.want[i], c.name, i);
  }
}

TEST(DxtBlock, SixValueAlphaCodesSixAndSevenAreZeroAndOne) {
  // alpha0 = 0, alpha1 = 255; texels 0..7 take codes 0..7.
  const Block16 block = {0, 255, 0x88, 0xC6, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  FloatPixel out[16];
  DecodeDXT5Block(out, block.data());
  const float want[8] = {0, 1, 0.2f, 0.4f, 0.6f, 0.8f, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i].a, want[i]) << i;
  // alpha0 = 255, alpha1 = 0: codes 2 to 7 run from 6/7 down to 1/7.
  const Block16 eight = {255, 0, 0x88, 0xC6, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DecodeDXT5Block(out, eight.data());
  for (int k = 2; k < 8; ++k) EXPECT_NEAR(out[k].a, (8 - k) / 7.0f, 1e-6f) << k;
}

TEST(DxtBlock, UnpremultiplyAlpha) {
  FloatPixel p[16] = {};
  p[0] = {0.25f, 0.75f, 0.5f, 0.5f};
  p[1] = {0.3f, 0.2f, 0.1f, 0.0f};
  p[2] = {0.3f, 0.2f, 0.1f, 1.0f};
  UnpremultiplyAlpha(p);
  ExpectPixel(p[0], {0.5f, 1.0f, 1.0f, 0.5f}, "half alpha", 0);
  ExpectPixel(p[1], {0, 0, 0, 0}, "alpha 0", 1);
  ExpectPixel(p[2], {0.3f, 0.2f, 0.1f, 1.0f}, "opaque", 2);
}

void Fill(FloatPixel* block, FloatPixel p) {
  for (int i = 0; i < 16; ++i) block[i] = p;
}

TEST(DxtBlock, EncoderSpecialCases) {
  FloatPixel in[16];
  BYTE out[16];

  Fill(in, {0.3f, 0.6f, 0.9f, 0.0f});
  EncodeDXT1Block(out, in);
  const BYTE allClear[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(out, allClear, 8), 0) << "all transparent";

  const uint16_t exact = (20 << 11) | (40 << 5) | 10;
  Fill(in, ColorFromR5G6B5(exact));
  EncodeDXT1Block(out, in);
  const BYTE exactBlock[8] = {exact & 0xFF, exact >> 8, exact & 0xFF, exact >> 8, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, exactBlock, 8), 0) << "one colour R5G6B5 holds";

  // Some texels transparent: three-colour mode, code 3 on exactly those texels.
  for (int i = 0; i < 16; ++i) in[i] = {i / 15.0f, 0.5f, 1.0f - i / 15.0f, (i % 5 == 0) ? 0.2f : 1.0f};
  EncodeDXT1Block(out, in);
  uint16_t c0, c1;
  uint32_t idx;
  std::memcpy(&c0, out, 2);
  std::memcpy(&c1, out + 2, 2);
  std::memcpy(&idx, out + 4, 4);
  EXPECT_LE(c0, c1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(((idx >> (2 * i)) & 3) == 3, i % 5 == 0) << i;

  // Alpha 1 everywhere: FF FF and zero codes.
  Fill(in, {0.1f, 0.2f, 0.3f, 1.0f});
  EncodeDXT5Block(out, in);
  const BYTE opaque[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, opaque, 8), 0) << "alpha 1";

  // Only 0 and 1: alpha0 = 255, alpha1 = 0 with codes 0 and 1, decoded exactly.
  for (int i = 0; i < 16; ++i) in[i].a = (i & 1) ? 0.0f : 1.0f;
  EncodeDXT5Block(out, in);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  FloatPixel back[16];
  DecodeDXT5Block(back, out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i].a, in[i].a) << i;

  // Any texel of alpha 0 selects the six-value mode (alpha0 <= alpha1) unless only 0 and 1 occur.
  for (int i = 0; i < 16; ++i) in[i].a = i == 3 ? 0.0f : 0.5f + i / 64.0f;
  EncodeDXT5Block(out, in);
  EXPECT_LE(out[0], out[1]);
  DecodeDXT5Block(back, out);
  EXPECT_EQ(back[3].a, 0.0f);

  // One value between 0 and 1 besides 1 itself: the equal endpoints leave 1 its own code.
  for (int i = 0; i < 16; ++i) in[i].a = i < 8 ? 1.0f : 128.0f / 255.0f;
  EncodeDXT5Block(out, in);
  DecodeDXT5Block(back, out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i].a, in[i].a) << i;

  // A uniform 0.5 in explicit alpha dithers between 7 and 8 with a mean near 0.5.
  Fill(in, {0.5f, 0.5f, 0.5f, 0.5f});
  EncodeDXT3Block(out, in);
  float sum = 0;
  for (int i = 0; i < 16; ++i) {
    const unsigned v = (out[i / 2] >> (4 * (i & 1))) & 15;
    EXPECT_TRUE(v == 7 || v == 8) << v;
    sum += v / 15.0f;
  }
  EXPECT_NEAR(sum / 16, 0.5f, 1.0f / 60);
}

TEST(DxtBlock, AlphaOutsideTheRangeStaysInItsTexel) {
  FloatPixel in[16];
  Fill(in, {0.5f, 0.5f, 0.5f, 0.0f});
  in[0].a = 3.0f;
  in[1].a = -2.0f;
  BYTE out[16];
  EncodeDXT3Block(out, in);
  // Texel 0 saturates at 15 and texel 1 at 0 rather than wrapping to other values.
  EXPECT_EQ(out[0], 0x0F);
}

TEST(DxtBlock, EndpointFitOfAFlatBlockIsTheBlock) {
  WeightedColor c[16];
  for (auto& x : c) x = {0.1f, 0.2f, 0.03f};
  WeightedColor e0, e1;
  FitColorEndpoints(c, 4, &e0, &e1);
  EXPECT_EQ(e0.g, 0.2f);
  EXPECT_EQ(e1.g, 0.2f);
  float alphas[16];
  for (float& a : alphas) a = 0.0f;
  float f0, f1;
  FitAlphaEndpoints(alphas, 6, &f0, &f1);  // nothing strictly between 0 and 1
  EXPECT_EQ(f0, 1.0f);
  EXPECT_EQ(f1, 0.0f);
}

// Mean absolute error per channel over random gradient blocks. Seven gradient steps on a
// four-colour palette leave up to a sixth of the range on every other texel, and the dither moves
// some texels a further step, so colour is bounded by 0.1 per block and 0.035 over all blocks
// (premultiplied colours lie on a curve, not a line: 0.2 per block);
// alpha by 0.05 per block: a gradient of seven steps on eight values, plus the dither.
struct Bound {
  D3DFORMAT format;
  float rgb, alpha;
};

TEST(DxtBlock, DecodeOfEncodeStaysCloseOnRandomBlocks) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const Bound bounds[] = {{D3DFMT_DXT1, 0.1f, 0.0f},
                          {D3DFMT_DXT2, 0.2f, 0.05f},
                          {D3DFMT_DXT3, 0.1f, 0.05f},
                          {D3DFMT_DXT4, 0.2f, 0.05f},
                          {D3DFMT_DXT5, 0.1f, 0.05f}};
  const int oldRounding = std::fegetround();
  for (const Bound& b : bounds) {
    UINT bytes;
    DecodeBlockFn decode;
    EncodeBlockFn encode;
    ASSERT_TRUE(DxtBlockRoutines(b.format, &bytes, &decode, &encode));
    double total = 0;
    const int kBlocks = 2000;
    for (int n = 0; n < kBlocks; ++n) {
      // A gradient between two random colours with noise: typical texture content.
      FloatPixel from = {u(rng), u(rng), u(rng), u(rng)}, to = {u(rng), u(rng), u(rng), u(rng)};
      if (b.format == D3DFMT_DXT1) from.a = to.a = 1.0f;
      FloatPixel in[16];
      for (int i = 0; i < 16; ++i) {
        FloatPixel p = Mix(from, to, ((i & 3) + (i >> 2)) / 6.0f);
        p.r = std::fmin(1.0f, std::fmax(0.0f, p.r + (u(rng) - 0.5f) * 0.04f));
        in[i] = p;
      }
      BYTE block[16];
      EXPECT_EQ(encode(block, in), 0);
      FloatPixel out[16];
      decode(out, block);
      float err[4] = {};
      // Premultiplied formats are compared as premultiplied colours: colour under low alpha is lost.
      const bool premultiplied = b.format == D3DFMT_DXT2 || b.format == D3DFMT_DXT4;
      for (int i = 0; i < 16; ++i) {
        const float kIn = premultiplied ? in[i].a : 1.0f, kOut = premultiplied ? out[i].a : 1.0f;
        err[0] += std::fabs(out[i].r * kOut - in[i].r * kIn);
        err[1] += std::fabs(out[i].g * kOut - in[i].g * kIn);
        err[2] += std::fabs(out[i].b * kOut - in[i].b * kIn);
        err[3] += std::fabs(out[i].a - in[i].a);
      }
      total += (err[0] + err[1] + err[2]) / 48;
      for (int c = 0; c < 3; ++c) {
        ASSERT_LE(err[c] / 16, b.rgb) << b.format << " block " << n << " channel " << c;
      }
      if (b.format != D3DFMT_DXT1) {
        ASSERT_LE(err[3] / 16, b.alpha) << b.format << " block " << n;
      }
    }
    EXPECT_LE(total / kBlocks, 0.035) << b.format;
  }
  EXPECT_EQ(std::fegetround(), oldRounding);
}

// The row encoder gives the block encoder's bytes for every block, whatever the row's length and
// whether neighbouring blocks are opaque, partly transparent or all transparent.
TEST(DxtBlock, RowEncoderGivesTheBlockEncodersBytes) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
    UINT bytes;
    DecodeBlockFn decode;
    EncodeBlockFn encode;
    ASSERT_TRUE(DxtBlockRoutines(format, &bytes, &decode, &encode));
    const EncodeBlocksFn encodeRow = DxtEncodeBlocks(format);
    ASSERT_NE(encodeRow, nullptr);
    for (unsigned count = 0; count <= 7; ++count)
      for (int trial = 0; trial < 40; ++trial) {
        std::vector<FloatPixel> in(count * 16);
        for (unsigned b = 0; b < count; ++b) {
          // Opaque, partly transparent, or with alphas of 0 and 1 only.
          const unsigned kind = rng() % 3;
          const FloatPixel from = {u(rng), u(rng), u(rng), u(rng)}, to = {u(rng), u(rng), u(rng), u(rng)};
          for (unsigned i = 0; i < 16; ++i) {
            FloatPixel p = Mix(from, to, ((i & 3) + (i >> 2)) / 6.0f);
            p.r = std::fmin(1.0f, std::fmax(0.0f, p.r + (u(rng) - 0.5f) * 0.04f));
            p.a = kind == 0 ? 1.0f : (kind == 1 ? p.a : static_cast<float>(rng() & 1));
            in[b * 16 + i] = p;
          }
        }
        std::vector<BYTE> row(count * bytes + 1, 0xAB), each(count * bytes + 1, 0xAB);
        encodeRow(row.data(), in.data(), count);
        for (unsigned b = 0; b < count; ++b) encode(each.data() + b * bytes, in.data() + b * 16);
        ASSERT_EQ(row, each) << format << ", " << count << " blocks, trial " << trial;
      }
  }
  EXPECT_EQ(DxtEncodeBlocks(D3DFMT_A8R8G8B8), nullptr);
}

}  // namespace
}  // namespace zentu
