// The encoder steps with 128-bit vectors: one texel's red, green, blue (and alpha) in the lanes of
// one vector, the texels of a block visited in diagonal waves so the processor can overlap the
// sequential error diffusion of neighbouring rows; four texels at a time where they are independent.
// Every lane does the operations of the portable form in its order; errors reach each texel from its
// neighbours in the same order as there.
#include "d3dx/pixel/dxt_steps.h"

#ifdef ZENTU_DXT_SSE2

#include <emmintrin.h>

#include <cfloat>
#include <limits>
#include <utility>

#include "d3dx/pixel/dxt_constants.h"

namespace zentu {

using namespace dxt;

namespace {

// Texels ordered by 2 row + column, then by row: every texel comes after the texels whose errors it
// receives, and those arrive in the order of the texels' indices, as in the row-by-row visit.
constexpr unsigned kWave[kBlockTexels] = {0, 1, 2, 4, 3, 5, 6, 8, 7, 9, 10, 12, 11, 13, 14, 15};

__attribute__((always_inline)) inline void DiffuseVector(__m128* errors, unsigned i, __m128 e) {
  const unsigned column = i & 3, row = i >> 2;
  if (column < 3) errors[i + 1] = _mm_add_ps(errors[i + 1], _mm_mul_ps(e, _mm_set1_ps(7.0f / 16.0f)));
  if (row < 3) {
    if (column > 0) errors[i + 3] = _mm_add_ps(errors[i + 3], _mm_mul_ps(e, _mm_set1_ps(3.0f / 16.0f)));
    errors[i + 4] = _mm_add_ps(errors[i + 4], _mm_mul_ps(e, _mm_set1_ps(5.0f / 16.0f)));
    if (column < 3) errors[i + 5] = _mm_add_ps(errors[i + 5], _mm_mul_ps(e, _mm_set1_ps(1.0f / 16.0f)));
  }
}

// float(Level(v, scale)) per lane: v * scale + 0.5 truncated as TruncToInt does (NaN to 0, beyond
// the 32-bit range to its ends), then converted back in the current rounding mode.
inline __m128 LevelsOf(__m128 v, __m128 scale) {
  const __m128 s = _mm_add_ps(_mm_mul_ps(v, scale), _mm_set1_ps(0.5f));
  __m128i k = _mm_cvttps_epi32(s);  // INT32_MIN for NaN and beyond the range
  k = _mm_xor_si128(k, _mm_castps_si128(_mm_cmpge_ps(s, _mm_set1_ps(2147483648.0f))));
  k = _mm_and_si128(k, _mm_castps_si128(_mm_cmpord_ps(s, s)));
  return _mm_cvtepi32_ps(k);
}

// The colour index choice, one texel at a time.
template <bool kThreeColors, bool kTrace>
class ColorChooser {
 public:
  ColorChooser(const FloatPixel* in, const ColorLine& line, StepTrace* trace = nullptr)
      : in_(in), trace_(trace) {
    p0_ = _mm_setr_ps(line.p0.r, line.p0.g, line.p0.b, 0.0f);
    dir_ = _mm_setr_ps(line.dir.r, line.dir.g, line.dir.b, 0.0f);
    for (unsigned k = 0; k < 4; ++k) {
      const WeightedColor& c = line.byPosition[k <= line.last ? k : 2];
      entry_[k] = _mm_setr_ps(c.r, c.g, c.b, 0.0f);
    }
    codeOfMask_[0] = line.code[0];
    codeOfMask_[1] = line.code[1];
    codeOfMask_[3] = line.code[2];
    codeOfMask_[7] = line.code[line.last == 3.0f ? 3 : 2];
    for (__m128& e : errors_) e = _mm_setzero_ps();
  }

