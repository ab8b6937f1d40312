// The codec of the packed 4:2:2 formats YUY2 and UYVY: one row of pixel pairs is held decoded at a
// time and written back when another row is needed or the codec ends. Conversion follows ITU-R
// BT.601 with studio-range luma (16 to 235).
#include <cmath>
#include <limits>

#include "d3dx/pixel/codec_internal.h"

namespace zentu {
namespace {

using namespace codec;

// Sentinel for row_ and slice_, so the first Fetch never matches a cached row and always loads or
// claims one.
constexpr UINT kNoRow = std::numeric_limits<UINT>::max();

// Nearest integer, ties to even, without consulting the floating-point environment.
int32_t NearestInt(float s) {
  // NaN gives 0, and values beyond ±1e6 saturate so the cast of the floor stays defined. Ties go
  // to the even neighbour: 2.5 has floor 2 and fraction 0.5 and stays 2; 3.5 becomes 4; -2.5 has
  // floor -3, which is odd, so it becomes -2.
  if (!(s == s)) return 0;
  if (s > 1.0e6f) return 1000000;
  if (s < -1.0e6f) return -1000000;
  const float f = std::floor(s);
  const float frac = s - f;
  int32_t i = static_cast<int32_t>(f);
  if (frac > 0.5f || (frac == 0.5f && (i & 1))) ++i;
  return i;
}

BYTE ClampByte(int32_t v) {
  return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

float ClampUnit(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

class YuvCodec final : public PixelCodec {
 public:
  // The span is widened to whole pixel pairs because a pair shares its chroma: a Region of 3..5
  // gives a span of 2..6. Its width is therefore always even. While hasBuffer_ is false, DecodeRow
  // and EncodeRow do nothing. YUY2 keeps luma in the low byte of each 16-bit word and chroma in
  // the high byte. Every other format takes the opposite, UYVY, layout.
  explicit YuvCodec(const ImageDesc& desc)
      : PixelCodec(desc, 0, kRangeUnsigned),
        spanLeft_(desc.Region.Left & ~1u),
        spanRight_(desc.Region.Right + (desc.Region.Right & 1u)),
        lumaShift_(desc.Format == D3DFMT_YUY2 ? 0 : 8),
        chromaShift_(desc.Format == D3DFMT_YUY2 ? 8 : 0) {
    hasBuffer_ = TryResize(span_, spanRight_ - spanLeft_);
  }

  // The last encoded row stays only in span_ until it is committed, so it reaches memory here at
  // the latest.
  ~YuvCodec() override { Commit(); }

  void DecodeRow(UINT row, UINT slice, FloatPixel* out) override {
    if (!hasBuffer_) return;
    Fetch(row + Box.Top, slice + Box.Front, true);
    // Box.Left - spanLeft_ skips the pixel of a leading pair that lies outside the box.
    const FloatPixel* src = span_.data() + (Box.Left - spanLeft_);
    std::copy(src, src + Width, out);
    ApplyColorKey(out, Width);
  }

  void EncodeRow(UINT row, UINT slice, const FloatPixel* in) override {
    if (!hasBuffer_) return;
    in = PrepareInput(in);
    // With both edges of Box even, the span is not read back before being overwritten. Otherwise
    // it is decoded first, so the other half of a boundary pair keeps its colour when the pair is
    // re-encoded.
    const bool pairAligned = (Box.Left & 1u) == 0 && (Box.Right & 1u) == 0;
    Fetch(row + Box.Top, slice + Box.Front, !pairAligned);
    std::copy(in, in + Width, span_.begin() + (Box.Left - spanLeft_));
    dirty_ = true;
  }

  // The key is compared with the decoded values as they are.
  void QuantizeColorKey() override {}

 private:
  BYTE* SpanAddress(UINT row, UINT slice) const {
    return Data + static_cast<size_t>(row) * RowPitch + static_cast<size_t>(slice) * SlicePitch +
           static_cast<size_t>(spanLeft_) * 2;
  }

  // A call for the cached row returns at once, whatever `load` says. A different row first flushes
  // the previous dirty one. With `load` false, span_ keeps the old row's pixels until the caller
  // overwrites them.
  void Fetch(UINT row, UINT slice, bool load) {
    if (row == row_ && slice == slice_) return;
    Commit();
    row_ = row;
    slice_ = slice;
    if (!load) return;
    const BYTE* p = SpanAddress(row, slice);
    // Each 4-byte group is two pixels. The chroma byte of the second word becomes d, which feeds
    // red and green. The chroma byte of the first word becomes e, which feeds green and blue. Both
    // pixels of the pair get the same d and e.
    for (size_t x = 0; x + 1 < span_.size(); x += 2, p += 4) {
      const uint32_t w0 = Load16(p), w1 = Load16(p + 2);
      const float d = static_cast<float>(static_cast<int32_t>((w1 >> chromaShift_) & 0xFF) - 128);
      const float e = static_cast<float>(static_cast<int32_t>((w0 >> chromaShift_) & 0xFF) - 128);
      DecodePixel(static_cast<int32_t>((w0 >> lumaShift_) & 0xFF), d, e, span_[x]);
      DecodePixel(static_cast<int32_t>((w1 >> lumaShift_) & 0xFF), d, e, span_[x + 1]);
    }
  }

  // y maps studio luma 16..235 onto 0..1. Luma 235 with d = e = 0 gives white, and luma below 16
  // goes negative and clamps to 0. Alpha is always 1.
  static void DecodePixel(int32_t luma, float d, float e, FloatPixel& o) {
    const float y = static_cast<float>(luma - 16) * 0.004566209856420755f;
    float r = d * 0.006258930079638958f;
    r = y + r;
    float g = e * 0.0015363199636340141f;
    g = y - g;
    const float gv = d * 0.0031881099566817284f;
    g = g - gv;
    float b = e * 0.007910709828138351f;
    b = y + b;
    o = {ClampUnit(r), ClampUnit(g), ClampUnit(b), 1.0f};
  }

  // dirty_ is cleared before writing. The whole span is re-encoded. Each pixel gets its own luma,
  // but u and v come only from the first pixel of the pair. For white: 65.481 + 128.553 + 24.966 =
  // 219, so y0 = 235, and u = 128 + (112 - 74.203 - 37.797) = 128.
  void Commit() {
    if (!dirty_) return;
    dirty_ = false;
    BYTE* p = SpanAddress(row_, slice_);
    for (size_t x = 0; x + 1 < span_.size(); x += 2, p += 4) {
      const FloatPixel& a = span_[x];
      const FloatPixel& b = span_[x + 1];
      const BYTE y0 = ClampByte(16 + NearestInt(Sum3(65.481f * a.r, 128.553f * a.g, 24.966f * a.b)));
      const BYTE y1 = ClampByte(16 + NearestInt(Sum3(65.481f * b.r, 24.966f * b.b, 128.553f * b.g)));
      const BYTE u = ClampByte(128 + NearestInt(Diff3(112.0f * a.b, 74.203f * a.g, 37.797f * a.r)));
      float vs = 93.786f * a.g;
      const float vb = 18.214f * a.b;
      vs = vs + vb;
      const BYTE v = ClampByte(128 + NearestInt(112.0f * a.r - vs));
      Store16(p, static_cast<uint32_t>(y0) << lumaShift_ | static_cast<uint32_t>(u) << chromaShift_);
      Store16(p + 2, static_cast<uint32_t>(y1) << lumaShift_ | static_cast<uint32_t>(v) << chromaShift_);
    }
  }

  // Two statements, so each partial sum is rounded to single precision on its own.
  static float Sum3(float a, float b, float c) {
    float s = a + b;
    s = s + c;
    return s;
  }
  static float Diff3(float a, float b, float c) {
    float s = a - b;
    s = s - c;
    return s;
  }

  UINT spanLeft_, spanRight_;
  UINT lumaShift_, chromaShift_;
  std::vector<FloatPixel> span_;
  bool hasBuffer_ = false;
  bool dirty_ = false;
  UINT row_ = kNoRow, slice_ = kNoRow;
};

}  // namespace

// Every format is accepted here; anything other than YUY2 is laid out as UYVY.
std::unique_ptr<PixelCodec> CreateYuvCodec(const ImageDesc& desc) {
  return std::make_unique<YuvCodec>(desc);
}

}  // namespace zentu
