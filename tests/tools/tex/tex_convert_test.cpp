// zentu-tex convert: PNG files written by ImageMagick go to DDS in several formats and back to PNG,
// and come back within each format's error bound as ImageMagick decodes them; cube textures, options,
// and a batch with a broken file in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/tex/image_tools.h"
#include "tests/tools/tex/tex_tool_run.h"

namespace zentu {
namespace {

using made::RunTool;
using test::RunTex;

// Smooth colour with some detail, like a photograph: two gradients blended, 64 × 64. The alpha form
// adds a left-to-right alpha ramp; the palette form has 16 colours.
void MakeSources() {
  // alpha.png and few.png are both made from opaque.png, so this command has to run first;
  // blending the linear and radial gradients half and half gives smooth colour across the whole 64
  // × 64 square.
  RunTool(
      "convert -size 64x64 gradient:'#c02010'-'#1040e0' \\( -size 64x64 radial-gradient:'#f0e040'-'#106020' "
      "\\) -compose blend -define compose:args=50 -composite -depth 8 opaque.png");
  // With its own alpha off, the rotated gradient's grey becomes the opacity under CopyOpacity, so
  // alpha falls from one side to the other; PNG32 makes ImageMagick write 8-bit RGBA even where it
  // could use less.
  RunTool(
      "convert opaque.png \\( -size 64x64 gradient:white-black -rotate 90 \\) -alpha off -compose "
      "CopyOpacity "
      "-composite -depth 8 PNG32:alpha.png");
  // PNG8 writes an indexed file with at most 16 colours, which the P8 row needs: --format P8 is
  // refused on a file without a palette, as AFailedConversionLeavesNoFile checks.
  RunTool("convert opaque.png -colors 16 -depth 8 PNG8:few.png");
}

// Result of comparing two files decoded to 16-bit RGBA samples; when sameSize is false, rmse and
// maxError stay 0 and mean nothing.
struct Difference {
  bool sameSize = false;
  double rmse = 0;  // over every channel, in 8-bit steps
  // The largest difference in any single sample, rounded to whole 8-bit steps.
  int maxError = 0;
};

// Both files go through the reference decoder, so the bound covers this program's encoder and
// decoder but not how ImageMagick reads them; each difference is divided by 257, which maps
// 0..65535 onto 0..255, so 0x8080 against 0x7F7F differs by 257, one step.
Difference Compare(const std::string& a, const std::string& b) {
  const made::Rgba16 x = made::ReferenceRgba16(a), y = made::ReferenceRgba16(b);
  Difference d;
  // Needing x to be non-empty keeps two unreadable files from counting as an exact match.
  d.sameSize = !x.empty() && x.size() == y.size();
  if (!d.sameSize) return d;
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double e = (double(x[i]) - double(y[i])) / 257.0;
    sum += e * e;
    d.maxError = std::max(d.maxError, int(std::lround(std::fabs(e))));
  }
  // The mean is over samples, four per pixel, so the alpha error weighs as much as each colour
  // channel's.
  d.rmse = std::sqrt(sum / double(x.size()));
  return d;
}

// Returns info's line for one file without the "FILE: " prefix and the final newline; when the
// prefix is not there, the whole output comes back, so a failure shows what the program printed.
std::string InfoLine(const std::string& file) {
  const test::ToolRun run = RunTex("info " + file);
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string prefix = file + ": ";
  // rfind at position 0 is a starts-with test; the length drops the prefix and one last character,
  // the line's newline.
  return run.out.rfind(prefix, 0) == 0 ? run.out.substr(prefix.size(), run.out.size() - prefix.size() - 1)
                                       : run.out;
}

struct RoundTrip {
  const char* name;
  const char* source;
  const char* options;
  const char* info;  // what info says of the DDS file
  double maxRmse;    // back in PNG, against the source
  // The largest single-sample error allowed, in 8-bit steps.
  int maxError;
};

// DXT bounds: 5:6:5 end points with four (DXT1) or eight interpolated alpha steps (DXT5) on smooth content.
const RoundTrip kRoundTrips[] = {
    {"A8R8G8B8 with every mip level", "alpha.png", "--format A8R8G8B8 --mips all",
     "64 x 64, depth 1, 7 mip levels, D3DFMT_A8R8G8B8, texture, DDS file", 0, 0},
    {"DXT1 with every mip level", "opaque.png", "--format DXT1 --mips all",
     "64 x 64, depth 1, 7 mip levels, D3DFMT_DXT1, texture, DDS file", 3.0, 16},
    {"DXT5 with three mip levels", "alpha.png", "--format D3DFMT_DXT5 --mips 3",
     "64 x 64, depth 1, 3 mip levels, D3DFMT_DXT5, texture, DDS file", 3.0, 16},
    {"DXT1 without mip levels", "opaque.png", "--format dxt1 --mips none",
     "64 x 64, depth 1, 1 mip level, D3DFMT_DXT1, texture, DDS file", 3.0, 16},
    {"P8 with the file's palette", "few.png", "--format P8",
     "64 x 64, depth 1, 7 mip levels, D3DFMT_P8, texture, DDS file", 0, 0},
    {"the file's format, default levels", "opaque.png", "",
     "64 x 64, depth 1, 7 mip levels, D3DFMT_X8R8G8B8, texture, DDS file", 0, 0},
};

// Each row converts its source to DDS, checks info's line, converts back to PNG and bounds the
// error against the original source, so the bound covers encoding and decoding together.
TEST(TexConvert, RoundTripsThroughDdsWithinEachFormatsBound) {
  MakeSources();
  for (const RoundTrip& c : kRoundTrips) {
    // Names the row in any failure reported during this pass of the loop.
    SCOPED_TRACE(c.name);
    test::ToolRun run = RunTex(std::string("convert ") + c.source + " trip.dds " + c.options);
    // ASSERT rather than EXPECT: after a failed conversion, the next steps would read the trip.dds
    // left by the previous row.
    ASSERT_EQ(run.status, 0) << run.err;
    // A full chain on 64 × 64 is 64, 32, 16, 8, 4, 2 and 1: 7 levels, which the P8 row and the row
    // with no options also get.
    EXPECT_EQ(InfoLine("trip.dds"), c.info);
    run = RunTex("convert trip.dds trip.png");
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the leading size is checked: the top level must keep 64 × 64.
    EXPECT_EQ(InfoLine("trip.png").substr(0, 8), "64 x 64,");
    const Difference d = Compare(c.source, "trip.png");
    ASSERT_TRUE(d.sameSize);
    EXPECT_LE(d.rmse, c.maxRmse);
    EXPECT_LE(d.maxError, c.maxError);
    // Prints each row's measured error so the margin left under its bound shows in the test log.
    std::printf("%s: RMSE %.3f, largest error %d\n", c.name, d.rmse, d.maxError);
  }
}

// The output's extension picks its type; every lossless type must match exactly, and JPEG may
// differ by up to 4 steps RMSE. Only rmse is bounded here, not maxError.
TEST(TexConvert, SavesEveryFileTypeThatImageMagickReadsBack) {
  MakeSources();
  const struct {
    const char* file;
    double maxRmse;
  } kTypes[] = {{"o.bmp", 0}, {"o.tga", 0}, {"o.png", 0}, {"o.dds", 0}, {"o.ppm", 0}, {"o.jpg", 4.0}};
  for (const auto& t : kTypes) {
    const test::ToolRun run = RunTex(std::string("convert opaque.png ") + t.file);
    ASSERT_EQ(run.status, 0) << t.file << ": " << run.err;
    const Difference d = Compare("opaque.png", t.file);
    ASSERT_TRUE(d.sameSize) << t.file;
    EXPECT_LE(d.rmse, t.maxRmse) << t.file;
  }
}

// Six 16 × 16 colours side by side make a 96 × 16 strip, which --cube cuts into six square faces;
// info reports one face's size.
TEST(TexConvert, CubeFromSixFacesAndFromACubeFile) {
  ASSERT_TRUE(
      RunTool("convert -size 16x16 xc:red xc:lime xc:blue xc:yellow xc:cyan xc:magenta +append -depth 8 "
              "strip.png"));
  test::ToolRun run = RunTex("convert strip.png cube.dds --cube --format A8R8G8B8");
  ASSERT_EQ(run.status, 0) << run.err;
  // 16, 8, 4, 2, 1: five levels on each face.
  EXPECT_EQ(InfoLine("cube.dds"), "16 x 16, depth 1, 5 mip levels, D3DFMT_A8R8G8B8, cube texture, DDS file");
  // A cube DDS read with --cube stays a cube; only its format and level count change.
  run = RunTex("convert cube.dds cube5.dds --cube --format DXT5 --mips 2");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(InfoLine("cube5.dds"), "16 x 16, depth 1, 2 mip levels, D3DFMT_DXT5, cube texture, DDS file");
  // A file type without faces keeps the positive-X face: the strip's first, red.
  run = RunTex("convert cube.dds face.png");
  ASSERT_EQ(run.status, 0) << run.err;
  // The face must be a single 16 × 16 picture: 16 × 16 × 4 = 1024 samples.
  const made::Rgba16 face = made::ReferenceRgba16("face.png");
  ASSERT_EQ(face.size(), 16u * 16u * 4u);
  // Full red and full alpha with no green or blue: the first pixel of pure red, in RGBA order.
  EXPECT_EQ(std::vector<uint16_t>(face.begin(), face.begin() + 4),
            (std::vector<uint16_t>{0xFFFF, 0, 0, 0xFFFF}));

  // One square is neither six faces nor a cube file, so --cube refuses it.
  ASSERT_TRUE(RunTool("convert -size 16x16 xc:red square.png"));
  run = RunTex("convert square.png bad.dds --cube");
  // Status 1, a failed conversion, not the usage status 2: the options are valid, and it is the
  // input that --cube cannot use.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--cube needs a cube DDS file or six square faces"), std::string::npos) << run.err;
}

TEST(TexConvert, SizeAndColourKey) {
  // A white square on a magenta ground: the key turns the ground transparent black.
  ASSERT_TRUE(
      RunTool("convert -size 32x32 xc:magenta -fill white -draw 'rectangle 8,8 23,23' -depth 8 keyed.png"));
  // The key names magenta in eight hex digits, with FF first; --size 16x8 halves the width and
  // quarters the height of the 32 × 32 source, and point filtering takes source pixels without
  // blending, so the edges hold no mixed colours.
  test::ToolRun run = RunTex(
      "convert keyed.png keyed.dds --colorkey FFFF00FF --format A8R8G8B8 --size 16x8 "
      "--filter point");
  ASSERT_EQ(run.status, 0) << run.err;
  // Levels go on until both sides reach 1: 16 × 8, 8 × 4, 4 × 2, 2 × 1, 1 × 1, five in all.
  EXPECT_EQ(InfoLine("keyed.dds"), "16 x 8, depth 1, 5 mip levels, D3DFMT_A8R8G8B8, texture, DDS file");
  run = RunTex("convert keyed.dds keyed-out.png");
  ASSERT_EQ(run.status, 0) << run.err;
  const made::Rgba16 px = made::ReferenceRgba16("keyed-out.png");
  // 16 × 8 pixels × 4 samples = 512.
  ASSERT_EQ(px.size(), 16u * 8u * 4u);
  // Samples are row-major, four per pixel, in RGBA order: at(8, 4, 3) reads index (4 × 16 + 8) × 4
  // + 3 = 291.
  const auto at = [&](int x, int y, int c) { return px[(size_t(y) * 16 + size_t(x)) * 4 + size_t(c)]; };
  EXPECT_EQ(at(0, 0, 3), 0);  // the ground: keyed out
  EXPECT_EQ(at(0, 0, 0), 0);
  // (8, 4) scales back by 2 across and 4 down to (16, 16) in the source, inside the white square
  // from 8 to 23.
  EXPECT_EQ(at(8, 4, 3), 0xFFFF);  // the square stays
  EXPECT_EQ(at(8, 4, 0), 0xFFFF);
}

// Every case must end with the usage status 2 and its message on standard error; the first five
// look at one option each, and the last ones at the shape of the file list.
TEST(TexConvert, RefusesBadOptionsBeforeDoingAnything) {
  const struct {
    const char* args;
    const char* message;
  } kCases[] = {
      {"a.png b.dds --format XYZ", "--format: \"XYZ\" is no texture format"},
      {"a.png b.dds --mips 0", "--mips: expected a level count from 1 to 32, all or none"},
      {"a.png b.dds --filter cubic", "--filter: expected point, linear, triangle or box"},
      {"a.png b.dds --size 64", "--size: expected WIDTHxHEIGHT"},
      {"a.png b.dds --colorkey red", "--colorkey: expected eight hexadecimal digits"},
      {"a.png b.dds --cube --size 64x32", "--size of a cube must be square"},
      {"a.png", "expected IN OUT, or input files with -o DIR"},
      {"a.png -o out --type gif", "--type: expected bmp, dib, tga, png, jpg, ppm or dds"},
      {"x/a.png y/a.png -o out", "two inputs would both be written to out/a.dds"},
  };
  for (const auto& c : kCases) {
    const test::ToolRun run = RunTex(std::string("convert ") + c.args);
    // Each case gets its own message in the failure so the table row can be found.
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
  }
}

// Three failures of different kinds, an input that does not load, a format the input cannot supply
// and an output type with no writer, each must end with status 1 and leave no output behind.
TEST(TexConvert, AFailedConversionLeavesNoFile) {
  MakeSources();
  // The first 300 bytes keep the PNG signature, so the PNG reader takes the file and refuses it
  // inside its data.
  ASSERT_TRUE(RunTool("head -c 300 opaque.png > unfinished.png"));
  test::ToolRun run = RunTex("convert unfinished.png unfinished.dds");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("unfinished.png: cannot load: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[PngDecoderError]"), std::string::npos) << run.err;
  // opaque.png holds full colour, not a palette, so P8 is refused; few.png passes the same step.
  run = RunTex("convert opaque.png unwritten.dds --format P8");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--format D3DFMT_P8 needs a file with a palette; opaque.png holds D3DFMT_X8R8G8B8"),
            std::string::npos)
      << run.err;
  run = RunTex("convert opaque.png unwritten.gif");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("its extension is none of .bmp .dib .tga .png .jpg .ppm .dds"), std::string::npos)
      << run.err;
  // ls -A also lists hidden names, and test -z passes only when grep finds no name starting with
  // unfinished.dds or unwritten., which covers both unwritten.dds and unwritten.gif and any file
  // whose name merely begins with them.
  EXPECT_TRUE(RunTool("test -z \"$(ls -A | grep -e '^unfinished\\.dds' -e '^unwritten\\.')\""));
}

