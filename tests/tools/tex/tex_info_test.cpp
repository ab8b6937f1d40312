// zentu-tex info on files of every reader format written by ImageMagick, netpbm and cjpeg, and on
// broken files: each file gets its line, a refusal names its reason, and the exit status says whether
// every file was read.
#include <gtest/gtest.h>

#include <string>

#include "tests/tex/image_tools.h"
#include "tests/tools/tex/tex_tool_run.h"

namespace zentu {
namespace {

using made::RunTool;
using test::RunTex;

// The pictures the fixtures are made from: a colour and a grey pattern, and a smooth 64 × 32 ramp
// whose size lets ImageMagick write DDS mip levels.
void MakeSources() {
  // Both patterns are 40 × 24, the size expected by every row of kReadable except the DDS ones,
  // and colour.ppm itself is the plain PPM row's file.
  made::WritePattern(made::ScratchDir() + "/colour.ppm", 40, 24, 255, true);
  made::WritePattern(made::ScratchDir() + "/grey.pgm", 40, 24, 255, false);
  // Every DDS fixture is made from this ramp: 64 × 32 with -define dds:mipmaps=3 gives the top
  // level plus three, the 4 levels that row expects.
  RunTool("convert -size 64x32 gradient:red-blue -depth 8 ramp.ppm");
}

// One readable fixture: the shell command that makes it in the scratch folder and info's expected
// line for it.
struct InfoCase {
  const char* name;
  const char* file;
  const char* command;   // writes `file` in the scratch folder
  const char* expected;  // the line after "FILE: "
};

// The DIB row drops a BMP's first 14 bytes with tail -c +15; the raw PPM row tries pnmtopnm and
// falls back on ppmtoppm; the plain PPM row runs true because MakeSources already wrote
// colour.ppm.
const InfoCase kReadable[] = {
    {"PNG, colour", "c.png", "pnmtopng colour.ppm > c.png",
     "40 x 24, depth 1, 1 mip level, D3DFMT_X8R8G8B8, texture, PNG file"},
    {"PNG, grey", "g.png", "pnmtopng grey.pgm > g.png",
     "40 x 24, depth 1, 1 mip level, D3DFMT_L8, texture, PNG file"},
    {"PNG, alpha", "a.png", "convert colour.ppm -alpha set -channel A -evaluate set 50% PNG32:a.png",
     "40 x 24, depth 1, 1 mip level, D3DFMT_A8R8G8B8, texture, PNG file"},
    {"JPEG, colour", "c.jpg", "cjpeg -quality 90 colour.ppm > c.jpg",
     "40 x 24, depth 1, 1 mip level, D3DFMT_X8R8G8B8, texture, JPG file"},
    {"JPEG, grey", "g.jpg", "cjpeg -grayscale grey.pgm > g.jpg",
     "40 x 24, depth 1, 1 mip level, D3DFMT_L8, texture, JPG file"},
    {"BMP, 24-bit", "c.bmp", "convert colour.ppm BMP3:c.bmp",
     "40 x 24, depth 1, 1 mip level, D3DFMT_R8G8B8, texture, BMP file"},
    {"BMP, 8-bit palette", "p.bmp", "convert colour.ppm -colors 16 -type Palette BMP3:p.bmp",
     "40 x 24, depth 1, 1 mip level, D3DFMT_P8, texture, BMP file"},
    {"DIB (a BMP without its file header)", "c.dib", "convert colour.ppm BMP3:- | tail -c +15 > c.dib",
     "40 x 24, depth 1, 1 mip level, D3DFMT_R8G8B8, texture, DIB file"},
    {"TGA, run-length with alpha", "a.tga", "convert colour.ppm -alpha set -compress RLE a.tga",
     "40 x 24, depth 1, 1 mip level, D3DFMT_A8R8G8B8, texture, TGA file"},
    {"PPM, plain", "colour.ppm", "true", "40 x 24, depth 1, 1 mip level, D3DFMT_X8R8G8B8, texture, PPM file"},
    {"PPM, raw", "raw.ppm", "pnmtopnm colour.ppm > raw.ppm || ppmtoppm < colour.ppm > raw.ppm",
     "40 x 24, depth 1, 1 mip level, D3DFMT_X8R8G8B8, texture, PPM file"},
    {"DDS, DXT1 with mip levels", "m.dds",
     "convert ramp.ppm -define dds:compression=dxt1 -define dds:mipmaps=3 m.dds",
     "64 x 32, depth 1, 4 mip levels, D3DFMT_DXT1, texture, DDS file"},
    {"DDS, DXT5", "5.dds",
     "convert ramp.ppm -alpha set -define dds:compression=dxt5 -define dds:mipmaps=0 5.dds",
     "64 x 32, depth 1, 1 mip level, D3DFMT_DXT5, texture, DDS file"},
    {"DDS, A8R8G8B8", "u.dds",
     "convert ramp.ppm -alpha set -define dds:compression=none -define dds:mipmaps=0 u.dds",
     "64 x 32, depth 1, 1 mip level, D3DFMT_A8R8G8B8, texture, DDS file"},
};

// All files go to a single info call, so each must get its own line in the combined output, and
// the status must be 0 because every file was read.
TEST(TexInfo, ReportsEveryReaderFormat) {
  MakeSources();
  std::string files;
  for (const InfoCase& c : kReadable) {
    ASSERT_TRUE(RunTool(c.command)) << c.name;
    files += std::string(" ") + c.file;
  }
  const test::ToolRun run = RunTex("info" + files);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const InfoCase& c : kReadable) {
    // The expected text must appear with its newline right after it, so a line with anything extra
    // at its end does not match.
    EXPECT_NE(run.out.find(std::string(c.file) + ": " + c.expected + "\n"), std::string::npos)
        << c.name << "\n"
        << run.out;
  }
}

// One unreadable fixture, and the refusal name that must appear in its "not read" line.
struct BrokenCase {
  const char* name;
  const char* file;
  const char* command;
  const char* reason;  // the refusal's name in the line
};

// The empty file is made by the shell's ": >", and missing.png's command is true, so that file
// never exists; 1000 bytes of the BMP keep a header whose file size goes past the bytes present.
const BrokenCase kBroken[] = {
    {"PNG cut inside its image data", "cut.png", "pnmtopng colour.ppm | head -c 120 > cut.png",
     "[PngDecoderError]"},
    {"JPEG cut after its header", "cut.jpg", "cjpeg colour.ppm | head -c 400 > cut.jpg", "[Truncated]"},
    {"DDS cut inside its first level", "cut.dds",
     "convert ramp.ppm -define dds:compression=dxt1 -define dds:mipmaps=0 - | head -c 200 > cut.dds",
     "[Truncated]"},
    {"BMP whose file size is past its data", "long.bmp",
     "convert colour.ppm BMP3:- | head -c 1000 > long.bmp", "[BmpFileSizePastData]"},
    {"an empty file", "empty.png", ": > empty.png", "[FileUnreadable]"},
    {"words, not an image", "words.txt", "echo 'no picture here' > words.txt", "[UnknownFormat]"},
    {"a file that is not there", "missing.png", "true", "[FileUnreadable]"},
};

// A good file leads the list, showing that a readable file still gets its line while others fail,
// yet the status is 1.
TEST(TexInfo, NamesTheRefusalOfEachBrokenFileAndFails) {
  MakeSources();
  ASSERT_TRUE(RunTool("pnmtopng colour.ppm > good.png"));
  std::string files = " good.png";
  for (const BrokenCase& c : kBroken) {
    ASSERT_TRUE(RunTool(c.command)) << c.name;
    files += std::string(" ") + c.file;
  }
  const test::ToolRun run = RunTex("info" + files);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("good.png: 40 x 24,"), std::string::npos) << run.out;
  for (const BrokenCase& c : kBroken) {
    const size_t line = run.out.find(std::string(c.file) + ": not read: ");
    ASSERT_NE(line, std::string::npos) << c.name << "\n" << run.out;
    // The slice runs from the file's own "not read" line to the next newline, so a reason printed
    // on another file's line cannot satisfy this case.
    const std::string text = run.out.substr(line, run.out.find('\n', line) - line);
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
  }
}

