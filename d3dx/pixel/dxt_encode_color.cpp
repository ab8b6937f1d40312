// Colour-block encoding: dithered quantisation to R5G6B5 levels in a weighted space, endpoints from
// a bounding-box diagonal refined by least squares, and indices chosen with error diffusion.
#include "d3dx/pixel/dxt_block.h"

#include <cfloat>

#include "d3dx/pixel/dxt_constants.h"
#include "d3dx/pixel/dxt_steps.h"

namespace zentu {

using namespace dxt;

namespace {

void SplitChannels(const WeightedColor* colors, Channels* out) {
  for (unsigned i = 0; i < kBlockTexels; ++i)
    out->r[i] = colors[i].r, out->g[i] = colors[i].g, out->b[i] = colors[i].b;
}

WeightedColor Weighted(const FloatPixel& p) {
  return WeightedColor{p.r, p.g, p.b} * kWeights;
}

// The alpha of the result is 1; only red, green and blue are converted.
FloatPixel Unweighted(const WeightedColor& c) {
  const WeightedColor u = c * kInverseWeights;
  return {u.r, u.g, u.b, 1.0f};
}

}  // namespace

void FitColorEndpoints(const WeightedColor* colors, unsigned count, WeightedColor* e0Out,
                       WeightedColor* e1Out) {
#ifdef ZENTU_DXT_SSE2
  FitColorEndpointsSse2(colors, count, e0Out, e1Out);
#else
  FitColorEndpointsPortable(colors, count, e0Out, e1Out);
#endif
}

void FitColorEndpointsPortable(const WeightedColor* colors, unsigned count, WeightedColor* e0Out,
                               WeightedColor* e1Out) {
  // Starts from the bounding box of the colours, with lo seeded at kWeights and hi at 0.
  const PositionWeights& pw = count == 4 ? kFourColors : kThreeColors;
  WeightedColor lo = kWeights, hi = {0.0f, 0.0f, 0.0f};
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    const WeightedColor& c = colors[i];
    if (c.r < lo.r) lo.r = c.r;
    if (c.g < lo.g) lo.g = c.g;
    if (c.b < lo.b) lo.b = c.b;
    if (c.r > hi.r) hi.r = c.r;
    if (c.g > hi.g) hi.g = c.g;
    if (c.b > hi.b) hi.b = c.b;
  }
  *e0Out = lo, *e1Out = hi;
  const WeightedColor span = hi - lo;
  const float length = Dot(span, span);
  // When the box has no extent, the endpoints are its two corners.
  if (length < FLT_MIN) return;

