// Kernels shared by the SSE and SSE2 variant sets, written once over an instruction policy: the SSE
// policy broadcasts and selects with floating-point shuffles and masks only, the SSE2 policy with the
// integer shuffles and masks that set adds (pshufd, pand/pandn). Included only where the compiler
// offers both instruction sets.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>

#include "d3dx/math/math_internal.h"

namespace zentu {
namespace simd {

// Perm shuffles a register with itself, so any lane order comes from a single source. Splat copies
// lane i to all four lanes.
struct SsePolicy {
  template <int imm>
  static __m128 Perm(__m128 v) {
    return _mm_shuffle_ps(v, v, imm);
  }
  template <int i>
  static __m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
  }
  // mask ? a : b, for all-ones or all-zero lanes.
  static __m128 Select(__m128 mask, __m128 a, __m128 b) {
    // Each mask lane must be all ones or all zeros. Mixed bits would blend a and b bit by bit.
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
  }
};

// Produces the same lanes as SsePolicy, using pshufd and integer logic on the same bits. The casts
// only reinterpret the register and change no bits.
struct Sse2Policy {
  template <int imm>
  static __m128 Perm(__m128 v) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), imm));
  }
  template <int i>
  static __m128 Splat(__m128 v) {
    return Perm<_MM_SHUFFLE(i, i, i, i)>(v);
  }
  static __m128 Select(__m128 mask, __m128 a, __m128 b) {
    __m128i m = _mm_castps_si128(mask);
    return _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(m, _mm_castps_si128(a)), _mm_andnot_si128(m, _mm_castps_si128(b))));
  }
};

// Views a D3DX struct as its consecutive floats, which is what every Load and Store below works
// on.
inline const float* Floats(const void* p) {
  return static_cast<const float*>(p);
}
inline float* Floats(void* p) {
  return static_cast<float*>(p);
}

// Lanes x and y come from memory and lanes z and w are zero.
inline __m128 Load2(const float* p) {
  return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
}
// Reads exactly three floats, with lane w left zero, so it never reads past the end of a
// D3DXVECTOR3.
inline __m128 Load3(const float* p) {
  return _mm_movelh_ps(Load2(p), _mm_load_ss(p + 2));
}
// The load is unaligned, so the D3DX structs need no 16-byte alignment.
inline __m128 Load4(const float* p) {
  return _mm_loadu_ps(p);
}
inline void Store2(float* p, __m128 v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
}
// Writes x and y, then moves lane z down to store it. The fourth float in memory is never touched.
inline void Store3(float* p, __m128 v) {
  Store2(p, v);
  _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}
inline void Store4(float* p, __m128 v) {
  _mm_storeu_ps(p, v);
}

// N is a compile-time constant, so the choice folds away. Any N other than 2 or 3 acts as 4.
template <int N>
inline __m128 Load(const float* p) {
  return N == 2 ? Load2(p) : N == 3 ? Load3(p) : Load4(p);
}
template <int N>
inline void Store(float* p, __m128 v) {
  if (N == 2)
    Store2(p, v);
  else if (N == 3)
    Store3(p, v);
  else
    Store4(p, v);
}

struct Rows {
  __m128 r[4];
};
// Loads the 16 floats in row order, one row per register.
inline Rows LoadRows(const D3DXMATRIX* m) {
  const float* p = Floats(m);
  return {{Load4(p), Load4(p + 4), Load4(p + 8), Load4(p + 12)}};
}

