// The SSE2 set: the SSE variants of 16 entries and 18 of its own, written with the integer shuffles
// and masks SSE2 adds (pshufd broadcasts, pand/pandn selects). Built with ZENTU_NO_SIMD (or without
// SSE2) the own entries run the portable code, except D3DXVec3Normalize, which keeps its rules.
#include <cmath>

#include "d3dx/math/math_internal.h"

#if !defined(ZENTU_NO_SIMD) && defined(__SSE2__)
#define ZENTU_SSE2_VARIANTS 1
#include "d3dx/math/simd_kernels.h"
#endif

namespace zentu {
namespace sse2 {

#ifdef ZENTU_SSE2_VARIANTS
using P = simd::Sse2Policy;
using namespace simd;

D3DXVECTOR4* Vec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  Store4(Floats(pOut), PointCombine<P, 3>(Load3(Floats(pV)), LoadRows(pM)));
  return pOut;
}
D3DXVECTOR4* Vec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  Store4(Floats(pOut), RowCombine<P>(Load4(Floats(pV)), LoadRows(pM)));
  return pOut;
}
D3DXMATRIX* MatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  simd::MatrixMultiply<P>(pOut, pM1, pM2);
  return pOut;
}
D3DXMATRIX* MatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  simd::MatrixMultiplyTranspose<P>(pOut, pM1, pM2);
  return pOut;
}
D3DXVECTOR3* Vec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  Store3(Floats(pOut), NormalCombine<P, 3>(Load3(Floats(pV)), LoadRows(pM)));
  return pOut;
}
// The SSE rules (zero below 2^-46, no near-one shortcut, estimate plus one Newton step), without a
// branch: the zero is selected by an integer mask.
D3DXVECTOR3* Vec3NormalizeVariant(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  __m128 v = Load3(Floats(pV));
  __m128 q = _mm_set1_ps(Hsum(_mm_mul_ps(v, v)));
  __m128 r = _mm_rsqrt_ps(q);
  __m128 qrr = _mm_mul_ps(q, _mm_mul_ps(r, r));
  r = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), r), _mm_sub_ps(_mm_set1_ps(3.0f), qrr));
  __m128 keep = _mm_cmpnlt_ps(q, _mm_set1_ps(kSseNormalizeFloor));
  Store3(Floats(pOut), P::Select(keep, _mm_mul_ps(v, r), _mm_setzero_ps()));
  return pOut;
}
D3DXVECTOR3* Vec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  Store3(Floats(pOut), DivideByW<P>(PointCombine<P, 3>(Load3(Floats(pV)), LoadRows(pM))));
  return pOut;
}
FLOAT MatrixDeterminant(const D3DXMATRIX* pM) {
  return Determinant(AdjugateOf<P>(pM, false));
}
D3DXPLANE* PlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                           const D3DXVECTOR3* pV3) {
  return simd::PlaneFromPoints<P>(pOut, pV1, pV2, pV3);
}
D3DXVECTOR4* Vec4Cross(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                       const D3DXVECTOR4* pV3) {
  return simd::Vec4Cross<P>(pOut, pV1, pV2, pV3);
}
D3DXMATRIX* MatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  return simd::MatrixInverse<P>(pOut, pDeterminant, pM);
}
D3DXPLANE* PlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP) {
  return simd::PlaneNormalize<P>(pOut, pP);
}
D3DXQUATERNION* QuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM) {
  return simd::QuaternionRotationMatrix<P>(pOut, pM);
}
D3DXQUATERNION* QuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  return simd::QuaternionRotationYawPitchRoll<P>(pOut, yaw, pitch, roll);
}
D3DXMATRIX* MatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane) {
  return simd::MatrixShadow<P>(pOut, pLight, pPlane);
}
D3DXMATRIX* MatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane) {
  return simd::MatrixReflect<P>(pOut, pPlane);
}

