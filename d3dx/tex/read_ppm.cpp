// Portable pixmaps: the plain ("P3", decimal text samples) and raw ("P6", one byte per sample)
// forms, with comments between any two tokens and samples scaled from the file's maximum to 255.
#include <algorithm>

#include "d3dx/tex/decoded_image.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

bool IsSpace(BYTE c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads decimal tokens with white space and "#" comments between them.
class TokenReader {
 public:
  TokenReader(const BYTE* data, size_t size, size_t pos) : data_(data), size_(size), pos_(pos) {}

  // S_OK with the token's value (saturated at 2^32, which every limit refuses); E_FAIL when the data
  // ends before a token or a token holds a character other than a digit.
  HRESULT Next(uint64_t& value) {
    for (;;) {
      while (pos_ < size_ && IsSpace(data_[pos_])) ++pos_;
      if (pos_ < size_ && data_[pos_] == '#') {
        while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
        if (pos_ < size_) ++pos_;
        continue;
      }
      break;
    }
    if (pos_ >= size_) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(pos_));
    value = 0;
    for (; pos_ < size_ && !IsSpace(data_[pos_]); ++pos_) {
      const BYTE c = data_[pos_];
      if (c < '0' || c > '9') return Refuse(E_FAIL, Refusal::PpmBadToken, RefusalAt::AtByte(pos_));
      value = std::min<uint64_t>(value * 10 + (c - '0'), uint64_t(1) << 32);
    }
    return S_OK;
  }

  size_t Position() const { return pos_; }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_;
};

// Scaled in 64 bits and capped at 255, so a sample above the maximum never reaches another channel.
uint32_t Scale(uint64_t sample, uint64_t maximum) {
  return static_cast<uint32_t>(std::min<uint64_t>(sample * 255 / maximum, 255));
}

}  // namespace

HRESULT ReadPpm(DecodedImage& image, const BYTE* data, size_t size) {
  if (size < 2 || data[0] != 'P' || (data[1] != '3' && data[1] != '6')) {
    return Refuse(E_FAIL, Refusal::PpmBadSignature, RefusalAt::AtByte(0));
  }
  if (size < 3) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
  const bool plain = data[1] == '3';
  TokenReader tokens(data, size, 2);
  uint64_t width = 0, height = 0, maximum = 0;
  if (HRESULT hr = tokens.Next(width); FAILED(hr)) return hr;
  if (HRESULT hr = tokens.Next(height); FAILED(hr)) return hr;
  if (HRESULT hr = CheckImageSize(width, height, 1, tokens.Position()); FAILED(hr)) return hr;
  if (HRESULT hr = tokens.Next(maximum); FAILED(hr)) return hr;
  if (maximum == 0) return Refuse(E_FAIL, Refusal::PpmZeroMaximum, RefusalAt::AtByte(tokens.Position()));
  if (!plain && maximum > 255) {
    return Refuse(E_FAIL, Refusal::PpmRawMaximum, RefusalAt::AtByte(tokens.Position()));
  }

  // The samples must fit in the bytes left before the buffer is made: three bytes a pixel raw, and at
  // least a digit and a separator a sample (none after the last) plain.
  const uint64_t pixels = width * height;  // within kMaxImagePixels
  size_t pos = tokens.Position();
  if (!plain) {
    if (pos < size && data[pos] == '\r' && size - pos > 1) ++pos;
    if (pos < size) ++pos;
  }
  const uint64_t leastBytes = plain ? pixels * 6 - 1 : pixels * 3;
  if (size - pos < leastBytes) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));

  if (HRESULT hr = AllocatePixels(image, pixels * 4, false); FAILED(hr)) return hr;
  image.format = D3DFMT_X8R8G8B8;
  image.width = static_cast<UINT>(width);
  image.height = static_cast<UINT>(height);
  image.depth = 1;
  image.rowPitch = static_cast<UINT>(width * 4);
  image.slicePitch = 0;

  auto* out = reinterpret_cast<uint8_t*>(image.pixels);
  for (uint64_t i = 0; i < pixels; ++i, out += 4) {
    uint64_t rgb[3];
    if (plain) {
      for (uint64_t& sample : rgb) {
        if (HRESULT hr = tokens.Next(sample); FAILED(hr)) return hr;
      }
    } else {
      for (int c = 0; c < 3; ++c) rgb[c] = data[pos++];
    }
    out[0] = static_cast<uint8_t>(Scale(rgb[2], maximum));
    out[1] = static_cast<uint8_t>(Scale(rgb[1], maximum));
    out[2] = static_cast<uint8_t>(Scale(rgb[0], maximum));
    out[3] = 255;
  }
  return S_OK;
}

}  // namespace zentu
