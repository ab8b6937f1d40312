// The SSE set: 33 entries written with SSE instructions (floating-point shuffles, masks, the
// reciprocal square root estimate). Built with ZENTU_NO_SIMD (or without SSE) it runs the portable
// code, except that D3DXVec3Normalize keeps the variant's own rules so both builds behave alike.
#include <cmath>

#include "d3dx/math/math_internal.h"

#if !defined(ZENTU_NO_SIMD) && defined(__SSE2__)
// When this is unset, the #else branch below defines the same sse:: names, so ApplySseSet compiles
// unchanged in both builds.
#define ZENTU_SSE_VARIANTS 1
#include "d3dx/math/simd_kernels.h"
#endif

namespace zentu {
namespace sse {

#ifdef ZENTU_SSE_VARIANTS
using P = simd::SsePolicy;
using namespace simd;

namespace {
// Four scalar coefficients, one per input vector of Blend, each broadcast to every lane.
struct Weights {
  float w0, w1, w2, w3;
};
// Computes w0 a + w1 b + w2 c + w3 d, adding in that order; N is the component count given at each
// call (2, 3 or 4). Every input is loaded before the single store, so out may be any of the
// inputs.
template <int N, class V>
V* Blend(V* out, const V* a, const V* b, const V* c, const V* d, const Weights& w) {
  __m128 r = _mm_mul_ps(_mm_set1_ps(w.w0), Load<N>(Floats(a)));
  r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(w.w1), Load<N>(Floats(b))));
  r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(w.w2), Load<N>(Floats(c))));
  r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(w.w3), Load<N>(Floats(d))));
  Store<N>(Floats(out), r);
  return out;
}
// Weights for (V1, T1, V2, T2) in that call order. For s = 0 they are (1, 0, 0, 0), giving V1; for
// s = 1 they are (0, 0, 1, 0), giving V2.
Weights Hermite(float s) {
  float s2 = s * s, s3 = s2 * s;
  return {2 * s3 - 3 * s2 + 1, s3 - 2 * s2 + s, -2 * s3 + 3 * s2, s3 - s2};
}
// Weights for (V0, V1, V2, V3); for any s they sum to 0.5 * 2 = 1. For s = 0 they are (0, 1, 0,
// 0), giving V1; for s = 1 they are (0, 0, 1, 0), giving V2.
Weights CatmullRom(float s) {
  float s2 = s * s, s3 = s2 * s;
  return {0.5f * (-s3 + 2 * s2 - s), 0.5f * (3 * s3 - 5 * s2 + 2), 0.5f * (-3 * s3 + 4 * s2 + s),
          0.5f * (s3 - s2)};
}
// Computes a + f (b - a) + g (c - a). With f = g = 0 the result is a; with f = 1 and g = 0 it is
// b. All loads precede the store, so out may alias an input.
template <int N, class V>
V* Barycentric(V* out, const V* pa, const V* pb, const V* pc, float f, float g) {
  __m128 a = Load<N>(Floats(pa));
  __m128 r = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(f), _mm_sub_ps(Load<N>(Floats(pb)), a)));
  r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(g), _mm_sub_ps(Load<N>(Floats(pc)), a)));
  Store<N>(Floats(out), r);
  return out;
}
// Vec4Normalize and QuaternionNormalize both come here, so any change to the zero or near-zero
// handling inside ScaleByRsqrtOrKeep affects both entries.
template <class V>
V* Normalize4(V* out, const V* pv) {
  __m128 v = Load4(Floats(pv));
  Store4(Floats(out), ScaleByRsqrtOrKeep(v, Hsum(_mm_mul_ps(v, v))));
  return out;
}
}  // namespace

// The 2- and 3-component transforms combine the matrix rows with PointCombine and store all four
// lanes, so the output is always a 4D vector.
D3DXVECTOR4* Vec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  Store4(Floats(pOut), PointCombine<P, 2>(Load2(Floats(pV)), LoadRows(pM)));
  return pOut;
}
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
// Uses NormalCombine, not PointCombine, and stores only N lanes, so the output has the input's
// size.
D3DXVECTOR2* Vec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  Store2(Floats(pOut), NormalCombine<P, 2>(Load2(Floats(pV)), LoadRows(pM)));
  return pOut;
}
D3DXVECTOR3* Vec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  Store3(Floats(pOut), NormalCombine<P, 3>(Load3(Floats(pV)), LoadRows(pM)));
  return pOut;
}

