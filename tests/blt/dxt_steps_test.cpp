// The vector forms of the block encoder steps against their portable forms: the same bits on random
// blocks of every kind the encoders meet (in range, beyond it, NaN, infinities, few colours, flat,
// transparent texels), in every rounding mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>

#include "d3dx/pixel/dxt_steps.h"

namespace zentu {
namespace {

#ifdef ZENTU_DXT_SSE2

// Checks that each SSE2 step of the block encoder yields exactly the bits of its portable
// counterpart. BlockMaker fills random 16-texel blocks of eight kinds, while MakeLine and
// MakeAlphaLine build colour and alpha lines from random endpoints as the encoder would. The one
// test runs 1500 blocks of each kind, under four rounding modes, through dithering, transparency
// counting, index choice, two-block steps and endpoint fits, comparing results and traces with
// SameBits. The rounding mode is process state, so RestoreRounding resets it however the test
// exits.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Values that stress the vector conversions: signed zeros, 0.5 and its two float neighbours,
// magnitudes past the int32 range such as 3e9, infinities, NaN, the smallest denormal, and a value
// that scales to exactly 254.5 on the 0..255 byte scale.
constexpr float kOdd[] = {0.0f,
                          -0.0f,
                          1.0f,
                          0.5f,
                          -1.0f,
                          2.0f,
                          1e30f,
                          -1e30f,
                          kInf,
                          -kInf,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::denorm_min(),
                          0.49999997f,
                          0.50000006f,
                          3e9f,
                          -3e9f,
                          254.5f / 255.0f};

// Failure messages print int(kind), so reordering these changes the numbers reported for a failing
// block.
enum class Kind {
  kUniform,
  kBytes,
  kGradient,
  kBeyondRange,
  kFewColors,
  kOddValues,
  kAlphaHalfway,
  kNearlyFlat
};
constexpr Kind kKinds[] = {Kind::kUniform,   Kind::kBytes,     Kind::kGradient,     Kind::kBeyondRange,
                           Kind::kFewColors, Kind::kOddValues, Kind::kAlphaHalfway, Kind::kNearlyFlat};

// Seeded, so a failure repeats as long as the sequence of calls is the same; the test shares one
// maker, so block n depends on every earlier draw.
class BlockMaker {
 public:
  explicit BlockMaker(unsigned seed) : rng_(seed) {}

  void Make(Kind kind, FloatPixel* in) {
    // Drawn once per block before the texel loop, so every texel of a gradient, few-colour or
    // nearly flat block shares these.
    const FloatPixel from = Any(), to = Any(), third = Any();
    for (unsigned i = 0; i < kBlockTexels; ++i) {
      float* c = &in[i].r;
      switch (kind) {
        case Kind::kUniform:
          for (int k = 0; k < 4; ++k) c[k] = u_(rng_);
          break;
        case Kind::kBytes:
          for (int k = 0; k < 4; ++k) c[k] = static_cast<float>(rng_() & 255) * (1.0f / 255.0f);
          break;
        case Kind::kGradient:
          for (int k = 0; k < 4; ++k) {
            const float f = (&from.r)[k], t = (&to.r)[k];
            // Position (i & 3) + (i >> 2) runs from 0 to 6 over the block: texel 0 sits at from,
            // texel 15 at to, texel 5 at 2/6, each with noise of up to 0.025 either way.
            c[k] = f + (t - f) * (static_cast<float>((i & 3) + (i >> 2)) / 6.0f) + (u_(rng_) - 0.5f) * 0.05f;
          }
          break;
        case Kind::kBeyondRange:
          // Channels span -0.6 to 1.6, so the clamping paths run.
          for (int k = 0; k < 4; ++k) c[k] = u_(rng_) * 2.2f - 0.6f;
          break;
        case Kind::kFewColors:
          // About one texel in three takes from; the rest split between to and third.
          in[i] = rng_() % 3 == 0 ? from : (rng_() % 2 ? to : third);
          break;
        case Kind::kOddValues:
          // About one channel in six takes an odd value instead of a uniform one.
          for (int k = 0; k < 4; ++k) c[k] = rng_() % 6 == 0 ? kOdd[rng_() % std::size(kOdd)] : u_(rng_);
          break;
        case Kind::kAlphaHalfway: {
          for (int k = 0; k < 3; ++k) c[k] = u_(rng_);
          // Alpha exactly 0, 1 or 0.5, or within 0.01 of 0.5, to hit the rounding and threshold
          // cases near one half.
          const float alphas[] = {0.0f, 1.0f, 0.5f, 0.49f + u_(rng_) * 0.02f};
          c[3] = alphas[rng_() % 4];
          break;
        }
        case Kind::kNearlyFlat: {
          // Spread is 2^0 down to 2^-13 around from, giving blocks whose endpoint fit is close to
          // degenerate.
          const float spread = std::ldexp(1.0f, -static_cast<int>(rng_() % 14));
          for (int k = 0; k < 4; ++k) c[k] = (&from.r)[k] + (u_(rng_) - 0.5f) * spread;
          break;
        }
      }
    }
  }