// Adds (x+z) and (y+w) and returns lane x. For example, (1, 2, 3, 4) gives 4 + 6 = 10. The pairing
// can round differently from a left-to-right sum.
inline float Hsum(__m128 v) {
  __m128 t = _mm_add_ps(v, _mm_movehl_ps(v, v));
  t = _mm_add_ss(t, _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(t);
}

inline __m128 SignMask(float x, float y, float z, float w) {
  return _mm_set_ps(w, z, y, x);
}

// v x M over the four rows with v's lanes broadcast by the policy.
template <class P>
inline __m128 RowCombine(__m128 v, const Rows& m) {
  // Computes v.x·row0 + v.y·row1 + v.z·row2 + v.w·row3, adding in that order.
  __m128 r = _mm_mul_ps(P::template Splat<0>(v), m.r[0]);
  r = _mm_add_ps(r, _mm_mul_ps(P::template Splat<1>(v), m.r[1]));
  r = _mm_add_ps(r, _mm_mul_ps(P::template Splat<2>(v), m.r[2]));
  return _mm_add_ps(r, _mm_mul_ps(P::template Splat<3>(v), m.r[3]));
}
// (v, 1) x M for a point with N < 4 components (lanes of v above N are ignored).
template <class P, int N>
inline __m128 PointCombine(__m128 v, const Rows& m) {
  // Starts from row 3, the translation, so w counts as 1. For example, N = 2 gives x·row0 + y·row1
  // + row3.
  __m128 r = _mm_add_ps(m.r[3], _mm_mul_ps(P::template Splat<0>(v), m.r[0]));
  r = _mm_add_ps(r, _mm_mul_ps(P::template Splat<1>(v), m.r[1]));
  if (N == 3) r = _mm_add_ps(r, _mm_mul_ps(P::template Splat<2>(v), m.r[2]));
  return r;
}
// v x the upper rows of M (no translation).
template <class P, int N>
inline __m128 NormalCombine(__m128 v, const Rows& m) {
  // Row 3 is left out, so a direction is rotated and scaled but not moved.
  __m128 r = _mm_mul_ps(P::template Splat<0>(v), m.r[0]);
  r = _mm_add_ps(r, _mm_mul_ps(P::template Splat<1>(v), m.r[1]));
  if (N == 3) r = _mm_add_ps(r, _mm_mul_ps(P::template Splat<2>(v), m.r[2]));
  return r;
}

// Divides by w' unless it is near one.
template <class P>
inline __m128 DivideByW(__m128 r) {
  // For example, w' = 2 halves all four lanes, including w' itself, which becomes 1.
  float w = _mm_cvtss_f32(P::template Splat<3>(r));
  if (NearOne(w)) return r;
  return _mm_mul_ps(r, _mm_set1_ps(1.0f / w));
}

// Row i of out is row i of a times b, so out = a × b. All of b's rows and all four results are
// ready before anything is stored, so out may alias a or b.
template <class P>
inline void MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  Rows m2 = LoadRows(b);
  const float* pa = Floats(a);
  __m128 r0 = RowCombine<P>(Load4(pa), m2);
  __m128 r1 = RowCombine<P>(Load4(pa + 4), m2);
  __m128 r2 = RowCombine<P>(Load4(pa + 8), m2);
  __m128 r3 = RowCombine<P>(Load4(pa + 12), m2);
  float* po = Floats(out);
  Store4(po, r0), Store4(po + 4, r1), Store4(po + 8, r2), Store4(po + 12, r3);
}

// Forms the same a × b as MatrixMultiply, then transposes it before storing, so out = (a × b)ᵀ.
template <class P>
inline void MatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  Rows m2 = LoadRows(b);
  const float* pa = Floats(a);
  __m128 r0 = RowCombine<P>(Load4(pa), m2);
  __m128 r1 = RowCombine<P>(Load4(pa + 4), m2);
  __m128 r2 = RowCombine<P>(Load4(pa + 8), m2);
  __m128 r3 = RowCombine<P>(Load4(pa + 12), m2);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  float* po = Floats(out);
  Store4(po, r0), Store4(po + 4, r1), Store4(po + 8, r2), Store4(po + 12, r3);
}

// The adjugate of M from its twelve 2 x 2 minors, four cofactors per vector, in the same order of
// operations as the portable code.
struct Adjugate {
  // Rows of cofactors with their signs already applied. Scaled by 1/det, they are the rows of the
  // inverse.
  __m128 row[4];
  __m128 column0;  // the first column of M, for the determinant
};