  __attribute__((always_inline)) void Texel(unsigned i) {
    const FloatPixel* in = in_;
    StepTrace* trace = trace_;
    if (kTrace) _mm_storeu_ps(trace->error[i], errors_[i]), trace->t[i] = 0.0f;
    if (kThreeColors && in[i].a < 0.5f) {
      indices |= 3u << (2 * i);
      return;
    }
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 weights = _mm_setr_ps(kWeights.r, kWeights.g, kWeights.b, 0.0f);
    const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_and_ps(_mm_loadu_ps(&in[i].r), keep), weights), errors_[i]);
    // The texel's differences to every entry, ready before the choice: the chosen difference is
    // the first with the changes from each position to the next applied where the texel reaches
    // it (bit patterns, so it comes out exactly).
    const __m128 d0 = _mm_sub_ps(p, entry_[0]), d1 = _mm_sub_ps(p, entry_[1]);
    const __m128 d2 = _mm_sub_ps(p, entry_[2]), d3 = _mm_sub_ps(p, entry_[3]);
    const __m128 change1 = _mm_xor_ps(d0, d1), change2 = _mm_xor_ps(d1, d2), change3 = _mm_xor_ps(d2, d3);
    // Entry 0 is p0: its difference is the one the position is measured from.
    const __m128 d = _mm_mul_ps(d0, dir_);
    __m128 t = _mm_add_ps(_mm_shuffle_ps(d, d, 0x00), _mm_shuffle_ps(d, d, 0xAA));
    t = _mm_add_ps(t, _mm_shuffle_ps(d, d, 0x55));
    if (kTrace) trace->t[i] = _mm_cvtss_f32(t);
    // Position n is reached when t + 0.5 >= n (below the last position, the level of t; from it
    // on, the last position; NaN reaches none).
    const __m128 s = _mm_add_ps(t, _mm_set1_ps(0.5f));
    const __m128 at1 = _mm_cmpge_ps(s, _mm_set1_ps(1.0f)), at2 = _mm_cmpge_ps(s, _mm_set1_ps(2.0f));
    const __m128 at3 = _mm_cmpge_ps(s, _mm_set1_ps(3.0f));
    const __m128 e = _mm_xor_ps(_mm_xor_ps(d0, _mm_and_ps(at1, change1)),
                                _mm_xor_ps(_mm_and_ps(at2, change2), _mm_and_ps(at3, change3)));
    DiffuseVector(errors_, i, e);
    const __m128 reached = _mm_cmpge_ps(s, _mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f));
    indices |= codeOfMask_[_mm_movemask_ps(reached) & 7] << (2 * i);
  }

  uint32_t indices = 0;

 private:
  const FloatPixel* in_;
  StepTrace* trace_;
  __m128 p0_, dir_, entry_[4];
  uint32_t codeOfMask_[8] = {};
  __m128 errors_[kBlockTexels];
};

// The alpha code choice, one texel at a time. Every lane carries the same texel's values, so the
// thresholds and values are compared and picked lane by lane without moving between lanes.
template <bool kTrace>
class AlphaChooser {
 public:
  AlphaChooser(const FloatPixel* in, const AlphaLine& line, StepTrace* trace = nullptr)
      : in_(in), trace_(trace), line_(line) {
    float byPosition[8];
    for (unsigned k = 0; k < 8; ++k) byPosition[k] = line.table[line.code[k <= line.last ? k : 0]];
    if (line.six) byPosition[6] = byPosition[7] = byPosition[5];
    const float none = std::numeric_limits<float>::quiet_NaN();
    reachHigh_ = line.six ? _mm_setr_ps(5.0f, none, none, none) : _mm_setr_ps(5.0f, 6.0f, 7.0f, none);
    // Bit changes from each position to the next; the value at a position is the first value with
    // the changes of the positions reached applied.
    changeLow_ = _mm_xor_ps(_mm_loadu_ps(byPosition), _mm_loadu_ps(byPosition + 1));
    changeHigh_ = _mm_xor_ps(_mm_setr_ps(byPosition[4], byPosition[5], byPosition[6], 0.0f),
                             _mm_setr_ps(byPosition[5], byPosition[6], byPosition[7], 0.0f));
    first_ = _mm_set1_ps(byPosition[0]);
    origin_ = _mm_set1_ps(line.table[0]), scale_ = _mm_set1_ps(line.scale);
    last_ = _mm_set1_ps(line.last), low_ = _mm_set1_ps(line.low), high_ = _mm_set1_ps(line.high);
    six_ = _mm_castsi128_ps(_mm_set1_epi32(line.six ? -1 : 0));
    flat_ = _mm_castsi128_ps(_mm_set1_epi32(line.six && line.scale == 0.0f ? -1 : 0));
    for (__m128& e : errors_) e = _mm_setzero_ps();
  }