  float Uniform() { return u_(rng_); }
  unsigned Next() { return rng_(); }

 private:
  FloatPixel Any() { return {u_(rng_), u_(rng_), u_(rng_), u_(rng_)}; }

  std::mt19937 rng_;
  std::uniform_real_distribution<float> u_{0.0f, 1.0f};
};

// A line as the encoder builds one between two R5G6B5 colours; now and then one of no length.
ColorLine MakeLine(BlockMaker& m, bool threeColors) {
  constexpr WeightedColor kWeights = {0x1.302a6p-2f, 1.0f, 0x1.9cce68p-4f};
  const auto weighted = [&](uint16_t c) {
    const FloatPixel p = ColorFromR5G6B5(c);
    return WeightedColor{p.r * kWeights.r, p.g * kWeights.g, p.b * kWeights.b};
  };
  // One time in eight c1 equals c0, making a line of no length whose dir stays zero.
  const uint16_t c0 = static_cast<uint16_t>(m.Next()),
                 c1 = m.Next() % 8 ? static_cast<uint16_t>(m.Next()) : c0;
  const WeightedColor p0 = weighted(c0), p1 = weighted(c1);
  const WeightedColor d = {p1.r - p0.r, p1.g - p0.g, p1.b - p0.b};
  ColorLine line;
  line.threeColors = threeColors;
  line.last = threeColors ? 2.0f : 3.0f;
  line.p0 = p0;
  line.dir = {0.0f, 0.0f, 0.0f};
  if (c0 != c1) {
    const float dd = d.r * d.r + d.g * d.g + d.b * d.b;
    // dir is d * last / |d|^2, so the dot product of (p - p0) with dir is p's position in index
    // units: p0 maps to 0 and p1 to last, e.g. 3 in four-colour mode.
    line.dir = {d.r * line.last / dd, d.g * line.last / dd, d.b * line.last / dd};
  }
  for (unsigned k = 0; k < 4; ++k) {
    // Positions past last clamp to it: in three-colour mode position 3 gives the same point as 2,
    // the second endpoint.
    const float f = static_cast<float>(k < line.last ? k : line.last) / line.last;
    line.byPosition[k] = {p0.r + d.r * f, p0.g + d.g * f, p0.b + d.b * f};
  }
  // Maps a position on the line to the stored 2-bit code: the endpoints are codes 0 and 1;
  // four-colour interior positions 1 and 2 are codes 2 and 3; in three-colour mode the midpoint is
  // code 2 and position 3 falls back to code 1.
  const uint32_t four[4] = {0, 2, 3, 1}, three[4] = {0, 2, 1, 1};
  std::memcpy(line.code, threeColors ? three : four, sizeof line.code);
  return line;
}

// An alpha line as the encoder builds one from two 8-bit endpoints; in six-value mode now and then
// with both endpoints equal.
AlphaLine MakeAlphaLine(BlockMaker& m, bool six) {
  // Only in six-value mode, one time in eight, are the endpoints equal; the short-circuit draws
  // the extra number only when six is set.
  const unsigned q0 = m.Next() & 255, q1 = six && m.Next() % 8 == 0 ? q0 : m.Next() & 255;
  AlphaLine line;
  float* table = line.table;
  table[0] = static_cast<float>(q0) * (1.0f / 255.0f);
  table[1] = static_cast<float>(q1) * (1.0f / 255.0f);
  const unsigned eight[8] = {0, 2, 3, 4, 5, 6, 7, 1}, sixMap[8] = {0, 2, 3, 4, 5, 1, 1, 1};
  if (!six) {
    // Eight-value mode: six interpolants at k/7, e.g. q0 = 0 and q1 = 255 give table[2] = 1/7.
    for (unsigned k = 1; k <= 6; ++k)
      table[k + 1] =
          (static_cast<float>(7 - k) * table[0] + static_cast<float>(k) * table[1]) * (1.0f / 7.0f);
  } else {
    // Six-value mode: four interpolants at k/5, then the fixed values 0 and 1 in slots 6 and 7.
    for (unsigned k = 1; k <= 4; ++k)
      table[k + 1] = (static_cast<float>(5 - k) * table[0] + static_cast<float>(k) * table[1]) * 0.2f;
    table[6] = 0.0f;
    table[7] = 1.0f;
  }
  // sixMap sends positions 5 to 7 to code 1, the second endpoint.
  std::memcpy(line.code, six ? sixMap : eight, sizeof line.code);
  line.six = six;
  line.last = six ? 5.0f : 7.0f;
  // Turns distance from table[0] into a position; zero when the endpoints are equal, so every
  // texel then lands on position 0.
  line.scale = table[0] == table[1] ? 0.0f : line.last / (table[1] - table[0]);
  // Halfway between 0 and the first endpoint, and between the second endpoint and 1.
  line.low = table[0] * 0.5f;
  line.high = (table[1] + 1.0f) * 0.5f;
  return line;
}

// Bit for bit, but any NaN equals any NaN: the forms may carry different NaN payloads, which no
// output depends on.
bool SameBits(const float* a, const float* b, size_t n) {
  // memcmp, not ==, so 0.0 and -0.0 count as different; only a pair of NaNs is let through.
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(a + i, b + i, 4) != 0 && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
  return true;
}

// Without alpha the fourth lane of the vector form carries nothing: it is not compared.
bool SameTrace(const StepTrace& a, const StepTrace& b, bool alpha = false) {
  for (unsigned i = 0; i < kBlockTexels; ++i)
    if (!SameBits(a.error[i], b.error[i], alpha ? 4 : 3)) return false;
  return SameBits(a.t, b.t, kBlockTexels);
}

struct RoundingMode {
  const char* name;
  int mode;
};
constexpr RoundingMode kModes[] = {
    {"nearest", FE_TONEAREST}, {"toward zero", FE_TOWARDZERO}, {"up", FE_UPWARD}, {"down", FE_DOWNWARD}};

// Puts the rounding mode back however the test ends.
struct RestoreRounding {
  ~RestoreRounding() { std::fesetround(mode); }
  // Captured when the guard is built, before any fesetround, and restored by the destructor even
  // when an ASSERT returns early.
  int mode = std::fegetround();
};

TEST(DxtSteps, VectorFormsGiveThePortableBits) {
  const RestoreRounding restore;
  BlockMaker m(4321);
  for (const RoundingMode& mode : kModes) {
    // fesetround returns 0 on success; the test stops if a mode cannot be set.
    ASSERT_EQ(std::fesetround(mode.mode), 0);
    for (int n = 0; n < 1500; ++n)
      for (Kind kind : kKinds) {
        FloatPixel in[kBlockTexels];
        m.Make(kind, in);
        const auto where = [&] {
          return testing::Message() << mode.name << ", kind " << int(kind) << ", block " << n;
        };

        WeightedColor q1[kBlockTexels], q2[kBlockTexels];
        float a1[kBlockTexels], a2[kBlockTexels];
        ASSERT_EQ(TransparentTexelsPortable(in), TransparentTexelsSse2(in)) << where();
        StepTrace t1, t2;
        DitherBlockPortable(in, q1, a1, &t1);
        DitherBlockSse2(in, q2, a2, &t2);
        ASSERT_EQ(std::memcmp(q1, q2, sizeof q1), 0) << where();
        ASSERT_EQ(std::memcmp(a1, a2, sizeof a1), 0) << where();
        ASSERT_TRUE(SameTrace(t1, t2, true)) << where();
        // A null alpha pointer runs the colour-only path, so its trace is compared over three
        // lanes.
        DitherBlockPortable(in, q1, nullptr, &t1);
        DitherBlockSse2(in, q2, nullptr, &t2);
        ASSERT_EQ(std::memcmp(q1, q2, sizeof q1), 0) << where() << " without alpha";
        ASSERT_TRUE(SameTrace(t1, t2)) << where() << " without alpha";

        for (bool three : {false, true}) {
          const ColorLine line = MakeLine(m, three);
          ASSERT_EQ(ColorIndicesPortable(in, line, &t1), ColorIndicesSse2(in, line, &t2))
              << where() << " three " << three;
          ASSERT_TRUE(SameTrace(t1, t2)) << where() << " three " << three;
        }

        for (bool six : {false, true}) {
          const AlphaLine line = MakeAlphaLine(m, six);
          ASSERT_EQ(AlphaIndicesPortable(in, line, &t1), AlphaIndicesSse2(in, line, &t2))
              << where() << " six " << six;
          ASSERT_TRUE(SameTrace(t1, t2, true)) << where() << " six " << six;
          const ColorLine colorLine = MakeLine(m, false);
          uint32_t indices;
          uint64_t codes;
          // The combined colour-and-alpha step must match each portable step run on its own.
          BlockIndicesSse2(in, colorLine, line, &indices, &codes);
          EXPECT_EQ(indices, ColorIndicesPortable(in, colorLine)) << where() << " both";
          EXPECT_EQ(codes, AlphaIndicesPortable(in, line)) << where() << " both";
        }

        // Two blocks at once: this block and the previous one of the loop.
        static FloatPixel previous[kBlockTexels];
        FloatPixel both[2 * kBlockTexels];
        std::memcpy(both, previous, sizeof previous);
        std::memcpy(both + kBlockTexels, in, sizeof previous);
        std::memcpy(previous, in, sizeof previous);
        WeightedColor pairQ1[2 * kBlockTexels], pairQ2[2 * kBlockTexels];
        float pairA1[2 * kBlockTexels], pairA2[2 * kBlockTexels];
        DitherPairPortable(both, pairQ1, pairA1);
        DitherPairSse2(both, pairQ2, pairA2);
        ASSERT_EQ(std::memcmp(pairQ1, pairQ2, sizeof pairQ1), 0) << where() << " pair";
        ASSERT_EQ(std::memcmp(pairA1, pairA2, sizeof pairA1), 0) << where() << " pair";
        // Checked against the portable result made with alphas: the colours must not depend on
        // whether alphas are written.
        DitherPairSse2(both, pairQ2, nullptr);
        ASSERT_EQ(std::memcmp(pairQ1, pairQ2, sizeof pairQ1), 0) << where() << " pair without alpha";
        const ColorLine lines[2] = {MakeLine(m, false), MakeLine(m, false)};
        uint32_t pairI1[2], pairI2[2];
        ColorIndicesPairPortable(both, lines, pairI1);
        ColorIndicesPairSse2(both, lines, pairI2);
        ASSERT_EQ(pairI1[0], pairI2[0]) << where() << " pair";
        ASSERT_EQ(pairI1[1], pairI2[1]) << where() << " pair";

        for (unsigned count : {3u, 4u}) {
          WeightedColor e0[4], e1[4];
          // Portable results go in slots 0 and 1, vector results in 2 and 3, and the six-float
          // comparison covers both endpoints of each.
          FitColorEndpointsPairPortable(pairQ1, count, &e0[0], &e1[0]);
          FitColorEndpointsPairSse2(pairQ1, count, &e0[2], &e1[2]);
          ASSERT_TRUE(SameBits(&e0[0].r, &e0[2].r, 6) && SameBits(&e1[0].r, &e1[2].r, 6))
              << where() << " pair fit of " << count;
        }

        // The alpha endpoint fit on the dithered alphas and on the raw ones.
        float rawAlphas[kBlockTexels];
        for (unsigned i = 0; i < kBlockTexels; ++i) rawAlphas[i] = in[i].a;
        // a1 still holds the dithered alphas of the first dither call, because the later
        // colour-only calls passed nullptr.
        for (const float* alphas : {static_cast<const float*>(a1), static_cast<const float*>(rawAlphas)})
          for (unsigned mode : {6u, 8u}) {
            float f[4];
            FitAlphaEndpointsPortable(alphas, mode, &f[0], &f[1]);
            FitAlphaEndpointsSse2(alphas, mode, &f[2], &f[3]);
            ASSERT_TRUE(SameBits(f, f + 2, 2)) << where() << " alpha fit of " << mode;
          }

        // The endpoint fit on the dithered colours, and on the raw colours with whatever they hold.
        WeightedColor raw[kBlockTexels];
        // Scaled by 0.6 and 0.1 rather than by the line weights, and left unclamped, so NaN,
        // infinities and out-of-range values reach the fit.
        for (unsigned i = 0; i < kBlockTexels; ++i) raw[i] = {in[i].r, in[i].g * 0.6f, in[i].b * 0.1f};
        for (const WeightedColor* colors :
             {static_cast<const WeightedColor*>(q1), static_cast<const WeightedColor*>(raw)})
          for (unsigned count : {3u, 4u}) {
            WeightedColor e[4];
            FitColorEndpointsPortable(colors, count, &e[0], &e[1]);
            FitColorEndpointsSse2(colors, count, &e[2], &e[3]);
            ASSERT_TRUE(SameBits(&e[0].r, &e[2].r, 6)) << where() << " fit of " << count;
          }
      }
  }
}

#else

// Keeps the test listed, reported as skipped, when the vector forms are not built.
TEST(DxtSteps, VectorFormsGiveThePortableBits) {
  GTEST_SKIP() << "built without the vector forms";
}

#endif

}  // namespace
}  // namespace zentu
