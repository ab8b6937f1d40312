// Triangle (tent) filter in 2D and 3D. Each source pixel spreads a tent of radius one source pixel
// over the destination pixels it overlaps; destination rows (or slices) collect in recycled
// accumulators and are written as soon as their last source row (or slice) has been added.
#include <cmath>

#include "d3dx/blt/blit.h"

namespace zentu {
namespace {

// Contributions no larger than this are dropped from the weight lists and never reach an
// accumulator.
constexpr float kMinWeight = 0.00001f;

// One destination row (2D) or slice (3D) still collecting.
struct Accumulator {
  // buffer stays null until the first source row or slice that reaches this destination; pending
  // counts the source rows or slices still to be added.
  std::vector<FloatPixel>* buffer = nullptr;
  UINT pending = 0;
};

// Recycles accumulator buffers of one size.
class BufferPool {
 public:
  explicit BufferPool(size_t pixels) : pixels_(pixels) {}
  // Reuses a spare buffer after zeroing it, or else allocates a new zeroed one; nullptr on
  // allocation failure. spare_ never holds more than owned_, so reserving to owned_.size() keeps
  // the push_back in Give from allocating.
  std::vector<FloatPixel>* Take() {
    if (!spare_.empty()) {
      std::vector<FloatPixel>* b = spare_.back();
      spare_.pop_back();
      std::fill(b->begin(), b->end(), FloatPixel{0, 0, 0, 0});
      return b;
    }
    try {
      owned_.push_back(std::make_unique<std::vector<FloatPixel>>(pixels_, FloatPixel{0, 0, 0, 0}));
      spare_.reserve(owned_.size());
    } catch (...) {
      return nullptr;
    }
    return owned_.back().get();
  }
  void Give(std::vector<FloatPixel>* b) { spare_.push_back(b); }  // capacity reserved in take()