// cut.dds is m.dds cut after 60 bytes. The failed entry carries the overall refusal, each reader's
// own refusal with the byte it stopped at, and a message joining them all. The exact match fixes
// field order, spacing and one object per line.
TEST(TexInfo, JsonCarriesTheFieldsAndTheRefusal) {
  MakeSources();
  ASSERT_TRUE(RunTool("convert ramp.ppm -define dds:compression=dxt1 -define dds:mipmaps=3 m.dds"));
  ASSERT_TRUE(RunTool("head -c 60 m.dds > cut.dds"));
  const test::ToolRun run = RunTex("info --json m.dds cut.dds");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.out,
      "[\n"
      "  {\"file\": \"m.dds\", \"ok\": true, \"width\": 64, \"height\": 32, \"depth\": 1, \"mipLevels\": 4, "
      "\"format\": \"D3DFMT_DXT1\", \"resourceType\": \"texture\", \"fileType\": \"DDS\"},\n"
      "  {\"file\": \"cut.dds\", \"ok\": false, \"result\": \"D3DXERR_INVALIDDATA\", "
      "\"refusal\": {\"name\": \"UnknownFormat\", \"text\": \"no reader recognises the data\"}, "
      "\"readerRefusals\": ["
      "{\"name\": \"Truncated\", \"text\": \"data ends before the structure it announces\", \"at\": \"byte "
      "60\"}, "
      "{\"name\": \"TgaBadColorMapType\", \"text\": \"TGA colour-map type is not 0 or 1\", \"at\": \"byte "
      "1\"}, "
      "{\"name\": \"TooLarge\", \"text\": \"dimensions past the reader's limits\", \"at\": \"byte 4\"}], "
      "\"message\": \"no reader recognises the data [UnknownFormat]; the readers said: data ends before the "
      "structure it announces (byte 60) [Truncated]; TGA colour-map type is not 0 or 1 (byte 1) "
      "[TgaBadColorMapType]; dimensions past the reader's limits (byte 4) [TooLarge]\"}\n"
      "]\n");
}

// With no file named, info ends with the usage status 2.
TEST(TexInfo, NeedsAFile) {
  const test::ToolRun run = RunTex("info");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("FILE is required"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zentu
