// Shared by the image reader tests: byte writers, decoded pixels as RGBA, the programs that write
// reference files, and the truncation loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <memory>

#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"

namespace zentu::test {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(Bytes& b, uint32_t v) {
  PutLe16(b, v & 0xFFFF);
  PutLe16(b, v >> 16);
}
inline void SetLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}

// The decoded pixel at (x, y) as (r, g, b, a) bytes, for the formats the readers produce.
inline uint32_t Expand(uint32_t v, unsigned bits) {
  if (bits == 0) return 255;
  uint32_t max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}

inline std::vector<uint8_t> PixelRgba(const DecodedImage& im, uint32_t x, uint32_t y) {
  const BYTE* row = im.pixels + uint64_t(y) * im.rowPitch;
  auto le16 = [&](uint32_t i) { return uint32_t(row[2 * i] | (row[2 * i + 1] << 8)); };
  uint32_t v;
  switch (im.format) {
    case D3DFMT_P8: {
      const PALETTEENTRY& e = im.palette[row[x]];
      return {e.peRed, e.peGreen, e.peBlue, e.peFlags};
    }
    case D3DFMT_L8:
      return {row[x], row[x], row[x], 255};
    case D3DFMT_R8G8B8:
      return {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
    case D3DFMT_X8R8G8B8:
      return {row[4 * x + 2], row[4 * x + 1], row[4 * x], 255};
    case D3DFMT_A8R8G8B8:
      return {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]};
    case D3DFMT_X1R5G5B5:
      v = le16(x);
      return {uint8_t(Expand((v >> 10) & 31, 5)), uint8_t(Expand((v >> 5) & 31, 5)),
              uint8_t(Expand(v & 31, 5)), 255};
    case D3DFMT_A1R5G5B5:
      v = le16(x);
      return {uint8_t(Expand((v >> 10) & 31, 5)), uint8_t(Expand((v >> 5) & 31, 5)),
              uint8_t(Expand(v & 31, 5)), uint8_t(v >> 15 ? 255 : 0)};
    case D3DFMT_R5G6B5:
      v = le16(x);
      return {uint8_t(Expand(v >> 11, 5)), uint8_t(Expand((v >> 5) & 63, 6)), uint8_t(Expand(v & 31, 5)),
              255};
    default:
      ADD_FAILURE() << "no RGBA view of format " << im.format;
      return {0, 0, 0, 0};
  }
}

inline Bytes ImageRgba(const DecodedImage& im) {
  Bytes out;
  for (uint32_t y = 0; y < im.height; ++y) {
    for (uint32_t x = 0; x < im.width; ++x) Append(out, PixelRgba(im, x, y));
  }
  return out;
}

inline Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder removed with its files when the test ends.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/zentu-tex-XXXXXX";
    path_ = mkdtemp(name) ? name : "";
  }
  ~ScratchDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string operator/(const std::string& file) const { return path_ + "/" + file; }

 private:
  std::string path_;
};

// Runs a shell command line of Debian's image tools; its standard output, or a test failure.
inline Bytes RunTool(const std::string& command) {
  Bytes out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run: " << command;
    return out;
  }
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  int status = pclose(pipe);
  if (status != 0) ADD_FAILURE() << "failed (" << status << "; scripts/install-deps test): " << command;
  return out;
}

// ImageMagick's own decode of `path` as RGBA bytes.
inline Bytes ReferenceRgba(const std::string& path) {
  return RunTool("/usr/bin/convert '" + path + "' -depth 8 rgba:-");
}

// Every prefix of `file`, each in a buffer of its own size so an over-read is caught by the address
// sanitizer, must be refused or decode into an image whose pixels all lie inside their buffer.
template <class Reader>
void CheckEveryPrefix(const Bytes& file, Reader read) {
  for (size_t len = 0; len <= file.size(); ++len) {
    std::unique_ptr<BYTE[]> copy(new BYTE[len ? len : 1]);
    std::memcpy(copy.get(), file.data(), len);
    DecodedImage image;
    HRESULT hr = read(image, copy.get(), len);
    if (hr != S_OK) {
      EXPECT_TRUE(hr == E_FAIL || hr == E_NOTIMPL) << "prefix " << len << " gave " << std::hex << hr;
      continue;
    }
    for (DecodedImage* face = &image; face; face = face->nextFace) {
      for (DecodedImage* level = face; level; level = level->nextLevel) {
        ASSERT_NE(level->pixels, nullptr) << "prefix " << len;
        ASSERT_GT(level->rowPitch, 0u) << "prefix " << len;
        if (!level->ownsPixels) {
          ASSERT_GE(level->pixels, copy.get()) << "prefix " << len;
          ASSERT_LE(level->pixels, copy.get() + len) << "prefix " << len;
        }
        // Touch the first and last byte the image claims, so the sanitizer sees one out of bounds.
        uint64_t claimed = level->slicePitch * uint64_t(level->depth);
        if (level->slicePitch == 0) {
          claimed = uint64_t(level->rowPitch) * (level->height - 1) +
                    GetPixelFormatInfo(level->format)->bitsPerPixel / 8 * uint64_t(level->width);
        }
        ASSERT_GT(claimed, 0u) << "prefix " << len;
        volatile unsigned sum = level->pixels[0];
        sum = sum + level->pixels[claimed - 1];
        if (!level->ownsPixels) {
          ASSERT_LE(level->pixels + claimed, copy.get() + len) << "prefix " << len;
        }
      }
    }
  }
}

}  // namespace zentu::test