  __attribute__((always_inline)) void Texel(unsigned i) {
    const FloatPixel* in = in_;
    StepTrace* trace = trace_;
    static constexpr uint8_t kReached[16] = {0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4};
    const __m128 a = _mm_add_ps(_mm_set1_ps(in[i].a), errors_[i]);
    const __m128 t = _mm_mul_ps(_mm_sub_ps(a, origin_), scale_);
    if (kTrace) {
      for (unsigned c = 0; c < 3; ++c) trace->error[i][c] = 0.0f;
      trace->error[i][3] = _mm_cvtss_f32(errors_[i]);
      trace->t[i] = _mm_cvtss_f32(t);
    }
    const __m128 s = _mm_add_ps(t, _mm_set1_ps(0.5f));
    const __m128 reachedLow = _mm_cmpge_ps(s, _mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f));
    const __m128 reachedHigh = _mm_cmpge_ps(s, reachHigh_);
    __m128 change = _mm_xor_ps(_mm_and_ps(reachedLow, changeLow_), _mm_and_ps(reachedHigh, changeHigh_));
    change = _mm_xor_ps(change, _mm_shuffle_ps(change, change, 0x4E));
    change = _mm_xor_ps(change, _mm_shuffle_ps(change, change, 0xB1));
    // The codes of their own for 0 and 1 in six-value mode, as the portable form's tests.
    const __m128 toOne =
        _mm_and_ps(_mm_and_ps(six_, _mm_or_ps(flat_, _mm_cmpge_ps(t, last_))), _mm_cmpge_ps(a, high_));
    const __m128 toZero =
        _mm_andnot_ps(toOne, _mm_and_ps(_mm_and_ps(six_, _mm_or_ps(flat_, _mm_cmple_ps(t, _mm_setzero_ps()))),
                                        _mm_cmple_ps(a, low_)));
    const __m128 value = _mm_or_ps(_mm_andnot_ps(_mm_or_ps(toOne, toZero), _mm_xor_ps(first_, change)),
                                   _mm_and_ps(toOne, _mm_set1_ps(1.0f)));
    DiffuseVector(errors_, i, _mm_sub_ps(a, value));
    const unsigned position = kReached[_mm_movemask_ps(reachedLow)] + kReached[_mm_movemask_ps(reachedHigh)];
    const unsigned special = _mm_movemask_ps(toOne) & 1 ? 7 : (_mm_movemask_ps(toZero) & 1 ? 6 : 0);
    codes |= static_cast<uint64_t>(special ? special : line_.code[position]) << (3 * i);
  }

  uint64_t codes = 0;

 private:
  const FloatPixel* in_;
  StepTrace* trace_;
  const AlphaLine& line_;
  __m128 reachHigh_, changeLow_, changeHigh_, first_, origin_, scale_, last_, low_, high_, six_, flat_;
  __m128 errors_[kBlockTexels];
};

