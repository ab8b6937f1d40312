// The program's options and frame capture: what the command line asks for, what a run without a
// display does, and the PNG files a headless run writes.
#include <png.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_entry.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

struct Parsed {
  ParseOutcome outcome;
  int exitCode = 0;
  DemoOptions options;
  std::string out;
  std::string errors;
};

// argv[0] is prepended as the program name; args is taken by value, so the caller's vector is
// untouched.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zentu-demo");
  Parsed p;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.outcome = ParseDemoOptions(static_cast<int>(args.size()), args.data(), &p.options, &p.exitCode);
  p.out = testing::internal::GetCapturedStdout();
  p.errors = testing::internal::GetCapturedStderr();
  return p;
}

// Non-running cases must exit nonzero, except help and version, which print information and exit
// 0.
TEST(DemoOptionsTest, CommandLines) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    bool runs;
  };
  const Case cases[] = {
      {"none", {}, true},
      {"window and limits", {"--windowed", "--seconds", "2.5", "--frames", "30"}, true},
      {"capture at times", {"--offscreen", "--capture", "out", "--capture-at", "3,1.5,2"}, true},
      {"capture every", {"--offscreen", "--capture", "out", "--capture-every", "30"}, true},
      {"help", {"--help"}, false},
      {"version", {"--version"}, false},
      {"unknown option", {"--fullscreen"}, false},
      {"times without a directory", {"--capture-at", "1"}, false},
      {"every without a directory", {"--capture-every", "5"}, false},
      {"times and every", {"--capture", "out", "--capture-at", "1", "--capture-every", "5"}, false},
      {"zero frames", {"--frames", "0"}, false},
      {"negative seconds", {"--seconds", "-1"}, false},
      {"zero fps", {"--offscreen", "--fps", "0"}, false},
      {"negative capture time", {"--capture", "out", "--capture-at", "1,-2"}, false},
      {"missing data directory", {"--data", "/nonexistent/zentu"}, false},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.outcome == ParseOutcome::kRun, c.runs) << c.name;
    const bool information = c.name == std::string("help") || c.name == std::string("version");
    if (!c.runs) {
      EXPECT_EQ(p.exitCode != 0, !information) << c.name;
    }
  }
  // Errors are one line that names the option and says what it wants.
  const struct {
    std::vector<const char*> args;
    const char* line;
  } errors[] = {
      {{"--frames", "0"}, "--frames: expected a whole number of frames, 1 or more, not \"0\""},
      {{"--frames", "2.5"}, "--frames: expected a whole number of frames, 1 or more, not \"2.5\""},
      {{"--seconds", "-1"}, "--seconds: expected a number of demo seconds greater than 0, not \"-1\""},
      {{"--fps", "abc"}, "--fps: expected frames per second from 0.001 to 100000, not \"abc\""},
      {{"--capture", "d", "--capture-every", "0"},
       "--capture-every: expected a whole number of frames, 1 or more, not \"0\""},
      {{"--capture", "d", "--capture-at", "1,-2"},
       "--capture-at: expected demo seconds, 0 or more, separated by commas, not \"-2\""},
      {{"--data", "/nonexistent/zentu"}, "--data: no such folder: /nonexistent/zentu"},
  };
  for (const auto& e : errors) {
    const Parsed p = parse(e.args);
    // Every rejected value gives exit code 2 and one stderr line, with the program prefix in front
    // and the help pointer after it.
    EXPECT_EQ(p.exitCode, 2) << e.line;
    EXPECT_EQ(p.errors, std::string("zentu-demo: ") + e.line + " (see zentu-demo --help)\n");
  }
  const Parsed version = parse({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // ZENTU_VERSION is pasted as a string literal, so the build must define it as one.
  EXPECT_EQ(version.out, "zentu-demo " ZENTU_VERSION "\n");

  const Parsed times = parse({"--capture", "out", "--capture-at", "3,1.5,2"});
  // Times given as 3, 1.5, 2 are stored in ascending order, whatever order they are written in.
  EXPECT_EQ(times.options.captureTimes, (std::vector<double>{1.5, 2, 3}));  // sorted
  // --no-audio is not in the table above, so this checks that it is accepted and sets noAudio.
  const Parsed limits = parse({"--windowed", "--seconds", "2.5", "--frames", "30", "--no-audio"});
  EXPECT_TRUE(limits.options.windowed);
  EXPECT_EQ(limits.options.seconds, 2.5);
  EXPECT_EQ(limits.options.frames, 30);
  EXPECT_TRUE(limits.options.noAudio);
}

// The second argument says whether a display is available. Without one and with nothing asked for,
// the run becomes automatic: offscreen, the full timeline, the headless rate, and a capture every
// 30 frames into the default folder. dataDir and noAudio are set to show they do not change that.
TEST(DemoOptionsTest, WhatTheDisplayDecides) {
  std::string error;
  DemoOptions automatic;
  automatic.dataDir = "assets";  // where the files are does not shape the run
  automatic.noAudio = true;
  ASSERT_TRUE(ResolveDemoOptions(&automatic, false, &error));
  EXPECT_TRUE(automatic.offscreen);
  EXPECT_TRUE(automatic.automatic);
  EXPECT_EQ(automatic.seconds, kTimelineSeconds);
  EXPECT_EQ(automatic.fps, kHeadlessFps);
  EXPECT_EQ(automatic.captureDir, kDefaultCaptureDir);
  EXPECT_EQ(automatic.captureEvery, 30);

  // A frame limit without a display still goes offscreen but is not automatic: no seconds limit
  // and no capture.
  DemoOptions framesOnly;
  framesOnly.frames = 10;
  ASSERT_TRUE(ResolveDemoOptions(&framesOnly, false, &error));
  EXPECT_TRUE(framesOnly.offscreen);
  EXPECT_FALSE(framesOnly.automatic);
  EXPECT_EQ(framesOnly.seconds, 0);  // the frame limit stops it
  EXPECT_TRUE(framesOnly.captureDir.empty());

  DemoOptions onDisplay;
  ASSERT_TRUE(ResolveDemoOptions(&onDisplay, true, &error));
  EXPECT_FALSE(onDisplay.offscreen);
  EXPECT_EQ(onDisplay.seconds, 0);  // runs until Escape

  // Asking for offscreen on a display gives the full timeline length as the seconds limit.
  DemoOptions offscreen;
  offscreen.offscreen = true;
  ASSERT_TRUE(ResolveDemoOptions(&offscreen, true, &error));
  EXPECT_EQ(offscreen.seconds, kTimelineSeconds);

  // A frame rate with a display and no offscreen is refused, and the error points to --offscreen.
  DemoOptions clockOnScreen;
  clockOnScreen.fps = 30;
  EXPECT_FALSE(ResolveDemoOptions(&clockOnScreen, true, &error));
  EXPECT_NE(error.find("--offscreen"), std::string::npos);
}

// Frame f is asked about at f * 0.1 seconds. A time is taken by the first frame at or after it:
// 0.25 by frame 3 (0.3), 0.41 and 0.45 together by frame 5 (0.5), and 0.9 by frame 9. An every of
// 0 with no times wants every frame.
TEST(FrameCaptureTest, ChoosesFrames) {
  struct Case {
    const char* name;
    std::vector<double> times;
    long long every;
    std::vector<long long> chosen;  // of frames 0 to 9 at 10 frames per second
  };
  const Case cases[] = {
      {"every frame", {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"every third", {}, 3, {0, 3, 6, 9}},
      {"at times", {0.0, 0.25, 0.5}, 0, {0, 3, 5}},
      {"two times in one frame", {0.41, 0.45, 0.9}, 0, {5, 9}},
      {"times past the run", {2.0}, 0, {}},
  };
  for (const Case& c : cases) {
    FrameCapture capture("dir", c.times, c.every);
    std::vector<long long> chosen;
    for (long long f = 0; f < 10; ++f)
      if (capture.Wants(f, f * 0.1)) chosen.push_back(f);
    EXPECT_EQ(chosen, c.chosen) << c.name;
  }
  // A default-constructed capture wants no frame, not even frame 0.
  EXPECT_FALSE(FrameCapture().Wants(0, 0));
  // Frame numbers are zero-padded to six digits, so file names sort in frame order.
  EXPECT_EQ(CaptureFileName(30), "frame-000030.png");
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the test name and the process id, so runs and tests do not share
    // files; it is removed first to clear leftovers.
    dir = fs::temp_directory_path() /
          ("zentu-capture-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int runProgram(std::vector<const char*> args) {
    args.insert(args.begin(), "zentu-demo");
    testing::internal::CaptureStderr();
    const int result = RunDemoProgram(static_cast<int>(args.size()), args.data());
    errors = testing::internal::GetCapturedStderr();
    return result;
  }

  fs::path dir;
  std::string errors;
};

// Five frames, 0 to 4, captured every 2 give frames 0, 2 and 4, and stderr names the count and the
// folder.
TEST_F(HeadlessRunTest, CaptureWritesTheChosenFramesAsPng) {
  const std::string out = dir.string();
  const std::string data = ZENTU_TEST_SCENE_DIR;
  ASSERT_EQ(runProgram({"--offscreen", "--no-audio", "--fps", "10", "--frames", "5", "--capture", out.c_str(),
                        "--capture-every", "2", "--data", data.c_str()}),
            0)
      << errors;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"frame-000000.png", "frame-000002.png", "frame-000004.png"}));
  EXPECT_NE(errors.find("3 frames written to " + out), std::string::npos) << errors;

  // Frame 4 shows the grey background of the test scene over the whole screen, fogged.
  png_image image{};
  // The libpng simplified API needs version set before begin_read.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "frame-000004.png").c_str()));
  EXPECT_EQ(image.width, 800u);
  EXPECT_EQ(image.height, 600u);
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  // The format is set to RGB before finish_read, so the buffer holds 3 bytes per pixel, matching
  // the PNG_IMAGE_SIZE allocation.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  // The first and last pixels are checked: R, G and B equal means grey, and above 20 rules out
  // black.
  for (size_t at : {size_t{0}, size_t{800 * 600 - 1}}) {
    EXPECT_GT(pixels[at * 3], 20) << at;
    EXPECT_EQ(pixels[at * 3], pixels[at * 3 + 1]) << at;
    EXPECT_EQ(pixels[at * 3], pixels[at * 3 + 2]) << at;
  }
}

