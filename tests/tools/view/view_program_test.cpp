// zentu-view run as a program without a display: a picture of a demo model against its reference,
// the --info summary, a broken file's reason, and a model whose texture is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/reference_image.h"

namespace zentu::test {
namespace {

namespace fs = std::filesystem;

struct ViewRun {
  int status = -1;
  std::string out, err;
};

std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the viewer in `folder` with no display named in its environment.
ViewRun RunViewer(const std::vector<std::string>& args, const fs::path& folder) {
  // CTest runs the cases side by side: each keeps its own output files.
  const std::string stem =
      std::string("zentu-view-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const fs::path out = fs::path(::testing::TempDir()) / (stem + ".out");
  const fs::path err = fs::path(::testing::TempDir()) / (stem + ".err");
  std::string command =
      "cd " + Quoted(folder.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(ZENTU_VIEW_PROGRAM);
  for (const std::string& a : args) command += " " + Quoted(a);
  command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
  ViewRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = Slurp(out);
  run.err = Slurp(err);
  return run;
}

fs::path ScratchFolder(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A square of side 2 in the z = 0 plane facing -z, in two triangles of two materials: a red one
// naming `firstTexture` and a green one naming `secondTexture`.
std::string SquareModel(const std::string& firstTexture, const std::string& secondTexture) {
  return "xof 0302txt 0032\n"
         "Mesh Square {\n"
         " 4; -1.0;-1.0;0.0;, -1.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;-1.0;0.0;;\n"
         " 2; 3;0,1,2;, 3;0,2,3;;\n"
         " MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 3;0,0,0;; }\n"
         " MeshTextureCoords { 4; 0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;; }\n"
         " MeshMaterialList {\n"
         "  2; 2; 0, 1;;\n"
         "  Material { 1.0;0.1;0.1;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
         "   TextureFilename { \"" +
         firstTexture +
         "\"; } }\n"
         "  Material { 0.1;1.0;0.1;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
         "   TextureFilename { \"" +
         secondTexture +
         "\"; } }\n"
         " }\n"
         "}\n";
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ViewProgram, CaptureOfTheShipMatchesItsReference) {
  // Several meshes under frames, many subsets and three texture formats: every subset must come
  // out with its own geometry and material. Textures come from the model's folder, not the
  // working directory.
  const fs::path out = fs::path(::testing::TempDir()) / "zentu-view-ship.png";
  fs::remove(out);
  const ViewRun run = RunViewer({"--capture", out.string(), "--size", "320x240", "--yaw", "35", "--pitch",
                                 "25", std::string(ZENTU_ASSETS_DIR) + "/ship.x"},
                                ZENTU_VIEW_TEST_DIR);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Image image;
  ASSERT_TRUE(ReadPngImage(out.string(), &image));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 240u);
  ExpectMatchesReferenceFile(image, std::string(ZENTU_VIEW_TEST_DIR) + "/reference/ship.png", "view-ship");
}

TEST(ViewProgram, WireframeWithNormalsMatchesItsReference) {
  const fs::path out = fs::path(::testing::TempDir()) / "zentu-view-ship-wire.png";
  fs::remove(out);
  const ViewRun run = RunViewer({"--capture", out.string(), "--size", "320x240", "--yaw", "35", "--pitch",
                                 "25", "--wireframe", "--normals", std::string(ZENTU_ASSETS_DIR) + "/ship.x"},
                                ZENTU_VIEW_TEST_DIR);
  ASSERT_EQ(run.status, 0) << run.err;
  Image image;
  ASSERT_TRUE(ReadPngImage(out.string(), &image));
  // The normals are the only yellow in the picture.
  size_t yellow = 0;
  for (uint32_t p : image.pixels)
    if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) < 120) ++yellow;
  EXPECT_GT(yellow, 100u);
  ExpectMatchesReferenceFile(image, std::string(ZENTU_VIEW_TEST_DIR) + "/reference/ship-wire.png",
                             "view-ship-wire");
}

TEST(ViewProgram, InfoTellsWhatTheModelHolds) {
  const ViewRun run = RunViewer({"--info", "ship.x"}, ZENTU_ASSETS_DIR);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* line :
       {"model: ship.x\n", "meshes: 7\n", "vertices: 511\n", "faces: 664\n", "materials: 13\n",
        "textures: 3 found, 0 missing\n", "  found: hull.dds (hull.dds)\n", "  found: wing.png (wing.png)\n",
        "  found: flame.tga (flame.tga)\n"})
    EXPECT_TRUE(Contains(run.out, line)) << line << "in:\n" << run.out;
  EXPECT_TRUE(Contains(run.out, "\nload time: ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "  2: diffuse 0.15 0.55 0.90 specular 0.90 0.90 0.90 power 40\n")) << run.out;
}

TEST(ViewProgram, AFileThatDoesNotLoadGivesItsReason) {
  const fs::path dir = ScratchFolder("zentu-view-broken");
  WriteFile(dir / "truncated.x", "xof 0302txt 0032\nMesh {\n 3;\n 0.0;0.0;");
  WriteFile(dir / "junk.x", "not a model at all");
  WriteFile(dir / "empty.x", "xof 0302txt 0032\n");
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"truncated.x", "(the data end inside an object or a template)"},
      {"junk.x", "(not a .x file header)"},
      {"empty.x", "(the file holds no Mesh object)"},
      {"absent.x", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* mode : {"--info", "--capture"}) {
      std::vector<std::string> args = {mode};
      if (std::string(mode) == "--capture") args.push_back((dir / "never.png").string());
      args.push_back(c.file);
      const ViewRun run = RunViewer(args, dir);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(Contains(run.err, std::string("zentu-view: cannot load ") + c.file + ": ")) << run.err;
      EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
      EXPECT_FALSE(fs::exists(dir / "never.png"));
    }
  }
}

TEST(ViewProgram, AMissingTextureIsNamedAndItsPartDrawnUntextured) {
  // One texture nowhere, the other only in the working directory (the demo's assets).
  const fs::path dir = ScratchFolder("zentu-view-missing");
  WriteFile(dir / "square.x", SquareModel("nowhere.png", "gold.bmp"));
  const fs::path out = dir / "square.png";
  const ViewRun run = RunViewer({"--info", "--capture", out.string(), "--size", "64x64", "--yaw", "0",
                                 "--pitch", "0", (dir / "square.x").string()},
                                ZENTU_ASSETS_DIR);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.err,
      "zentu-view: texture nowhere.png not found (looked beside the model and in the working directory); "
      "drawn untextured\n");
  EXPECT_TRUE(Contains(
      run.out, "textures: 1 found, 1 missing\n  missing: nowhere.png\n  found: gold.bmp (gold.bmp)\n"))
      << run.out;
  Image image;
  ASSERT_TRUE(ReadPngImage(out.string(), &image));
  // The untextured triangle (upper left) in its red material, lit; the gold one (lower right) in green.
  const uint32_t red = image.at(20, 22), gold = image.at(42, 40);
  auto r = [](uint32_t p) { return int((p >> 16) & 0xFF); };
  auto g = [](uint32_t p) { return int((p >> 8) & 0xFF); };
  auto b = [](uint32_t p) { return int(p & 0xFF); };
  EXPECT_GT(r(red), 120);
  EXPECT_LT(g(red), r(red) / 3);
  EXPECT_LT(b(red), r(red) / 3);
  EXPECT_GT(g(gold), 60);  // gold modulated by the green material: neither red nor background
  EXPECT_LT(r(gold), g(gold));
}

TEST(ViewProgram, UsageErrorsEndWithTwo) {
  const fs::path dir = ScratchFolder("zentu-view-usage");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--size", "0x10", "m.x"}, {"--size", "10", "m.x"}, {"--pitch", "90", "m.x"}, {"m.x"}}) {
    const ViewRun run = RunViewer(args, dir);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err, "");
  }
  EXPECT_EQ(RunViewer({"--help"}, dir).status, 0);
}

}  // namespace
}  // namespace zentu::test
