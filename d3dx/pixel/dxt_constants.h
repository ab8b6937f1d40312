// Constants and helpers shared by the block decoders and encoders.
#pragma once

#include <cstdint>
#include <cstring>

#include "d3dx/pixel/codec_internal.h"
#include "d3dx/pixel/dxt_block.h"

namespace zentu {
namespace dxt {

// Channel weights of the comparison space and their inverses.
constexpr WeightedColor kWeights = {0x1.302a6p-2f, 1.0f, 0x1.9cce68p-4f};
constexpr WeightedColor kInverseWeights = {0x1.aeec5cp+1f, 1.0f, 0x1.3d83bap+3f};

constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr float kOneFifth = 0.2f;
constexpr float kOne7th = 1.0f / 7.0f;
constexpr float kOne15th = 1.0f / 15.0f;
constexpr float kOne31st = 1.0f / 31.0f;
constexpr float kOne63rd = 1.0f / 63.0f;
constexpr float kOne255th = 1.0f / 255.0f;

// The colour endpoint fit: below kShortLength a segment is too short to refine; squared gradient
// components below kSettled end it. Palette positions as weights of the two endpoints.
constexpr float kShortLength = 0x1p-12f;
constexpr float kSettled = 0x1p-16f;
struct PositionWeights {
  float w0[4], w1[4];
};
constexpr PositionWeights kFourColors = {{1.0f, kTwoThirds, kOneThird, 0.0f},
                                         {0.0f, kOneThird, kTwoThirds, 1.0f}};
constexpr PositionWeights kThreeColors = {{1.0f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f, 0.0f}};

// The alpha endpoint fit: the weights of the two endpoints at each position of the eight- and
// six-value palettes.
constexpr float kEightW0[8] = {1.0f,        6.0f / 7.0f, 5.0f / 7.0f, 4.0f / 7.0f,
                               3.0f / 7.0f, 2.0f / 7.0f, 1.0f / 7.0f, 0.0f};
constexpr float kEightW1[8] = {0.0f,        1.0f / 7.0f, 2.0f / 7.0f, 3.0f / 7.0f,
                               4.0f / 7.0f, 5.0f / 7.0f, 6.0f / 7.0f, 1.0f};
constexpr float kSixW0[6] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
constexpr float kSixW1[6] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};

// v * scale + 0.5 rounded to single precision, then truncated toward zero.
inline int32_t Level(float v, float scale) {
  return codec::Quantize(v, scale, 0.5f);
}

inline uint16_t Load16(const BYTE* p) {
  return codec::Load16(p);
}
inline uint32_t Load32(const BYTE* p) {
  return codec::Load32(p);
}

inline WeightedColor operator+(WeightedColor p, WeightedColor q) {
  return {p.r + q.r, p.g + q.g, p.b + q.b};
}
inline WeightedColor operator-(WeightedColor p, WeightedColor q) {
  return {p.r - q.r, p.g - q.g, p.b - q.b};
}
inline WeightedColor operator*(WeightedColor p, float k) {
  return {p.r * k, p.g * k, p.b * k};
}
inline WeightedColor operator*(WeightedColor p, WeightedColor q) {
  return {p.r * q.r, p.g * q.g, p.b * q.b};
}
inline float Dot(WeightedColor p, WeightedColor q) {
  float s = p.r * q.r;
  s = s + p.g * q.g;
  return s + p.b * q.b;
}

// Spreads the error of texel i to the texels not yet visited: 7/16 right, 3/16 below left,
// 5/16 below, 1/16 below right, none past the block's edges.
template <class T>
__attribute__((always_inline)) inline void Diffuse(T* errors, unsigned i, T e) {
  const unsigned column = i & 3, row = i >> 2;
  if (column < 3) errors[i + 1] = errors[i + 1] + e * (7.0f / 16.0f);
  if (row < 3) {
    if (column > 0) errors[i + 3] = errors[i + 3] + e * (3.0f / 16.0f);
    errors[i + 4] = errors[i + 4] + e * (5.0f / 16.0f);
    if (column < 3) errors[i + 5] = errors[i + 5] + e * (1.0f / 16.0f);
  }
}

}  // namespace dxt
}  // namespace zentu
