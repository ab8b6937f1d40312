// The small test scene (tests/app/scene: six .x files of the assets' names and sizes, plain
// coloured shapes) as the working directory, a silent media service and a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/media/media_control.h"
#include "platform/window/window.h"
#include "support/headless_device.h"

namespace zentu::test {

inline std::filesystem::path TestSceneDir() {
  return ZENTU_TEST_SCENE_DIR;
}

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    launched_ = std::filesystem::current_path();
    std::filesystem::current_path(TestSceneDir());
    setAudioMode(AudioMode::kSilent);
    useVirtualClock(kClockOrigin);
  }
  void TearDown() override {
    useRealClock();
    setAudioMode(AudioMode::kDevice);
    std::filesystem::current_path(launched_);
  }

  static constexpr double kClockOrigin = 1.0;
  HeadlessDevice device;

 private:
  std::filesystem::path launched_;
};

}  // namespace zentu::test
