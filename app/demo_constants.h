// Constants the demo's classes share.
#pragma once

#include "zentu/d3dx_math.h"

namespace zentu {

// The demo's degree factor: 3.1415 / 180, not pi / 180. Products with it are taken in double
// precision and rounded to float.
constexpr double kDegToRad = 0.01745277777777778;

// Degrees to the demo's radians, as every conversion of the demo rounds them.
inline float DegreesToRadians(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * kDegToRad);
}

inline void SetIdentity(D3DXMATRIX* m) {
  *m = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

}  // namespace zentu