 private:
  size_t pixels_;
  // owned_ keeps every buffer alive until the pool is destroyed; spare_ points only to those not
  // currently lent out.
  std::vector<std::unique_ptr<std::vector<FloatPixel>>> owned_;
  std::vector<std::vector<FloatPixel>*> spare_;
};

// Adds `weight` x `pixel` into the destination pixels of the X list.
inline void Splat(FloatPixel* acc, const TentPair* xs, UINT n, float wy, const FloatPixel& p) {
  // Each destination pixel in the list gains the pixel times its x weight times the row weight wy.
  for (UINT i = 0; i < n; ++i) {
    const float w = xs[i].weight * wy;
    FloatPixel& a = acc[xs[i].index];
    a.r += w * p.r;
    a.g += w * p.g;
    a.b += w * p.b;
    a.a += w * p.a;
  }
}

// Scatters one decoded source row into one accumulator row with row weight `wy`.
void SplatRow(FloatPixel* acc, const FloatPixel* row, UINT width, const TentWeights& tx, float wy) {
  // Source pixel x spreads over the destination pixels listed for it, tx.Count(x) entries starting
  // at tx.List(x).
  for (UINT x = 0; x < width; ++x) Splat(acc, tx.List(x), tx.Count(x), wy, row[x]);
}

}  // namespace

// For each source pixel j, the tent's rising half (h = 0) covers source span [j - 0.5, j + 0.5]
// and its falling half (h = 1) covers [j + 0.5, j + 1.5], both mapped to destination span [g, o).
// Each overlapped destination cell gains its overlap length times the tent height at the middle of
// that overlap. For source 2 and destination 1, pixel 0 gives 0.25 (the clamped outer half, forced
// to full height) plus 0.5 x 0.5 into cell 0, merged to 0.5, and pixel 1 gives the same. start[j]
// indexes the first pair of pixel j, and start[sourceSize] is the total pair count.
bool BuildTentWeights(UINT sourceSize, UINT destSize, bool wrap, TentWeights* out) {
  if (sourceSize == 0 || destSize == 0) return false;
  const float s = static_cast<float>(destSize) / static_cast<float>(sourceSize);
  const float halfInv = 0.5f / s;
  const float n = static_cast<float>(destSize);
  const INT ni = static_cast<INT>(destSize);
  try {
    out->start.assign(1, 0);
    out->start.reserve(static_cast<size_t>(sourceSize) + 1);
    out->pairs.clear();
    for (UINT j = 0; j < sourceSize; ++j) {
      bool open = false;
      TentPair cur{0, 0.0f};
      auto close = [&] {
        if (open && cur.weight > kMinWeight) out->pairs.push_back(cur);
        open = false;
      };
      for (int h = 0; h < 2; ++h) {
        float e = static_cast<float>(j) - 0.5f;
        e = e + static_cast<float>(h);
        float g = e * s;
        float o = g + s;
        if (!wrap) {
          if (g < 0.0f) g = 0.0f;
          // Without wrapping, spans are clipped to the destination, and the outer halves of the
          // first and last source pixels keep full height, so the edges do not fade.
          if (o > n) o = n;
        }
        for (float c = std::floor(g); c < o; c += 1.0f) {
          const float v = c > g ? c : g;
          const float w = c + 1.0f < o ? c + 1.0f : o;
          float t = v + w;
          t = t * halfInv;
          t = t - e;
          float factor = h == 0 ? t : 1.0f - t;
          if (!wrap && ((j == 0 && h == 0) || (j == sourceSize - 1 && h == 1))) factor = 1.0f;
          const float contribution = (w - v) * factor;
          INT d = static_cast<INT>(c);
          // With wrapping, a cell just outside either end folds onto the other end.
          if (d < 0) d += ni;
          if (d >= ni) d -= ni;
          // Consecutive cells with the same index are merged into one pair, so a source pixel
          // lists each destination index at most once in a row of consecutive cells.
          if (open && cur.index == d) {
            cur.weight += contribution;
          } else {
            close();
            cur = {d, contribution};
            open = true;
          }
        }
      }
      close();
      out->start.push_back(static_cast<UINT>(out->pairs.size()));
    }
  } catch (...) {
    return false;
  }
  return true;
}

HRESULT Blitter::ResampleTriangle2D() {
  if (src->Depth != 1 || dst->Depth != 1) return E_FAIL;
  TentWeights tx, ty;
  if (!BuildTentWeights(src->Width, dst->Width, !(filter & kFilterMirrorU), &tx) ||
      !BuildTentWeights(src->Height, dst->Height, !(filter & kFilterMirrorV), &ty))
    return E_FAIL;
  std::vector<Accumulator> rows;
  std::vector<FloatPixel> in, zero;
  if (!TryResize(rows, dst->Height) || !TryResize(in, src->Width)) return E_OUTOFMEMORY;
  // pending is the number of source rows whose lists reach each destination row, so a row is
  // complete when that many have been added.
  for (const TentPair& p : ty.pairs) ++rows[p.index].pending;
  // A row that no source reaches (only with degenerate weights) is written as transparent black.
  for (UINT d = 0; d < dst->Height; ++d) {
    if (rows[d].pending) continue;
    if (zero.empty() && !TryResize(zero, dst->Width)) return E_OUTOFMEMORY;
    dst->EncodeRow(d, 0, zero.data());
  }
  BufferPool pool(dst->Width);

  for (UINT r = 0; r < src->Height; ++r) {
    const TentPair* ys = ty.List(r);
    const UINT ny = ty.Count(r);
    for (UINT i = 0; i < ny; ++i) {
      Accumulator& acc = rows[ys[i].index];
      // Buffers are taken only on first use and returned when a row completes, so memory grows
      // with the number of rows open at once, not with the destination height.
      if (!acc.buffer && !(acc.buffer = pool.Take())) return E_OUTOFMEMORY;
    }
    src->DecodeRow(r, 0, in.data());
    for (UINT i = 0; i < ny; ++i)
      SplatRow(rows[ys[i].index].buffer->data(), in.data(), src->Width, tx, ys[i].weight);
    for (UINT i = 0; i < ny; ++i) {
      Accumulator& acc = rows[ys[i].index];
      // The last contributing source row completes this destination row, which is written at once
      // and its buffer recycled.
      if (--acc.pending == 0) {
        dst->EncodeRow(static_cast<UINT>(ys[i].index), 0, acc.buffer->data());
        pool.Give(acc.buffer);
        acc.buffer = nullptr;
      }
    }
  }
  return D3D_OK;
}

// This is the same scheme as the 2D version, with each accumulator holding a whole destination
// slice; a source row goes into every open slice that source slice z reaches, at every destination
// row ty lists for it.
HRESULT Blitter::ResampleTriangle3D() {
  TentWeights tx, ty, tz;
  if (!BuildTentWeights(src->Width, dst->Width, !(filter & kFilterMirrorU), &tx) ||
      !BuildTentWeights(src->Height, dst->Height, !(filter & kFilterMirrorV), &ty) ||
      !BuildTentWeights(src->Depth, dst->Depth, !(filter & kFilterMirrorW), &tz))
    return E_FAIL;
  const size_t slicePixels = static_cast<size_t>(dst->Width) * dst->Height;
  std::vector<Accumulator> slices;
  std::vector<FloatPixel> in, zero;
  if (!TryResize(slices, dst->Depth) || !TryResize(in, src->Width)) return E_OUTOFMEMORY;
  for (const TentPair& p : tz.pairs) ++slices[p.index].pending;
  for (UINT d = 0; d < dst->Depth; ++d) {
    if (slices[d].pending) continue;
    if (zero.empty() && !TryResize(zero, dst->Width)) return E_OUTOFMEMORY;
    // A slice that no source slice reaches is written row by row from the one zero row.
    for (UINT y = 0; y < dst->Height; ++y) dst->EncodeRow(y, d, zero.data());
  }
  BufferPool pool(slicePixels);

  for (UINT z = 0; z < src->Depth; ++z) {
    const TentPair* zs = tz.List(z);
    const UINT nz = tz.Count(z);
    for (UINT k = 0; k < nz; ++k) {
      Accumulator& acc = slices[zs[k].index];
      if (!acc.buffer && !(acc.buffer = pool.Take())) return E_OUTOFMEMORY;
    }
    for (UINT r = 0; r < src->Height; ++r) {
      src->DecodeRow(r, z, in.data());
      const TentPair* ys = ty.List(r);
      const UINT ny = ty.Count(r);
      for (UINT k = 0; k < nz; ++k) {
        FloatPixel* slice = slices[zs[k].index].buffer->data();
        for (UINT i = 0; i < ny; ++i) {
          // wz x (wx x wy): fold wz into the row weight only after the x product, as the order asks.
          FloatPixel* row = slice + static_cast<size_t>(ys[i].index) * dst->Width;
          const float wz = zs[k].weight, wy = ys[i].weight;
          for (UINT x = 0; x < src->Width; ++x) {
            const TentPair* xs = tx.List(x);
            const FloatPixel& p = in[x];
            for (UINT n = 0, c = tx.Count(x); n < c; ++n) {
              float w = xs[n].weight * wy;
              w = wz * w;
              FloatPixel& a = row[xs[n].index];
              a.r += w * p.r;
              a.g += w * p.g;
              a.b += w * p.b;
              a.a += w * p.a;
            }
          }
        }
      }
    }
    for (UINT k = 0; k < nz; ++k) {
      Accumulator& acc = slices[zs[k].index];
      // The slice is complete only after all source rows of its last contributing source slice, so
      // all of its rows are encoded together.
      if (--acc.pending == 0) {
        for (UINT y = 0; y < dst->Height; ++y)
          dst->EncodeRow(y, static_cast<UINT>(zs[k].index),
                         acc.buffer->data() + static_cast<size_t>(y) * dst->Width);
        pool.Give(acc.buffer);
        acc.buffer = nullptr;
      }
    }
  }
  return D3D_OK;
}

}  // namespace zentu
