// Codecs of the formats with a fixed number of bits per pixel (except the palettized ones): one
// small traits record per format with its unpacking and packing written out, driven by one row loop.
#include "d3dx/pixel/codec_internal.h"
#include "d3dx/pixel/format_table.h"
#include "d3dx/pixel/truncating_rounding.h"

namespace zentu {
namespace {

using namespace codec;

// F supplies kBits, kClass, Decode and Encode. Each pixel advances the row pointer by kBits / 8
// bytes, so only whole-byte sizes step correctly.
template <class F>
class PackedCodec final : public PixelCodec {
 public:
  explicit PackedCodec(const ImageDesc& desc) : PixelCodec(desc, F::kBits, F::kClass) {}

  void DecodeRow(UINT row, UINT slice, FloatPixel* out) override {
    const BYTE* p = RowAddress(row, slice);
    for (UINT x = 0; x < Width; ++x, p += F::kBits / 8) F::Decode(p, out[x]);
    ApplyColorKey(out, Width);
  }

  void EncodeRow(UINT row, UINT slice, const FloatPixel* in) override {
    // The truncating rounding lasts for this row only. Thresholds are indexed by x & 3, so their
    // pattern repeats every four pixels.
    const TruncatingRounding rounding;
    in = PrepareInput(in);
    BYTE* p = RowAddress(row, slice);
    const float* t = ThresholdRow(row, slice);
    for (UINT x = 0; x < Width; ++x, p += F::kBits / 8) F::Encode(p, in[x], t[x & 3]);
  }
};

// Memory order is blue, green, red. Each channel is its own byte, so it needs no clamp against a
// neighbour: the BYTE cast keeps the low 8 bits. With t = 0.5, 1.0 gives 255.5, truncated to 255,
// and 0.5 gives 128.
struct R8G8B8 {
  static constexpr UINT kBits = 24;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    o = {p[2] * k1_255, p[1] * k1_255, p[0] * k1_255, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[2] = static_cast<BYTE>(FieldTop(i.r, 255.0f, t));
    p[1] = static_cast<BYTE>(FieldTop(i.g, 255.0f, t));
    p[0] = static_cast<BYTE>(FieldTop(i.b, 255.0f, t));
  }
};

// Only alpha, in the top byte, goes unclamped: bits shifted past 32 are dropped. r, g and b are
// clamped so they cannot spill into the field above. For example, r = 1.2 with t = 0 gives 306 and
// is stored as 255.
struct A8R8G8B8 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    o = {((w >> 16) & 0xFF) * k1_255, ((w >> 8) & 0xFF) * k1_255, (w & 0xFF) * k1_255, (w >> 24) * k1_255};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldTop(i.a, 255.0f, t) << 24 | FieldClamped(i.r, 255.0f, t, 255) << 16 |
                   FieldClamped(i.g, 255.0f, t, 255) << 8 | FieldClamped(i.b, 255.0f, t, 255));
  }
};

// The top byte is always written as 0.
struct X8R8G8B8 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    o = {((w >> 16) & 0xFF) * k1_255, ((w >> 8) & 0xFF) * k1_255, (w & 0xFF) * k1_255, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldClamped(i.r, 255.0f, t, 255) << 16 | FieldClamped(i.g, 255.0f, t, 255) << 8 |
                   FieldClamped(i.b, 255.0f, t, 255));
  }
};

// Green has 6 bits and scale 63, and red and blue have 5 bits. Red is on top, so only Store16's
// cut to 16 bits bounds it.
struct R5G6B5 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load16(p);
    o = {(w >> 11) * k1_31, ((w >> 5) & 0x3F) * k1_63, (w & 0x1F) * k1_31, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldTop(i.r, 31.0f, t) << 11 | FieldClamped(i.g, 63.0f, t, 63) << 5 |
                   FieldClamped(i.b, 31.0f, t, 31));
  }
};

// Bit 15 is always written as 0, and every field is clamped.
struct X1R5G5B5 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load16(p);
    o = {((w >> 10) & 0x1F) * k1_31, ((w >> 5) & 0x1F) * k1_31, (w & 0x1F) * k1_31, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldClamped(i.r, 31.0f, t, 31) << 10 | FieldClamped(i.g, 31.0f, t, 31) << 5 |
                   FieldClamped(i.b, 31.0f, t, 31));
  }
};

// Alpha has scale 1, so its bit is set only when a + t reaches 1. It decodes back as exactly 0 or
// 1.
struct A1R5G5B5 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load16(p);
    o = {((w >> 10) & 0x1F) * k1_31, ((w >> 5) & 0x1F) * k1_31, (w & 0x1F) * k1_31,
         static_cast<float>(w >> 15)};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldTop(i.a, 1.0f, t) << 15 | FieldClamped(i.r, 31.0f, t, 31) << 10 |
                   FieldClamped(i.g, 31.0f, t, 31) << 5 | FieldClamped(i.b, 31.0f, t, 31));
  }
};