// With allRows false, only row 0 is computed, which is enough for Determinant.
template <class P>
inline Adjugate AdjugateOf(const D3DXMATRIX* pm, bool allRows) {
  Rows m = LoadRows(pm);
  // Minors of rows 0-1 (s) and rows 2-3 (c): (x0 y1 - y0 x1, x0 z1 - z0 x1, x0 w1 - w0 x1, y0 z1 - z0 y1)
  // and (y0 w1 - w0 y1, z0 w1 - w0 z1).
  auto minors = [](__m128 a, __m128 b, __m128* first, __m128* second) {
    // _MM_SHUFFLE lists lanes from w down to x, so (1, 0, 0, 0) gives (x, x, x, y) and (2, 3, 2,
    // 1) gives (y, z, w, z). In second, lanes z and w come out zero and are unused.
    __m128 aL = P::template Perm<_MM_SHUFFLE(1, 0, 0, 0)>(a);
    __m128 bR = P::template Perm<_MM_SHUFFLE(2, 3, 2, 1)>(b);
    __m128 aR = P::template Perm<_MM_SHUFFLE(2, 3, 2, 1)>(a);
    __m128 bL = P::template Perm<_MM_SHUFFLE(1, 0, 0, 0)>(b);
    *first = _mm_sub_ps(_mm_mul_ps(aL, bR), _mm_mul_ps(aR, bL));
    __m128 a2 = P::template Perm<_MM_SHUFFLE(3, 3, 2, 1)>(a);
    __m128 b2 = P::template Perm<_MM_SHUFFLE(3, 3, 3, 3)>(b);
    __m128 a3 = P::template Perm<_MM_SHUFFLE(3, 3, 3, 3)>(a);
    __m128 b3 = P::template Perm<_MM_SHUFFLE(3, 3, 2, 1)>(b);
    *second = _mm_sub_ps(_mm_mul_ps(a2, b2), _mm_mul_ps(a3, b3));
  };
  __m128 s03, s45, c03, c45;
  minors(m.r[0], m.r[1], &s03, &s45);
  minors(m.r[2], m.r[3], &c03, &c45);
  // Columns of M permuted to (row1, row0, row3, row2).
  __m128 lo01 = _mm_unpacklo_ps(m.r[1], m.r[0]), lo23 = _mm_unpacklo_ps(m.r[3], m.r[2]);
  __m128 hi01 = _mm_unpackhi_ps(m.r[1], m.r[0]), hi23 = _mm_unpackhi_ps(m.r[3], m.r[2]);
  __m128 cx = _mm_movelh_ps(lo01, lo23), cy = _mm_movehl_ps(lo23, lo01);
  __m128 cz = _mm_movelh_ps(hi01, hi23), cw = _mm_movehl_ps(hi23, hi01);
  // k(i) = (c_i, c_i, s_i, s_i).
  __m128 k0 = _mm_shuffle_ps(c03, s03, _MM_SHUFFLE(0, 0, 0, 0));
  __m128 k1 = _mm_shuffle_ps(c03, s03, _MM_SHUFFLE(1, 1, 1, 1));
  __m128 k2 = _mm_shuffle_ps(c03, s03, _MM_SHUFFLE(2, 2, 2, 2));
  __m128 k3 = _mm_shuffle_ps(c03, s03, _MM_SHUFFLE(3, 3, 3, 3));
  __m128 k4 = _mm_shuffle_ps(c45, s45, _MM_SHUFFLE(0, 0, 0, 0));
  __m128 k5 = _mm_shuffle_ps(c45, s45, _MM_SHUFFLE(1, 1, 1, 1));
  // even negates lanes y and w, and odd negates lanes x and z, giving the checkerboard signs of
  // the cofactors.
  const __m128 even = SignMask(0.0f, -0.0f, 0.0f, -0.0f);
  const __m128 odd = SignMask(-0.0f, 0.0f, -0.0f, 0.0f);
  Adjugate adj;
  adj.row[0] =
      _mm_xor_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(cy, k5), _mm_mul_ps(cz, k4)), _mm_mul_ps(cw, k3)), even);
  if (allRows) {
    adj.row[1] =
        _mm_xor_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(cx, k5), _mm_mul_ps(cz, k2)), _mm_mul_ps(cw, k1)), odd);
    adj.row[2] =
        _mm_xor_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(cx, k4), _mm_mul_ps(cy, k2)), _mm_mul_ps(cw, k0)), even);
    adj.row[3] =
        _mm_xor_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(cx, k3), _mm_mul_ps(cy, k1)), _mm_mul_ps(cz, k0)), odd);
  }
  // Swapping lane pairs of cx turns (r1.x, r0.x, r3.x, r2.x) back into M's first column in row
  // order.
  adj.column0 = P::template Perm<_MM_SHUFFLE(2, 3, 0, 1)>(cx);
  return adj;
}

// The determinant by the first column, summed in the portable code's order.
inline float Determinant(const Adjugate& adj) {
  // The aligned store is valid because p is alignas(16). The lanes are added 0, 1, 2, 3 in
  // sequence rather than through Hsum.
  alignas(16) float p[4];
  _mm_store_ps(p, _mm_mul_ps(adj.column0, adj.row[0]));
  return p[0] + p[1] + p[2] + p[3];
}

