// Saturation and contrast of a colour: red, green and blue interpolated (or extrapolated) between
// a grey and the colour; alpha kept.
#include "zentu/d3dx_math.h"

namespace {
// Luminance weights of red, green and blue.
constexpr float kLumaR = 0.2125f, kLumaG = 0.7154f, kLumaB = 0.0721f;
}  // namespace

D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s) {
  const D3DXCOLOR c = *pC;
  const float grey = c.r * kLumaR + c.g * kLumaG + c.b * kLumaB;
  *pOut = D3DXCOLOR(grey + s * (c.r - grey), grey + s * (c.g - grey), grey + s * (c.b - grey), c.a);
  return pOut;
}

D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT c) {
  const D3DXCOLOR in = *pC;
  *pOut = D3DXCOLOR(0.5f + c * (in.r - 0.5f), 0.5f + c * (in.g - 0.5f), 0.5f + c * (in.b - 0.5f), in.a);
  return pOut;
}