// The dithered quantisation, one texel at a time.
template <bool kTrace>
class Ditherer {
 public:
  Ditherer(const FloatPixel* in, bool alpha, StepTrace* trace = nullptr)
      : in_(in), trace_(trace), keep_(_mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, alpha ? -1 : 0))) {
    for (__m128& e : errors_) e = _mm_setzero_ps();
  }

  __attribute__((always_inline)) void Texel(unsigned i) {
    if (kTrace) _mm_storeu_ps(trace_->error[i], errors_[i]), trace_->t[i] = 0.0f;
    const __m128 scale = _mm_setr_ps(31.0f, 63.0f, 31.0f, 255.0f);
    const __m128 inverse = _mm_setr_ps(kOne31st, kOne63rd, kOne31st, kOne255th);
    const __m128 v = _mm_add_ps(_mm_and_ps(_mm_loadu_ps(&in_[i].r), keep_), errors_[i]);
    const __m128 q = _mm_mul_ps(LevelsOf(v, scale), inverse);
    DiffuseVector(errors_, i, _mm_sub_ps(v, q));
    _mm_store_ps(levels_[i], q);
  }

  void Finish(WeightedColor* quantized, float* alphaLevels) const {
    for (unsigned i = 0; i < kBlockTexels; ++i) {
      quantized[i] = WeightedColor{levels_[i][0], levels_[i][1], levels_[i][2]} * kWeights;
      if (alphaLevels) alphaLevels[i] = levels_[i][3];
    }
  }

 private:
  const FloatPixel* in_;
  StepTrace* trace_;
  const __m128 keep_;
  __m128 errors_[kBlockTexels];
  alignas(16) float levels_[kBlockTexels][4];
};

// Visits the texels in waves, each texel taken by every chooser before the next texel.
template <class... Choosers>
__attribute__((always_inline)) inline void VisitTexels(Choosers&... choosers) {
#pragma GCC unroll 16
  for (unsigned w = 0; w < kBlockTexels; ++w) (choosers.Texel(kWave[w]), ...);
}

template <bool kThreeColors>
uint32_t ColorIndicesOf(const FloatPixel* in, const ColorLine& line, StepTrace* trace) {
  if (trace) {
    ColorChooser<kThreeColors, true> color(in, line, trace);
    VisitTexels(color);
    return color.indices;
  }
  ColorChooser<kThreeColors, false> color(in, line);
  VisitTexels(color);
  return color.indices;
}

}  // namespace

unsigned TransparentTexelsSse2(const FloatPixel* in) {
  unsigned transparent = 0;
  for (unsigned i = 0; i < kBlockTexels; ++i)
    transparent += (_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(&in[i].r), _mm_set1_ps(0.5f))) >> 3) & 1;
  return transparent;
}

void DitherBlockSse2(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels, StepTrace* trace) {
  if (trace) {
    Ditherer<true> dither(in, alphaLevels, trace);
    VisitTexels(dither);
    dither.Finish(quantized, alphaLevels);
    return;
  }
  Ditherer<false> dither(in, alphaLevels);
  VisitTexels(dither);
  dither.Finish(quantized, alphaLevels);
}

void DitherPairSse2(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels) {
  Ditherer<false> first(in, alphaLevels), second(in + kBlockTexels, alphaLevels);
  VisitTexels(first, second);
  first.Finish(quantized, alphaLevels);
  second.Finish(quantized + kBlockTexels, alphaLevels ? alphaLevels + kBlockTexels : nullptr);
}

namespace {

inline __m128 Load3(const WeightedColor& c) {
  return _mm_setr_ps(c.r, c.g, c.b, 0.0f);
}

inline WeightedColor Store3(__m128 v) {
  alignas(16) float f[4];
  _mm_store_ps(f, v);
  return {f[0], f[1], f[2]};
}

// ((r * r + g * g) + b * b) of the first three lanes.
inline float Dot3(__m128 d) {
  const __m128 p = _mm_mul_ps(d, d);
  return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, _mm_shuffle_ps(p, p, 0x55)), _mm_shuffle_ps(p, p, 0xAA)));
}

// The colour endpoint fit in phases, so that the texel loops of two blocks' fits can be
// interleaved: Bound and Sum per texel, then the refinement rounds with RoundSum per texel.
class Fitter {
 public:
  Fitter(const WeightedColor* colors, unsigned count, WeightedColor* e0Out, WeightedColor* e1Out)
      : colors_(colors), count_(count), e0Out_(e0Out), e1Out_(e1Out) {}

  __attribute__((always_inline)) void Bound(unsigned i) {
    c_[i] = Load3(colors_[i]);
    // A lane keeps its value unless the colour's is below (above): as the comparisons of the
    // portable form, whatever the zeros' signs and NaNs.
    lo_ = _mm_min_ps(c_[i], lo_);
    hi_ = _mm_max_ps(c_[i], hi_);
  }

