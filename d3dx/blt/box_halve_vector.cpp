// Box halving of 32-bit pixels with 128-bit integer vectors: the bytes of four pixels of two rows
// are widened to 16-bit lanes, neighbours summed with 2, shifted right by 2 and packed back, so all
// four bytes of a pixel (X included) are averaged. Built with ZENTU_NO_SIMD (or without SSE2) the
// same bytes are averaged one at a time.
#include <cstddef>

#include "d3dx/blt/box_halve.h"

#if !defined(ZENTU_NO_SIMD) && defined(__SSE2__)
#include <emmintrin.h>
#define ZENTU_BOX_SSE2 1
#endif

namespace zentu {
namespace {

#ifdef ZENTU_BOX_SSE2
// Sums of horizontally adjacent pixel pairs of 4 pixels of two rows, rounded and divided by 4, as
// two pixels of four 16-bit lanes.
inline __m128i PairMeans(const BYTE* top, const BYTE* bottom) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
  const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));  // pixels 0, 1
  const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));  // pixels 2, 3
  const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
  return _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(2)), 2);
}

void HalveRow(BYTE* out, const BYTE* top, const BYTE* bottom, UINT width) {
  UINT x = 0;
  for (; x + 8 <= width; x += 8, top += 32, bottom += 32, out += 16) {
    const __m128i first = PairMeans(top, bottom), second = PairMeans(top + 16, bottom + 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
  }
  if (x < width)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(PairMeans(top, bottom), _mm_setzero_si128()));
}
#else
void HalveRow(BYTE* out, const BYTE* top, const BYTE* bottom, UINT width) {
  for (UINT x = 0; x < width; x += 2, top += 8, bottom += 8, out += 4)
    for (UINT k = 0; k < 4; ++k)
      out[k] = static_cast<BYTE>((top[k] + top[k + 4] + bottom[k] + bottom[k + 4] + 2) >> 2);
}
#endif

}  // namespace

bool BoxHalve32Vector(BYTE* dest, const BYTE* source, UINT width, UINT height, UINT sourcePitch,
                      UINT destPitch) {
  if (width & 3) return BoxHalveA8R8G8B8(dest, source, width, height, sourcePitch, destPitch);
  for (UINT y = 0; y < height; y += 2, source += 2 * static_cast<size_t>(sourcePitch), dest += destPitch)
    HalveRow(dest, source, source + sourcePitch, width);
  return true;
}

}  // namespace zentu
