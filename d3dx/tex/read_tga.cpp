// TGA files: colour-mapped, true-colour and grey images, uncompressed or run-length packets, stored
// bottom or top row first and left to right or right to left.
#include <cstring>

#include "d3dx/core/checked_size.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/read_bytes.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// The fixed TGA header is 18 bytes, followed in order by the ID field, the colour map and the
// pixel data.
constexpr size_t kHeaderSize = 18;

// A 15-bit depth yields a format with no alpha, while 16 treats the top bit as alpha. Any other
// depth returns D3DFMT_UNKNOWN, which callers turn into a refusal.
D3DFORMAT TrueColorFormat(uint32_t bits) {
  switch (bits) {
    case 15:
      return D3DFMT_X1R5G5B5;
    case 16:
      return D3DFMT_A1R5G5B5;
    case 24:
      return D3DFMT_R8G8B8;
    case 32:
      return D3DFMT_A8R8G8B8;
    default:
      return D3DFMT_UNKNOWN;
  }
}

// Scales a 5-bit channel to 8 bits by shifting it up three places and copying its top two bits
// into the low bits: 31 gives 248 + 7 = 255, 16 gives 128 + 4 = 132, and 0 stays 0.
BYTE Widen5(uint32_t c) {
  return static_cast<BYTE>(c * 8 + c / 4);
}

}  // namespace