struct A4R4G4B4 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load16(p);
    o = {((w >> 8) & 0xF) * k1_15, ((w >> 4) & 0xF) * k1_15, (w & 0xF) * k1_15, (w >> 12) * k1_15};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldTop(i.a, 15.0f, t) << 12 | FieldClamped(i.r, 15.0f, t, 15) << 8 |
                   FieldClamped(i.g, 15.0f, t, 15) << 4 | FieldClamped(i.b, 15.0f, t, 15));
  }
};

struct X4R4G4B4 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load16(p);
    o = {((w >> 8) & 0xF) * k1_15, ((w >> 4) & 0xF) * k1_15, (w & 0xF) * k1_15, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldClamped(i.r, 15.0f, t, 15) << 8 | FieldClamped(i.g, 15.0f, t, 15) << 4 |
                   FieldClamped(i.b, 15.0f, t, 15));
  }
};

// Blue has only 2 bits, so it uses scale 3 and k1_3, where red and green use 7.
struct R3G3B2 {
  static constexpr UINT kBits = 8;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = p[0];
    o = {(w >> 5) * k1_7, ((w >> 2) & 7) * k1_7, (w & 3) * k1_3, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldTop(i.r, 7.0f, t) << 5 | FieldClamped(i.g, 7.0f, t, 7) << 2 |
                             FieldClamped(i.b, 3.0f, t, 3));
  }
};

// Decoding gives black with the stored alpha, and encoding reads only alpha.
struct A8 {
  static constexpr UINT kBits = 8;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) { o = {0.0f, 0.0f, 0.0f, p[0] * k1_255}; }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldTop(i.a, 255.0f, t));
  }
};

// The colour byte is read from p[0] and alpha from p[1]. This matches Store16 putting the low byte
// first on a little-endian machine.
struct A8R3G3B2 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = p[0];
    o = {(w >> 5) * k1_7, ((w >> 2) & 7) * k1_7, (w & 3) * k1_3, p[1] * k1_255};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldTop(i.a, 255.0f, t) << 8 | FieldClamped(i.r, 7.0f, t, 7) << 5 |
                   FieldClamped(i.g, 7.0f, t, 7) << 2 | FieldClamped(i.b, 3.0f, t, 3));
  }
};

struct A2B10G10R10 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    o = {(w & 0x3FF) * k1_1023, ((w >> 10) & 0x3FF) * k1_1023, ((w >> 20) & 0x3FF) * k1_1023,
         (w >> 30) * k1_3};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldTop(i.a, 3.0f, t) << 30 | FieldClamped(i.b, 1023.0f, t, 1023) << 20 |
                   FieldClamped(i.g, 1023.0f, t, 1023) << 10 | FieldClamped(i.r, 1023.0f, t, 1023));
  }
};

// Red is the low half. Blue and alpha decode as 1, and both stored halves are clamped.
struct G16R16 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    o = {(w & 0xFFFF) * k1_65535, (w >> 16) * k1_65535, 1.0f, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldClamped(i.g, 65535.0f, t, 65535) << 16 | FieldClamped(i.r, 65535.0f, t, 65535));
  }
};

// Encoding stores the weighted luminance and ignores alpha. The weights sum to 1, so white stays
// 255.
struct L8 {
  static constexpr UINT kBits = 8;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const float l = p[0] * k1_255;
    o = {l, l, l, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldTop(Luminance(i), 255.0f, t));
  }
};

struct A8L8 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const float l = p[0] * k1_255;
    o = {l, l, l, p[1] * k1_255};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldTop(Luminance(i), 255.0f, t));
    p[1] = static_cast<BYTE>(FieldTop(i.a, 255.0f, t));
  }
};

// Alpha takes the high nibble and luminance the low nibble. Luminance is clamped so it cannot
// reach alpha.
struct A4L4 {
  static constexpr UINT kBits = 8;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const float l = (p[0] & 0xF) * k1_15;
    o = {l, l, l, (p[0] >> 4) * k1_15};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldTop(i.a, 15.0f, t) << 4 | FieldClamped(Luminance(i), 15.0f, t, 15));
  }
};

// The bytes are two's complement divided by 128, so -128 decodes to -1.0 and 127 to 0.9921875. On
// encoding, +1.0 reaches 128 and is held at 127. With t = 0.5, -1.0 gives -127.5, whose floor is
// -128, stored as 0x80. Blue decodes as 0 and alpha as 1.
struct V8U8 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeSignedColor;
  static void Decode(const BYTE* p, FloatPixel& o) {
    o = {static_cast<int8_t>(p[0]) * (1.0f / 128), static_cast<int8_t>(p[1]) * (1.0f / 128), 0.0f, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldSigned(i.r, 128.0f, t, 0xFF));
    p[1] = static_cast<BYTE>(FieldSigned(i.g, 128.0f, t, 0xFF));
  }
};

