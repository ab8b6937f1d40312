// A small DDS writer for the reader and loader tests.
#pragma once

#include <string>

#include "tests/tex/image_test_util.h"

namespace zentu::test {

// Builds DDS files in memory for the tests. DdsSpec holds the header fields a test may set.
// MakeDds writes the magic, a 124-byte header with those fields at their offsets, and then
// dataBytes of a counting pattern. DxtSpec fills a spec for a four-character compressed format.
struct DdsSpec {
  uint32_t flags = 0x1007, width = 4, height = 4, depth = 0, mipCount = 0;
  uint32_t pfFlags = 0x40, fourCc = 0, bitCount = 32, red = 0xFF0000, green = 0xFF00, blue = 0xFF, alpha = 0;
  uint32_t pfSize = 32, caps2 = 0;
  size_t dataBytes = 0;  // bytes after the header (palette and levels), filled with a counting pattern
};

// Packs four characters little-endian, with the first character in the lowest byte, as they appear
// in the file.
inline uint32_t FourCc(const char* s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

inline Bytes MakeDds(const DdsSpec& s) {
  Bytes b = {'D', 'D', 'S', ' '};
  PutLe32(b, 124);
  PutLe32(b, s.flags);
  PutLe32(b, s.height);
  PutLe32(b, s.width);
  PutLe32(b, 0);
  PutLe32(b, s.depth);
  PutLe32(b, s.mipCount);
  b.resize(76, 0);
  for (uint32_t v : {s.pfSize, s.pfFlags, s.fourCc, s.bitCount, s.red, s.green, s.blue, s.alpha})
    PutLe32(b, v);
  PutLe32(b, 0x1000);
  PutLe32(b, s.caps2);
  b.resize(128, 0);
  // Byte i is i × 7 truncated, so byte 40 is 280 mod 256 = 24.
  for (size_t i = 0; i < s.dataBytes; ++i) b.push_back(static_cast<uint8_t>(i * 7));
  return b;
}

inline DdsSpec DxtSpec(const char* fourCc, uint32_t width, uint32_t height, uint32_t mips, size_t dataBytes) {
  DdsSpec s;
  s.pfFlags = 0x4;
  s.fourCc = FourCc(fourCc);
  s.bitCount = s.red = s.green = s.blue = 0;
  s.width = width;
  s.height = height;
  s.mipCount = mips;
  s.dataBytes = dataBytes;
  return s;
}

}  // namespace zentu::test
