// The codec base: region set-up, threshold tables, range conversion, colour keys and the factory.
#include "d3dx/pixel/pixel_codec.h"
#include "platform/system/no_throw.h"

#include "d3dx/pixel/format_table.h"

namespace zentu {

// clang-format off
const float kRoundingThresholds[32] = {
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
};
// ThresholdRow starts at entry (row & 3) * 8 + (slice & 3) and reads four entries from there,
// which is why each row's four values are repeated. For row 1, slice 2, it reads from entry 10:
// 0.09375, 0.59375, 0.21875, 0.71875. The slice shifts the pattern sideways.
const float kDitherThresholds[32] = {
    0.96875f, 0.46875f, 0.84375f, 0.34375f, 0.96875f, 0.46875f, 0.84375f, 0.34375f,
    0.21875f, 0.71875f, 0.09375f, 0.59375f, 0.21875f, 0.71875f, 0.09375f, 0.59375f,
    0.78125f, 0.28125f, 0.90625f, 0.40625f, 0.78125f, 0.28125f, 0.90625f, 0.40625f,
    0.03125f, 0.53125f, 0.15625f, 0.65625f, 0.03125f, 0.53125f, 0.15625f, 0.65625f,
};
// clang-format on

PixelCodec::PixelCodec(const ImageDesc& desc, UINT bitsPerPixel, DWORD rangeClass)
    : Format(desc.Format),
      RangeClass(rangeClass),
      PerPixel(bitsPerPixel != 0),
      ColorKeyRaw(desc.ColorKey),
      Palettized(desc.Format == D3DFMT_P8 || desc.Format == D3DFMT_A8P8),
      Data(static_cast<BYTE*>(desc.Bits)),
      KeyColor{0, 0, 0, 0},
      Thresholds(desc.Dither ? kDitherThresholds : kRoundingThresholds),
      PaletteColors{},
      Box(desc.Region),
      OtherClass(0),
      RowPitch(desc.RowPitch),
      SlicePitch(desc.SlicePitch),
      Width(BoxWidth(desc.Region)),
      Height(BoxHeight(desc.Region)),
      Depth(BoxDepth(desc.Region)),
      RowBytes(0),
      BytesPerPixel(bitsPerPixel / 8) {
  // k scales an 8-bit channel to 0..1.
  constexpr float k = 1.0f / 255.0f;
  // The key is read as A8R8G8B8: red from bits 16-23, green from bits 8-15, blue from bits 0-7,
  // alpha from bits 24-31. A key of 0 means no key.
  if (ColorKeyRaw) {
    KeyColor = {static_cast<float>((ColorKeyRaw >> 16) & 0xFF) * k,
                static_cast<float>((ColorKeyRaw >> 8) & 0xFF) * k, static_cast<float>(ColorKeyRaw & 0xFF) * k,
                static_cast<float>(ColorKeyRaw >> 24) * k};
  }
  // Without a palette, every entry decodes as opaque white.
  if (Palettized) {
    for (unsigned i = 0; i < 256; ++i) {
      if (desc.Palette) {
        const PALETTEENTRY& e = desc.Palette[i];
        PaletteColors[i] = {static_cast<float>(e.peRed) * k, static_cast<float>(e.peGreen) * k,
                            static_cast<float>(e.peBlue) * k, static_cast<float>(e.peFlags) * k};
      } else {
        PaletteColors[i] = {1.0f, 1.0f, 1.0f, 1.0f};
      }
    }
  }
  RowBytes = BytesPerPixel * Width;
  // Per-pixel codecs move Data to the region's first pixel and rebase Box to the origin, so rows
  // and slices are region-relative. For example, 4 bytes per pixel, RowPitch 1024, Left 3 and Top
  // 2 add 12 + 2048 to Data. Block codecs keep image coordinates.
  if (PerPixel) {
    Data += static_cast<size_t>(BytesPerPixel) * desc.Region.Left +
            static_cast<size_t>(RowPitch) * desc.Region.Top +
            static_cast<size_t>(SlicePitch) * desc.Region.Front;
    Box = {0, 0, Width, Height, 0, Depth};
  }
}

PixelCodec::~PixelCodec() = default;

// The base versions do nothing; each codec overrides them.
void PixelCodec::DecodeRow(UINT, UINT, FloatPixel*) {}
void PixelCodec::EncodeRow(UINT, UINT, const FloatPixel*) {}

// Round-trips the key colour through this format once, so ApplyColorKey's exact float comparison
// matches what DecodeRow yields. Every field changed here is restored before returning.
void PixelCodec::QuantizeColorKey() {
  // Sixteen bytes hold one pixel of up to 128 bits.
  BYTE scratch[16] = {};
  BYTE* const savedData = Data;
  const UINT savedWidth = Width;
  const UINT savedRowBytes = RowBytes;
  const float* const savedThresholds = Thresholds;
  const D3DCOLOR savedKey = ColorKeyRaw;
  const DWORD savedOther = OtherClass;

  Data = scratch;
  Width = 1;
  RowBytes = BytesPerPixel;
  // Rounding thresholds keep dithering from moving the key.
  Thresholds = kRoundingThresholds;
  // With no key set, DecodeRow does not blank the key itself, and EncodeRow skips range
  // conversion.
  ColorKeyRaw = 0;
  OtherClass = 0;

  FloatPixel key = KeyColor;
  // EncodeRow expects values in this codec's range class, while KeyColor was unpacked as 0..1.
  if (RangeClass != kRangeUnsigned) ConvertRangeClass(&key, 1, kRangeUnsigned, RangeClass);
  EncodeRow(0, 0, &key);
  DecodeRow(0, 0, &KeyColor);

  Data = savedData;
  Width = savedWidth;
  RowBytes = savedRowBytes;
  Thresholds = savedThresholds;
  ColorKeyRaw = savedKey;
  OtherClass = savedOther;
}

// Call this on the destination before EncodeRow. When the classes match, nothing is allocated and
// OtherClass is left as it was. When the buffer cannot be allocated, E_OUTOFMEMORY is returned and
// OtherClass is not set.
HRESULT PixelCodec::PrepareConversion(const PixelCodec& source) {
  if (source.RangeClass == RangeClass) return D3D_OK;
  if (!TryResize(ConvertBuffer, Width)) return E_OUTOFMEMORY;
  OtherClass = source.RangeClass;
  return D3D_OK;
}

// An OtherClass of 0 means no conversion.
void PixelCodec::ConvertRange(FloatPixel* pixels, UINT count) const {
  if (OtherClass) ConvertRangeClass(pixels, count, OtherClass, RangeClass);
}

// The range is converted in a copy, so the caller's row is never modified; without a conversion
// set up, `in` is returned as is.
const FloatPixel* PixelCodec::PrepareInput(const FloatPixel* in) {
  if (!OtherClass || ConvertBuffer.size() < Width) return in;
  std::copy(in, in + Width, ConvertBuffer.begin());
  ConvertRange(ConvertBuffer.data(), Width);
  return ConvertBuffer.data();
}

// Matching pixels become transparent black.
void PixelCodec::ApplyColorKey(FloatPixel* pixels, UINT count) const {
  if (!ColorKeyRaw) return;
  for (UINT i = 0; i < count; ++i) {
    FloatPixel& p = pixels[i];
    if (p.r == KeyColor.r && p.g == KeyColor.g && p.b == KeyColor.b && p.a == KeyColor.a) p = {0, 0, 0, 0};
  }
}

void ConvertRangeClass(FloatPixel* pixels, UINT count, DWORD from, DWORD to) {
  if (from == to) return;
  const bool toUnsignedColor = to == kRangeUnsigned;
  const bool fromUnsignedColor = from == kRangeUnsigned;
  const bool fromSignedAlpha = from == kRangeSignedAll;
  const bool toSignedAlpha = to == kRangeSignedAll;
  for (UINT i = 0; i < count; ++i) {
    FloatPixel& p = pixels[i];
    if (toUnsignedColor && !fromUnsignedColor) {
      p.r = (p.r + 1.0f) * 0.5f;
      p.g = (p.g + 1.0f) * 0.5f;
      p.b = (p.b + 1.0f) * 0.5f;
    } else if (!toUnsignedColor && fromUnsignedColor) {
      p.r = p.r * 2.0f - 1.0f;
      p.g = p.g * 2.0f - 1.0f;
      p.b = p.b * 2.0f - 1.0f;
    }
    if (fromSignedAlpha && !toSignedAlpha)
      p.a = (p.a + 1.0f) * 0.5f;
    else if (!fromSignedAlpha && toSignedAlpha)
      p.a = p.a * 2.0f - 1.0f;
  }
}

std::unique_ptr<PixelCodec> CreateCodec(const ImageDesc& desc, HRESULT* failure) {
  std::unique_ptr<PixelCodec> codec;
  // Set before anything else, so a null codec returned without an exception reports E_FAIL.
  if (failure) *failure = E_FAIL;
  try {
    if (desc.Format == D3DFMT_P8 || desc.Format == D3DFMT_A8P8)
      codec = CreatePaletteCodec(desc);
    else if (IsYuvFormat(desc.Format))
      codec = CreateYuvCodec(desc);
    else if (IsDxtFormat(desc.Format))
      codec = CreateDxtCodec(desc);
    else
      codec = CreatePerPixelCodec(desc);
  } catch (...) {
    if (failure) *failure = ResultOfException();
    return nullptr;
  }
  // The key is quantized here rather than in the constructor, because it needs the final class's
  // EncodeRow and DecodeRow.
  if (codec && codec->ColorKeyRaw) codec->QuantizeColorKey();
  return codec;
}

}  // namespace zentu