// Seven inputs, five good copies and two broken files, are converted three times, with one worker,
// two and the default, and every pass must give the same result and summary.
TEST(TexConvert, BatchConvertsTheGoodFilesAndSummarisesTheFailures) {
  MakeSources();
  ASSERT_TRUE(
      RunTool("mkdir -p in && for i in 1 2 3 4 5; do cp opaque.png in/good$i.png; done && "
              "head -c 200 opaque.png > in/broken.png && echo words > in/words.png"));
  for (const char* jobs : {"-j 1", "-j 2", ""}) {
    SCOPED_TRACE(jobs);
    // Each pass starts from an empty output folder, so the listing at the end sees only what this
    // pass wrote.
    ASSERT_TRUE(RunTool("rm -rf out"));
    const test::ToolRun run = RunTex(std::string("convert in/*.png -o out --format DXT5 ") + jobs);
    // One failed file is enough for status 1, even when the rest were converted.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("converted 5 of 7 files with "), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("zentu-tex: 2 of 7 files failed:\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("  in/broken.png: cannot load: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("  in/words.png: cannot load: no reader recognises the data [UnknownFormat]"),
              std::string::npos)
        << run.err;
    // Both streams go to files here, not a terminal, so no carriage-return progress line may
    // appear.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << "no progress line off a terminal";
    for (int i = 1; i <= 5; ++i) {
      const std::string out = "out/good" + std::to_string(i) + ".dds";
      EXPECT_EQ(InfoLine(out), "64 x 64, depth 1, 7 mip levels, D3DFMT_DXT5, texture, DDS file");
    }
    // ls sorts the names, and tr turns each newline into a space, hence the space after the last
    // name; the check also shows that the broken inputs left no .dds behind.
    EXPECT_TRUE(RunTool(
        "test \"$(ls -A out | tr '\\n' ' ')\" = 'good1.dds good2.dds good3.dds good4.dds good5.dds '"));
  }
  // --type chooses the output extension in -o mode; with no failures, standard error must stay
  // empty.
  const test::ToolRun good = RunTex("convert in/good1.png in/good2.png -o pngs --type png");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(InfoLine("pngs/good2.png").substr(0, 8), "64 x 64,");
}

TEST(TexConvert, ShowsProgressOnATerminal) {
  MakeSources();
  ASSERT_TRUE(RunTool("mkdir -p tty && cp opaque.png tty/a.png && cp opaque.png tty/b.png"));
  // script(1) runs the program on a terminal of its own and keeps what it printed.
  ASSERT_TRUE(RunTool("script -qec \"'" ZENTU_TEX_TOOL
                      "' convert tty/a.png tty/b.png -o tty-out -j 1\" /dev/null "
                      "> tty.txt"));
  const std::vector<uint8_t> bytes = made::ReadFileBytes(made::ScratchDir() + "/tty.txt");
  const std::string text(bytes.begin(), bytes.end());
  // Each update starts with \r so it writes over the last one; the final \r and the ANSI
  // erase-to-end-of-line clear the line before the summary. -j 1 fixes the order of the two
  // updates.
  EXPECT_NE(text.find("\r1 of 2 files done\r2 of 2 files done\r\033[K"), std::string::npos) << text;
  EXPECT_NE(text.find("converted 2 of 2 files with 1 worker"), std::string::npos) << text;
}

}  // namespace
}  // namespace zentu