template <class P>
inline D3DXMATRIX* MatrixInverse(D3DXMATRIX* out, float* pDeterminant, const D3DXMATRIX* m) {
  Adjugate adj = AdjugateOf<P>(m, true);
  float det = Determinant(adj);
  if (pDeterminant != nullptr) *pDeterminant = det;
  // The reciprocal is taken before the check. A singular matrix gives det = 0 and an infinite r,
  // so the function returns null with *pDeterminant already written and out unchanged.
  float r = 1.0f / det;
  if (!std::isfinite(r) || !std::isfinite(det)) return nullptr;
  __m128 k = _mm_set1_ps(r);
  float* po = Floats(out);
  for (int i = 0; i < 4; ++i) Store4(po + 4 * i, _mm_mul_ps(adj.row[i], k));
  return out;
}

// The cross product of 3-vectors in lanes x, y, z.
template <class P>
inline __m128 Cross3(__m128 a, __m128 b) {
  // Perm (3, 0, 2, 1) turns (x, y, z, w) into (y, z, x, w). The difference is the cross product
  // rotated by one lane, and the last Perm puts it back. For example, x̂ × ŷ gives c = (1, 0, 0)
  // and the result (0, 0, 1). Lane w is zero for finite inputs.
  __m128 aYzx = P::template Perm<_MM_SHUFFLE(3, 0, 2, 1)>(a);
  __m128 bYzx = P::template Perm<_MM_SHUFFLE(3, 0, 2, 1)>(b);
  __m128 c = _mm_sub_ps(_mm_mul_ps(a, bYzx), _mm_mul_ps(aYzx, b));
  return P::template Perm<_MM_SHUFFLE(3, 0, 2, 1)>(c);
}

template <class P>
inline D3DXVECTOR4* Vec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* pU, const D3DXVECTOR4* pV,
                              const D3DXVECTOR4* pW) {
  // Each output lane is a determinant expanded along U's entries with the 2 × 2 minors of V and W.
  // Lane x is u.y·f - u.z·e + u.w·d, and the final mask negates lanes y and w.
  __m128 u = Load4(Floats(pU)), v = Load4(Floats(pV)), w = Load4(Floats(pW));
  // p = (a, b, c, d), q = (e, f, -, -): the 2 x 2 minors of V and W.
  __m128 p = _mm_sub_ps(
      _mm_mul_ps(P::template Perm<_MM_SHUFFLE(1, 0, 0, 0)>(v), P::template Perm<_MM_SHUFFLE(2, 3, 2, 1)>(w)),
      _mm_mul_ps(P::template Perm<_MM_SHUFFLE(2, 3, 2, 1)>(v), P::template Perm<_MM_SHUFFLE(1, 0, 0, 0)>(w)));
  __m128 q = _mm_sub_ps(
      _mm_mul_ps(P::template Perm<_MM_SHUFFLE(2, 1, 2, 1)>(v), P::template Perm<_MM_SHUFFLE(3, 3, 3, 3)>(w)),
      _mm_mul_ps(P::template Perm<_MM_SHUFFLE(3, 3, 3, 3)>(v), P::template Perm<_MM_SHUFFLE(2, 1, 2, 1)>(w)));
  __m128 eedd = _mm_shuffle_ps(q, p, _MM_SHUFFLE(3, 3, 0, 0));
  __m128 k1 = _mm_shuffle_ps(q, eedd, _MM_SHUFFLE(2, 0, 1, 1));  // (f, f, e, d)
  __m128 eecc = _mm_shuffle_ps(q, p, _MM_SHUFFLE(2, 2, 0, 0));
  __m128 k2 = _mm_shuffle_ps(eecc, p, _MM_SHUFFLE(1, 2, 2, 0));  // (e, c, c, b)
  __m128 k3 = P::template Perm<_MM_SHUFFLE(0, 0, 1, 3)>(p);      // (d, b, a, a)
  __m128 t1 = _mm_mul_ps(P::template Perm<_MM_SHUFFLE(0, 0, 0, 1)>(u), k1);
  __m128 t2 = _mm_mul_ps(P::template Perm<_MM_SHUFFLE(1, 1, 2, 2)>(u), k2);
  __m128 t3 = _mm_mul_ps(P::template Perm<_MM_SHUFFLE(2, 3, 3, 3)>(u), k3);
  __m128 r = _mm_xor_ps(_mm_add_ps(_mm_sub_ps(t1, t2), t3), SignMask(0.0f, -0.0f, 0.0f, -0.0f));
  Store4(Floats(out), r);
  return out;
}

}  // namespace simd
}  // namespace zentu

