// Reference images: pictures kept as committed 8-bit RGB PNG files and compared channel by channel
// with what a test renders, within one tolerance for every rendering test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentu::test {

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
  uint32_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool ReadPngImage(const std::string& path, Image* image);
bool WritePngImage(const std::string& path, const Image& image);  // RGB; alpha is left out

// Compares with the PNG file at `path`, or writes it there when ZENTU_UPDATE_REFERENCES=1. A
// mismatch is a test failure, and the rendered image is left in the test temporary folder as
// `name`.actual.png.
void ExpectMatchesReferenceFile(const Image& image, const std::string& path, const std::string& name);

}  // namespace zentu::test