  // False when the box is too small for a diagonal.
  bool Spread() {
    *e0Out_ = Store3(lo_), *e1Out_ = Store3(hi_);
    const __m128 span = _mm_sub_ps(hi_, lo_);
    length_ = Dot3(span);
    if (length_ < FLT_MIN) return false;
    middle_ = _mm_mul_ps(_mm_add_ps(lo_, hi_), _mm_set1_ps(0.5f));
    dir_ = _mm_div_ps(span, _mm_set1_ps(length_));
    return true;
  }

  // Lanes k = 0..3 of the sums: u + v + w, u + v - w, u - v + w, u - v - w, as u plus or minus v,
  // then plus or minus w (a subtraction is the addition of the negated value).
  __attribute__((always_inline)) void Sum(unsigned i) {
    const __m128 signV = _mm_castsi128_ps(_mm_setr_epi32(0, 0, INT32_MIN, INT32_MIN));
    const __m128 signW = _mm_castsi128_ps(_mm_setr_epi32(0, INT32_MIN, 0, INT32_MIN));
    const __m128 uvw = _mm_mul_ps(_mm_sub_ps(c_[i], middle_), dir_);
    const __m128 u = _mm_shuffle_ps(uvw, uvw, 0x00);
    const __m128 v = _mm_xor_ps(_mm_shuffle_ps(uvw, uvw, 0x55), signV);
    const __m128 w = _mm_xor_ps(_mm_shuffle_ps(uvw, uvw, 0xAA), signW);
    const __m128 sk = _mm_add_ps(_mm_add_ps(u, v), w);
    sums_ = _mm_add_ps(sums_, _mm_mul_ps(sk, sk));
  }

  // Keeps the diagonal along which the colours spread most; false when it is too short to refine.
  bool Diagonal() {
    alignas(16) float sum[4];
    _mm_store_ps(sum, sums_);
    unsigned best = 0;
    for (unsigned k = 1; k < 4; ++k)
      if (sum[k] > sum[best]) best = k;
    WeightedColor lo = Store3(lo_), hi = Store3(hi_);
    if (best & 2) std::swap(lo.g, hi.g);
    if (best & 1) std::swap(lo.b, hi.b);
    *e0Out_ = lo, *e1Out_ = hi;
    if (length_ < kShortLength) return false;
    e0_ = Load3(lo), e1_ = Load3(hi);
    const PositionWeights& pw = count_ == 4 ? kFourColors : kThreeColors;
    // Per position: the weights over 8 that the gradient sums take, and in the fourth lane the
    // squared weights over 8 that the curvature sums take (a difference of 1 there multiplies
    // them exactly), so each texel adds to both sums of an endpoint in one vector.
    for (unsigned k = 0; k < count_; ++k) {
      const float w0 = pw.w0[k] / 8.0f, w1 = pw.w1[k] / 8.0f;
      scale0_[k] = _mm_setr_ps(w0, w0, w0, pw.w0[k] * pw.w0[k] / 8.0f);
      scale1_[k] = _mm_setr_ps(w1, w1, w1, pw.w1[k] * pw.w1[k] / 8.0f);
    }
    for (unsigned i = 0; i < kBlockTexels; ++i)
      channels_.r[i] = colors_[i].r, channels_.g[i] = colors_[i].g, channels_.b[i] = colors_[i].b;
    return true;
  }

