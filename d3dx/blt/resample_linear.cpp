// Bilinear and trilinear resampling: two taps per axis at position i * (source / dest) - 0.5,
// the edges either wrapped round or held at the border pixel.
#include <cmath>

#include "d3dx/blt/blit.h"
#include "d3dx/pixel/truncating_rounding.h"

namespace zentu {
namespace {

// Two decoded source rows of one slice, each remembering which row it holds.
class RowPair {
 public:
  // Sizes both row buffers to the source width; false when either allocation fails, which the
  // callers report as out of memory.
  bool Allocate(UINT width) { return TryResize(a_, width) && TryResize(b_, width); }
  // Drops both cached row numbers so the next Fetch decodes afresh; the 3D resampler calls it on
  // each new destination slice, because a remembered row number says nothing about which slice it
  // came from.
  void Forget() { haveA_ = haveB_ = false; }

  // Leaves row i0 in A and row i1 in B, decoding only what is not already held. Stepping down one
  // row, say from (3, 4) to (4, 5), swaps the old B into A and decodes just row 5, so most
  // destination rows cost one decode.
  void Fetch(PixelCodec& codec, INT i0, INT i1, UINT slice) {
    if (!haveA_ || rowA_ != i0) {
      if (haveB_ && rowB_ == i0) {
        a_.swap(b_);
        rowA_ = rowB_;
        haveA_ = true;
        haveB_ = false;
      } else {
        codec.DecodeRow(static_cast<UINT>(i0), slice, a_.data());
        rowA_ = i0;
        haveA_ = true;
      }
    }
    // After a swap haveB_ is false, so B is always decoded here; when i0 equals i1 at a clamped
    // edge, the same row is decoded into both buffers.
    if (!haveB_ || rowB_ != i1) {
      codec.DecodeRow(static_cast<UINT>(i1), slice, b_.data());
      rowB_ = i1;
      haveB_ = true;
    }
  }

  const FloatPixel* A() const { return a_.data(); }
  const FloatPixel* B() const { return b_.data(); }

