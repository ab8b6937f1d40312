// Steps of the block encoders with a portable form (the reference) and a 128-bit vector form that
// does the same single-precision operations in the same order on independent lanes, so both give
// the same bits. The encoders take the vector form where the build has it (SSE2, no ZENTU_NO_SIMD).
#pragma once

#include <cstdint>

#include "d3dx/pixel/dxt_block.h"

#if !defined(ZENTU_NO_SIMD) && defined(__SSE2__)
#define ZENTU_DXT_SSE2 1
#endif

namespace zentu {

// Colours of a block split by channel, for steps that take four texels at a time.
struct Channels {
  alignas(16) float r[kBlockTexels], g[kBlockTexels], b[kBlockTexels];
};

// The line of a colour block's palette along which each texel's index is chosen.
struct ColorLine {
  WeightedColor byPosition[4];  // the palette entry at each position 0..last
  uint32_t code[4];             // the index stored for each position
  WeightedColor p0, dir;        // the first endpoint, and the step per position
  float last;                   // 3 with four colours, 2 with three
  bool threeColors;             // texels of alpha below 0.5 take index 3 and spread no error
};

// The interpolated alpha values of a block along which each texel's code is chosen.
struct AlphaLine {
  float table[8];    // the value of each code
  uint32_t code[8];  // the code stored for each position 0..last
  float last;        // 7 with eight values, 5 with six
  float scale;       // positions per unit of alpha from table[0] (0 when both endpoints are equal)
  bool six;          // six values: at or below `low` code 6 (0), at or above `high` code 7 (1)
  float low, high;
};

// What each texel met inside a step, so tests can hold the two forms to the same bits where the
// outputs alone would rarely show a difference.
struct StepTrace {
  float error[kBlockTexels][4];  // the diffused error that reached the texel (red, green, blue, alpha)
  float t[kBlockTexels];         // its position along the line before rounding (0 where none)
};

// The number of texels of alpha below 0.5.
unsigned TransparentTexelsPortable(const FloatPixel* in);

// Colours dithered to the levels of R5G6B5, weighted; with `alphaLevels`, alphas dithered to 8-bit
// levels as well (each with its own error diffusion).
void DitherBlockPortable(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels,
                         StepTrace* trace = nullptr);
// The 2-bit indices of the 16 texels, chosen along `line` with error diffusion, texel 0 lowest.
uint32_t ColorIndicesPortable(const FloatPixel* in, const ColorLine& line, StepTrace* trace = nullptr);
// The palette position nearest each colour along the line from e0 with `step` per position:
// t = (g - e0.g) step.g + (r - e0.r) step.r + (b - e0.b) step.b, `top` from `last` on, else the
// level of t, never below 0.
void NearestPositionsPortable(const Channels& c, const WeightedColor& e0, const WeightedColor& step,
                              float last, int32_t top, int32_t* out);

// The 3-bit codes of the 16 texels, chosen along `line` with error diffusion, texel 0 lowest.
uint64_t AlphaIndicesPortable(const FloatPixel* in, const AlphaLine& line, StepTrace* trace = nullptr);

// Two consecutive blocks (32 texels) at once: DitherBlock of each (with `alphaLevels`, 32 of them),
// and ColorIndices of each along four-colour `lines[0]` and `lines[1]`.
void DitherPairPortable(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels);
void ColorIndicesPairPortable(const FloatPixel* in, const ColorLine* lines, uint32_t* indices);

// FitColorEndpoints in its two forms, and of two consecutive blocks of colours (32) with endpoints
// into e0[0], e1[0] and e0[1], e1[1].
void FitColorEndpointsPortable(const WeightedColor* colors, unsigned count, WeightedColor* e0,
                               WeightedColor* e1);
void FitColorEndpointsPairPortable(const WeightedColor* colors, unsigned count, WeightedColor* e0,
                                   WeightedColor* e1);
// FitAlphaEndpoints in its two forms.
void FitAlphaEndpointsPortable(const float* alphas, unsigned mode, float* f0, float* f1);

#ifdef ZENTU_DXT_SSE2
void FitAlphaEndpointsSse2(const float* alphas, unsigned mode, float* f0, float* f1);
void FitColorEndpointsSse2(const WeightedColor* colors, unsigned count, WeightedColor* e0, WeightedColor* e1);
// The texel loops of the two fits interleaved.
void FitColorEndpointsPairSse2(const WeightedColor* colors, unsigned count, WeightedColor* e0,
                               WeightedColor* e1);
// Reads each texel whole, as it was most likely just written, rather than alphas gathered across
// texels, whose loads would wait for the writes to reach the cache.
unsigned TransparentTexelsSse2(const FloatPixel* in);
void DitherBlockSse2(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels,
                     StepTrace* trace = nullptr);
uint32_t ColorIndicesSse2(const FloatPixel* in, const ColorLine& line, StepTrace* trace = nullptr);
uint64_t AlphaIndicesSse2(const FloatPixel* in, const AlphaLine& line, StepTrace* trace = nullptr);
// The pair forms take the texels of both blocks in turn, so that their diffusions overlap.
void DitherPairSse2(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels);
void ColorIndicesPairSse2(const FloatPixel* in, const ColorLine* lines, uint32_t* indices);
// ColorIndicesSse2 and AlphaIndicesSse2 together, the texels of both taken in turn so that their
// independent diffusions overlap.
void BlockIndicesSse2(const FloatPixel* in, const ColorLine& colorLine, const AlphaLine& alphaLine,
                      uint32_t* colorIndices, uint64_t* alphaCodes);
#endif

inline unsigned TransparentTexels(const FloatPixel* in) {
#ifdef ZENTU_DXT_SSE2
  return TransparentTexelsSse2(in);
#else
  return TransparentTexelsPortable(in);
#endif
}

inline void DitherBlock(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels) {
#ifdef ZENTU_DXT_SSE2
  DitherBlockSse2(in, quantized, alphaLevels);
#else
  DitherBlockPortable(in, quantized, alphaLevels);
#endif
}

inline void DitherPair(const FloatPixel* in, WeightedColor* quantized, float* alphaLevels) {
#ifdef ZENTU_DXT_SSE2
  DitherPairSse2(in, quantized, alphaLevels);
#else
  DitherPairPortable(in, quantized, alphaLevels);
#endif
}

inline void ColorIndicesPair(const FloatPixel* in, const ColorLine* lines, uint32_t* indices) {
#ifdef ZENTU_DXT_SSE2
  ColorIndicesPairSse2(in, lines, indices);
#else
  ColorIndicesPairPortable(in, lines, indices);
#endif
}

inline uint32_t ColorIndices(const FloatPixel* in, const ColorLine& line) {
#ifdef ZENTU_DXT_SSE2
  return ColorIndicesSse2(in, line);
#else
  return ColorIndicesPortable(in, line);
#endif
}

inline uint64_t AlphaIndices(const FloatPixel* in, const AlphaLine& line) {
#ifdef ZENTU_DXT_SSE2
  return AlphaIndicesSse2(in, line);
#else
  return AlphaIndicesPortable(in, line);
#endif
}

// ColorIndices and AlphaIndices of one block.
inline void BlockIndices(const FloatPixel* in, const ColorLine& colorLine, const AlphaLine& alphaLine,
                         uint32_t* colorIndices, uint64_t* alphaCodes) {
#ifdef ZENTU_DXT_SSE2
  BlockIndicesSse2(in, colorLine, alphaLine, colorIndices, alphaCodes);
#else
  *colorIndices = ColorIndicesPortable(in, colorLine);
  *alphaCodes = AlphaIndicesPortable(in, alphaLine);
#endif
}

inline void FitColorEndpointsPair(const WeightedColor* colors, unsigned count, WeightedColor* e0,
                                  WeightedColor* e1) {
#ifdef ZENTU_DXT_SSE2
  FitColorEndpointsPairSse2(colors, count, e0, e1);
#else
  FitColorEndpointsPairPortable(colors, count, e0, e1);
#endif
}

// The endpoints of the colour part from its dithered colours with `count` (3 or 4) palette entries,
// and the line for its indices; false when the block is one colour of four-colour mode (indices 0).
bool FitColorLine(const WeightedColor* quantized, unsigned count, uint16_t* c0, uint16_t* c1,
                  ColorLine* line);
// The same from the fitted endpoints a and b.
bool ColorLineFrom(const WeightedColor& a, const WeightedColor& b, unsigned count, uint16_t* c0, uint16_t* c1,
                   ColorLine* line);
void StoreColorPart(BYTE* out, uint16_t c0, uint16_t c1, uint32_t indices);

}  // namespace zentu
