// DIB data (a bitmap info header, colour table and pixels): uncompressed rows of 1 to 32 bits,
// bit-field masks, and the RLE8 and RLE4 run-length codes with their escapes and deltas.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "d3dx/core/checked_size.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/read_bytes.h"
#include "d3dx/tex/read_dib.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// Compression codes as read from header offset 16. Only these four are accepted; any other value
// is refused with E_NOTIMPL further down.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
// A header of at least kV4HeaderSize bytes holds all four bit-field masks at offset 40. With a
// shorter header, three masks follow the header and the pixels start 12 bytes later.
constexpr uint32_t kInfoHeaderSize = 40, kV4HeaderSize = 108;

// One accepted pairing of bit count and channel masks, mapped to the format that holds those bits
// unchanged.
struct MaskRow {
  uint32_t bits, red, green, blue, alpha;
  D3DFORMAT format;
};

// Matched exactly on all five fields, and the first match wins. With a header shorter than
// kV4HeaderSize the alpha mask stays 0, so rows with a nonzero alpha mask can only match V4 and
// later headers.
constexpr MaskRow kMaskRows[] = {
    {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
    {32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
};

// Offsets in refusals count from the start of the file, which for a BMP is 14 bytes before the DIB.
RefusalAt At(uint64_t base, uint64_t offset) {
  return RefusalAt::AtByte(base + offset);
}

// DIB rows are padded to a multiple of 4 bytes. For example, 5 becomes 8 and 8 stays 8.
uint64_t RoundUp4(uint64_t v) {
  return (v + 3) & ~uint64_t(3);
}

// Decodes RLE8 (4 bits false) or RLE4 codes into one index byte per pixel, bottom row first.
// Encoders also encode a row's padding, so runs may reach `rowLimit` (the padded row in pixels) and are
// clipped at the width; runs and deltas past the padded row or out of the image are refused.
HRESULT DecodeRle(DecodedImage& image, const BYTE* data, size_t size, size_t pos, bool fourBits,
                  uint64_t rowLimit, uint64_t base) {
  const uint64_t width = image.width;
  // DIB rows are stored bottom row first, so decoding starts at the last row of the buffer and
  // moves toward row 0.
  int64_t row = static_cast<int64_t>(image.height) - 1;
  uint64_t x = 0;
  while (row >= 0) {
    // Every code is two bytes. Fewer bytes left is a truncation, reported at the end of the data.
    if (size - pos < 2) return Refuse(E_FAIL, Refusal::Truncated, At(base, size));
    const size_t codeAt = pos;
    const uint32_t first = data[pos], second = data[pos + 1];
    pos += 2;
    BYTE* out = image.pixels + static_cast<uint64_t>(row) * image.rowPitch;
    if (first > 0) {
      if (x + first > rowLimit) return Refuse(E_FAIL, Refusal::DibRunPastRow, At(base, codeAt));
      // Pixels past the width fall in padding and are dropped. Example: RLE8 with width 5 has a
      // padded row of 8 pixels. At x 3, a run of 4 passes the limit (7 <= 8) but only 2 pixels are
      // written.
      const uint64_t shown = x < width ? std::min<uint64_t>(first, width - x) : 0;
      if (fourBits) {
        // An RLE4 run alternates the high and low nibble of its colour byte, starting with the
        // high one.
        for (uint32_t i = 0; i < shown; ++i) out[x + i] = (i & 1) ? (second & 0xF) : (second >> 4);
      } else {
        std::memset(out + x, static_cast<int>(second), shown);
      }
      // x advances by the whole run even when it was clipped, so later codes still line up with
      // the encoder's row.
      x += first;
      continue;
    }
    if (second == 0) {  // end of line
      x = 0;
      // When the last row's end of line takes row below 0, the loop ends and the image counts as
      // complete without an end-of-bitmap code.
      --row;
    } else if (second == 1) {  // end of bitmap
      return S_OK;
    } else if (second == 2) {  // delta
      if (size - pos < 2) return Refuse(E_FAIL, Refusal::Truncated, At(base, size));
      const uint32_t dx = data[pos], dy = data[pos + 1];
      pos += 2;
      if (x + dx > rowLimit) return Refuse(E_FAIL, Refusal::DibRunPastRow, At(base, codeAt));
      // A delta may not step above row 0, the top of the image in the buffer.
      if (dy > static_cast<uint64_t>(row)) {
        return Refuse(E_FAIL, Refusal::DibDeltaPastImage, At(base, codeAt));
      }
      x += dx;
      row -= dy;
    } else {  // absolute run of `second` pixels, its bytes padded to an even count
      const uint32_t count = second;
      // RLE4 packs two pixels a byte, so a count of 5 reads 3 bytes.
      const size_t bytes = fourBits ? (count + 1) / 2 : count;
      if (x + count > rowLimit) return Refuse(E_FAIL, Refusal::DibRunPastRow, At(base, codeAt));
      if (size - pos < bytes) return Refuse(E_FAIL, Refusal::Truncated, At(base, size));
      const uint64_t shown = x < width ? std::min<uint64_t>(count, width - x) : 0;
      if (fourBits) {
        for (uint32_t i = 0; i < shown; ++i) {
          const BYTE b = data[pos + i / 2];
          out[x + i] = (i & 1) ? (b & 0xF) : (b >> 4);
        }
      } else {
        std::memcpy(out + x, data + pos, shown);
      }
      x += count;
      // The data pads each absolute run to an even byte count: 3 bytes advance pos by 4.
      pos += bytes + (bytes & 1);
      // The pad byte may lie past the end. Clamping keeps `size - pos` from wrapping, and the next
      // code read is then refused as truncated.
      if (pos > size) pos = size;
    }
  }
  return S_OK;
}

}  // namespace

HRESULT ReadDibAt(DecodedImage& image, const BYTE* data, size_t size, uint64_t base) {
  // Every field below sits within the first 40 bytes, so this check must come before the reads.
  if (size < kInfoHeaderSize) return Refuse(E_FAIL, Refusal::Truncated, At(base, size));
  const uint32_t headerSize = ReadLe32(data);
  const int32_t signedWidth = static_cast<int32_t>(ReadLe32(data + 4));
  const int32_t signedHeight = static_cast<int32_t>(ReadLe32(data + 8));
  const uint32_t planes = ReadLe16(data + 12);
  const uint32_t bitCount = ReadLe16(data + 14);
  const uint32_t compression = ReadLe32(data + 16);
  const uint32_t colorsUsed = ReadLe32(data + 32);
  if (headerSize < kInfoHeaderSize) return Refuse(E_FAIL, Refusal::DibBadHeaderSize, At(base, 0));

  const bool topFirst = signedHeight < 0;
  // Widened to 64 bits so that negating INT32_MIN does not overflow.
  const int64_t height64 = topFirst ? -static_cast<int64_t>(signedHeight) : signedHeight;
  // A zero or negative width reaches the size check as 0 rather than as a huge unsigned value.
  if (HRESULT hr = CheckImageSize(signedWidth > 0 ? static_cast<uint64_t>(signedWidth) : 0,
                                  static_cast<uint64_t>(height64), 1, 4);
      FAILED(hr)) {
    return hr;
  }
  const uint32_t width = static_cast<uint32_t>(signedWidth);
  const uint32_t height = static_cast<uint32_t>(height64);

  uint64_t colorCount = colorsUsed;
  // A colour-used count of 0 means a full table for palette bit counts: 2, 16 or 256 entries for
  // 1, 4 or 8 bits.
  if (bitCount <= 8 && colorsUsed == 0) colorCount = uint64_t(1) << bitCount;
  const uint64_t tableEnd = headerSize + 4 * colorCount;  // both below 2^35: no overflow
  if (tableEnd > size) return Refuse(E_FAIL, Refusal::Truncated, At(base, size));

  if (planes != 1) return Refuse(E_FAIL, Refusal::DibBadPlanes, At(base, 12));
  // Only uncompressed and bit-field data may be stored top row first.
  if (topFirst && compression != kBiRgb && compression != kBiBitfields) {
    return Refuse(E_FAIL, Refusal::DibTopDownCompressed, At(base, 16));
  }

  D3DFORMAT format = D3DFMT_UNKNOWN;
  uint64_t pixelStart = tableEnd;
  if (compression == kBiRgb || compression == kBiRle8 || compression == kBiRle4) {
    switch (bitCount) {
      case 1:
      case 4:
      case 8:
        // The palette bit counts are all expanded to one index byte per pixel.
        format = D3DFMT_P8;
        break;
      case 16:
        format = D3DFMT_X1R5G5B5;
        break;
      case 24:
        format = D3DFMT_R8G8B8;
        break;
      case 32:
        format = D3DFMT_X8R8G8B8;
        break;
      default:
        return Refuse(E_FAIL, Refusal::DibBadBitCount, At(base, 14));
    }
    // The run-length decoders write one index per pixel: any other bit count would be misread.
    if ((compression == kBiRle8 && bitCount != 8) || (compression == kBiRle4 && bitCount != 4)) {
      return Refuse(E_FAIL, Refusal::DibBadBitCount, At(base, 14));
    }
  } else if (compression == kBiBitfields) {
    uint32_t masks[4] = {0, 0, 0, 0};
    if (headerSize >= kV4HeaderSize) {
      // These reads stay in bounds because tableEnd, at least headerSize, was already checked
      // against size.
      for (int i = 0; i < 4; ++i) masks[i] = ReadLe32(data + 40 + 4 * i);
    } else {
      if (headerSize + uint64_t(12) > size) return Refuse(E_FAIL, Refusal::Truncated, At(base, size));
      for (int i = 0; i < 3; ++i) masks[i] = ReadLe32(data + headerSize + 4 * i);
      pixelStart += 12;
    }
    for (const MaskRow& r : kMaskRows) {
      if (r.bits == bitCount && r.red == masks[0] && r.green == masks[1] && r.blue == masks[2] &&
          r.alpha == masks[3]) {
        format = r.format;
        break;
      }
    }
    // The refusal points at offset 40, where a V4 header keeps its masks.
    if (format == D3DFMT_UNKNOWN) return Refuse(E_FAIL, Refusal::DibBadMasks, At(base, 40));
  } else {
    return Refuse(E_NOTIMPL, Refusal::DibUnknownCompression, At(base, 16));
  }

  if (format == D3DFMT_P8) {
    if (HRESULT hr = AllocatePalette(image); FAILED(hr)) return hr;
    // Indices are single bytes, so entries past 256 can never be used.
    const uint64_t entries = colorCount < 256 ? colorCount : 256;  // the rest of a long table is unused
    const BYTE* table = data + headerSize;
    for (uint64_t i = 0; i < entries; ++i) {
      // Table entries are stored blue, green, red, reserved. Every entry is made opaque.
      image.palette[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i], 255};
    }
  }

  // Bytes a source row uses before padding. For example, 1 bit at width 10 gives 2 bytes, 4 bits
  // at width 5 gives 3, and 24 bits at width 5 gives 15, with a stride of 16.
  const uint64_t sourceRowBytes = bitCount == 1   ? (uint64_t(width) + 7) / 8
                                  : bitCount == 4 ? (uint64_t(width) + 1) / 2
                                                  : bitCount / 8 * uint64_t(width);
  const uint64_t sourceStride = RoundUp4(sourceRowBytes);
  // Output rows hold one byte per pixel for 1 and 4 bits, and the source bytes unchanged
  // otherwise.
  const uint64_t rowBytes = bitCount <= 4 ? width : bitCount / 8 * uint64_t(width);
  image.format = format;
  image.width = width;
  image.height = height;
  image.depth = 1;
  image.rowPitch = static_cast<UINT>(RoundUp4(rowBytes));  // at most 4 x kMaxImageSide
  image.slicePitch = 0;

  const bool runLength = compression == kBiRle8 || compression == kBiRle4;
  if (!runLength) {
    // Every row must be present; the last row's padding may be missing.
    const uint64_t needed = sourceStride * (height - 1) + sourceRowBytes;
    // pixelStart can pass size through the extra 12 mask bytes, so it is compared first to keep
    // the subtraction from wrapping.
    if (pixelStart > size || size - pixelStart < needed) {
      return Refuse(E_FAIL, Refusal::Truncated, At(base, size));
    }
    // For 8 bits and more, the output pitch equals the source stride and the rows are already in
    // order, so the image points into `data`. The caller's buffer must then outlive the image.
    if (topFirst && bitCount >= 8) {
      image.pixels = const_cast<BYTE*>(data + pixelStart);  // used in place, never written
      image.ownsPixels = false;
      return S_OK;
    }
  }

  uint64_t bufferBytes = 0;
  if (!CheckedMul(image.rowPitch, height, bufferBytes)) {
    return Refuse(E_FAIL, Refusal::SizeOverflow, At(base, 8));
  }
  if (HRESULT hr = AllocatePixels(image, bufferBytes, runLength); FAILED(hr)) return hr;
  if (runLength) {
    // Run-length data had no earlier length check, so its start is checked here.
    if (pixelStart > size) return Refuse(E_FAIL, Refusal::Truncated, At(base, size));
    return DecodeRle(image, data, size, static_cast<size_t>(pixelStart), compression == kBiRle4,
                     sourceStride * 8 / bitCount, base);
  }

  const BYTE* source = data + pixelStart;
  for (uint32_t y = 0; y < height; ++y, source += sourceStride) {
    // Bottom-up files store the last image row first, so source row 0 goes to output row height -
    // 1.
    BYTE* out = image.pixels + uint64_t(topFirst ? y : height - 1 - y) * image.rowPitch;
    if (bitCount == 1) {
      // The most significant bit is the leftmost pixel.
      for (uint32_t i = 0; i < width; ++i) out[i] = (source[i / 8] >> (7 - i % 8)) & 1;
    } else if (bitCount == 4) {
      for (uint32_t i = 0; i < width; ++i) out[i] = (i & 1) ? (source[i / 2] & 0xF) : (source[i / 2] >> 4);
    } else {
      // This path only sees bottom-up rows at 8 bits and more, or 1- and 4-bit rows in either
      // order.
      std::memcpy(out, source, rowBytes);
    }
  }
  return S_OK;
}

HRESULT ReadDib(DecodedImage& image, const BYTE* data, size_t size) {
  // With a base of 0, refusal offsets count from the start of `data`.
  return ReadDibAt(image, data, size, 0);
}

}  // namespace zentu