namespace {
// Rows of a rotation about one axis: (c, s) placed in lanes i and j of a zero row, and the identity
// row of the fixed axis.
void StoreRotation(D3DXMATRIX* out, __m128 rowI, __m128 rowJ, int fixed) {
  float* po = Floats(out);
  const __m128i one = _mm_castps_si128(_mm_set_ss(1.0f));
  __m128 rows[4];
  rows[0] = _mm_castsi128_ps(one);
  rows[1] = _mm_castsi128_ps(_mm_slli_si128(one, 4));
  rows[2] = _mm_castsi128_ps(_mm_slli_si128(one, 8));
  rows[3] = _mm_castsi128_ps(_mm_slli_si128(one, 12));
  int i = fixed == 0 ? 1 : 0, j = fixed == 2 ? 1 : 2;
  rows[i] = rowI;
  rows[j] = rowJ;
  for (int k = 0; k < 4; ++k) Store4(po + 4 * k, rows[k]);
}
}  // namespace

D3DXMATRIX* MatrixRotationX(D3DXMATRIX* pOut, FLOAT angle) {
  float s = std::sin(angle), c = std::cos(angle);
  __m128 cs = _mm_set_ps(0.0f, s, c, 0.0f);                     // (0, c, s, 0)
  __m128 sc = _mm_xor_ps(P::Perm<_MM_SHUFFLE(3, 1, 2, 0)>(cs),  // (0, -s, c, 0)
                         SignMask(0.0f, -0.0f, 0.0f, 0.0f));
  StoreRotation(pOut, cs, sc, 0);
  return pOut;
}
D3DXMATRIX* MatrixRotationY(D3DXMATRIX* pOut, FLOAT angle) {
  float s = std::sin(angle), c = std::cos(angle);
  __m128 row0 = _mm_xor_ps(_mm_set_ps(0.0f, s, 0.0f, c), SignMask(0.0f, 0.0f, -0.0f, 0.0f));  // (c, 0, -s, 0)
  __m128 row2 = _mm_set_ps(0.0f, c, 0.0f, s);                                                 // (s, 0, c, 0)
  StoreRotation(pOut, row0, row2, 1);
  return pOut;
}

#else  // portable build

#define ZENTU_PORTABLE_VARIANT(index, name, fn, publicName, ret, params, args) \
  ret fn params {                                                              \
    return base::fn args;                                                      \
  }
ZENTU_MATH_OPS(ZENTU_PORTABLE_VARIANT)
#undef ZENTU_PORTABLE_VARIANT

// The SSE rules, as in the SSE set.
D3DXVECTOR3* Vec3NormalizeVariant(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  float x = pV->x, y = pV->y, z = pV->z;
  float q = x * x + y * y + z * z;
  float r = 1.0f / std::sqrt(q);
  r = 0.5f * r * (3.0f - q * r * r);
  if (q < kSseNormalizeFloor) r = 0.0f;
  *pOut = D3DXVECTOR3(x * r, y * r, z * r);
  return pOut;
}

#endif

}  // namespace sse2

void ApplySse2Set(MathTable& t) {
  // The shared entries come from the SSE set; its D3DXQuaternionInverse is not one of them.
  auto keptInverse = t.quaternionInverse;
  ApplySseSet(t);
  t.quaternionInverse = keptInverse;

  t.vec3Transform = &sse2::Vec3Transform;
  t.vec4Transform = &sse2::Vec4Transform;
  t.matrixMultiply = &sse2::MatrixMultiply;
  t.matrixMultiplyTranspose = &sse2::MatrixMultiplyTranspose;
  t.vec3TransformNormal = &sse2::Vec3TransformNormal;
  t.vec3Normalize = &sse2::Vec3NormalizeVariant;
  t.vec3TransformCoord = &sse2::Vec3TransformCoord;
  t.matrixDeterminant = &sse2::MatrixDeterminant;
  t.planeFromPoints = &sse2::PlaneFromPoints;
  t.vec4Cross = &sse2::Vec4Cross;
  t.matrixInverse = &sse2::MatrixInverse;
  t.planeNormalize = &sse2::PlaneNormalize;
  t.quaternionRotationMatrix = &sse2::QuaternionRotationMatrix;
  t.quaternionRotationYawPitchRoll = &sse2::QuaternionRotationYawPitchRoll;
  t.matrixShadow = &sse2::MatrixShadow;
  t.matrixReflect = &sse2::MatrixReflect;
  t.matrixRotationX = &sse2::MatrixRotationX;
  t.matrixRotationY = &sse2::MatrixRotationY;
}

}  // namespace zentu
