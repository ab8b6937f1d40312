// Alpha encoding: explicit 4-bit alpha with error diffusion (DXT2, DXT3), and interpolated alpha
// (DXT4, DXT5) from dithered 8-bit levels, a least-squares endpoint fit and a diffused code pass.
#include "d3dx/pixel/dxt_block.h"

#include "d3dx/pixel/dxt_constants.h"
#include "d3dx/pixel/dxt_steps.h"

namespace zentu {

using namespace dxt;

namespace {

float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

int32_t ClampLevel(int32_t q, int32_t max) {
  return q < 0 ? 0 : (q > max ? max : q);
}

}  // namespace

void FitAlphaEndpoints(const float* alphas, unsigned mode, float* f0, float* f1) {
#ifdef ZENTU_DXT_SSE2
  FitAlphaEndpointsSse2(alphas, mode, f0, f1);
#else
  FitAlphaEndpointsPortable(alphas, mode, f0, f1);
#endif
}

// Takes the range of the alphas and moves each end by a least-squares step toward the texels
// nearest it, for at most 8 rounds. In six-value mode only alphas strictly between 0 and 1 set the
// range. If there are none, lo stays 1 and hi 0, the first round stops at once, and the result is
// f0 1 and f1 0.
void FitAlphaEndpointsPortable(const float* alphas, unsigned mode, float* f0, float* f1) {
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
  for (int round = 0; round < 8; ++round) {
    if (hi - lo < 1.0f / 256.0f) break;
    // Maps lo..hi onto positions 0..n. With mode 8, lo 0.2 and hi 0.9, scale is 10, so an alpha of
    // 0.6 gives t 4 and position 4.
    const float scale = n / (hi - lo);
    float palette[8];
    for (unsigned k = 0; k < mode; ++k) palette[k] = hi * w1[k] + lo * w0[k];
    if (six) palette[6] = 0.0f, palette[7] = 1.0f;
    float g0 = 0.0f, h0 = 0.0f, g1 = 0.0f, h1 = 0.0f;
    for (unsigned i = 0; i < kBlockTexels; ++i) {
      const float v = alphas[i];
      const float t = (v - lo) * scale;
      int32_t k;
      if (t <= 0.0f) {
        // In six-value mode a texel nearer 0 than lo, or nearer 1 than hi, is left to its fixed
        // code and does not pull on the endpoints.
        if (six && v <= lo * 0.5f) continue;
        k = 0;
      } else if (t >= n) {
        if (six && v >= (hi + 1.0f) * 0.5f) continue;
        k = static_cast<int32_t>(mode - 1);
      } else {
        k = Level(t, 1.0f);
      }
      if (k < 0 || k >= static_cast<int32_t>(mode)) continue;
      // g sums each texel's residual weighted by the endpoint's share of its entry, and h sums the
      // squared shares. g over h is that endpoint's least-squares correction with the other
      // endpoint held.
      const float diff = v - palette[k];
      g0 = g0 + diff * w0[k];
      h0 = h0 + w0[k] * w0[k];
      g1 = g1 + diff * w1[k];
      h1 = h1 + w1[k] * w1[k];
    }
    // For example, 16 texels all at position 0, each 0.01 above lo, give g0 0.16 and h0 16, which
    // moves lo up by 0.01.
    if (h0 > 0.0f) lo = lo + g0 / h0;
    if (h1 > 0.0f) hi = hi + g1 / h1;
    if (lo > hi) std::swap(lo, hi);
    // Stops once both gradient sums are below 1/8 in size.
    if (g0 * g0 < 1.0f / 64.0f && g1 * g1 < 1.0f / 64.0f) break;
  }
  *f0 = Clamp01(lo);
  *f1 = Clamp01(hi);
}

int EncodeDXT3Block(BYTE* out, const FloatPixel* in) {
  float errors[kBlockTexels] = {};
  for (unsigned half = 0; half < 2; ++half) {
    uint32_t word = 0;
    for (unsigned j = 0; j < 8; ++j) {
      const unsigned i = 8 * half + j;
      const float a = in[i].a + errors[i];
      // Alphas outside 0..1 are clamped here, where the 4-bit value is formed, not left to spill
      // into the neighbouring texel's bits.
      const int32_t q = ClampLevel(Level(a, 15.0f), 15);
      // Each value enters at the top nibble and the word shifts right, so after eight texels texel
      // 8*half sits in the lowest nibble.
      word = (word >> 4) | (static_cast<uint32_t>(q) << 28);
      // The error is measured against the stored level: an alpha of 0.5 gives 0.5*15+0.5 = 8,
      // level 8, and about -0.033 passes to later texels.
      Diffuse(errors, i, a - static_cast<float>(q) * kOne15th);
    }
    codec::Store32(out + 4 * half, word);
  }
  // false keeps the colour part in four-colour mode, since the alpha is carried in the first eight
  // bytes.
  EncodeColorBlock(in, out + 8, false);
  return 0;
}

namespace {

// EncodeDXT5Block from the block's dithered alphas and the endpoints fitted to its dithered colours.
void EncodeDXT5Dithered(BYTE* out, const FloatPixel* in, const WeightedColor& e0, const WeightedColor& e1,
                        const float* levels) {
  // The smallest and largest dithered levels choose between the opaque, eight-value and six-value
  // forms.
  float lo = in[0].a, hi = in[0].a;
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    const float qa = levels[i];
    if (qa < lo)
      lo = qa;
    else if (qa > hi)
      hi = qa;
  }
  uint16_t c0, c1;
  ColorLine colorLine;
  const bool colorIndices = ColorLineFrom(e0, e1, 4, &c0, &c1, &colorLine);
  // When every level is 1, both alpha endpoint bytes are 255 and every code is 0, which decodes to
  // 255.
  if (lo == 1.0f) {
    const BYTE kOpaque[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    std::memcpy(out, kOpaque, 8);
    StoreColorPart(out + 8, c0, c1, colorIndices ? ColorIndices(in, colorLine) : 0);
    return;
  }
  // Six-value mode is used when a level is exactly 0 or 1, because that mode has codes 6 and 7
  // fixed at those values.
  const bool six = lo == 0.0f || hi == 1.0f;
  float f0, f1;
  FitAlphaEndpoints(levels, six ? 6 : 8, &f0, &f1);
  const int32_t q0 = Level(f0, 255.0f), q1 = Level(f1, 255.0f);
  const float a0 = static_cast<float>(q0) * kOne255th, a1 = static_cast<float>(q1) * kOne255th;

  AlphaLine line;
  float* table = line.table;
  static constexpr uint32_t kEightMap[8] = {0, 2, 3, 4, 5, 6, 7, 1};
  static constexpr uint32_t kSixMap[8] = {0, 2, 3, 4, 5, 1, 1, 1};
  if (!six) {
    // With equal endpoints every code is 0, which gives that value in either mode, so no search is
    // needed.
    if (q0 == q1) {
      out[0] = out[1] = static_cast<BYTE>(q0);
      std::memset(out + 2, 0, 6);
      StoreColorPart(out + 8, c0, c1, colorIndices ? ColorIndices(in, colorLine) : 0);
      return;
    }
    // Eight-value mode needs the first byte above the second, so the larger endpoint q1 goes first
    // and is the value of code 0.
    out[0] = static_cast<BYTE>(q1);
    out[1] = static_cast<BYTE>(q0);
    table[0] = a1;
    table[1] = a0;
    // Codes 2..7 lie between code 0 and code 1 in sevenths: with q1 255 and q0 0, code 2 is 6/7.
    for (unsigned k = 1; k <= 6; ++k)
      table[k + 1] = (static_cast<float>(7 - k) * table[0] + static_cast<float>(k) * table[1]) * kOne7th;
    // Position p along table[0]..table[1] is code p+1 for p from 1 to 6; position 0 is code 0 and
    // position 7 is code 1.
    std::memcpy(line.code, kEightMap, sizeof line.code);
  } else {
    out[0] = static_cast<BYTE>(q0);
    out[1] = static_cast<BYTE>(q1);
    table[0] = a0;
    table[1] = a1;
    // Six-value mode stores the smaller endpoint first; codes 2..5 lie between the endpoints in
    // fifths, and codes 6 and 7 decode to 0 and 1 whatever the endpoints.
    for (unsigned k = 1; k <= 4; ++k)
      table[k + 1] = (static_cast<float>(5 - k) * table[0] + static_cast<float>(k) * table[1]) * kOneFifth;
    table[6] = 0.0f;
    table[7] = 1.0f;
    std::memcpy(line.code, kSixMap, sizeof line.code);
  }
  line.six = six;
  line.last = six ? 5.0f : 7.0f;
  line.scale = table[0] == table[1] ? 0.0f : line.last / (table[1] - table[0]);
  // low and high lie halfway between 0 and the lower endpoint, and halfway between the upper
  // endpoint and 1. These are the same bounds the fit uses.
  line.low = table[0] * 0.5f;
  line.high = (table[1] + 1.0f) * 0.5f;
  uint32_t indices = 0;
  uint64_t codes;
  if (colorIndices)
    BlockIndices(in, colorLine, line, &indices, &codes);
  else
    codes = AlphaIndices(in, line);
  StoreColorPart(out + 8, c0, c1, indices);
  // The 48 bits of codes fill bytes 2..7, low byte first, with texel 0 in the lowest three bits.
  for (unsigned k = 0; k < 6; ++k) out[2 + k] = static_cast<BYTE>(codes >> (8 * k));
}

}  // namespace

int EncodeDXT5Block(BYTE* out, const FloatPixel* in) {
  WeightedColor quantized[kBlockTexels];
  float levels[kBlockTexels];
  // Colours and alphas are dithered once. The fits see the dithered values, while the index passes
  // start again from the input with their own diffusion.
  DitherBlock(in, quantized, levels);
  WeightedColor e0, e1;
  FitColorEndpoints(quantized, 4, &e0, &e1);
  EncodeDXT5Dithered(out, in, e0, e1, levels);
  return 0;
}

void EncodeDXT5Blocks(BYTE* out, const FloatPixel* in, unsigned count) {
  unsigned b = 0;
  // Takes blocks two at a time, 16 output bytes each; an odd last block is encoded alone.
  for (; b + 2 <= count; b += 2, in += 2 * kBlockTexels, out += 32) {
    WeightedColor quantized[2 * kBlockTexels];
    float levels[2 * kBlockTexels];
    DitherPair(in, quantized, levels);
    WeightedColor e0[2], e1[2];
    FitColorEndpointsPair(quantized, 4, e0, e1);
    EncodeDXT5Dithered(out, in, e0[0], e1[0], levels);
    EncodeDXT5Dithered(out + 16, in + kBlockTexels, e0[1], e1[1], levels + kBlockTexels);
  }
  if (b < count) EncodeDXT5Block(out, in);
}

int EncodeDXT2Block(BYTE* out, const FloatPixel* in) {
  FloatPixel premultiplied[kBlockTexels];
  // DXT2 and DXT4 encode a premultiplied copy with the DXT3 and DXT5 encoders.
  PremultiplyAlpha(in, premultiplied);
  return EncodeDXT3Block(out, premultiplied);
}

int EncodeDXT4Block(BYTE* out, const FloatPixel* in) {
  FloatPixel premultiplied[kBlockTexels];
  PremultiplyAlpha(in, premultiplied);
  return EncodeDXT5Block(out, premultiplied);
}

}  // namespace zentu