  // Of the four diagonals of the box, keep the one along which the colours spread most.
  const WeightedColor middle = (lo + hi) * 0.5f;
  // dir is span over its squared length, so each product below is a per-channel share of the box's
  // extent, measured from its middle.
  const WeightedColor dir = {span.r / length, span.g / length, span.b / length};
  float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    const float u = (colors[i].r - middle.r) * dir.r;
    const float v = (colors[i].g - middle.g) * dir.g;
    const float w = (colors[i].b - middle.b) * dir.b;
    // The four sums flip the sign of green, of blue, or of both. A high s1 means blue runs
    // opposite to red, so best 1 swaps the blue ends.
    const float s0 = u + v + w, s1 = u + v - w, s2 = u - v + w, s3 = u - v - w;
    sums[0] = sums[0] + s0 * s0;
    sums[1] = sums[1] + s1 * s1;
    sums[2] = sums[2] + s2 * s2;
    sums[3] = sums[3] + s3 * s3;
  }
  unsigned best = 0;
  for (unsigned k = 1; k < 4; ++k)
    if (sums[k] > sums[best]) best = k;
  if (best & 2) std::swap(lo.g, hi.g);
  if (best & 1) std::swap(lo.b, hi.b);
  *e0Out = lo, *e1Out = hi;
  if (length < kShortLength) return;

  WeightedColor e0 = lo, e1 = hi;
  const float last = static_cast<float>(count - 1);
  // Per position: the squared weights and the weights over 8 that the sums take.
  float a0Step[4], a1Step[4], g0Scale[4], g1Scale[4];
  for (unsigned k = 0; k < count; ++k) {
    // Dividing both the weight sums and the gradients by 8 leaves their ratio, which is the
    // correction, unchanged.
    a0Step[k] = pw.w0[k] * pw.w0[k] / 8.0f;
    a1Step[k] = pw.w1[k] * pw.w1[k] / 8.0f;
    g0Scale[k] = pw.w0[k] / 8.0f;
    g1Scale[k] = pw.w1[k] / 8.0f;
  }
  Channels channels;
  SplitChannels(colors, &channels);
  for (int round = 0; round < 8; ++round) {
    WeightedColor palette[4];
    for (unsigned k = 0; k < count; ++k) palette[k] = e0 * pw.w0[k] + e1 * pw.w1[k];
    const WeightedColor d = e1 - e0;
    const float dd = Dot(d, d);
    if (dd < kShortLength) break;
    // step gives each texel's position along e0..e1. With d 0.3 in red only and count 4, step.r is
    // 10, so a colour 0.16 past e0 has t 1.6 and position 2.
    const WeightedColor step = {d.r * last / dd, d.g * last / dd, d.b * last / dd};
    int32_t positions[kBlockTexels];
    NearestPositionsPortable(channels, e0, step, last, static_cast<int32_t>(count - 1), positions);
    float a0 = 0.0f, a1 = 0.0f;
    WeightedColor g0 = {0.0f, 0.0f, 0.0f}, g1 = {0.0f, 0.0f, 0.0f};
    for (unsigned i = 0; i < kBlockTexels; ++i) {
      const int32_t k = positions[i];
      // diff is palette minus colour, so the correction below is subtracted.
      const WeightedColor diff = palette[k] - colors[i];
      a0 = a0 + a0Step[k];
      a1 = a1 + a1Step[k];
      g0 = g0 + diff * g0Scale[k];
      g1 = g1 + diff * g1Scale[k];
    }
    // Each endpoint moves by its gradient over its weight sum; an endpoint that no texel leans on
    // stays where it is.
    if (a0 > 0.0f) e0 = e0 - WeightedColor{g0.r / a0, g0.g / a0, g0.b / a0};
    if (a1 > 0.0f) e1 = e1 - WeightedColor{g1.r / a1, g1.g / a1, g1.b / a1};
    const float g[6] = {g0.r, g0.g, g0.b, g1.r, g1.g, g1.b};
    bool settled = true;
    // The fit has settled when all six gradient components, squared, fall below kSettled; there
    // are at most 8 rounds either way.
    for (float x : g) settled = settled && x * x < kSettled;
    if (settled) break;
  }
  *e0Out = e0, *e1Out = e1;
}