// U is the signed 5-bit field at bit 0 and V the one at bit 5, both with scale 16, so they decode
// to -1..15/16. The unsigned 6-bit field above them goes to and from alpha.
struct L6V5U5 {
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeSignedColor;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load16(p);
    o = {SignedField(w, 0, 5) * (1.0f / 16), SignedField(w, 5, 5) * (1.0f / 16), 0.0f, (w >> 10) * k1_63};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldTop(i.a, 63.0f, t) << 10 | FieldSigned(i.g, 16.0f, t, 0x1F) << 5 |
                   FieldSigned(i.r, 16.0f, t, 0x1F));
  }
};

// The unsigned third byte is carried in alpha, and the fourth byte is always written as 0.
struct X8L8V8U8 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeSignedColor;
  static void Decode(const BYTE* p, FloatPixel& o) {
    o = {static_cast<int8_t>(p[0]) * (1.0f / 128), static_cast<int8_t>(p[1]) * (1.0f / 128), 0.0f,
         p[2] * k1_255};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldSigned(i.r, 128.0f, t, 0xFF));
    p[1] = static_cast<BYTE>(FieldSigned(i.g, 128.0f, t, 0xFF));
    p[2] = static_cast<BYTE>(FieldTop(i.a, 255.0f, t));
    p[3] = 0;
  }
};

// All four channels are signed, which is why this is the only format here with kRangeSignedAll.
struct Q8W8V8U8 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeSignedAll;
  static void Decode(const BYTE* p, FloatPixel& o) {
    constexpr float k = 1.0f / 128;
    o = {static_cast<int8_t>(p[0]) * k, static_cast<int8_t>(p[1]) * k, static_cast<int8_t>(p[2]) * k,
         static_cast<int8_t>(p[3]) * k};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    p[0] = static_cast<BYTE>(FieldSigned(i.r, 128.0f, t, 0xFF));
    p[1] = static_cast<BYTE>(FieldSigned(i.g, 128.0f, t, 0xFF));
    p[2] = static_cast<BYTE>(FieldSigned(i.b, 128.0f, t, 0xFF));
    p[3] = static_cast<BYTE>(FieldSigned(i.a, 128.0f, t, 0xFF));
  }
};

// Two signed halves with scale 32768, red low. Blue decodes as 0 and alpha as 1.
struct V16U16 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeSignedColor;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    constexpr float k = 1.0f / 32768;
    o = {SignedField(w, 0, 16) * k, SignedField(w, 16, 16) * k, 0.0f, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldSigned(i.g, 32768.0f, t, 0xFFFF) << 16 | FieldSigned(i.r, 32768.0f, t, 0xFFFF));
  }
};

// U has 10 bits with scale 512. V and W have 11 bits with scale 1024. Each encoded field is masked
// to its own width before shifting, so no field overlaps another.
struct W11V11U10 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeSignedColor;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    o = {SignedField(w, 0, 10) * (1.0f / 512), SignedField(w, 10, 11) * (1.0f / 1024),
         SignedField(w, 21, 11) * (1.0f / 1024), 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldSigned(i.b, 1024.0f, t, 0x7FF) << 21 | FieldSigned(i.g, 1024.0f, t, 0x7FF) << 10 |
                   FieldSigned(i.r, 512.0f, t, 0x3FF));
  }
};

// Three signed 10-bit fields with scale 512, and a 2-bit unsigned alpha on top with scale 3.
struct A2W10V10U10 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeSignedColor;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    constexpr float k = 1.0f / 512;
    o = {SignedField(w, 0, 10) * k, SignedField(w, 10, 10) * k, SignedField(w, 20, 10) * k, (w >> 30) * k1_3};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldTop(i.a, 3.0f, t) << 30 | FieldSigned(i.b, 512.0f, t, 0x3FF) << 20 |
                   FieldSigned(i.g, 512.0f, t, 0x3FF) << 10 | FieldSigned(i.r, 512.0f, t, 0x3FF));
  }
};

// D16_LOCKABLE and the internal " L16".
struct L16 {
  // Stores the 16-bit luminance and decodes it as grey with opaque alpha.
  static constexpr UINT kBits = 16;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const float l = Load16(p) * k1_65535;
    o = {l, l, l, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p, FieldClamped(Luminance(i), 65535.0f, t, 65535));
  }
};

