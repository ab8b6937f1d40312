// Reference images: rendered headless, stored as 8-bit RGB PNGs, compared channel by channel.
// Tolerance: a pixel differs when any of its red, green or blue channels is more than
// kChannelTolerance away; an image matches when at most kDifferingShare of its pixels differ.
// The same Mesa build renders bit for bit the same; the slack absorbs other Mesa versions.
#include "tests/support/reference_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zentu::test {
namespace {

// Reads and writes 8-bit RGB PNGs through libpng and checks a rendered Image against one kept on
// disk. ExpectMatchesReferenceFile either rewrites the reference with WritePngImage when the
// update switch is on, or loads it with ReadPngImage, requires equal sizes and counts the pixels
// whose worst RGB channel is more than the tolerance away. When the share of such pixels is too
// high, the test fails and the rendered image is saved in the test temporary folder. Alpha takes
// no part: it is dropped on write and never compared.
constexpr int kChannelTolerance = 3;
constexpr double kDifferingShare = 0.01;

// Only the exact text "1" turns updating on; an unset variable, an empty value or any other text
// compares instead.
bool updating() {
  const char* value = std::getenv("ZENTU_UPDATE_REFERENCES");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Byte c of the pixel, counted from the low end: with 0xAARRGGBB, 0 is blue, 1 green and 2 red,
// and callers stop below 3 so alpha is skipped.
int channel(uint32_t pixel, int c) {
  return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}

}  // namespace

bool WritePngImage(const std::string& path, const Image& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  bool ok = false;
  // libpng reports errors by jumping back here with a nonzero result, which leaves ok false while
  // the cleanup below still runs.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) {
      for (uint32_t x = 0; x < image.width; ++x) {
        const uint32_t p = image.at(x, y);
        // Splits 0xAARRGGBB into R, G, B bytes and drops the alpha byte.
        row[3 * x] = static_cast<uint8_t>(p >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

bool ReadPngImage(const std::string& path, Image* out) {
  Image& image = *out;
  png_image png;
  // The simplified API needs the struct zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set after the header is read, so the finish step converts any PNG type to four bytes a pixel;
  // on a little-endian host B, G, R, A read as one uint32 give the 0xAARRGGBB layout Image uses.
  png.format = PNG_FORMAT_BGRA;
  image.width = png.width;
  image.height = png.height;
  image.pixels.assign(static_cast<size_t>(png.width) * png.height, 0);
  // A row stride of 0 means rows are packed at width × 4 bytes, which matches the vector just
  // sized.
  const bool ok = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

void ExpectMatchesReferenceFile(const Image& image, const std::string& path, const std::string& name) {
  if (updating()) {
    ASSERT_TRUE(WritePngImage(path, image)) << path;
    return;
  }
  Image reference;
  ASSERT_TRUE(ReadPngImage(path, &reference)) << path << " is missing; run with ZENTU_UPDATE_REFERENCES=1";
  ASSERT_EQ(reference.width, image.width);
  ASSERT_EQ(reference.height, image.height);
  size_t differing = 0;
  int worst = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c)
      d = std::max(d, std::abs(channel(image.pixels[i], c) - channel(reference.pixels[i], c)));
    worst = std::max(worst, d);
    if (d > kChannelTolerance) ++differing;
  }
  // Example: a 100 × 50 image has 5000 pixels, so 50 differing pixels (share 0.01) still pass and
  // 51 fail.
  const double share = static_cast<double>(differing) / static_cast<double>(image.pixels.size());
  EXPECT_LE(share, kDifferingShare) << name << ": " << differing << " pixels differ, worst channel by "
                                    << worst;
  // The result of this write is ignored, because the failure is already recorded above.
  if (share > kDifferingShare) WritePngImage(::testing::TempDir() + name + ".actual.png", image);
}

}  // namespace zentu::test