// No near-one shortcut; below 2^-46 the result is zero; else the reciprocal square root estimate
// refined by one Newton step, 0.5 r (3 - q r^2).
D3DXVECTOR3* Vec3NormalizeVariant(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  __m128 v = Load3(Floats(pV));
  // The squared length is placed in lane 0 only; the _ss operations below work on that lane alone.
  __m128 q = _mm_set_ss(Hsum(_mm_mul_ps(v, v)));
  // Bit 0 of the mask reflects only the lane 0 comparison. The zero vector is stored without
  // reaching the estimate.
  if (_mm_movemask_ps(_mm_cmplt_ss(q, _mm_set_ss(kSseNormalizeFloor))) & 1) {  // NaN goes on
    Store3(Floats(pOut), _mm_setzero_ps());
    return pOut;
  }
  // Worked step: for q = 4, an estimate r = 0.49 gives qrr = 0.9604 and r = 0.5 * 0.49 * 2.0396 ≈
  // 0.4997, close to the exact 0.5.
  __m128 r = _mm_rsqrt_ss(q);
  __m128 qrr = _mm_mul_ss(q, _mm_mul_ss(r, r));
  r = _mm_mul_ss(_mm_mul_ss(_mm_set_ss(0.5f), r), _mm_sub_ss(_mm_set_ss(3.0f), qrr));
  // Lane 0 of r is broadcast to every lane before scaling v; only three lanes are stored.
  Store3(Floats(pOut), _mm_mul_ps(v, _mm_shuffle_ps(r, r, 0)));
  return pOut;
}

D3DXVECTOR4* Vec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV) {
  return Normalize4(pOut, pV);
}