// Luminance is the low half and alpha the high half. Alpha is clamped as well, although it sits on
// top.
struct A16L16 {
  static constexpr UINT kBits = 32;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    const uint32_t w = Load32(p);
    const float l = (w & 0xFFFF) * k1_65535;
    o = {l, l, l, (w >> 16) * k1_65535};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store32(p, FieldClamped(i.a, 65535.0f, t, 65535) << 16 | FieldClamped(Luminance(i), 65535.0f, t, 65535));
  }
};

// Six bytes, with blue at offset 0, green at 2 and red at 4. Each channel is clamped and stored as
// its own 16-bit word.
struct R16G16B16 {
  static constexpr UINT kBits = 48;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    o = {Load16(p + 4) * k1_65535, Load16(p + 2) * k1_65535, Load16(p) * k1_65535, 1.0f};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p + 4, FieldClamped(i.r, 65535.0f, t, 65535));
    Store16(p + 2, FieldClamped(i.g, 65535.0f, t, 65535));
    Store16(p, FieldClamped(i.b, 65535.0f, t, 65535));
  }
};

// Like R16G16B16, with alpha added as a fourth word at offset 6.
struct A16R16G16B16 {
  static constexpr UINT kBits = 64;
  static constexpr DWORD kClass = kRangeUnsigned;
  static void Decode(const BYTE* p, FloatPixel& o) {
    o = {Load16(p + 4) * k1_65535, Load16(p + 2) * k1_65535, Load16(p) * k1_65535, Load16(p + 6) * k1_65535};
  }
  static void Encode(BYTE* p, const FloatPixel& i, float t) {
    Store16(p + 6, FieldClamped(i.a, 65535.0f, t, 65535));
    Store16(p + 4, FieldClamped(i.r, 65535.0f, t, 65535));
    Store16(p + 2, FieldClamped(i.g, 65535.0f, t, 65535));
    Store16(p, FieldClamped(i.b, 65535.0f, t, 65535));
  }
};

template <class F>
std::unique_ptr<PixelCodec> Make(const ImageDesc& desc) {
  return std::make_unique<PackedCodec<F>>(desc);
}

}  // namespace

// Returns nullptr for any format not listed. D3DFMT_D16_LOCKABLE and FMT_L16 share the L16 traits.
std::unique_ptr<PixelCodec> CreatePerPixelCodec(const ImageDesc& desc) {
  switch (static_cast<DWORD>(desc.Format)) {
    case D3DFMT_R8G8B8:
      return Make<R8G8B8>(desc);
    case D3DFMT_A8R8G8B8:
      return Make<A8R8G8B8>(desc);
    case D3DFMT_X8R8G8B8:
      return Make<X8R8G8B8>(desc);
    case D3DFMT_R5G6B5:
      return Make<R5G6B5>(desc);
    case D3DFMT_X1R5G5B5:
      return Make<X1R5G5B5>(desc);
    case D3DFMT_A1R5G5B5:
      return Make<A1R5G5B5>(desc);
    case D3DFMT_A4R4G4B4:
      return Make<A4R4G4B4>(desc);
    case D3DFMT_R3G3B2:
      return Make<R3G3B2>(desc);
    case D3DFMT_A8:
      return Make<A8>(desc);
    case D3DFMT_A8R3G3B2:
      return Make<A8R3G3B2>(desc);
    case D3DFMT_X4R4G4B4:
      return Make<X4R4G4B4>(desc);
    case D3DFMT_A2B10G10R10:
      return Make<A2B10G10R10>(desc);
    case D3DFMT_G16R16:
      return Make<G16R16>(desc);
    case D3DFMT_L8:
      return Make<L8>(desc);
    case D3DFMT_A8L8:
      return Make<A8L8>(desc);
    case D3DFMT_A4L4:
      return Make<A4L4>(desc);
    case D3DFMT_V8U8:
      return Make<V8U8>(desc);
    case D3DFMT_L6V5U5:
      return Make<L6V5U5>(desc);
    case D3DFMT_X8L8V8U8:
      return Make<X8L8V8U8>(desc);
    case D3DFMT_Q8W8V8U8:
      return Make<Q8W8V8U8>(desc);
    case D3DFMT_V16U16:
      return Make<V16U16>(desc);
    case D3DFMT_W11V11U10:
      return Make<W11V11U10>(desc);
    case D3DFMT_A2W10V10U10:
      return Make<A2W10V10U10>(desc);
    case D3DFMT_D16_LOCKABLE:
      return Make<L16>(desc);
    case FMT_L16:
      return Make<L16>(desc);
    case FMT_A16L16:
      return Make<A16L16>(desc);
    case FMT_R16G16B16:
      return Make<R16G16B16>(desc);
    case FMT_A16R16G16B16:
      return Make<A16R16G16B16>(desc);
    default:
      return nullptr;
  }
}

}  // namespace zentu
