// The JPEG and PNG readers on files written by cjpeg, pnmtopng and convert, compared with what djpeg
// and convert decode them to; limits, refusals and cut files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"
#include "platform/system/refusal.h"
#include "tests/tex/image_tools.h"

namespace zentu {
namespace {

using made::ReadFileBytes;
using made::RunTool;
using made::ScratchDir;

// Runs the command and returns the bytes of the named file in the scratch directory, or an empty
// vector when the command fails.
std::vector<uint8_t> Made(const std::string& command, const std::string& file) {
  if (!RunTool(command)) return {};
  return ReadFileBytes(ScratchDir() + "/" + file);
}

// The samples of a binary PGM or PPM as djpeg writes it.
struct Pnm {
  unsigned width = 0, height = 0, channels = 0;
  std::vector<uint8_t> samples;
};

// Parses the header from at most the first 64 bytes: kind is the character after P, %n records
// where the header ends, and the samples begin one byte later, after the single whitespace that
// follows maxval. A header it cannot parse gives a Pnm of zero size with no samples. Only P6 gives
// three channels; any other kind is read as one, and each sample is taken as one byte whatever
// maxval says.
Pnm ReadPnm(const std::vector<uint8_t>& bytes) {
  Pnm p;
  unsigned maxval = 0;
  int used = 0;
  char kind = 0;
  const std::string text(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
  if (std::sscanf(text.c_str(), "P%c %u %u %u%n", &kind, &p.width, &p.height, &maxval, &used) != 4) return p;
  p.channels = kind == '6' ? 3 : 1;
  p.samples.assign(bytes.begin() + used + 1, bytes.end());
  return p;
}

// Our JPEG decode against djpeg's (same library, same inverse DCT): exactly equal.
void ExpectSameAsDjpeg(const DecodedImage& image, const std::string& file, const char* djpegOptions) {
  // djpeg, run with the given options, writes the reference next to the JPEG as file + ".pnm",
  // which is then parsed.
  const Pnm ref = ReadPnm(
      Made(std::string("djpeg ") + djpegOptions + " -pnm " + file + " > " + file + ".pnm", file + ".pnm"));
  ASSERT_EQ(image.width, ref.width);
  ASSERT_EQ(image.height, ref.height);
  // The sample count must match the header before any indexing, so a short reference fails here
  // instead of reading past its end.
  ASSERT_EQ(ref.samples.size(), size_t(ref.width) * ref.height * ref.channels);
  for (UINT y = 0; y < image.height; ++y) {
    for (UINT x = 0; x < image.width; ++x) {
      const uint8_t* want = &ref.samples[(size_t(y) * ref.width + x) * ref.channels];
      const BYTE* got = image.pixels + size_t(y) * image.rowPitch;
      if (ref.channels == 1) {
        ASSERT_EQ(got[x], want[0]) << x << "," << y;
      } else {
        // Colour decodes are four bytes per pixel in blue, green, red order with a fourth byte of
        // 0, while the PNM holds red, green, blue; hence the swapped indices.
        ASSERT_EQ(got[4 * x + 0], want[2]) << "blue at " << x << "," << y;
        ASSERT_EQ(got[4 * x + 1], want[1]) << "green at " << x << "," << y;
        ASSERT_EQ(got[4 * x + 2], want[0]) << "red at " << x << "," << y;
        ASSERT_EQ(got[4 * x + 3], 0) << "unused byte at " << x << "," << y;
      }
    }
  }
}

// Each test starts from a 45 by 27 colour picture and its grey counterpart, sizes that are not a
// multiple of 8 or 16, so the last blocks of each row and column are partial, and with no refusal
// recorded.
class JpegReader : public ::testing::Test {
 protected:
  void SetUp() override {
    made::WritePattern(ScratchDir() + "/colour.ppm", 45, 27, 255, true);
    made::WritePattern(ScratchDir() + "/grey.pgm", 45, 27, 255, false);
    ClearLastRefusal();
  }
};

TEST_F(JpegReader, DecodesGreyColourAndProgressiveFilesAsDjpegDoes) {
  struct Case {
    const char* name;
    const char* command;
    D3DFORMAT format;
    UINT bytesPerPixel;
  };
  const Case cases[] = {
      {"grey", "cjpeg -grayscale grey.pgm > grey.jpg", D3DFMT_L8, 1},
      {"colour", "cjpeg -quality 90 colour.ppm > colour.jpg", D3DFMT_X8R8G8B8, 4},
      {"progressive", "cjpeg -progressive colour.ppm > progressive.jpg", D3DFMT_X8R8G8B8, 4},
      {"colour 4:4:4 with restarts", "cjpeg -sample 1x1 -restart 1 colour.ppm > restart.jpg", D3DFMT_X8R8G8B8,
       4},
      {"written by convert", "convert colour.ppm -quality 80 convert.jpg", D3DFMT_X8R8G8B8, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = c.command;
    // The output file name is the last word of the command, after its final space.
    const std::string file = command.substr(command.find_last_of(" ") + 1);
    const std::vector<uint8_t> bytes = Made(command, file);
    DecodedImage image;
    ASSERT_EQ(ReadJpeg(image, bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(image.format, c.format);
    // 45 pixels at one or four bytes each, with no padding at the end of a row.
    EXPECT_EQ(image.rowPitch, 45 * c.bytesPerPixel);
    EXPECT_EQ(image.depth, 1u);
    EXPECT_TRUE(image.ownsPixels);
    ExpectSameAsDjpeg(image, file, "");
  }
}

TEST_F(JpegReader, WithoutMmxTheFastInverseTransformIsUsed) {
  const std::vector<uint8_t> bytes = Made("cjpeg -quality 60 colour.ppm > fast.jpg", "fast.jpg");
  // The variable is set only around the one call and removed before any assertion, so a failure
  // cannot leave it set for later tests; with it set, the decode must match djpeg's fast integer
  // transform exactly.
  setenv("ZENTU_DisableMMX", "1", 1);
  DecodedImage image;
  const HRESULT hr = ReadJpeg(image, bytes.data(), bytes.size());
  unsetenv("ZENTU_DisableMMX");
  ASSERT_EQ(hr, S_OK);
  ExpectSameAsDjpeg(image, "fast.jpg", "-dct fast");
}

TEST_F(JpegReader, RefusesCmykAndOtherData) {
  const std::vector<uint8_t> cmyk = Made("convert colour.ppm -colorspace CMYK cmyk.jpg", "cmyk.jpg");
  // One image is reused for every refusal below; each check reads the reason left by the call just
  // before it.
  DecodedImage image;
  EXPECT_EQ(ReadJpeg(image, cmyk.data(), cmyk.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::JpegComponents);
  const std::vector<uint8_t> png = Made("convert colour.ppm colour.png", "colour.png");
  EXPECT_EQ(ReadJpeg(image, png.data(), png.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::JpegNoSignature);
  const BYTE soiOnly[] = {0xFF, 0xD8, 0xFF};
  EXPECT_EQ(ReadJpeg(image, soiOnly, sizeof soiOnly), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::Truncated);
  // 0xFF 0x01 after the start marker makes the failure come from inside the decoder, reported as
  // JpegDecoderError, rather than from the reader's own signature or length checks.
  const BYTE badMarker[] = {0xFF, 0xD8, 0xFF, 0x01, 0xFF, 0xD9};
  EXPECT_EQ(ReadJpeg(image, badMarker, sizeof badMarker), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::JpegDecoderError);
}

// The progressive script: DC in two passes, then `refined` AC bands in two passes and the rest in one.
std::string ScanScript(int refined) {
  // Each line is a cjpeg scan: component, first and last coefficient, then the two
  // successive-approximation bits. Bands 1 to refined get a first pass and a refinement pass and
  // the rest one pass, so the total is 2 + 2 × refined + (63 − refined).
  std::string s = "0: 0 0 0 1;\n0: 0 0 1 0;\n";
  for (int k = 1; k < 64; ++k) {
    const std::string band = "0: " + std::to_string(k) + " " + std::to_string(k);
    s += k <= refined ? band + " 0 1;\n" + band + " 1 0;\n" : band + " 0 0;\n";
  }
  return s;
}

// Marker positions of a JPEG (each 0xFF followed by a marker code outside entropy data).
size_t FindMarker(const std::vector<uint8_t>& b, uint8_t code, bool last) {
  // Gives the offset of the first, or with last set the final, 0xFF-and-code pair, or npos when
  // there is none; it checks every byte, entropy data included.
  size_t found = std::string::npos;
  for (size_t i = 0; i + 1 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == code) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

TEST_F(JpegReader, ScansAreLimited) {
  const std::string script = ScanScript(35);  // 2 + 2 × 35 + 28 = 100 scans
  made::WriteFileBytes(ScratchDir() + "/s100.txt", std::vector<uint8_t>(script.begin(), script.end()));
  std::vector<uint8_t> bytes = Made("cjpeg -grayscale -scans s100.txt grey.pgm > s100.jpg", "s100.jpg");
  DecodedImage image;
  ASSERT_EQ(ReadJpeg(image, bytes.data(), bytes.size()), S_OK) << "at the limit";
  image.Clear();
  // One scan more: the last scan again (the decoder only warns about the repeat).
  const size_t lastScan = FindMarker(bytes, 0xDA, true), end = FindMarker(bytes, 0xD9, true);
  ASSERT_LT(lastScan, end);
  // Copies the bytes from the last start-of-scan marker up to the end marker and inserts them just
  // before the end marker, giving 101 scans.
  bytes.insert(bytes.begin() + end, bytes.begin() + lastScan, bytes.begin() + end);
  EXPECT_EQ(ReadJpeg(image, bytes.data(), bytes.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::JpegTooManyScans);
}

TEST_F(JpegReader, SizesAreLimited) {
  // 16384 wide is read and 16385 refused; the height is then rewritten in place in the
  // start-of-frame header.
  std::vector<uint8_t> wide = Made("pgmmake 0.5 16384 1 | cjpeg -grayscale > wide.jpg", "wide.jpg");
  DecodedImage image;
  ASSERT_EQ(ReadJpeg(image, wide.data(), wide.size()), S_OK) << "16384 wide";
  EXPECT_EQ(image.width, 16384u);
  image.Clear();
  const std::vector<uint8_t> wider = Made("pgmmake 0.5 16385 1 | cjpeg -grayscale > wider.jpg", "wider.jpg");
  EXPECT_EQ(ReadJpeg(image, wider.data(), wider.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::TooLarge);
  // 16384 × 4097 pixels is one row past the pixel limit; refused before anything is allocated.
  const size_t sof = FindMarker(wide, 0xC0, false);
  ASSERT_NE(sof, std::string::npos);
  // In a baseline start-of-frame segment the marker is followed by a two-byte length and a
  // one-byte precision, so the big-endian height sits at offsets 5 and 6.
  wide[sof + 5] = 4097 >> 8;
  wide[sof + 6] = 4097 & 0xFF;
  // 16384 × 4097 = 67125248 pixels, 16384 more than 16384 × 4096 = 67108864.
  EXPECT_EQ(ReadJpeg(image, wide.data(), wide.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::TooLarge);
  // At the limit, 16384 × 4096, the size is accepted (the rows the file lacks decode as grey).
  wide[sof + 6] = 4096 & 0xFF;
  ClearLastRefusal();
  EXPECT_EQ(ReadJpeg(image, wide.data(), wide.size()), S_OK);
  EXPECT_EQ(image.height, 4096u);
  // Missing rows must not leave a refusal behind, not just return success.
  EXPECT_EQ(LastRefusal(), Refusal::None);
}

// Every prefix, in a buffer of its own size, fails cleanly or decodes a whole image.
void TruncationLoop(const std::vector<uint8_t>& bytes, HRESULT (*read)(DecodedImage&, const BYTE*, size_t)) {
  // Each prefix is copied into a vector of exactly n bytes, so any read past n leaves the
  // allocation; the empty prefix is passed as a null pointer with length 0. A success must give
  // pixels and a nonzero area, and any failure must be E_FAIL rather than another code.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<BYTE> prefix(bytes.begin(), bytes.begin() + n);
    DecodedImage image;
    const HRESULT hr = read(image, prefix.empty() ? nullptr : prefix.data(), n);
    if (SUCCEEDED(hr)) {
      EXPECT_NE(image.pixels, nullptr) << n;
      EXPECT_GT(image.width * image.height, 0u) << n;
    } else {
      EXPECT_EQ(hr, E_FAIL) << n;
    }
  }
}

TEST_F(JpegReader, EveryCutFileFailsCleanly) {
  made::WritePattern(ScratchDir() + "/small.ppm", 9, 7, 255, true);
  // A 9 by 7 picture keeps the file short, since the loop reads it once per byte; both the
  // baseline and the progressive file are cut.
  TruncationLoop(Made("cjpeg -quality 50 small.ppm > small.jpg", "small.jpg"), ReadJpeg);
  TruncationLoop(Made("cjpeg -progressive small.ppm > smallp.jpg", "smallp.jpg"), ReadJpeg);
}

class PngReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // 37 by 23 patterns: RGB at 8 and 16 bits, and grey at maxvals 1, 3, 15, 255 and 65535, which
    // the case names below use for bit depths 1, 2, 4, 8 and 16.
    made::WritePattern(ScratchDir() + "/rgb8.ppm", 37, 23, 255, true);
    made::WritePattern(ScratchDir() + "/rgb16.ppm", 37, 23, 65535, true);
    for (unsigned maxval : {1u, 3u, 15u, 255u, 65535u})
      made::WritePattern(ScratchDir() + "/grey" + std::to_string(maxval) + ".pgm", 37, 23, maxval, false);
    ClearLastRefusal();
  }
};

// convert writes gamma and chromaticity chunks unless told not to; these cases compare raw samples.
#define PLAIN "-define png:exclude-chunk=gAMA,cHRM,sRGB,bKGD,date,tIME,vpAg,tEXt,zTXt,iTXt "

TEST_F(PngReader, EveryColourTypeAndDepthDecodesAsConvertDoes) {
  struct Case {
    const char* name;
    const char* command;
    D3DFORMAT format;
  };
  // Each case writes one colour type and bit depth, plain or interlaced, with or without tRNS, and
  // compares every sample with convert's decode as 16-bit RGBA. tRNS on a grey or RGB file adds an
  // alpha channel to the format, while a palette file stays P8 with its alpha kept in the palette.
  const Case cases[] = {
      {"grey 1", "pnmtopng grey1.pgm > g1.png", D3DFMT_L8},
      {"grey 2", "pnmtopng grey3.pgm > g2.png", D3DFMT_L8},
      {"grey 4", "pnmtopng grey15.pgm > g4.png", D3DFMT_L8},
      {"grey 8", "pnmtopng grey255.pgm > g8.png", D3DFMT_L8},
      {"grey 16", "pnmtopng grey65535.pgm > g16.png", FMT_L16},
      {"rgb 8", "pnmtopng -force rgb8.ppm > c8.png", D3DFMT_X8R8G8B8},
      {"rgb 16", "pnmtopng rgb16.ppm > c16.png", FMT_R16G16B16},
      {"palette 1",
       "convert rgb8.ppm -colors 2 " PLAIN "-define png:bit-depth=1 -define png:color-type=3 p1.png",
       D3DFMT_P8},
      {"palette 2",
       "convert rgb8.ppm -colors 4 " PLAIN "-define png:bit-depth=2 -define png:color-type=3 p2.png",
       D3DFMT_P8},
      {"palette 4",
       "convert rgb8.ppm -colors 16 " PLAIN "-define png:bit-depth=4 -define png:color-type=3 p4.png",
       D3DFMT_P8},
      {"palette 8",
       "convert rgb8.ppm -colors 200 " PLAIN "-define png:bit-depth=8 -define png:color-type=3 p8.png",
       D3DFMT_P8},
      {"grey alpha 8",
       "convert grey255.pgm \\( rgb8.ppm -channel R -separate \\) -alpha off -compose copy-opacity "
       "-composite " PLAIN "-define png:color-type=4 -define png:bit-depth=8 ga8.png",
       D3DFMT_A8L8},
      {"grey alpha 16",
       "convert grey65535.pgm \\( rgb16.ppm -channel G -separate \\) -alpha off -compose copy-opacity "
       "-composite " PLAIN "-define png:color-type=4 -define png:bit-depth=16 ga16.png",
       FMT_A16L16},
      {"rgba 8",
       "convert rgb8.ppm grey255.pgm -alpha off -compose copy-opacity -composite " PLAIN
       "-define png:color-type=6 -define png:bit-depth=8 rgba8.png",
       D3DFMT_A8R8G8B8},
      {"rgba 16",
       "convert rgb16.ppm grey65535.pgm -alpha off -compose copy-opacity -composite " PLAIN
       "-define png:color-type=6 -define png:bit-depth=16 rgba16.png",
       FMT_A16R16G16B16},
      {"interlaced rgb 8", "pnmtopng -force -interlace rgb8.ppm > i8.png", D3DFMT_X8R8G8B8},
      {"interlaced grey 2", "pnmtopng -interlace grey3.pgm > i2.png", D3DFMT_L8},
      {"interlaced rgba 16",
       "convert rgb16.ppm grey65535.pgm -alpha off -compose copy-opacity -composite " PLAIN
       "-interlace PNG -define png:color-type=6 -define png:bit-depth=16 i16.png",
       FMT_A16R16G16B16},
      {"tRNS grey 8", "pnmtopng -transparent =gray61 grey255.pgm > tg8.png", D3DFMT_A8L8},
      {"tRNS grey 2", "pnmtopng -transparent =gray0 grey3.pgm > tg2.png", D3DFMT_A8L8},
      {"tRNS grey 16", "pnmtopng -transparent =gray0 grey65535.pgm > tg16.png", FMT_A16L16},
      {"tRNS rgb 8", "pnmtopng -force -transparent =rgb:00/00/00 rgb8.ppm > tc8.png", D3DFMT_A8R8G8B8},
      {"tRNS rgb 16", "pnmtopng -transparent =rgb:0000/0000/0000 rgb16.ppm > tc16.png", FMT_A16R16G16B16},
      {"tRNS palette", "convert rgb8.ppm -colors 12 -transparent black " PLAIN "PNG8:tp.png", D3DFMT_P8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = c.command;
    std::string file = command.substr(command.find_last_of(" ") + 1);
    // PNG8: names convert's output type and is not part of the file name.
    if (file.rfind("PNG8:", 0) == 0) file = file.substr(5);
    const std::vector<uint8_t> bytes = Made(command, file);
    ASSERT_FALSE(bytes.empty());
    DecodedImage image;
    ASSERT_EQ(ReadPng(image, bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.width, 37u);
    EXPECT_EQ(image.height, 23u);
    // At least, not equal: rows may carry padding past the pixels.
    EXPECT_GE(image.rowPitch, 37u * (GetPixelFormatInfo(image.format)->bitsPerPixel / 8));
    const made::Rgba16 want = made::ReferenceRgba16(file);
    const made::Rgba16 got = made::DecodedRgba16(image);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i;
    if (image.format == D3DFMT_X8R8G8B8) {
      // The first pixel's filler byte must be 0xFF here, whereas the JPEG reader writes 0 into the
      // same byte.
      EXPECT_EQ(image.pixels[3], 0xFF) << "filler byte";
    }
  }
}

TEST_F(PngReader, PaletteEntriesPastTheFileAreOpaqueWhite) {
  // A 4-colour picture: pnmtopng writes a palette of 4 entries and a tRNS entry for the keyed one.
  made::WriteFileBytes(ScratchDir() + "/four.ppm",
                       {'P', '3', '\n', '2', ' ',  '2', '\n', '2', '5', '5', '\n', '2', '5',  '5',
                        ' ', '0', ' ',  '0', '\n', '0', ' ',  '2', '5', '5', ' ',  '0', '\n', '0',
                        ' ', '0', ' ',  '2', '5',  '5', '\n', '9', ' ', '9', ' ',  '9', '\n'});
  const std::vector<uint8_t> bytes =
      Made("pnmtopng -transparent =rgb:00/ff/00 four.ppm > four.png", "four.png");
  DecodedImage image;
  ASSERT_EQ(ReadPng(image, bytes.data(), bytes.size()), S_OK);
  ASSERT_EQ(image.format, D3DFMT_P8);
  ASSERT_NE(image.palette, nullptr);
  EXPECT_TRUE(image.ownsPalette);
  // Palette alpha is kept in peFlags: 0 for green, keyed by tRNS, and 255 for red, which has no
  // tRNS value.
  const PALETTEENTRY green = image.palette[image.pixels[1]];
  EXPECT_EQ(green.peGreen, 255);
  EXPECT_EQ(green.peFlags, 0) << "the tRNS entry";
  EXPECT_EQ(image.palette[image.pixels[0]].peFlags, 255);
  // Entries 4 to 255 lie past the file's four-entry palette and come out opaque white; the image
  // owns this 256-entry palette, unlike the DDS reader's palette in place.
  for (int i = 4; i < 256; ++i) {
    const PALETTEENTRY& e = image.palette[i];
    EXPECT_TRUE(e.peRed == 255 && e.peGreen == 255 && e.peBlue == 255 && e.peFlags == 255) << i;
  }
}

TEST_F(PngReader, GammaIsCorrectedForATwoPointTwoScreenUnlessTheFileIsSrgb) {
  // File gamma 1.0: samples v become 255 (v / 255)^(1 / 2.2), to the library's rounding.
  const std::vector<uint8_t> linear = Made("pnmtopng -force -gamma 1.0 rgb8.ppm > lin.png", "lin.png");
  // convert itself corrects for gamma; the samples as stored come from the same picture without gAMA.
  ASSERT_TRUE(RunTool("pnmtopng -force rgb8.ppm > raw.png"));
  const made::Rgba16 raw = made::ReferenceRgba16("raw.png");
  DecodedImage image;
  ASSERT_EQ(ReadPng(image, linear.data(), linear.size()), S_OK);
  const made::Rgba16 got = made::DecodedRgba16(image);
  ASSERT_EQ(got.size(), raw.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // Every fourth sample is alpha, which the check leaves out.
    if (i % 4 == 3) {
      continue;
    }
    const double want = std::pow(raw[i] / 65535.0, 1 / 2.2) * 255;
    // got is 16-bit, so dividing by 257 gives back the 8-bit value (255 × 257 = 65535); the
    // tolerance of 1 covers the library's rounding.
    ASSERT_NEAR(got[i] / 257, want, 1.0) << "sample " << i;
  }
  // The same file with an sRGB chunk as well: no correction.
  image.Clear();
  std::vector<uint8_t> srgb = linear;
  // An sRGB chunk: a length of 1, the type, a rendering-intent byte of 0, then a big-endian CRC
  // over the type and data, 5 bytes.
  std::vector<uint8_t> chunk = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
  const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), &chunk[4], 5));
  for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
  srgb.insert(srgb.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
  // Offset 33 is the 8-byte signature plus IHDR's 4-byte length, 4-byte type, 13 data bytes and
  // 4-byte CRC.
  ASSERT_EQ(ReadPng(image, srgb.data(), srgb.size()), S_OK);
  EXPECT_EQ(made::DecodedRgba16(image), raw);
  // A palette file of gamma 1/2.2 keeps its colours (the exponent is 1).
  image.Clear();
  // fewraw.png holds the same 16 colours without a gAMA chunk as the reference; with a file gamma
  // of 0.45455 the exponent is 1 / (2.2 × 0.45455), about 1, so the colours must compare exactly.
  ASSERT_TRUE(RunTool("convert rgb8.ppm -colors 16 few.ppm && pnmtopng few.ppm > fewraw.png"));
  const std::vector<uint8_t> pal = Made("pnmtopng -gamma 0.45455 few.ppm > pg.png", "pg.png");
  ASSERT_EQ(ReadPng(image, pal.data(), pal.size()), S_OK);
  EXPECT_EQ(image.format, D3DFMT_P8);
  EXPECT_EQ(made::DecodedRgba16(image), made::ReferenceRgba16("fewraw.png"));
}

// Rewrites the IHDR size of a PNG and its checksum.
void SetPngSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height) {
  // Width and height are big-endian at offsets 16 and 20, after the signature and IHDR's length
  // and type. The CRC covers the 4 type bytes and the 13 data bytes from offset 12 and is stored
  // at 29, so the edited header still passes its checksum.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = uint8_t(width >> (24 - 8 * i));
    png[20 + i] = uint8_t(height >> (24 - 8 * i));
  }
  const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), &png[12], 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
}

TEST_F(PngReader, SizesAreLimited) {
  // The same limits as the JPEG reader: 16384 wide is read, 16385 refused, and 16384 × 4097
  // refused from the header alone.
  std::vector<uint8_t> wide = Made("pgmmake 0.5 16384 1 | pnmtopng > wide.png", "wide.png");
  DecodedImage image;
  ASSERT_EQ(ReadPng(image, wide.data(), wide.size()), S_OK) << "16384 wide";
  image.Clear();
  const std::vector<uint8_t> wider = Made("pgmmake 0.5 16385 1 | pnmtopng > wider.png", "wider.png");
  EXPECT_EQ(ReadPng(image, wider.data(), wider.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::TooLarge);
  SetPngSize(wide, 16384, 4097);
  ClearLastRefusal();
  EXPECT_EQ(ReadPng(image, wide.data(), wide.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::TooLarge);
  // At the limit the size passes and the reader fails only where the image data runs out.
  SetPngSize(wide, 16384, 4096);
  ClearLastRefusal();
  // The file holds the data of one row, so 4096 rows run out inside the compressed data and the
  // decoder fails with PngDecoderError rather than TooLarge.
  EXPECT_EQ(ReadPng(image, wide.data(), wide.size()), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::PngDecoderError);
}

TEST_F(PngReader, RefusesOtherDataAndCutFiles) {
  DecodedImage image;
  const BYTE jpegStart[] = {0xFF, 0xD8, 0xFF, 0xE0};
  EXPECT_EQ(ReadPng(image, jpegStart, sizeof jpegStart), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::PngNoSignature);
  // The start of the signature passes the signature test and fails when the header is read.
  const BYTE signatureStart[] = {0x89, 'P', 'N'};
  EXPECT_EQ(ReadPng(image, signatureStart, sizeof signatureStart), E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::PngDecoderError);
  made::WritePattern(ScratchDir() + "/small.ppm", 9, 7, 255, true);
  // Both a plain and an interlaced 9 by 7 file are cut at every length.
  TruncationLoop(Made("pnmtopng -force small.ppm > small.png", "small.png"), ReadPng);
  TruncationLoop(Made("pnmtopng -force -interlace small.ppm > smalli.png", "smalli.png"), ReadPng);
}

}  // namespace
}  // namespace zentu