  // The palette and positions of a round; false when the segment has become too short.
  bool RoundStart() {
    const PositionWeights& pw = count_ == 4 ? kFourColors : kThreeColors;
    const __m128 one3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    const __m128 keep3 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    for (unsigned k = 0; k < count_; ++k)
      palette_[k] = _mm_or_ps(_mm_and_ps(_mm_add_ps(_mm_mul_ps(e0_, _mm_set1_ps(pw.w0[k])),
                                                    _mm_mul_ps(e1_, _mm_set1_ps(pw.w1[k]))),
                                         keep3),
                              one3);
    const __m128 d = _mm_sub_ps(e1_, e0_);
    const float dd = Dot3(d);
    if (dd < kShortLength) return false;
    const float last = static_cast<float>(count_ - 1);
    const __m128 step = _mm_div_ps(_mm_mul_ps(d, _mm_set1_ps(last)), _mm_set1_ps(dd));
    // The nearest palette position of each colour, four colours at a time: the number of
    // positions 1..count-1 that t + 0.5 reaches (the level of t, at most the last, 0 for NaN).
    // With three colours none reaches a position 3.
    const __m128 reach3 = _mm_set1_ps(count_ == 4 ? 3.0f : std::numeric_limits<float>::quiet_NaN());
    const __m128 e0r = _mm_shuffle_ps(e0_, e0_, 0x00), e0g = _mm_shuffle_ps(e0_, e0_, 0x55);
    const __m128 e0b = _mm_shuffle_ps(e0_, e0_, 0xAA), sr = _mm_shuffle_ps(step, step, 0x00);
    const __m128 sg = _mm_shuffle_ps(step, step, 0x55), sb = _mm_shuffle_ps(step, step, 0xAA);
    for (unsigned i = 0; i < kBlockTexels; i += 4) {
      __m128 t = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(channels_.g + i), e0g), sg);
      t = _mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(channels_.r + i), e0r), sr));
      t = _mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(channels_.b + i), e0b), sb));
      const __m128 s = _mm_add_ps(t, _mm_set1_ps(0.5f));
      __m128i k = _mm_add_epi32(_mm_castps_si128(_mm_cmpge_ps(s, _mm_set1_ps(1.0f))),
                                _mm_castps_si128(_mm_cmpge_ps(s, _mm_set1_ps(2.0f))));
      k = _mm_add_epi32(k, _mm_castps_si128(_mm_cmpge_ps(s, reach3)));
      _mm_store_si128(reinterpret_cast<__m128i*>(positions_ + i), _mm_sub_epi32(_mm_setzero_si128(), k));
    }
    sum0_ = _mm_setzero_ps(), sum1_ = _mm_setzero_ps();
    return true;
  }

  __attribute__((always_inline)) void RoundSum(unsigned i) {
    const int32_t k = positions_[i];
    const __m128 diff = _mm_sub_ps(palette_[k], c_[i]);
    sum0_ = _mm_add_ps(sum0_, _mm_mul_ps(diff, scale0_[k]));
    sum1_ = _mm_add_ps(sum1_, _mm_mul_ps(diff, scale1_[k]));
  }

  // Moves the endpoints; false when the fit has settled or run its rounds.
  bool RoundEnd() {
    const __m128 keep3 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 a0 = _mm_shuffle_ps(sum0_, sum0_, 0xFF), a1 = _mm_shuffle_ps(sum1_, sum1_, 0xFF);
    if (_mm_comigt_ss(a0, _mm_setzero_ps())) e0_ = _mm_sub_ps(e0_, _mm_and_ps(_mm_div_ps(sum0_, a0), keep3));
    if (_mm_comigt_ss(a1, _mm_setzero_ps())) e1_ = _mm_sub_ps(e1_, _mm_and_ps(_mm_div_ps(sum1_, a1), keep3));
    const __m128 settled0 = _mm_cmplt_ps(_mm_mul_ps(sum0_, sum0_), _mm_set1_ps(kSettled));
    const __m128 settled1 = _mm_cmplt_ps(_mm_mul_ps(sum1_, sum1_), _mm_set1_ps(kSettled));
    if ((_mm_movemask_ps(_mm_and_ps(settled0, settled1)) & 7) == 7) return false;
    return ++rounds_ < 8;
  }

  void Finish() { *e0Out_ = Store3(e0_), *e1Out_ = Store3(e1_); }

 private:
  const WeightedColor* colors_;
  const unsigned count_;
  WeightedColor *e0Out_, *e1Out_;
  __m128 c_[kBlockTexels];
  __m128 lo_ = Load3(kWeights), hi_ = _mm_setzero_ps();
  float length_ = 0.0f;
  __m128 middle_ = _mm_setzero_ps(), dir_ = _mm_setzero_ps(), sums_ = _mm_setzero_ps();
  __m128 e0_ = _mm_setzero_ps(), e1_ = _mm_setzero_ps(), scale0_[4], scale1_[4], palette_[4];
  __m128 sum0_ = _mm_setzero_ps(), sum1_ = _mm_setzero_ps();
  Channels channels_;
  alignas(16) int32_t positions_[kBlockTexels];
  int rounds_ = 0;
};