 private:
  std::vector<FloatPixel> a_, b_;
  INT rowA_ = 0, rowB_ = 0;
  bool haveA_ = false, haveB_ = false;
};

// u0 * row[j0] + u1 * row[j1]
inline FloatPixel LerpX(const FloatPixel* row, const LinearWeights& x) {
  const FloatPixel &p = row[x.I0], &q = row[x.I1];
  return {x.W0 * p.r + x.W1 * q.r, x.W0 * p.g + x.W1 * q.g, x.W0 * p.b + x.W1 * q.b, x.W0 * p.a + x.W1 * q.a};
}

inline FloatPixel Mix(const FloatPixel& p, float u, const FloatPixel& q, float v) {
  return {p.r * u + q.r * v, p.g * u + q.g * v, p.b * u + q.b * v, p.a * u + q.a * v};
}

}  // namespace

// For destination index i the source position is i * scale - 0.5; its floor gives I0, I1 is the
// next pixel, and the weights are 1 - frac and frac. With source 4 and destination 2, scale is 2:
// i = 0 gives x = -0.5, I0 = -1 and I1 = 0 at 0.5 each, and I0 becomes 3 when wrapping or 0 when
// clamped; i = 1 gives I0 = 1, I1 = 2. A zero size or a failed allocation returns an empty vector.
std::vector<LinearWeights> BuildLinearWeights(UINT destSize, UINT sourceSize, bool wrap) {
  std::vector<LinearWeights> w;
  if (destSize == 0 || sourceSize == 0 || !TryResize(w, destSize)) return {};
  const TruncatingRounding rounding;
  const float scale = static_cast<float>(sourceSize) / static_cast<float>(destSize);
  const INT m = static_cast<INT>(sourceSize);
  for (UINT i = 0; i < destSize; ++i) {
    float x = static_cast<float>(i) * scale;
    x = x - 0.5f;
    const float f = std::floor(x);
    LinearWeights& e = w[i];
    e.I0 = static_cast<INT>(f);
    e.I1 = e.I0 + 1;
    const float frac = x - f;
    e.W0 = 1.0f - frac;
    // W1 is taken from W0 rather than from frac, so the two weights add to one as computed in
    // float.
    e.W1 = 1.0f - e.W0;
    if (e.I0 < 0) e.I0 = wrap ? m - 1 : 0;
    if (e.I1 >= m) e.I1 = wrap ? 0 : m - 1;
  }
  return w;
}

HRESULT Blitter::ResampleLinear2D() {
  // E_FAIL means this resampler does not apply, either because the filter is not linear or because
  // an image has depth other than 1.
  if (FilterType() != kFilterLinear || src->Depth != 1 || dst->Depth != 1) return E_FAIL;
  const std::vector<LinearWeights> wx =
      BuildLinearWeights(dst->Width, src->Width, !(filter & kFilterMirrorU));
  const std::vector<LinearWeights> wy =
      BuildLinearWeights(dst->Height, src->Height, !(filter & kFilterMirrorV));
  RowPair rows;
  std::vector<FloatPixel> out;
  if (wx.empty() || wy.empty() || !rows.Allocate(src->Width) || !TryResize(out, dst->Width))
    return E_OUTOFMEMORY;
  for (UINT y = 0; y < dst->Height; ++y) {
    const LinearWeights& e = wy[y];
    rows.Fetch(*src, e.I0, e.I1, 0);
    for (UINT x = 0; x < dst->Width; ++x)
      out[x] = Mix(LerpX(rows.A(), wx[x]), e.W0, LerpX(rows.B(), wx[x]), e.W1);
    dst->EncodeRow(y, 0, out.data());
  }
  return D3D_OK;
}

HRESULT Blitter::ResampleLinear3D() {
  // There is no depth check here, so a 2D image also passes through with one slice on each side.
  if (FilterType() != kFilterLinear) return E_FAIL;
  const std::vector<LinearWeights> wx =
      BuildLinearWeights(dst->Width, src->Width, !(filter & kFilterMirrorU));
  const std::vector<LinearWeights> wy =
      BuildLinearWeights(dst->Height, src->Height, !(filter & kFilterMirrorV));
  const std::vector<LinearWeights> wz =
      BuildLinearWeights(dst->Depth, src->Depth, !(filter & kFilterMirrorW));
  RowPair near, far;
  std::vector<FloatPixel> out;
  if (wx.empty() || wy.empty() || wz.empty() || !near.Allocate(src->Width) || !far.Allocate(src->Width) ||
      !TryResize(out, dst->Width))
    return E_OUTOFMEMORY;
  for (UINT z = 0; z < dst->Depth; ++z) {
    const LinearWeights& ez = wz[z];
    // The slice indices change with z, so rows cached for the previous slice must not be reused.
    near.Forget();
    far.Forget();
    for (UINT y = 0; y < dst->Height; ++y) {
      const LinearWeights& e = wy[y];
      // near holds rows of slice ez.I0 and far holds the same rows of slice ez.I1.
      near.Fetch(*src, e.I0, e.I1, static_cast<UINT>(ez.I0));
      far.Fetch(*src, e.I0, e.I1, static_cast<UINT>(ez.I1));
      for (UINT x = 0; x < dst->Width; ++x) {
        const FloatPixel s0 = Mix(LerpX(near.A(), wx[x]), e.W0, LerpX(near.B(), wx[x]), e.W1);
        const FloatPixel s1 = Mix(LerpX(far.A(), wx[x]), e.W0, LerpX(far.B(), wx[x]), e.W1);
        // The two bilinear results are blended along z with the slice weights.
        out[x] = Mix(s0, ez.W0, s1, ez.W1);
      }
      dst->EncodeRow(y, z, out.data());
    }
  }
  return D3D_OK;
}

}  // namespace zentu