namespace zentu {
namespace simd {

// Scales lanes x, y, z and w of v by 1/sqrt(q) unless q is near one (copy) or tiny (zero).
inline __m128 ScaleByRsqrtOrKeep(__m128 v, float q) {
  // Uses the full square root and a true division, not the approximate reciprocal square root. The
  // near-one and tiny cases follow the portable rule.
  if (NearOne(q)) return v;
  if (TinySquare(q)) return _mm_setzero_ps();
  __m128 s = _mm_sqrt_ss(_mm_set_ss(q));
  __m128 k = _mm_div_ss(_mm_set_ss(1.0f), s);
  return _mm_mul_ps(v, _mm_shuffle_ps(k, k, 0));
}

// _mm_set_epi32 lists w first, so lanes x, y and z are all ones and lane w is zero.
inline __m128 MaskXyz() {
  return _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
}

template <class P>
inline D3DXPLANE* PlaneNormalize(D3DXPLANE* out, const D3DXPLANE* pP) {
  // Only a, b and c count toward the length, but d is scaled along with them.
  __m128 p = Load4(Floats(pP));
  __m128 n = _mm_and_ps(p, MaskXyz());
  Store4(Floats(out), ScaleByRsqrtOrKeep(p, Hsum(_mm_mul_ps(n, n))));
  return out;
}

template <class P>
inline D3DXPLANE* PlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                                  const D3DXVECTOR3* pV3) {
  __m128 v1 = Load3(Floats(pV1));
  // Load3 zeroes lane w, so the edges and their cross product have w = 0.
  __m128 n = Cross3<P>(_mm_sub_ps(v1, Load3(Floats(pV2))), _mm_sub_ps(v1, Load3(Floats(pV3))));
  alignas(16) float c[4];
  _mm_store_ps(c, n);
  D3DXVECTOR3 normal(c[0], c[1], c[2]);
  D3DXVec3Normalize(&normal, &normal);
  __m128 nn = Load3(Floats(&normal));
  __m128 d = _mm_mul_ps(nn, v1);
  // x, y and z are added in sequence, so a·v1 is summed in the same order as in the portable code.
  float dist =
      -(_mm_cvtss_f32(d) + _mm_cvtss_f32(P::template Splat<1>(d)) + _mm_cvtss_f32(P::template Splat<2>(d)));
  // The unpack gives (z, dist, z, dist), and movelh joins it with nn to make (nx, ny, nz, dist).
  Store4(Floats(out), _mm_movelh_ps(nn, _mm_unpacklo_ps(P::template Splat<2>(nn), _mm_set_ss(dist))));
  return out;
}

template <class P>
inline D3DXMATRIX* MatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane) {
  D3DXPLANE plane;
  D3DXPlaneNormalize(&plane, pPlane);
  __m128 p = Load4(Floats(&plane)), l = Load4(Floats(pLight));
  __m128 d = _mm_set1_ps(Hsum(_mm_mul_ps(p, l)));
  const __m128 zero = _mm_setzero_ps();
  float* po = Floats(out);
  Store4(po, _mm_sub_ps(_mm_move_ss(zero, d), _mm_mul_ps(P::template Splat<0>(p), l)));
  // unpacklo(zero, d) is (0, d, 0, d). Shuffling in zeros for the upper half leaves (0, d, 0, 0).
  Store4(po + 4, _mm_sub_ps(_mm_shuffle_ps(_mm_unpacklo_ps(zero, d), zero, _MM_SHUFFLE(0, 0, 1, 0)),
                            _mm_mul_ps(P::template Splat<1>(p), l)));
  Store4(po + 8,
         _mm_sub_ps(_mm_movelh_ps(zero, _mm_move_ss(zero, d)), _mm_mul_ps(P::template Splat<2>(p), l)));
  Store4(po + 12,
         _mm_sub_ps(_mm_movelh_ps(zero, _mm_unpacklo_ps(zero, d)), _mm_mul_ps(P::template Splat<3>(p), l)));
  return out;
}

template <class P>
inline D3DXMATRIX* MatrixReflect(D3DXMATRIX* out, const D3DXPLANE* pPlane) {
  D3DXPLANE plane;
  D3DXPlaneNormalize(&plane, pPlane);
  __m128 p = Load4(Floats(&plane));
  __m128 n = _mm_and_ps(p, MaskXyz());
  __m128 n2 = _mm_mul_ps(_mm_set1_ps(-2.0f), n);
  float* po = Floats(out);
  // Row i is e_i - 2n_i·n for i < 3, and row 3 is e_3 - 2d·n. n has w = 0, so the last column
  // stays (0, 0, 0, 1). For example, plane y = 0 gives row 1 = (0, -1, 0, 0).
  Store4(po, _mm_add_ps(_mm_set_ps(0, 0, 0, 1), _mm_mul_ps(P::template Splat<0>(n2), n)));
  Store4(po + 4, _mm_add_ps(_mm_set_ps(0, 0, 1, 0), _mm_mul_ps(P::template Splat<1>(n2), n)));
  Store4(po + 8, _mm_add_ps(_mm_set_ps(0, 1, 0, 0), _mm_mul_ps(P::template Splat<2>(n2), n)));
  Store4(po + 12, _mm_add_ps(_mm_set_ps(1, 0, 0, 0), _mm_mul_ps(P::template Splat<3>(p), n2)));
  return out;
}

