// The view builders (look-at, left- and right-handed) and the projection builders other than the
// field-of-view left-handed one: perspective by size, by field of view (right-handed) and off
// centre, and orthographic by size and off centre. Plain functions, not dispatched.
#include <cmath>

#include "zentu/d3dx_math.h"

namespace {

void SetZero(D3DXMATRIX* m) {
  for (int i = 0; i < 16; ++i) m->m[i / 4][i % 4] = 0.0f;
}

// Below this squared length a direction or a cross product is taken as degenerate.
constexpr float kDegenerateSq = 1e-12f;

D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
  return v / std::sqrt(D3DXVec3LengthSq(&v));
}

// zAxis points along the viewer's forward direction (LH) or backward (RH); `fallback` serves when
// eye and at coincide.
D3DXMATRIX* LookAt(D3DXMATRIX* pOut, const D3DXVECTOR3& eye, D3DXVECTOR3 zAxis, const D3DXVECTOR3& up,
                   const D3DXVECTOR3& fallback) {
  zAxis = D3DXVec3LengthSq(&zAxis) > kDegenerateSq ? Unit(zAxis) : fallback;
  D3DXVECTOR3 xAxis;
  D3DXVec3Cross(&xAxis, &up, &zAxis);
  if (!(D3DXVec3LengthSq(&xAxis) > kDegenerateSq * D3DXVec3LengthSq(&up))) {
    // The up vector says nothing about roll: take the world axis least parallel to the view.
    const float ax = std::fabs(zAxis.x), ay = std::fabs(zAxis.y), az = std::fabs(zAxis.z);
    const D3DXVECTOR3 other = (ay <= ax && ay <= az) ? D3DXVECTOR3(0, 1, 0)
                              : (az <= ax)           ? D3DXVECTOR3(0, 0, 1)
                                                     : D3DXVECTOR3(1, 0, 0);
    D3DXVec3Cross(&xAxis, &other, &zAxis);
  }
  xAxis = Unit(xAxis);
  D3DXVECTOR3 yAxis;
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  *pOut =
      D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,  //
                 xAxis.y, yAxis.y, zAxis.y, 0.0f,  //
                 xAxis.z, yAxis.z, zAxis.z, 0.0f,  //
                 -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1.0f);
  return pOut;
}

}  // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  return LookAt(pOut, *pEye, *pAt - *pEye, *pUp, D3DXVECTOR3(0, 0, 1));
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  return LookAt(pOut, *pEye, *pEye - *pAt, *pUp, D3DXVECTOR3(0, 0, 1));
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f * zn / w;
  pOut->_22 = 2.0f * zn / h;
  pOut->_33 = zf / (zf - zn);
  pOut->_34 = 1.0f;
  pOut->_43 = zn * zf / (zn - zf);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f * zn / w;
  pOut->_22 = 2.0f * zn / h;
  pOut->_33 = zf / (zn - zf);
  pOut->_34 = -1.0f;
  pOut->_43 = zn * zf / (zn - zf);
  return pOut;
}

// Computed as D3DXMatrixPerspectiveFovLH does, so the two differ only in the signs of _33 and _34.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovY, FLOAT aspect, FLOAT zn, FLOAT zf) {
  const float h = fovY * 0.5f;
  const float s = std::sin(h), c = std::cos(h);
  const float k = c / s;
  SetZero(pOut);
  pOut->_11 = k / aspect;
  pOut->_22 = k;
  pOut->_33 = -(zf / (zf - zn));
  pOut->_34 = -1.0f;
  pOut->_43 = -zn * zf / (zf - zn);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f * zn / (r - l);
  pOut->_22 = 2.0f * zn / (t - b);
  pOut->_31 = (l + r) / (l - r);
  pOut->_32 = (t + b) / (b - t);
  pOut->_33 = zf / (zf - zn);
  pOut->_34 = 1.0f;
  pOut->_43 = zn * zf / (zn - zf);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f * zn / (r - l);
  pOut->_22 = 2.0f * zn / (t - b);
  pOut->_31 = (l + r) / (r - l);
  pOut->_32 = (t + b) / (t - b);
  pOut->_33 = zf / (zn - zf);
  pOut->_34 = -1.0f;
  pOut->_43 = zn * zf / (zn - zf);
  return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f / w;
  pOut->_22 = 2.0f / h;
  pOut->_33 = 1.0f / (zf - zn);
  pOut->_43 = zn / (zn - zf);
  pOut->_44 = 1.0f;
  return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f / w;
  pOut->_22 = 2.0f / h;
  pOut->_33 = 1.0f / (zn - zf);
  pOut->_43 = zn / (zn - zf);
  pOut->_44 = 1.0f;
  return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f / (r - l);
  pOut->_22 = 2.0f / (t - b);
  pOut->_33 = 1.0f / (zf - zn);
  pOut->_41 = (l + r) / (l - r);
  pOut->_42 = (t + b) / (b - t);
  pOut->_43 = zn / (zn - zf);
  pOut->_44 = 1.0f;
  return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf) {
  SetZero(pOut);
  pOut->_11 = 2.0f / (r - l);
  pOut->_22 = 2.0f / (t - b);
  pOut->_33 = 1.0f / (zn - zf);
  pOut->_41 = (l + r) / (l - r);
  pOut->_42 = (t + b) / (b - t);
  pOut->_43 = zn / (zn - zf);
  pOut->_44 = 1.0f;
  return pOut;
}
