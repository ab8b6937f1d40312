// 256-bit forms of the matrix products for processors with AVX, taken by the SSE and SSE2 sets in
// place of their 128-bit kernels. Two result rows share a register, so a product needs half the
// broadcasts; the multiplies and adds keep the portable code's order, so results are bit for bit
// those of the base implementation. Only these functions are compiled for AVX, and only a processor
// that has it (with the system saving its registers) ever calls them.
#include "d3dx/math/math_internal.h"

#if !defined(ZENTU_NO_SIMD) && (defined(__x86_64__) || defined(__i386__))
#define ZENTU_AVX_FORMS 1
#include <immintrin.h>
#endif

namespace zentu {

#ifdef ZENTU_AVX_FORMS
namespace avx {
namespace {

#define ZENTU_AVX __attribute__((target("avx")))

// Rows (i, i+1) of A x B: each half of `pair` holds one row of A, each half of b[k] row k of B.
ZENTU_AVX inline __m256 RowPairProduct(__m256 pair, const __m256 b[4]) {
  __m256 r = _mm256_mul_ps(_mm256_shuffle_ps(pair, pair, 0x00), b[0]);
  r = _mm256_add_ps(r, _mm256_mul_ps(_mm256_shuffle_ps(pair, pair, 0x55), b[1]));
  r = _mm256_add_ps(r, _mm256_mul_ps(_mm256_shuffle_ps(pair, pair, 0xAA), b[2]));
  return _mm256_add_ps(r, _mm256_mul_ps(_mm256_shuffle_ps(pair, pair, 0xFF), b[3]));
}

// Both inputs are read whole before anything is stored, so the output may be either input.
ZENTU_AVX inline void Product(const D3DXMATRIX* pM1, const D3DXMATRIX* pM2, __m256* rows01, __m256* rows23) {
  const float* a = &pM1->_11;
  const float* b = &pM2->_11;
  const __m256 bRows[4] = {_mm256_broadcast_ps(reinterpret_cast<const __m128*>(b)),
                           _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 4)),
                           _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 8)),
                           _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 12))};
  __m256 a01 = _mm256_loadu_ps(a), a23 = _mm256_loadu_ps(a + 8);
  *rows01 = RowPairProduct(a01, bRows);
  *rows23 = RowPairProduct(a23, bRows);
}

}  // namespace

ZENTU_AVX D3DXMATRIX* MatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  __m256 r01, r23;
  Product(pM1, pM2, &r01, &r23);
  _mm256_storeu_ps(&pOut->_11, r01);
  _mm256_storeu_ps(&pOut->_31, r23);
  return pOut;
}

ZENTU_AVX D3DXMATRIX* MatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1,
                                              const D3DXMATRIX* pM2) {
  __m256 r01, r23;
  Product(pM1, pM2, &r01, &r23);
  // Halves hold (r0 r2 | r1 r3) pairs of columns 0-1 and 2-3; one more interleave of each half with
  // the other gives the columns of the product, the rows of the result.
  __m256 low = _mm256_unpacklo_ps(r01, r23), high = _mm256_unpackhi_ps(r01, r23);
  __m128 l0 = _mm256_castps256_ps128(low), l1 = _mm256_extractf128_ps(low, 1);
  __m128 h0 = _mm256_castps256_ps128(high), h1 = _mm256_extractf128_ps(high, 1);
  _mm_storeu_ps(&pOut->_11, _mm_unpacklo_ps(l0, l1));
  _mm_storeu_ps(&pOut->_21, _mm_unpackhi_ps(l0, l1));
  _mm_storeu_ps(&pOut->_31, _mm_unpacklo_ps(h0, h1));
  _mm_storeu_ps(&pOut->_41, _mm_unpackhi_ps(h0, h1));
  return pOut;
}

#undef ZENTU_AVX
}  // namespace avx

void ApplyAvxForms(MathTable& t) {
  t.matrixMultiply = &avx::MatrixMultiply;
  t.matrixMultiplyTranspose = &avx::MatrixMultiplyTranspose;
}
#else
void ApplyAvxForms(MathTable&) {}
#endif

}  // namespace zentu
