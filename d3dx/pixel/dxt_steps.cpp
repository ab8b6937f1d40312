// The portable forms of the encoder steps: dithered quantisation of a block to R5G6B5 and 8-bit
// alpha levels, the error-diffused choice of colour indices, and the nearest palette positions of
// the endpoint refinement. They are the reference the vector forms are tested against.
#include "d3dx/pixel/dxt_steps.h"
#include "d3dx/pixel/dxt_constants.h"

namespace zentu {

using namespace dxt;

namespace {

void Trace(StepTrace* trace, unsigned i, const WeightedColor& error, float alphaError, float t) {
  trace->error[i][0] = error.r, trace->error[i][1] = error.g, trace->error[i][2] = error.b;
  trace->error[i][3] = alphaError;
  trace->t[i] = t;
}

}  // namespace

unsigned TransparentTexelsPortable(const FloatPixel* in) {
  unsigned transparent = 0;
  // A NaN alpha fails the test and is not counted.
  for (unsigned i = 0; i < kBlockTexels; ++i) transparent += in[i].a < 0.5f;
  return transparent;
}

void DitherBlockPortable(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels,
                         StepTrace* trace) {
  WeightedColor errors[kBlockTexels] = {};
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    if (trace) Trace(trace, i, errors[i], 0.0f, 0.0f);
    // Dithering works in unweighted colour. The input plus its diffused error is rounded per
    // channel to 31, 63 and 31 steps: a red of 0.5 gives 0.5*31+0.5 = 16, so 16/31 with an error
    // of about -0.016, of which 7/16 goes to the next texel.
    const WeightedColor v = WeightedColor{in[i].r, in[i].g, in[i].b} + errors[i];
    const WeightedColor q = {static_cast<float>(Level(v.r, 31.0f)) * kOne31st,
                             static_cast<float>(Level(v.g, 63.0f)) * kOne63rd,
                             static_cast<float>(Level(v.b, 31.0f)) * kOne31st};
    Diffuse(errors, i, v - q);
    // The colour is weighted only after the error is taken, so the diffusion stays unweighted.
    quantized[i] = q * kWeights;
  }
  // Alphas get a separate pass with their own error array.
  if (!alphaLevels) return;
  float alphaErrors[kBlockTexels] = {};
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    if (trace) trace->error[i][3] = alphaErrors[i];
    const float a = in[i].a + alphaErrors[i];
    const float qa = static_cast<float>(Level(a, 255.0f)) * kOne255th;
    alphaLevels[i] = qa;
    Diffuse(alphaErrors, i, a - qa);
  }
}

uint32_t ColorIndicesPortable(const FloatPixel* in, const ColorLine& line, StepTrace* trace) {
  uint32_t indices = 0;
  WeightedColor errors[kBlockTexels] = {};
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    uint32_t code;
    // A transparent texel in three-colour mode takes code 3; its incoming error is dropped and
    // none is spread from it.
    if (line.threeColors && in[i].a < 0.5f) {
      if (trace) Trace(trace, i, errors[i], 0.0f, 0.0f);
      code = 3;
    } else {
      // Here the error is carried in the weighted space, unlike in DitherBlockPortable.
      const WeightedColor p = WeightedColor{in[i].r, in[i].g, in[i].b} * kWeights + errors[i];
      // The sum is taken red, blue, then green; the vector form repeats that order so it gives the
      // same bits.
      float t = (p.r - line.p0.r) * line.dir.r;
      t = t + (p.b - line.p0.b) * line.dir.b;
      t = t + (p.g - line.p0.g) * line.dir.g;
      if (trace) Trace(trace, i, errors[i], 0.0f, t);
      int32_t position;
      if (t <= 0.0f)
        position = 0;
      else if (t >= line.last)
        position = static_cast<int32_t>(line.last);
      else
        position = Level(t, 1.0f);
      code = line.code[position];
      Diffuse(errors, i, p - line.byPosition[position]);
    }
    // Each code enters at the top two bits and the word shifts right, so texel 0 ends in bits 0
    // and 1.
    indices = (indices >> 2) | (code << 30);
  }
  return indices;
}

uint64_t AlphaIndicesPortable(const FloatPixel* in, const AlphaLine& line, StepTrace* trace) {
  uint64_t codes = 0;
  float errors[kBlockTexels] = {};
  const bool six = line.six;
  const float scale = line.scale;
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    const float a = in[i].a + errors[i];
    const float t = (a - line.table[0]) * scale;
    if (trace) Trace(trace, i, {0.0f, 0.0f, 0.0f}, errors[i], t);
    uint32_t code;
    // With both endpoints equal the position t is 0 for every texel, which would never reach the
    // codes of their own for 0 and 1; those are chosen by the same halfway tests as below.
    if (six && scale == 0.0f && a >= line.high)
      code = 7;
    else if (six && scale == 0.0f && a <= line.low)
      code = 6;
    else if (t <= 0.0f)
      code = six && a <= line.low ? 6 : 0;
    else if (t >= line.last)
      code = six && a >= line.high ? 7 : 1;
    else
      code = line.code[Level(t, 1.0f)];
    // The error is measured against the value of the chosen code, including the fixed 0 and 1 of
    // codes 6 and 7.
    Diffuse(errors, i, a - line.table[code]);
    codes |= static_cast<uint64_t>(code) << (3 * i);
  }
  return codes;
}

void DitherPairPortable(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels) {
  // These pair forms simply run the two blocks one after the other; the vector pair forms must
  // give the same bits.
  DitherBlockPortable(in, quantized, alphaLevels);
  DitherBlockPortable(in + kBlockTexels, quantized + kBlockTexels,
                      alphaLevels ? alphaLevels + kBlockTexels : nullptr);
}

void ColorIndicesPairPortable(const FloatPixel* in, const ColorLine* lines, uint32_t* indices) {
  indices[0] = ColorIndicesPortable(in, lines[0]);
  indices[1] = ColorIndicesPortable(in + kBlockTexels, lines[1]);
}

void FitColorEndpointsPairPortable(const WeightedColor* colors, unsigned count, WeightedColor* e0,
                                   WeightedColor* e1) {
  FitColorEndpointsPortable(colors, count, &e0[0], &e1[0]);
  FitColorEndpointsPortable(colors + kBlockTexels, count, &e0[1], &e1[1]);
}

void NearestPositionsPortable(const Channels& c, const WeightedColor& e0, const WeightedColor& step,
                              float last, int32_t top, int32_t* out) {
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    float t = (c.g[i] - e0.g) * step.g;
    t = t + (c.r[i] - e0.r) * step.r;
    t = t + (c.b[i] - e0.b) * step.b;
    // Level truncates toward zero, so a t of -1 gives 0 (-0.5 truncated) and a t of -2 gives -1
    // (-1.5 truncated), which the next line lifts to 0.
    int32_t k = t >= last ? top : Level(t, 1.0f);
    out[i] = k < 0 ? 0 : k;
  }
}

}  // namespace zentu