template <class Step>
__attribute__((always_inline)) inline void EachTexel(Step step) {
#pragma GCC unroll 16
  for (unsigned i = 0; i < kBlockTexels; ++i) step(i);
}

}  // namespace

void FitColorEndpointsSse2(const WeightedColor* colors, unsigned count, WeightedColor* e0Out,
                           WeightedColor* e1Out) {
  Fitter f(colors, count, e0Out, e1Out);
  EachTexel([&](unsigned i) { f.Bound(i); });
  if (!f.Spread()) return;
  EachTexel([&](unsigned i) { f.Sum(i); });
  if (!f.Diagonal()) return;
  while (f.RoundStart()) {
    EachTexel([&](unsigned i) { f.RoundSum(i); });
    if (!f.RoundEnd()) break;
  }
  f.Finish();
}

void FitColorEndpointsPairSse2(const WeightedColor* colors, unsigned count, WeightedColor* e0,
                               WeightedColor* e1) {
  Fitter a(colors, count, &e0[0], &e1[0]), b(colors + kBlockTexels, count, &e0[1], &e1[1]);
  EachTexel([&](unsigned i) { a.Bound(i), b.Bound(i); });
  bool goA = a.Spread(), goB = b.Spread();
  if (goA && goB)
    EachTexel([&](unsigned i) { a.Sum(i), b.Sum(i); });
  else if (goA)
    EachTexel([&](unsigned i) { a.Sum(i); });
  else if (goB)
    EachTexel([&](unsigned i) { b.Sum(i); });
  goA = goA && a.Diagonal(), goB = goB && b.Diagonal();
  const bool finishA = goA, finishB = goB;
  while (goA || goB) {
    goA = goA && a.RoundStart(), goB = goB && b.RoundStart();
    if (goA && goB)
      EachTexel([&](unsigned i) { a.RoundSum(i), b.RoundSum(i); });
    else if (goA)
      EachTexel([&](unsigned i) { a.RoundSum(i); });
    else if (goB)
      EachTexel([&](unsigned i) { b.RoundSum(i); });
    goA = goA && a.RoundEnd(), goB = goB && b.RoundEnd();
  }
  if (finishA) a.Finish();
  if (finishB) b.Finish();
}

