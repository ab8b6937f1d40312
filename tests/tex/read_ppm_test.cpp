// The PPM reader: plain and raw forms, comments between tokens, maximum values other than 255, the
// refusals and limits, and pixmaps written by ImageMagick and netpbm.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/refusal.h"
#include "tests/tex/image_test_util.h"

namespace zentu {
namespace {

using test::Bytes;

// Copies the characters of s into a byte buffer with no terminating zero, so a text header and raw
// sample bytes can be joined into one file.
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

HRESULT ReadPpmBytes(DecodedImage& image, const Bytes& b) {
  return ReadPpm(image, b.data(), b.size());
}

// Reads the four bytes of pixel (x, y) and packs them with the first byte lowest, so a pixel
// stored as bytes 30, 20, 10, 255 reads back as 0xFF0A141E.
uint32_t Pixel(const DecodedImage& im, uint32_t x, uint32_t y) {
  const BYTE* p = im.pixels + y * im.rowPitch + 4 * x;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

TEST(ReadPpm, RawFormTwoPixelsAfterOneSeparator) {
  // Each separator, including the two-byte CR LF, must be consumed whole as the end of the header:
  // if any byte of it were taken as data, the first sample would not be 10 and both pixels would
  // shift.
  for (const char* separator : {"\n", "\r\n", " "}) {
    SCOPED_TRACE(testing::Message() << "separator of " << std::string(separator).size() << " bytes");
    Bytes file = Text(std::string("P6 2 1 255") + separator);
    test::Append(file, {10, 20, 30, 40, 50, 60});
    DecodedImage im;
    ASSERT_EQ(ReadPpmBytes(im, file), S_OK);
    EXPECT_EQ(im.format, D3DFMT_X8R8G8B8);
    // Two pixels of 4 bytes each, with no row padding.
    EXPECT_EQ(im.rowPitch, 8u);
    EXPECT_TRUE(im.ownsPixels);
    // The file's red, green and blue of 10, 20, 30 are stored as bytes 30, 20, 10, followed by a
    // fourth byte of 255.
    EXPECT_EQ(Pixel(im, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(Pixel(im, 1, 0), 0xFF28323Cu);
  }
}

// A comment runs from # to the end of its line and may follow a token after whitespace or fill a
// whole line; tab and CR also separate tokens, and the text after the last needed sample is never
// read.
TEST(ReadPpm, PlainFormScalesByTheMaximumAndSkipsComments) {
  DecodedImage im;
  ASSERT_EQ(
      ReadPpmBytes(im,
                   Text("P3\n# made by hand\n2 # width\n1\n15\n15 7 0 # first\n# whole line\n1\t2\r3 extra")),
      S_OK);
  EXPECT_EQ(Pixel(im, 0, 0), 0xFFFF7700u);  // 15 -> 255, 7 -> 119
  // With a maximum of 15, samples 1, 2, 3 scale to 17, 34, 51, that is 0x11, 0x22, 0x33.
  EXPECT_EQ(Pixel(im, 1, 0), 0xFF112233u);
}

// With a maximum of 1, the samples 4000000000 and 7 both come out as 255 and 0 stays 0; the packed
// word shows that neither large value spilled into the green byte beside it. The raw file checks
// the same with a maximum of 15, which both 200 and 16 exceed.
TEST(ReadPpm, SamplesAboveTheMaximumStayInTheirChannel) {
  DecodedImage im;
  ASSERT_EQ(ReadPpmBytes(im, Text("P3 1 1 1 4000000000 0 7")), S_OK);
  EXPECT_EQ(Pixel(im, 0, 0), 0xFFFF00FFu);
  DecodedImage raw;
  Bytes file = Text("P6 1 1 15\n");
  test::Append(file, {200, 0, 16});
  ASSERT_EQ(ReadPpmBytes(raw, file), S_OK);
  EXPECT_EQ(Pixel(raw, 0, 0), 0xFFFF00FFu);
}

TEST(ReadPpm, RefusesBadDataWithItsReason) {
  struct Case {
    const char* name;
    std::string file;
    Refusal reason;
  };
  // The signature must be P3 or P6; a comment needs whitespace before its #; a raw file may not
  // use the maximum 65535 that the plain 16-bit case below reads; trailing whitespace does not
  // stand in for a missing sample; and a number too large to hold is refused as too large, not as
  // a bad token. The last three cases carry no pixel data, so the size checks must run before any
  // length check.
  const Case cases[] = {
      {"no signature", "P5 1 1 255 x", Refusal::PpmBadSignature},
      {"one byte", "P", Refusal::PpmBadSignature},
      {"signature only", "P6", Refusal::Truncated},
      {"letter in a number", "P3 1x 1 255 0 0 0", Refusal::PpmBadToken},
      {"comment glued to a number", "P3 1 1 255#c\n0 0 0", Refusal::PpmBadToken},
      {"zero width", "P3 0 1 255 ", Refusal::EmptyImage},
      {"zero height", "P3 1 0 255 ", Refusal::EmptyImage},
      {"zero maximum", "P3 1 1 0 0 0 0", Refusal::PpmZeroMaximum},
      {"raw maximum 65535", "P6 1 1 65535\n012345", Refusal::PpmRawMaximum},
      {"raw data short", "P6 2 1 255\n01234", Refusal::Truncated},
      {"plain data short", "P3 2 1 255 1 2 3 4 5", Refusal::Truncated},
      {"plain sample missing at the end", "P3 2 1 255 1 2 3 4 5       ", Refusal::Truncated},
      {"width past the limit", "P6 16385 1 255\n", Refusal::TooLarge},
      {"pixels past the limit", "P6 16384 4097 255\n", Refusal::TooLarge},
      {"huge number", "P6 99999999999999999999999 1 255\n", Refusal::TooLarge},
  };
  for (const Case& c : cases) {
    // Clearing first makes LastRefusal report this call's reason rather than one left by an
    // earlier case.
    ClearLastRefusal();
    DecodedImage im;
    EXPECT_EQ(ReadPpmBytes(im, Text(c.file)), E_FAIL) << c.name;
    // Comparing the reasons by name makes a failure print both of them.
    EXPECT_STREQ(RefusalName(LastRefusal()), RefusalName(c.reason)) << c.name;
  }
}

// Width and height each stop at 16384, and the pixel count stops at 16384 x 4096.
TEST(ReadPpm, SizeLimitsHoldAtTheLimitAndRefuseOnePast) {
  struct Case {
    uint32_t width, height;
    bool withinLimits;
  };
  const Case cases[] = {{16384, 1, true},  {16385, 1, false},   {1, 16384, true},
                        {1, 16385, false}, {16384, 4096, true}, {16384, 4097, false}};
  for (const Case& c : cases) {
    Bytes file = Text("P6 " + std::to_string(c.width) + " " + std::to_string(c.height) + " 255\n");
    // The largest image would need 192 MB of samples: within the limits, a short file is refused
    // only for its length, after the size checks passed.
    if (c.withinLimits && c.height == 1) file.resize(file.size() + uint64_t(c.width) * c.height * 3, 7);
    ClearLastRefusal();
    DecodedImage im;
    HRESULT hr = ReadPpmBytes(im, file);
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    if (!c.withinLimits) {
      EXPECT_EQ(LastRefusal(), Refusal::TooLarge);
    } else if (c.height == 1) {
      EXPECT_EQ(hr, S_OK);
    } else {
      EXPECT_EQ(LastRefusal(), Refusal::Truncated);
    }
  }
}

TEST(ReadPpm, EveryPrefixFailsCleanlyOrDecodes) {
  // A header with a comment and a CR LF ending, followed by the 18 samples that a 3 x 2 raw image
  // needs.
  Bytes raw = Text("P6\n# c\n3 2\n255\r\n");
  raw.resize(raw.size() + 18, 0x33);
  test::CheckEveryPrefix(raw, ReadPpm);
  // A 2 x 2 plain image with a maximum of 99 and all 12 of its samples.
  test::CheckEveryPrefix(Text("P3 2 2 # c\n 99\n1 2 3 4 5 6\n7 8 9 10 11 12\n"), ReadPpm);
}

TEST(ReadPpm, PixmapsFromImageMagickAndNetpbmMatchTheReferenceDecode) {
  test::ScratchDir dir;
  const std::string source = dir / "source.ppm", out = dir / "out.ppm";
  // One 13 x 7 source picture, fixed by its seed, feeds every case below.
  test::RunTool("/usr/bin/convert -size 13x7 -seed 5 plasma: -depth 8 '" + source + "'");
  struct Case {
    const char* name;
    std::string command;
    int tolerance;  // ImageMagick rounds where the reader truncates
  };
  // The plain 16-bit case writes a maximum of 65535, which the plain form accepts even though the
  // raw form refuses it.
  const Case cases[] = {
      {"raw", "cp '" + source + "' '" + out + "'", 0},
      {"plain", "/usr/bin/convert '" + source + "' -compress none '" + out + "'", 0},
      {"plain 16-bit", "/usr/bin/convert '" + source + "' -compress none -depth 16 '" + out + "'", 1},
      {"netpbm plain", "pnmtoplainpnm '" + source + "' > '" + out + "'", 0},
      {"netpbm raw, maximum 15", "pamdepth 15 '" + source + "' > '" + out + "'", 1},
      {"netpbm plain, maximum 1000", "pamdepth 1000 '" + source + "' | pnmtoplainpnm > '" + out + "'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RunTool(c.command);
    Bytes file = test::ReadWholeFile(out);
    Bytes reference = test::ReferenceRgba(out);
    DecodedImage im;
    ASSERT_EQ(ReadPpm(im, file.data(), file.size()), S_OK);
    ASSERT_EQ(im.width, 13u);
    ASSERT_EQ(im.height, 7u);
    Bytes decoded = test::ImageRgba(im);
    ASSERT_EQ(decoded.size(), reference.size());
    int worst = 0;
    // The bytes are promoted to int before the subtraction, so std::abs sees signed differences.
    for (size_t i = 0; i < decoded.size(); ++i) worst = std::max(worst, std::abs(decoded[i] - reference[i]));
    EXPECT_LE(worst, c.tolerance);
  }
}

}  // namespace
}  // namespace zentu
