// The committed reference frames of the demo (scripts/check-demo-frames) judged from their pixels:
// which logos and whether the ship are on screen at each captured time, so a refreshed reference
// cannot hide a wrong timeline. A screen region counts as showing an object when enough of its
// pixels differ clearly from the same region at 5 s, where only the stars and the background show.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zentu {
namespace {

namespace fs = std::filesystem;

struct Frame {
  int width = 0, height = 0;
  std::vector<png_byte> rgb;
};

bool ReadPng(const fs::path& path, Frame* frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  frame->width = static_cast<int>(image.width);
  frame->height = static_cast<int>(image.height);
  frame->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, frame->rgb.data(), 0, nullptr) != 0;
}

struct Region {
  int left, top, right, bottom;  // pixels, right and bottom excluded
};

// Where the scene puts each object on the 800 x 600 screen (camera at z -15, 90 degrees, 4:3).
constexpr Region kSubject = {100, 30, 700, 130};
constexpr Region kPresents = {100, 490, 700, 580};
constexpr Region kMegademoLeft = {40, 220, 200, 360};  // the lettering's outer ends, beyond the ship
constexpr Region kMegademoRight = {600, 220, 760, 360};
constexpr Region kCentre = {300, 230, 500, 350};

// The share of the region's pixels that differ from the empty scene by more than 48 in the sum of
// the three channels.
double Changed(const Frame& frame, const Frame& empty, const Region& r) {
  int changed = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const size_t at = (static_cast<size_t>(y) * frame.width + x) * 3;
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(frame.rgb[at + c] - empty.rgb[at + c]);
      if (d > 48) ++changed;
    }
  }
  return static_cast<double>(changed) / ((r.right - r.left) * (r.bottom - r.top));
}

struct OnScreen {
  bool subject, presents, megademo, ship;
};

OnScreen Judge(const Frame& frame, const Frame& empty) {
  constexpr double kShown = 0.12;
  OnScreen s;
  s.subject = Changed(frame, empty, kSubject) > kShown;
  s.presents = Changed(frame, empty, kPresents) > kShown;
  s.megademo =
      Changed(frame, empty, kMegademoLeft) > kShown && Changed(frame, empty, kMegademoRight) > kShown;
  // The megademo lettering also covers the centre; the ship is judged where it alone is.
  s.ship = !s.megademo && Changed(frame, empty, kCentre) > kShown;
  return s;
}

TEST(ReferenceFramesTest, EachShowsWhatTheTimelinePutsOnScreen) {
  const fs::path dir = fs::path(ZENTU_TEST_SOURCE_DIR) / "frames";
  Frame empty;
  ASSERT_TRUE(ReadPng(dir / "demo-at-05s.png", &empty))
      << "no reference frames: scripts/check-demo-frames --refresh";
  ASSERT_EQ(empty.width, 800);
  ASSERT_EQ(empty.height, 600);
  struct Case {
    const char* file;
    OnScreen expected;
  };
  const Case cases[] = {
      {"demo-at-15s.png", {true, false, false, false}},  // state 2
      {"demo-at-22s.png", {true, true, false, false}},   // state 3
      {"demo-at-28s.png", {true, true, true, false}},    // state 4
      {"demo-at-35s.png", {true, true, false, false}},   // state 5
      {"demo-at-45s.png", {true, true, false, true}},    // state 6: the ship about y
      {"demo-at-60s.png", {true, true, false, true}},    // state 8: the ship about x and y
  };
  for (const Case& c : cases) {
    Frame frame;
    ASSERT_TRUE(ReadPng(dir / c.file, &frame)) << c.file;
    ASSERT_EQ(frame.rgb.size(), empty.rgb.size()) << c.file;
    const OnScreen s = Judge(frame, empty);
    EXPECT_EQ(s.subject, c.expected.subject) << c.file << " subject logo";
    EXPECT_EQ(s.presents, c.expected.presents) << c.file << " presents logo";
    EXPECT_EQ(s.megademo, c.expected.megademo) << c.file << " megademo logo";
    EXPECT_EQ(s.ship, c.expected.ship) << c.file << " ship";
  }
}

}  // namespace
}  // namespace zentu