void EncodeColorBlock(const FloatPixel* in, BYTE* out, bool allowTransparency) {
  unsigned count = 4;
  if (allowTransparency) {
    const unsigned transparent = TransparentTexels(in);
    if (transparent == kBlockTexels) {
      // With c0 0 and c1 0xFFFF the block is in three-colour mode, and every index being 3 makes
      // each texel transparent.
      const BYTE kAllTransparent[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      std::memcpy(out, kAllTransparent, 8);
      return;
    }
    // A single texel of alpha below 0.5 is enough to put the block in three-colour mode.
    if (transparent) count = 3;
  }

  // Dither to the levels R5G6B5 can hold before fitting, so the fit sees representable colours.
  WeightedColor quantized[kBlockTexels];
  DitherBlock(in, quantized, nullptr);
  uint16_t c0, c1;
  ColorLine line;
  // The indices are chosen from the input colours, with their own diffusion, along the line of the
  // fitted endpoints; without a line they stay 0.
  const uint32_t indices = FitColorLine(quantized, count, &c0, &c1, &line) ? ColorIndices(in, line) : 0;
  StoreColorPart(out, c0, c1, indices);
}

bool FitColorLine(const WeightedColor* quantized, unsigned count, uint16_t* c0, uint16_t* c1,
                  ColorLine* line) {
  WeightedColor a, b;
  FitColorEndpoints(quantized, count, &a, &b);
  return ColorLineFrom(a, b, count, c0, c1, line);
}

bool ColorLineFrom(const WeightedColor& a, const WeightedColor& b, unsigned count, uint16_t* c0Out,
                   uint16_t* c1Out, ColorLine* lineOut) {
  uint16_t c0 = ColorToR5G6B5(Unweighted(a)), c1 = ColorToR5G6B5(Unweighted(b));
  // In four-colour mode with a single colour there is no line, and indices of 0 all decode to c0.
  if (count == 4 && c0 == c1) {
    *c0Out = c0, *c1Out = c1;
    return false;
  }
  // Four-colour mode needs c0 above c1, and three-colour mode needs c0 not above it, so the pair
  // is swapped when the order is wrong. For example, 0x1000 and 0x2000 with count 4 become c0
  // 0x2000 and c1 0x1000.
  if ((count == 4) != (c0 > c1)) std::swap(c0, c1);
  *c0Out = c0, *c1Out = c1;

  ColorLine& line = *lineOut;
  // The line is built from the packed endpoints as decoded, so positions and diffusion use the
  // colours a decoder produces.
  line.p0 = Weighted(ColorFromR5G6B5(c0));
  const WeightedColor p1 = Weighted(ColorFromR5G6B5(c1));
  const WeightedColor d = p1 - line.p0;
  line.threeColors = count == 3;
  line.last = static_cast<float>(count - 1);
  // Positions along the line from c0 to c1 and the indices that name them.
  line.byPosition[0] = line.p0;
  line.code[0] = 0;
  if (count == 4) {
    line.byPosition[1] = line.p0 + d * kOneThird;
    line.byPosition[2] = line.p0 + d * kTwoThirds;
    line.byPosition[3] = p1;
    // Position 1 is index 2 (two thirds c0), position 2 is index 3, and position 3 is index 1
    // (c1).
    line.code[1] = 2, line.code[2] = 3, line.code[3] = 1;
  } else {
    line.byPosition[1] = line.p0 + d * 0.5f;
    line.byPosition[2] = p1;
    // Entry 3 repeats c1 and is never reached, because positions stop at last, which is 2.
    line.byPosition[3] = p1;
    line.code[1] = 2, line.code[2] = 1, line.code[3] = 1;
  }
  line.dir = {0.0f, 0.0f, 0.0f};
  // Only three-colour mode reaches here with c0 equal to c1. dir then stays 0, so every t is 0 and
  // every opaque texel takes position 0.
  if (c0 != c1) {
    const float dd = Dot(d, d);
    line.dir = {d.r * line.last / dd, d.g * line.last / dd, d.b * line.last / dd};
  }
  return true;
}

// The values are copied in host byte order.
void StoreColorPart(BYTE* out, uint16_t c0, uint16_t c1, uint32_t indices) {
  std::memcpy(out, &c0, 2);
  std::memcpy(out + 2, &c1, 2);
  std::memcpy(out + 4, &indices, 4);
}

int EncodeDXT1Block(BYTE* out, const FloatPixel* in) {
  EncodeColorBlock(in, out, true);
  return 0;
}

void EncodeDXT1Blocks(BYTE* out, const FloatPixel* in, unsigned count) {
  unsigned b = 0;
  for (; b + 2 <= count; b += 2, in += 2 * kBlockTexels, out += 16) {
    // A pair with any transparent texel goes through EncodeColorBlock, because the path below
    // assumes four-colour mode for both blocks.
    if (TransparentTexels(in) || TransparentTexels(in + kBlockTexels)) {
      EncodeColorBlock(in, out, true);
      EncodeColorBlock(in + kBlockTexels, out + 8, true);
      continue;
    }
    // Two opaque blocks: the steps of EncodeColorBlock on both, their diffusions overlapped.
    WeightedColor quantized[2 * kBlockTexels];
    DitherPair(in, quantized, nullptr);
    uint16_t c0[2], c1[2];
    ColorLine lines[2];
    bool chosen[2];
    WeightedColor e0[2], e1[2];
    FitColorEndpointsPair(quantized, 4, e0, e1);
    for (unsigned k = 0; k < 2; ++k) chosen[k] = ColorLineFrom(e0[k], e1[k], 4, &c0[k], &c1[k], &lines[k]);
    uint32_t indices[2] = {0, 0};
    // The pair index form runs only when both blocks have a line; otherwise each block with a line
    // is done alone, and the other keeps indices of 0.
    if (chosen[0] && chosen[1]) {
      ColorIndicesPair(in, lines, indices);
    } else {
      for (unsigned k = 0; k < 2; ++k)
        if (chosen[k]) indices[k] = ColorIndices(in + k * kBlockTexels, lines[k]);
    }
    for (unsigned k = 0; k < 2; ++k) StoreColorPart(out + 8 * k, c0[k], c1[k], indices[k]);
  }
  if (b < count) EncodeColorBlock(in, out, true);
}

}  // namespace zentu