// DivideByW acts on the full four-lane result before only N lanes are stored.
D3DXVECTOR2* Vec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  Store2(Floats(pOut), DivideByW<P>(PointCombine<P, 2>(Load2(Floats(pV)), LoadRows(pM))));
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
D3DXVECTOR2* Vec2Hermite(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1,
                         const D3DXVECTOR2* pV2, const D3DXVECTOR2* pT2, FLOAT s) {
  return Blend<2>(pOut, pV1, pT1, pV2, pT2, Hermite(s));
}
D3DXMATRIX* MatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  return simd::MatrixInverse<P>(pOut, pDeterminant, pM);
}
D3DXQUATERNION* QuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                   const D3DXQUATERNION* pQ2) {
  __m128 a = Load4(Floats(pQ1)), b = Load4(Floats(pQ2));
  // Lane by lane, the sum below is x = ax bw + aw bx + az by - ay bz and w = aw bw - ax bx - ay by
  // - az bz: the Hamilton product pQ2 · pQ1. For a = (1,0,0,0) and b = (0,1,0,0) the result is
  // (0,0,-1,0).
  __m128 t1 = _mm_mul_ps(a, P::Splat<3>(b));
  __m128 t2 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 3, 3, 3)),
                         _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 2, 1, 0)));
  __m128 t3 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 1, 0, 2)),
                         _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 2, 1)));
  __m128 t4 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 0, 2, 1)),
                         _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 1, 0, 2)));
  // Flips the sign only in the w lane of t2 and t3, turning the two w-lane products into
  // subtractions.
  const __m128 lastNegative = SignMask(0.0f, 0.0f, 0.0f, -0.0f);
  __m128 r = _mm_add_ps(t1, _mm_xor_ps(t2, lastNegative));
  r = _mm_add_ps(r, _mm_xor_ps(t3, lastNegative));
  Store4(Floats(pOut), _mm_sub_ps(r, t4));
  return pOut;
}
D3DXQUATERNION* QuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  return Normalize4(pOut, pQ);
}
D3DXPLANE* PlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP) {
  return simd::PlaneNormalize<P>(pOut, pP);
}
D3DXVECTOR3* PlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                const D3DXVECTOR3* pV2) {
  // The dot products below read only lanes 0-2 of these products, so lane 3 never enters d1 or d2.
  __m128 n = _mm_and_ps(Load4(Floats(pP)), MaskXyz());
  __m128 v1 = Load3(Floats(pV1)), v2 = Load3(Floats(pV2));
  // Summed (a x + b y) + c z as the portable form does: a line parallel to the plane must give the
  // same answer on every processor.
  alignas(16) float p1[4], p2[4];
  _mm_store_ps(p1, _mm_mul_ps(n, v1));
  _mm_store_ps(p2, _mm_mul_ps(n, v2));
  float d1 = (p1[0] + p1[1]) + p1[2], d2 = (p2[0] + p2[1]) + p2[2];
  // The plane value along v1 + t (v2 - v1) is d1 + d + t (d2 - d1), which is zero at the t below.
  // For plane (0,0,1,0), v1 = (0,0,2) and v2 = (0,0,-2): d1 = 2, d2 = -2, t = 0.5, point (0,0,0).
  float delta = d1 - d2;
  // A line parallel to the plane returns null and leaves pOut unwritten.
  if (delta == 0.0f) return nullptr;
  float t = (d1 + pP->d) / delta;
  // A quotient that overflows to infinity or comes out NaN also returns null without writing pOut.
  if (!std::isfinite(t)) return nullptr;
  Store3(Floats(pOut), _mm_add_ps(v1, _mm_mul_ps(_mm_set1_ps(t), _mm_sub_ps(v2, v1))));
  return pOut;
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
D3DXQUATERNION* QuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  __m128 q = Load4(Floats(pQ));
  float n = Hsum(_mm_mul_ps(q, q));
  __m128 r;
  // A squared norm at or below this threshold, zero included, yields the zero quaternion; a NaN
  // norm fails the test and takes the other branch.
  if (n <= 1.0842022e-19f) {
    r = _mm_setzero_ps();
  } else {
    // Conjugate: x, y and z negated, w kept.
    r = _mm_xor_ps(q, SignMask(-0.0f, -0.0f, -0.0f, 0.0f));
    // When NearOne(n) holds, the conjugate is stored undivided. For q = (0,0,0,2): n = 4, result
    // (0,0,0,0.5).
    if (!NearOne(n)) r = _mm_mul_ps(r, _mm_set1_ps(1.0f / n));
  }
  Store4(Floats(pOut), r);
  return pOut;
}
D3DXVECTOR2* Vec2CatmullRom(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1,
                            const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, FLOAT s) {
  return Blend<2>(pOut, pV0, pV1, pV2, pV3, CatmullRom(s));
}
D3DXVECTOR2* Vec2BaryCentric(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                             const D3DXVECTOR2* pV3, FLOAT f, FLOAT g) {
  return Barycentric<2>(pOut, pV1, pV2, pV3, f, g);
}
D3DXVECTOR3* Vec3Hermite(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1,
                         const D3DXVECTOR3* pV2, const D3DXVECTOR3* pT2, FLOAT s) {
  return Blend<3>(pOut, pV1, pT1, pV2, pT2, Hermite(s));
}
D3DXVECTOR3* Vec3CatmullRom(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1,
                            const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, FLOAT s) {
  return Blend<3>(pOut, pV0, pV1, pV2, pV3, CatmullRom(s));
}
D3DXVECTOR3* Vec3BaryCentric(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                             const D3DXVECTOR3* pV3, FLOAT f, FLOAT g) {
  return Barycentric<3>(pOut, pV1, pV2, pV3, f, g);
}
D3DXVECTOR4* Vec4Hermite(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1,
                         const D3DXVECTOR4* pV2, const D3DXVECTOR4* pT2, FLOAT s) {
  return Blend<4>(pOut, pV1, pT1, pV2, pT2, Hermite(s));
}
D3DXVECTOR4* Vec4CatmullRom(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1,
                            const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, FLOAT s) {
  return Blend<4>(pOut, pV0, pV1, pV2, pV3, CatmullRom(s));
}
D3DXVECTOR4* Vec4BaryCentric(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                             const D3DXVECTOR4* pV3, FLOAT f, FLOAT g) {
  return Barycentric<4>(pOut, pV1, pV2, pV3, f, g);
}