void FitAlphaEndpointsSse2(const float* alphas, unsigned mode, float* f0, float* f1) {
  const bool six = mode == 6;
  const float* w0 = six ? kSixW0 : kEightW0;
  const float* w1 = six ? kSixW1 : kEightW1;
  float lo = 1.0f, hi = 0.0f;
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    const float v = alphas[i];
    if (six && !(v > 0.0f && v < 1.0f)) continue;  // 0 and 1 have codes of their own
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  const float n = static_cast<float>(mode - 1);
  const __m128 sixMask = _mm_castsi128_ps(_mm_set1_epi32(six ? -1 : 0));
  for (int round = 0; round < 8; ++round) {
    if (hi - lo < 1.0f / 256.0f) break;
    const float scale = n / (hi - lo);
    float palette[8];
    for (unsigned k = 0; k < mode; ++k) palette[k] = hi * w1[k] + lo * w0[k];
    if (six) palette[6] = 0.0f, palette[7] = 1.0f;
    // Each alpha's position, four at a time: the last from n on, else the level of t, never below
    // 0 (conversions of NaN give INT32_MIN); -1 where six-value mode leaves the alpha to the codes
    // of 0 and 1.
    alignas(16) int32_t positions[kBlockTexels];
    const __m128 loV = _mm_set1_ps(lo), scaleV = _mm_set1_ps(scale), nV = _mm_set1_ps(n);
    const __m128 low = _mm_set1_ps(lo * 0.5f), high = _mm_set1_ps((hi + 1.0f) * 0.5f);
    for (unsigned i = 0; i < kBlockTexels; i += 4) {
      const __m128 v = _mm_loadu_ps(alphas + i);
      const __m128 t = _mm_mul_ps(_mm_sub_ps(v, loV), scaleV);
      __m128i k = _mm_cvttps_epi32(_mm_add_ps(t, _mm_set1_ps(0.5f)));
      const __m128 atTop = _mm_cmpge_ps(t, nV);
      k = _mm_or_si128(_mm_and_si128(_mm_castps_si128(atTop), _mm_set1_epi32(static_cast<int32_t>(mode - 1))),
                       _mm_andnot_si128(_mm_castps_si128(atTop), k));
      k = _mm_andnot_si128(_mm_cmplt_epi32(k, _mm_setzero_si128()), k);
      const __m128 skip =
          _mm_and_ps(sixMask, _mm_or_ps(_mm_and_ps(_mm_cmple_ps(t, _mm_setzero_ps()), _mm_cmple_ps(v, low)),
                                        _mm_and_ps(atTop, _mm_cmpge_ps(v, high))));
      _mm_store_si128(reinterpret_cast<__m128i*>(positions + i), _mm_or_si128(k, _mm_castps_si128(skip)));
    }
    float g0 = 0.0f, h0 = 0.0f, g1 = 0.0f, h1 = 0.0f;
    for (unsigned i = 0; i < kBlockTexels; ++i) {
      const int32_t k = positions[i];
      if (k < 0) continue;
      const float diff = alphas[i] - palette[k];
      g0 = g0 + diff * w0[k];
      h0 = h0 + w0[k] * w0[k];
      g1 = g1 + diff * w1[k];
      h1 = h1 + w1[k] * w1[k];
    }
    if (h0 > 0.0f) lo = lo + g0 / h0;
    if (h1 > 0.0f) hi = hi + g1 / h1;
    if (lo > hi) std::swap(lo, hi);
    if (g0 * g0 < 1.0f / 64.0f && g1 * g1 < 1.0f / 64.0f) break;
  }
  *f0 = lo < 0.0f ? 0.0f : (lo > 1.0f ? 1.0f : lo);
  *f1 = hi < 0.0f ? 0.0f : (hi > 1.0f ? 1.0f : hi);
}

uint32_t ColorIndicesSse2(const FloatPixel* in, const ColorLine& line, StepTrace* trace) {
  return line.threeColors ? ColorIndicesOf<true>(in, line, trace) : ColorIndicesOf<false>(in, line, trace);
}

uint64_t AlphaIndicesSse2(const FloatPixel* in, const AlphaLine& line, StepTrace* trace) {
  if (trace) {
    AlphaChooser<true> alpha(in, line, trace);
    VisitTexels(alpha);
    return alpha.codes;
  }
  AlphaChooser<false> alpha(in, line);
  VisitTexels(alpha);
  return alpha.codes;
}

void BlockIndicesSse2(const FloatPixel* in, const ColorLine& colorLine, const AlphaLine& alphaLine,
                      uint32_t* colorIndices, uint64_t* alphaCodes) {
  // DXT5 blocks choose four-colour indices only.
  ColorChooser<false, false> color(in, colorLine);
  AlphaChooser<false> alpha(in, alphaLine);
  VisitTexels(color, alpha);
  *colorIndices = color.indices, *alphaCodes = alpha.codes;
}

void ColorIndicesPairSse2(const FloatPixel* in, const ColorLine* lines, uint32_t* indices) {
  ColorChooser<false, false> first(in, lines[0]), second(in + kBlockTexels, lines[1]);
  VisitTexels(first, second);
  indices[0] = first.indices, indices[1] = second.indices;
}

}  // namespace zentu

#endif