// On success, image.pixels either points straight into `data` (ownsPixels false), so `data` must
// outlive the image, or owns a decoded copy.
HRESULT ReadTga(DecodedImage& image, const BYTE* data, size_t size) {
  if (size < kHeaderSize) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
  const uint32_t idLength = data[0];
  const uint32_t mapType = data[1];
  const uint32_t imageType = data[2];
  // The 16-bit fields are little-endian; bytes 8 to 11 are never read.
  const uint32_t mapFirst = ReadLe16(data + 3);
  const uint32_t mapLength = ReadLe16(data + 5);
  const uint32_t mapEntryBits = data[7];
  const uint32_t width = ReadLe16(data + 12);
  const uint32_t height = ReadLe16(data + 14);
  const uint32_t pixelBits = data[16];
  const uint32_t descriptor = data[17];
  if (mapType > 1) return Refuse(E_FAIL, Refusal::TgaBadColorMapType, RefusalAt::AtByte(1));
  // Only bits 0, 1 and 3 may be set, so types 0 to 3 and 8 to 11 pass here; 0 and 8 are then
  // refused by the switch below.
  if (imageType & 0xF4) return Refuse(E_FAIL, Refusal::TgaBadImageType, RefusalAt::AtByte(2));
  if (HRESULT hr = CheckImageSize(width, height, 1, 12); FAILED(hr)) return hr;

  D3DFORMAT mapFormat = D3DFMT_UNKNOWN;
  // A present map must have a known entry depth even for true-colour images, because its bytes are
  // still skipped using that depth.
  if (mapType == 1) {
    mapFormat = TrueColorFormat(mapEntryBits);
    if (mapFormat == D3DFMT_UNKNOWN)
      return Refuse(E_FAIL, Refusal::TgaBadColorMapEntry, RefusalAt::AtByte(7));
  }
  D3DFORMAT format = D3DFMT_UNKNOWN;
  // The low two bits choose the kind: 1 colour-mapped (8-bit indices only), 2 true-colour, 3 grey
  // (8-bit only).
  switch (imageType & 3) {
    case 1:
      if (mapType != 1) return Refuse(E_FAIL, Refusal::TgaMissingColorMap, RefusalAt::AtByte(1));
      if (pixelBits == 8) format = D3DFMT_P8;
      break;
    case 2:
      format = TrueColorFormat(pixelBits);
      break;
    case 3:
      if (pixelBits == 8) format = D3DFMT_L8;
      break;
    default:
      return Refuse(E_FAIL, Refusal::TgaBadImageType, RefusalAt::AtByte(2));
  }
  // Reached, for example, by a 16-bit colour-mapped image or 24-bit grey.
  if (format == D3DFMT_UNKNOWN) return Refuse(E_FAIL, Refusal::TgaBadPixelDepth, RefusalAt::AtByte(16));
  const bool runLength = (imageType & 8) != 0;
  // Rounds bits up to whole bytes: 15 bits take 2 bytes.
  const uint32_t pixelBytes = (pixelBits + 7) / 8;
  const uint32_t entryBytes = (mapEntryBits + 7) / 8;
  // Descriptor bit 5 set means the top row comes first; bit 4 set means pixels run right to left.
  const bool topFirst = (descriptor & 0x20) != 0;
  const bool rightToLeft = (descriptor & 0x10) != 0;

  size_t pos = kHeaderSize;
  // Written as size - pos so the check cannot overflow; pos never exceeds size here.
  if (size - pos < idLength) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
  pos += idLength;
  const size_t mapBytes = size_t(mapLength) * entryBytes;
  if (size - pos < mapBytes) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
  const BYTE* map = data + pos;
  pos += mapBytes;

  if (format == D3DFMT_P8) {
    // Both values are at most 65535, so the sum cannot wrap; for example, first 250 with length 10
    // is refused.
    if (mapFirst + mapLength > 256) return Refuse(E_FAIL, Refusal::TgaColorMapRange, RefusalAt::AtByte(3));
    if (HRESULT hr = AllocatePalette(image); FAILED(hr)) return hr;
    for (uint32_t i = 0; i < mapLength; ++i) {
      const BYTE* e = map + size_t(i) * entryBytes;
      PALETTEENTRY& p = image.palette[mapFirst + i];
      // 15- and 16-bit entries pack red, green and blue as 5 bits each, with bit 15 as alpha for
      // 16 bits. For example, w = 0x801F gives red 0, green 0, blue 255 and alpha 255.
      if (mapEntryBits <= 16) {
        const uint32_t w = ReadLe16(e);
        p = {Widen5((w >> 10) & 31), Widen5((w >> 5) & 31), Widen5(w & 31),
             static_cast<BYTE>(mapEntryBits == 15 ? 255 : 255 * (w >> 15))};
      } else {
        // Wider entries are stored blue, green, red, then alpha, so the bytes are swapped into the
        // entry's red, green, blue order.
        p = {e[2], e[1], e[0], static_cast<BYTE>(mapEntryBits == 32 ? e[3] : 255)};
      }
    }
  }

  const uint64_t pixels = uint64_t(width) * height;  // within kMaxImagePixels
  const uint64_t imageBytes = pixels * pixelBytes;
  const uint64_t rowBytes = uint64_t(width) * pixelBytes;
  const size_t remaining = size - pos;
  // Each packet of up to 128 pixels takes a header byte and at least one pixel value.
  const uint64_t leastBytes = runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : imageBytes;
  if (remaining < leastBytes) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));

  image.format = format;
  image.width = width;
  image.height = height;
  image.depth = 1;
  image.rowPitch = static_cast<UINT>(rowBytes);
  image.slicePitch = 0;
  // Pixels are used in place only when the file layout already matches the output: uncompressed,
  // top row first, left to right.
  if (!runLength && topFirst && !rightToLeft) {
    image.pixels = const_cast<BYTE*>(data + pos);  // used in place, never written
    image.ownsPixels = false;
    return S_OK;
  }
  if (HRESULT hr = AllocatePixels(image, imageBytes, false); FAILED(hr)) return hr;

  // A packet may run on past the end of a row: its pixels continue on the next row.
  uint32_t packetLeft = 0;
  // Packet state lives outside the row loop so that a packet can span rows.
  bool repeat = false;
  const BYTE* value = nullptr;
  for (uint32_t y = 0; y < height; ++y) {
    // Bottom-first files fill the buffer from the last row upward.
    BYTE* row = image.pixels + uint64_t(topFirst ? y : height - 1 - y) * rowBytes;
    if (!runLength) {
      // Uncompressed rows are read in file order; the check before allocation guarantees
      // imageBytes are present.
      const BYTE* source = data + pos + uint64_t(y) * rowBytes;
      if (!rightToLeft) {
        std::memcpy(row, source, rowBytes);
      } else {
        for (uint32_t x = 0; x < width; ++x) {
          // Mirrors each row: source pixel x goes to column width - 1 - x.
          std::memcpy(row + uint64_t(width - 1 - x) * pixelBytes, source + uint64_t(x) * pixelBytes,
                      pixelBytes);
        }
      }
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      // Header byte: the low 7 bits plus one give 1 to 128 pixels, and the top bit means repeat.
      // For example, 0x83 gives four copies of one value, and 0x03 gives four literal values.
      if (packetLeft == 0) {
        if (pos >= size) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
        const BYTE header = data[pos++];
        packetLeft = (header & 0x7F) + 1u;
        repeat = (header & 0x80) != 0;
        // Clearing the value makes a repeat packet read its single value at its first pixel.
        value = nullptr;
      }
      // Raw packets read a new value for every pixel; repeat packets read once and reuse it.
      if (!repeat || !value) {
        // Each read is checked, because leastBytes only bounds the minimum a packed image needs.
        if (size - pos < pixelBytes) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
        value = data + pos;
        pos += pixelBytes;
      }
      --packetLeft;
      std::memcpy(row + uint64_t(rightToLeft ? width - 1 - x : x) * pixelBytes, value, pixelBytes);
    }
  }
  // Bytes after the last pixel, and any unused remainder of the final packet, are ignored.
  return S_OK;
}

}  // namespace zentu
