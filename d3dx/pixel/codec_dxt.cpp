// The block-compressed codec: rows are read through a cache of one decoded block row and written
// into pending block rows that are encoded once all four of their rows are present. Blocks the
// region covers only partly are first read back, so pixels outside the region keep their values.
#include <algorithm>

#include "d3dx/pixel/codec_internal.h"
#include "d3dx/pixel/dxt_block.h"
#include "d3dx/pixel/pixel_codec.h"

namespace zentu {
namespace {

// Replicate mask of an image side: images narrower or shorter than a block repeat their pixels.
UINT ReplicateMask(UINT size) {
  return size == 1 ? 0 : (size == 2 ? 1 : 3);
}

class DxtCodec final : public PixelCodec {
 public:
  DxtCodec(const ImageDesc& desc, UINT blockBytes, DecodeBlockFn decode, EncodeBlocksFn encode)
      : PixelCodec(desc, 0, kRangeUnsigned),
        blockBytes_(blockBytes),
        decode_(decode),
        encode_(encode),
        alignedLeft_(Box.Left & ~3u),
        alignedTop_(Box.Top & ~3u),
        blocksPerRow_(((Box.Right + 3) & ~3u) / 4 - alignedLeft_ / 4),
        blockRows_(((Box.Bottom + 3) & ~3u) / 4 - alignedTop_ / 4),
        maskX_(ReplicateMask(BoxWidth(desc.Extent))),
        maskY_(ReplicateMask(BoxHeight(desc.Extent))),
        replicate_(maskX_ != 3 || maskY_ != 3),
        extentRight_(desc.Extent.Right),
        extentBottom_(desc.Extent.Bottom),
        alphaScale_(desc.Format == D3DFMT_DXT2 || desc.Format == D3DFMT_DXT3 ? 15.0f : 255.0f),
        alphaInverse_(desc.Format == D3DFMT_DXT2 || desc.Format == D3DFMT_DXT3 ? 1.0f / 15.0f
                                                                               : 1.0f / 255.0f),
        pending_(static_cast<size_t>(blockRows_) * Depth) {}