// From dir, --data and --capture are both relative. The program must place the capture folder
// against the launch directory before it changes into the data folder.
TEST_F(HeadlessRunTest, DataDirectoryBecomesTheWorkingDirectoryAfterTheCaptureIsPlaced) {
  fs::create_directories(dir / "data");
  for (const auto& entry : fs::directory_iterator(ZENTU_TEST_SCENE_DIR))
    fs::copy_file(entry.path(), dir / "data" / entry.path().filename());
  const fs::path launched = fs::current_path();
  fs::current_path(dir);
  const int result = runProgram({"--offscreen", "--frames", "1", "--data", "data", "--capture", "out"});
  const fs::path working = fs::current_path();
  fs::current_path(launched);
  EXPECT_EQ(result, 0) << errors;
  // Both sides are resolved paths, so a temp directory reached through a symlink still matches.
  EXPECT_EQ(working, fs::canonical(dir / "data"));
  EXPECT_TRUE(fs::exists(dir / "out" / "frame-000000.png"));  // relative to where it started
  EXPECT_FALSE(fs::exists(dir / "data" / "out"));
}

// A capture path that is a file, or lies below a file, exits with 2 and a "Not a directory" error.
// A folder without write rights gives "Permission denied".
TEST_F(HeadlessRunTest, CaptureDirectoryThatCannotBeMadeStopsTheProgram) {
  fs::create_directories(dir);
  const std::string file = (dir / "taken").string();
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_EQ(runProgram({"--offscreen", "--frames", "1", "--capture", file.c_str()}), 2);
  EXPECT_EQ(errors, "zentu-demo: --capture: cannot write frames to " + file + ": Not a directory\n");
  const std::string below = file + "/frames";
  EXPECT_EQ(runProgram({"--offscreen", "--frames", "1", "--capture", below.c_str()}), 2);
  EXPECT_EQ(errors, "zentu-demo: --capture: cannot write frames to " + below + ": Not a directory\n");
  if (geteuid() != 0) {  // the superuser writes anywhere
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string locked = (dir / "locked").string();
    EXPECT_EQ(runProgram({"--offscreen", "--frames", "1", "--capture", locked.c_str()}), 2);
    EXPECT_EQ(errors, "zentu-demo: --capture: cannot write frames to " + locked + ": Permission denied\n");
    // Full owner rights are given back before TearDown removes the folder.
    fs::permissions(dir / "locked", fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace zentu