#else  // portable build

// The same forwarder as in the 3DNow! set: every listed entry runs base unchanged.
#define ZENTU_PORTABLE_VARIANT(index, name, fn, publicName, ret, params, args) \
  ret fn params {                                                              \
    return base::fn args;                                                      \
  }
ZENTU_MATH_OPS(ZENTU_PORTABLE_VARIANT)
#undef ZENTU_PORTABLE_VARIANT

// No near-one shortcut; below 2^-46 the result is zero; else a reciprocal square root refined by one
// Newton step.
D3DXVECTOR3* Vec3NormalizeVariant(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  float x = pV->x, y = pV->y, z = pV->z;
  float q = x * x + y * y + z * z;
  // A NaN q fails this comparison and continues, as in the SIMD form.
  if (q < kSseNormalizeFloor) {
    *pOut = D3DXVECTOR3(0, 0, 0);
    return pOut;
  }
  // Uses an exact 1/sqrt where the SIMD form uses the estimate; the Newton step is kept. For q =
  // 4, r stays 0.5 through the step.
  float r = 1.0f / std::sqrt(q);
  r = 0.5f * r * (3.0f - q * r * r);
  *pOut = D3DXVECTOR3(x * r, y * r, z * r);
  return pOut;
}

#endif

}  // namespace sse

// Writes only these fields and leaves the rest of the table as found. ApplySse2Set calls this,
// then restores quaternionInverse and overwrites its own entries.
void ApplySseSet(MathTable& t) {
  t.vec2Transform = &sse::Vec2Transform;
  t.vec3Transform = &sse::Vec3Transform;
  t.vec4Transform = &sse::Vec4Transform;
  t.matrixMultiply = &sse::MatrixMultiply;
  t.matrixMultiplyTranspose = &sse::MatrixMultiplyTranspose;
  t.vec2TransformNormal = &sse::Vec2TransformNormal;
  t.vec3TransformNormal = &sse::Vec3TransformNormal;
  // The table's normalize entry takes the variant with its own rules: zero below the floor and no
  // near-one shortcut.
  t.vec3Normalize = &sse::Vec3NormalizeVariant;
  t.vec4Normalize = &sse::Vec4Normalize;
  t.vec2TransformCoord = &sse::Vec2TransformCoord;
  t.vec3TransformCoord = &sse::Vec3TransformCoord;
  t.matrixDeterminant = &sse::MatrixDeterminant;
  t.planeFromPoints = &sse::PlaneFromPoints;
  t.vec4Cross = &sse::Vec4Cross;
  t.vec2Hermite = &sse::Vec2Hermite;
  t.matrixInverse = &sse::MatrixInverse;
  t.quaternionMultiply = &sse::QuaternionMultiply;
  t.quaternionNormalize = &sse::QuaternionNormalize;
  t.planeNormalize = &sse::PlaneNormalize;
  t.planeIntersectLine = &sse::PlaneIntersectLine;
  t.quaternionRotationMatrix = &sse::QuaternionRotationMatrix;
  t.quaternionRotationYawPitchRoll = &sse::QuaternionRotationYawPitchRoll;
  t.matrixShadow = &sse::MatrixShadow;
  t.matrixReflect = &sse::MatrixReflect;
  t.quaternionInverse = &sse::QuaternionInverse;
  t.vec2CatmullRom = &sse::Vec2CatmullRom;
  t.vec2BaryCentric = &sse::Vec2BaryCentric;
  t.vec3Hermite = &sse::Vec3Hermite;
  t.vec3CatmullRom = &sse::Vec3CatmullRom;
  t.vec3BaryCentric = &sse::Vec3BaryCentric;
  t.vec4Hermite = &sse::Vec4Hermite;
  t.vec4CatmullRom = &sse::Vec4CatmullRom;
  t.vec4BaryCentric = &sse::Vec4BaryCentric;
}

}  // namespace zentu
