// The encoder steps with 128-bit vectors: one texel's red, green, blue (and alpha) in the lanes of
// one vector, the texels of a block visited in diagonal waves so the processor can overlap the
// sequential error diffusion of neighbouring rows; four texels at a time where they are independent.
// Every lane does the operations of the portable form in its order; errors reach each texel from its
// neighbours in the same order as there.
#include "d3dx/pixel/dxt_steps.h"

#ifdef ZENTU_DXT_SSE2

#include <emmintrin.h>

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

template <bool kThreeColors>
uint32_t ChooseIndices(const FloatPixel* in, const ColorLine& line, StepTrace* trace) {
  const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 weights = _mm_setr_ps(kWeights.r, kWeights.g, kWeights.b, 0.0f);
  const __m128 p0 = _mm_setr_ps(line.p0.r, line.p0.g, line.p0.b, 0.0f);
  const __m128 dir = _mm_setr_ps(line.dir.r, line.dir.g, line.dir.b, 0.0f);
  __m128 entry[4];
  for (unsigned k = 0; k < 4; ++k) {
    const WeightedColor& c = line.byPosition[k <= line.last ? k : 2];
    entry[k] = _mm_setr_ps(c.r, c.g, c.b, 0.0f);
  }
  // The entry at position n is entry 0 with the changes from each position to the next applied
  // where n reaches it: bit patterns, so the entry comes out exactly.
  const __m128 change1 = _mm_xor_ps(entry[0], entry[1]), change2 = _mm_xor_ps(entry[1], entry[2]);
  const __m128 change3 = _mm_xor_ps(entry[2], entry[3]);
  // Position n is reached when t + 0.5 >= n (below the last position, the level of t; from it on,
  // the last position; NaN reaches none).
  const __m128 reach = _mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f);
  uint32_t codeOfMask[16] = {};
  codeOfMask[0] = line.code[0];
  codeOfMask[1] = line.code[1];
  codeOfMask[3] = line.code[2];
  codeOfMask[7] = line.code[line.last == 3.0f ? 3 : 2];
  __m128 errors[kBlockTexels];
  for (__m128& e : errors) e = _mm_setzero_ps();
  uint32_t indices = 0;
#pragma GCC unroll 16
  for (unsigned w = 0; w < kBlockTexels; ++w) {
    const unsigned i = kWave[w];
    if (trace) _mm_storeu_ps(trace->error[i], errors[i]), trace->t[i] = 0.0f;
    if (kThreeColors && in[i].a < 0.5f) {
      indices |= 3u << (2 * i);
      continue;
    }
    const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_and_ps(_mm_loadu_ps(&in[i].r), keep), weights), errors[i]);
    const __m128 d = _mm_mul_ps(_mm_sub_ps(p, p0), dir);
    __m128 t = _mm_add_ps(_mm_shuffle_ps(d, d, 0x00), _mm_shuffle_ps(d, d, 0xAA));
    t = _mm_add_ps(t, _mm_shuffle_ps(d, d, 0x55));
    if (trace) trace->t[i] = _mm_cvtss_f32(t);
    const __m128 s = _mm_add_ps(t, _mm_set1_ps(0.5f));
    const __m128 reached = _mm_cmpge_ps(s, reach);
    const __m128 at1 = _mm_shuffle_ps(reached, reached, 0x00), at2 = _mm_shuffle_ps(reached, reached, 0x55);
    const __m128 at3 = _mm_shuffle_ps(reached, reached, 0xAA);
    const __m128 chosen = _mm_xor_ps(_mm_xor_ps(entry[0], _mm_and_ps(at1, change1)),
                                     _mm_xor_ps(_mm_and_ps(at2, change2), _mm_and_ps(at3, change3)));
    indices |= codeOfMask[_mm_movemask_ps(reached) & 7] << (2 * i);
    DiffuseVector(errors, i, _mm_sub_ps(p, chosen));
  }
  return indices;
}

}  // namespace

void DitherBlockSse2(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels, StepTrace* trace) {
  const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, alphaLevels ? -1 : 0));
  const __m128 scale = _mm_setr_ps(31.0f, 63.0f, 31.0f, 255.0f);
  const __m128 inverse = _mm_setr_ps(kOne31st, kOne63rd, kOne31st, kOne255th);
  __m128 errors[kBlockTexels];
  for (__m128& e : errors) e = _mm_setzero_ps();
  alignas(16) float levels[kBlockTexels][4];
#pragma GCC unroll 16
  for (unsigned w = 0; w < kBlockTexels; ++w) {
    const unsigned i = kWave[w];
    if (trace) _mm_storeu_ps(trace->error[i], errors[i]), trace->t[i] = 0.0f;
    const __m128 v = _mm_add_ps(_mm_and_ps(_mm_loadu_ps(&in[i].r), keep), errors[i]);
    const __m128 q = _mm_mul_ps(LevelsOf(v, scale), inverse);
    DiffuseVector(errors, i, _mm_sub_ps(v, q));
    _mm_store_ps(levels[i], q);
  }
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    quantized[i] = WeightedColor{levels[i][0], levels[i][1], levels[i][2]} * kWeights;
    if (alphaLevels) alphaLevels[i] = levels[i][3];
  }
}

uint32_t ColorIndicesSse2(const FloatPixel* in, const ColorLine& line, StepTrace* trace) {
  return line.threeColors ? ChooseIndices<true>(in, line, trace) : ChooseIndices<false>(in, line, trace);
}

void NearestPositionsSse2(const Channels& c, const WeightedColor& e0, const WeightedColor& step, float last,
                          int32_t top, int32_t* out) {
  const __m128 e0r = _mm_set1_ps(e0.r), e0g = _mm_set1_ps(e0.g), e0b = _mm_set1_ps(e0.b);
  const __m128 sr = _mm_set1_ps(step.r), sg = _mm_set1_ps(step.g), sb = _mm_set1_ps(step.b);
  const __m128 lastV = _mm_set1_ps(last), half = _mm_set1_ps(0.5f);
  const __m128i topV = _mm_set1_epi32(top), zero = _mm_setzero_si128();
  for (unsigned i = 0; i < kBlockTexels; i += 4) {
    __m128 t = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(c.g + i), e0g), sg);
    t = _mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(c.r + i), e0r), sr));
    t = _mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(c.b + i), e0b), sb));
    // Conversions of NaN or values beyond the 32-bit range give INT32_MIN, which the floor at 0
    // turns into 0, as the scalar level does.
    __m128i k = _mm_cvttps_epi32(_mm_add_ps(t, half));
    const __m128i atTop = _mm_castps_si128(_mm_cmpge_ps(t, lastV));
    k = _mm_or_si128(_mm_and_si128(atTop, topV), _mm_andnot_si128(atTop, k));
    k = _mm_andnot_si128(_mm_cmplt_epi32(k, zero), k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), k);
  }
}

}  // namespace zentu

#endif