  void DecodeRow(UINT row, UINT slice, FloatPixel* out) override {
    const UINT y = row + Box.Top, z = slice + Box.Front;
    const UINT blockRow = y & ~3u;
    if (!cacheValid_ || cacheRow_ != blockRow || cacheSlice_ != z) {
      if (cache_.empty() && !TryResize(cache_, static_cast<size_t>(blocksPerRow_) * kBlockTexels)) return;
      DecodeBlockRow(blockRow, z, cache_.data());
      cacheValid_ = true, cacheRow_ = blockRow, cacheSlice_ = z;
    }
    const UINT within = (y & 3) * 4;
    for (UINT x = Box.Left; x < Box.Right; ++x)
      out[x - Box.Left] = cache_[((x - alignedLeft_) >> 2) * kBlockTexels + within + (x & 3)];
    if (ColorKeyRaw) {
      for (UINT i = 0; i < Width; ++i)
        if (Equal(Quantized(out[i]), KeyColor)) out[i] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
  }

  void EncodeRow(UINT row, UINT slice, const FloatPixel* in) override {
    const UINT y = row + Box.Top, z = slice + Box.Front;
    const UINT blockRow = y & ~3u;
    const size_t entryIndex = static_cast<size_t>(slice) * blockRows_ + (blockRow - alignedTop_) / 4;
    Pending& entry = pending_[entryIndex];
    if (entry.buffer.empty() && !TryResize(entry.buffer, static_cast<size_t>(blocksPerRow_) * kBlockTexels))
      return;  // no memory: the row is dropped
    if (entry.mask == 0) entry.mask = ReadBack(blockRow, z, entry.buffer.data());
    in = PrepareInput(in);
    FloatPixel* buffer = entry.buffer.data();
    const UINT within = (y & 3) * 4;
    for (UINT x = Box.Left; x < Box.Right; ++x)
      buffer[((x - alignedLeft_) >> 2) * kBlockTexels + within + (x & 3)] = in[x - Box.Left];
    const UINT position = y & 3;
    entry.mask |= 1u << position;
    if (replicate_)
      for (UINT r = 0; r < 4; ++r)
        if ((r & maskY_) == position) entry.mask |= 1u << r;
    if (entry.mask != 15) return;

    for (UINT b = 0; b < blocksPerRow_; ++b) {
      FloatPixel* block = buffer + static_cast<size_t>(b) * kBlockTexels;
      if (replicate_) {
        for (UINT i = 0; i < 4; ++i)
          for (UINT j = 0; j < 4; ++j) block[i * 4 + j] = block[(i & maskY_) * 4 + (j & maskX_)];
      } else {
        ClampToExtent(block, alignedLeft_ + 4 * b, blockRow);
      }
    }
    encode_(BlockAddress(blockRow, z, alignedLeft_), buffer, blocksPerRow_);
    // Block rows are written in order, so the next one can usually take this buffer over.
    if (entryIndex + 1 < pending_.size() && pending_[entryIndex + 1].buffer.empty() &&
        pending_[entryIndex + 1].mask == 0)
      pending_[entryIndex + 1].buffer.swap(entry.buffer);
    std::vector<FloatPixel>().swap(entry.buffer);
  }

  void QuantizeColorKey() override { KeyColor = Quantized(KeyColor); }

 private:
  struct Pending {
    UINT mask = 0;  // bit r: row r of the block row is present
    std::vector<FloatPixel> buffer;
  };

  BYTE* BlockAddress(UINT y, UINT z, UINT x) const {
    return Data + static_cast<size_t>(z) * SlicePitch + static_cast<size_t>(y / 4) * RowPitch +
           static_cast<size_t>(x / 4) * blockBytes_;
  }

  void DecodeBlockRow(UINT blockRow, UINT z, FloatPixel* out) const {
    const BYTE* in = BlockAddress(blockRow, z, alignedLeft_);
    for (UINT b = 0; b < blocksPerRow_; ++b, in += blockBytes_)
      decode_(out + static_cast<size_t>(b) * kBlockTexels, in);
  }

  // Fills the buffer of a new block row with the decoded blocks the region covers only partly and
  // returns the mask of rows that lie outside the region (they count as present).
  UINT ReadBack(UINT blockRow, UINT z, FloatPixel* buffer) const {
    UINT outside = 0;
    for (UINT r = 0; r < 4; ++r)
      if (blockRow + r < Box.Top || blockRow + r >= Box.Bottom) outside |= 1u << r;
    const BYTE* in = BlockAddress(blockRow, z, alignedLeft_);
    for (UINT b = 0; b < blocksPerRow_; ++b, in += blockBytes_) {
      const UINT left = alignedLeft_ + 4 * b;
      const bool partly = outside || left < Box.Left || left + 4 > Box.Right;
      if (partly) decode_(buffer + static_cast<size_t>(b) * kBlockTexels, in);
    }
    return outside;
  }

  // Texels beyond the image's right or bottom edge are never seen; they repeat the edge so that
  // the block's endpoints are fitted to visible pixels alone.
  void ClampToExtent(FloatPixel* block, UINT left, UINT top) const {
    const UINT columns = std::min<UINT>(4, extentRight_ > left ? extentRight_ - left : 4);
    const UINT rows = std::min<UINT>(4, extentBottom_ > top ? extentBottom_ - top : 4);
    if (columns == 4 && rows == 4) return;
    for (UINT i = 0; i < 4; ++i)
      for (UINT j = 0; j < 4; ++j)
        block[i * 4 + j] = block[std::min(i, rows - 1) * 4 + std::min(j, columns - 1)];
  }

  // The pixel as the nearest R5G6B5 colour and alpha level, for colour-key comparison.
  FloatPixel Quantized(const FloatPixel& p) const {
    return {static_cast<float>(codec::Quantize(p.r, 31.0f, 0.5f)) * codec::k1_31,
            static_cast<float>(codec::Quantize(p.g, 63.0f, 0.5f)) * codec::k1_63,
            static_cast<float>(codec::Quantize(p.b, 31.0f, 0.5f)) * codec::k1_31,
            static_cast<float>(codec::Quantize(p.a, alphaScale_, 0.5f)) * alphaInverse_};
  }

  static bool Equal(const FloatPixel& p, const FloatPixel& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
  }

  const UINT blockBytes_;
  const DecodeBlockFn decode_;
  const EncodeBlocksFn encode_;
  const UINT alignedLeft_, alignedTop_;
  const UINT blocksPerRow_, blockRows_;
  const UINT maskX_, maskY_;
  const bool replicate_;
  const UINT extentRight_, extentBottom_;
  const float alphaScale_, alphaInverse_;
  std::vector<FloatPixel> cache_;
  bool cacheValid_ = false;
  UINT cacheRow_ = 0, cacheSlice_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace

std::unique_ptr<PixelCodec> CreateDxtCodec(const ImageDesc& desc) {
  UINT blockBytes;
  DecodeBlockFn decode;
  EncodeBlockFn encode;
  if (!DxtBlockRoutines(desc.Format, &blockBytes, &decode, &encode)) return nullptr;
  return std::make_unique<DxtCodec>(desc, blockBytes, decode, DxtEncodeBlocks(desc.Format));
}

}  // namespace zentu