template <class P>
inline D3DXQUATERNION* QuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch,
                                                      float roll) {
  float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
  float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
  float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
  // a becomes (cy·sp·cr, sy·cp·cr, cy·cp·sr, cy·cp·cr) and b becomes (sy·cp·sr, cy·sp·sr,
  // sy·sp·cr, sy·sp·sr). The mask negates b's lanes y and z, matching the portable formulas.
  __m128 a = _mm_mul_ps(_mm_mul_ps(_mm_set_ps(cy, cy, sy, cy), _mm_set_ps(cp, cp, cp, sp)),
                        _mm_set_ps(cr, sr, cr, cr));
  __m128 b = _mm_mul_ps(_mm_mul_ps(_mm_set_ps(sy, sy, cy, sy), _mm_set_ps(sp, sp, sp, cp)),
                        _mm_set_ps(sr, cr, sr, sr));
  Store4(Floats(out), _mm_add_ps(a, _mm_xor_ps(b, SignMask(0.0f, -0.0f, -0.0f, 0.0f))));
  return out;
}

// The trace branch in vector form; the other branches choose their lead component first.
template <class P>
inline D3DXQUATERNION* QuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  float trace = m._11 + m._22 + m._33;
  __m128 r;
  if (trace > 0.0f) {
    float w = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(trace + 1.0f))) * 0.5f;
    // Builds (m23 - m32, m31 - m13, m12 - m21, 0). After scaling, lane w is cleared and w is ORed
    // into it.
    __m128 d = _mm_sub_ps(_mm_set_ps(0, m._12, m._31, m._23), _mm_set_ps(0, m._21, m._13, m._32));
    r = _mm_mul_ps(d, _mm_set1_ps(0.25f / w));
    r = _mm_or_ps(_mm_and_ps(r, MaskXyz()), _mm_set_ps(w, 0, 0, 0));
  } else if (m._11 >= m._22 && m._11 >= m._33) {
    float x = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(1.0f + m._11 - m._22 - m._33))) * 0.5f;
    // Lane x is zero in both terms and is then replaced by x. Negating m32 inside the sum gives
    // m23 - m32 in lane w.
    __m128 d = _mm_add_ps(_mm_set_ps(m._23, m._13, m._12, 0), _mm_set_ps(-m._32, m._31, m._21, 0));
    r = _mm_mul_ps(d, _mm_set1_ps(0.25f / x));
    r = _mm_move_ss(r, _mm_set_ss(x));
  } else if (m._22 >= m._33) {
    float y = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(1.0f + m._22 - m._11 - m._33))) * 0.5f;
    __m128 d = _mm_add_ps(_mm_set_ps(m._31, m._23, 0, m._12), _mm_set_ps(-m._13, m._32, 0, m._21));
    r = _mm_mul_ps(d, _mm_set1_ps(0.25f / y));
    // _mm_set_epi32 lists w first, so this mask clears only lane y before y is ORed in. The z
    // branch below does the same for lane z.
    r = _mm_or_ps(_mm_and_ps(r, _mm_castsi128_ps(_mm_set_epi32(-1, -1, 0, -1))), _mm_set_ps(0, 0, y, 0));
  } else {
    float z = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(1.0f + m._33 - m._11 - m._22))) * 0.5f;
    __m128 d = _mm_add_ps(_mm_set_ps(m._12, 0, m._23, m._13), _mm_set_ps(-m._21, 0, m._32, m._31));
    r = _mm_mul_ps(d, _mm_set1_ps(0.25f / z));
    r = _mm_or_ps(_mm_and_ps(r, _mm_castsi128_ps(_mm_set_epi32(-1, 0, -1, -1))), _mm_set_ps(0, z, 0, 0));
  }
  Store4(Floats(out), r);
  return out;
}

}  // namespace simd
}  // namespace zentu
