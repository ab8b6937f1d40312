// The demo's music as it comes out of a sound device: a tone encoded by Debian's lame, opened and
// played with the demo's own command strings, recorded by SDL's disk driver and measured.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/media_control.h"
#include "platform/window/window.h"
#include "zentu/mmsystem.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kSeconds = 2.0;
constexpr double kTone = 440.0;
constexpr double kAmplitude = 16000.0;

void Put16(std::ofstream& out, uint16_t v) {
  out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
}
void Put32(std::ofstream& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// A mono 16-bit WAV file of the tone.
void WriteToneWav(const fs::path& path) {
  const uint32_t frames = static_cast<uint32_t>(kRate * kSeconds);
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  Put32(out, 36 + frames * 2);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    Put16(out, static_cast<uint16_t>(
                   static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * kTone * i / kRate)))));
}

std::string Status(const char* command) {
  char answer[64] = {};
  mciSendStringA(command, answer, sizeof answer, nullptr);
  return answer;
}

class DemoSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zentu-sound-" + std::to_string(getpid()));
    fs::create_directories(dir);
    launched = fs::current_path();
    WriteToneWav(dir / "tone.wav");
    const std::string encode =
        "lame --quiet -b 128 '" + (dir / "tone.wav").string() + "' '" + (dir / "music.mp3").string() + "'";
    ASSERT_EQ(std::system(encode.c_str()), 0) << "lame is needed: scripts/install-deps test";
    requestHeadless();  // as a machine without a display runs: the user's driver still holds
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as it can write
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(launched);
    fs::remove_all(dir);
    setAudioMode(AudioMode::kDevice);
    unsetenv("SDL_AUDIODRIVER");
  }

  // Plays the file with the demo's four command strings; the samples the device was given.
  std::vector<int16_t> PlayAsTheDemoDoes() {
    EXPECT_EQ(mciSendStringA("open music.mp3 type mpegvideo alias music", nullptr, 0, nullptr), 0u);
    EXPECT_EQ(mciSendStringA("play music from 0", nullptr, 0, nullptr), 0u);
    for (int i = 0; i < 1000 && Status("status music mode") == "playing"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    mciSendStringA("stop music", nullptr, 0, nullptr);
    mciSendStringA("close music", nullptr, 0, nullptr);
    std::vector<int16_t> samples;
    std::ifstream in(dir / "out.raw", std::ios::binary);
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
  }

  fs::path dir;
  fs::path launched;
};

TEST_F(DemoSoundTest, ToneComesOutWithItsLengthPitchAndLevel) {
  const std::vector<int16_t> samples = PlayAsTheDemoDoes();
  // The device took the decoder's format as asked (44.1 kHz mono, 16-bit); the tone is bounded by
  // silence the device plays once the clip has ended.
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > 1000) {
      first = std::min(first, i);
      last = i;
    }
  }
  ASSERT_LT(first, last) << samples.size() << " samples, none loud";
  const double seconds = static_cast<double>(last - first) / kRate;
  EXPECT_NEAR(seconds, kSeconds, 0.05);

  // Pitch from the rising zero crossings and level from the RMS, over the middle second.
  const size_t from = first + kRate / 2, to = from + kRate;
  int crossings = 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    sum += static_cast<double>(samples[i]) * samples[i];
  }
  EXPECT_NEAR(crossings, kTone, 2);
  EXPECT_NEAR(std::sqrt(sum / kRate), kAmplitude / std::sqrt(2.0), kAmplitude * 0.05);
}

TEST_F(DemoSoundTest, NoAudioPlaysNothing) {
  setAudioMode(AudioMode::kSilent);  // what --no-audio sets
  const std::vector<int16_t> samples = PlayAsTheDemoDoes();
  EXPECT_TRUE(samples.empty()) << samples.size();
}

}  // namespace
}  // namespace zentu
