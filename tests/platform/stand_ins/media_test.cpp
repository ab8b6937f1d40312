/*
 * Tests the MCI-style string command layer. It covers command parsing, the open, play, stop,
 * status and close cycle on a one-second MP3 fixture, the error codes for malformed commands and
 * bad files, playback that stops by itself, silent mode, the fallback when SDL has no sound
 * device, and the MP3 decoder. The fixture forces headless mode and a dummy SDL audio driver, so
 * playback time advances without sound. TearDown closes every device so that aliases such as
 * "music" are free again for the next test. The helpers wrap mciSendStringA: answerOf keeps the
 * reply, send discards it, and positionPasses polls the status position.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/media/media_control.h"
#include "platform/media/media_internal.h"
#include "platform/window/window.h"
#include "zentu/mmsystem.h"

namespace zentu {
namespace {

constexpr const char* kSine = "data/sine_1s.mp3";  // one second of 440 Hz, mono, 22 050 Hz

std::string answerOf(const std::string& command, MCIERROR* error = nullptr) {
  // The buffer is preset so a test can tell whether the call wrote it; successful commands are
  // expected to leave it as "" (see the check on the answer in CommandsAnswerEachString).
  char buffer[64] = "unchanged";
  MCIERROR result = mciSendStringA(command.c_str(), buffer, sizeof buffer, nullptr);
  if (error != nullptr) *error = result;
  // The reply is returned even when the call failed, so callers that care must pass `error` and
  // check it separately.
  return buffer;
}

MCIERROR send(const std::string& command) {
  // With a null buffer and size 0 no reply is asked for; it is used where only the error code
  // matters.
  return mciSendStringA(command.c_str(), nullptr, 0, nullptr);
}

std::string writeFile(const char* name, const std::string& bytes) {
  // The file name is appended to gtest's TempDir() with no separator, because TempDir() already
  // ends with one.
  const std::string path = ::testing::TempDir() + name;
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before its path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Waits, for at most two seconds, until the device's position is past `ms`.
bool positionPasses(const char* device, long ms) {
  // 200 polls of 10 ms make the two-second limit; a non-numeric reply makes std::stol throw, which
  // gtest reports as a failure.
  for (int i = 0; i < 200; ++i) {
    if (std::stol(answerOf(std::string("status ") + device + " position")) > ms) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requestHeadless();
    // This runs before the test body opens any device, because SDL reads the variable when its
    // audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // time runs, nothing is heard, unless the user chose
    setAudioMode(AudioMode::kDevice);
  }
  // Without this, the next test's "open ... alias music" would fail with MCIERR_DUPLICATE_ALIAS.
  void TearDown() override { send("close all"); }
};

TEST(MciCommandParse, SplitsWordsAndQuotes) {
  struct Case {
    const char* name;
    const char* text;
    MCIERROR error;
    const char* verb;
    std::vector<std::string> words;
  };
  // The verb is lowercased ("PLAY" becomes "play"), tabs and runs of blanks separate words, quotes
  // group a path and are stripped, and every failing case expects the verb and words to stay
  // empty.
  const Case cases[] = {
      {"open",
       "open music.mp3 type mpegvideo alias music",
       0,
       "open",
       {"music.mp3", "type", "mpegvideo", "alias", "music"}},
      {"verb case", "PLAY music from 0", 0, "play", {"music", "from", "0"}},
      {"blanks", "  stop\tmusic  ", 0, "stop", {"music"}},
      {"quoted path", "open \"my music.mp3\" alias m", 0, "open", {"my music.mp3", "alias", "m"}},
      {"open quote", "open \"music.mp3", MCIERR_NO_CLOSING_QUOTE, "", {}},
      {"empty", "", MCIERR_MISSING_COMMAND_STRING, "", {}},
      {"blank only", "   ", MCIERR_MISSING_COMMAND_STRING, "", {}},
      {"null", nullptr, MCIERR_MISSING_COMMAND_STRING, "", {}},
  };
  for (const Case& c : cases) {
    // A fresh command for each case lets the failing cases check that nothing was filled in.
    MciCommand command;
    EXPECT_EQ(parseMciCommand(c.text, &command), c.error) << c.name;
    EXPECT_EQ(command.verb, c.verb) << c.name;
    EXPECT_EQ(command.words, c.words) << c.name;
  }
}

TEST_F(MediaTest, TheDemosFourCommandsWork) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(send("open data/sine_1s.mp3 type mpegvideo alias music"), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // the dummy driver opened at once
  EXPECT_EQ(send("play music from 0"), 0u);
  EXPECT_EQ(answerOf("status music mode"), "playing");
  // A threshold of 0 only checks that the clock moved at all after play.
  EXPECT_TRUE(positionPasses("music", 0));
  EXPECT_EQ(send("stop music"), 0u);
  EXPECT_EQ(answerOf("status music mode"), "stopped");
  // Two reads 60 ms apart must match, which shows the position is frozen after stop.
  const std::string stoppedAt = answerOf("status music position");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(answerOf("status music position"), stoppedAt);
  EXPECT_EQ(send("close music"), 0u);
  // After close, the alias no longer names a device.
  EXPECT_EQ(send("play music from 0"), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(MediaTest, CommandsAnswerEachString) {
  // Open with a reply buffer answers "1", while the successful cases below must answer "".
  ASSERT_EQ(answerOf(std::string("open ") + kSine + " type mpegvideo alias music"), "1");
  // Length is in milliseconds: 22 050 frames at 22 050 Hz give 1000.
  const long length = std::stol(answerOf("status music length"));
  EXPECT_EQ(length, 1000);
  struct Case {
    const char* command;
    MCIERROR error;
  };
  // Positions must lie within 0..1000: "from 2000" is past the end and "900 to 100" is reversed.
  // Device names match regardless of case ("MUSIC"), and "stop all" is accepted.
  const Case cases[] = {
      {"play music", 0},
      {"play MUSIC from 500 to 900", 0},
      {"play music from 2000", MCIERR_OUTOFRANGE},
      {"play music from 900 to 100", MCIERR_OUTOFRANGE},
      {"play music from -1", MCIERR_BAD_INTEGER},
      {"play music from", MCIERR_MISSING_PARAMETER},
      {"play music from 0 from 0", MCIERR_DUPLICATE_FLAGS},
      {"play music wait", MCIERR_UNRECOGNIZED_KEYWORD},
      {"play", MCIERR_MISSING_DEVICE_NAME},
      {"play tune", MCIERR_INVALID_DEVICE_NAME},
      {"status music volume", MCIERR_UNRECOGNIZED_KEYWORD},
      {"status music", MCIERR_MISSING_PARAMETER},
      {"stop music now", MCIERR_UNRECOGNIZED_KEYWORD},
      {"pause music", MCIERR_UNRECOGNIZED_COMMAND},
      {"seek music to start", MCIERR_UNRECOGNIZED_COMMAND},
      {"open data/sine_1s.mp3 alias music", MCIERR_DUPLICATE_ALIAS},
      {"open data/sine_1s.mp3 type mpegvideo alias", MCIERR_MISSING_STRING_ARGUMENT},
      {"open data/sine_1s.mp3 type waveaudio alias wave", MCIERR_INVALID_DEVICE_NAME},
      {"open data/sine_1s.mp3 type mpegvideo type mpegvideo alias twice", MCIERR_DUPLICATE_FLAGS},
      {"open data/sine_1s.mp3 shareable alias s", MCIERR_UNRECOGNIZED_KEYWORD},
      {"open", MCIERR_MISSING_DEVICE_NAME},
      {"stop", MCIERR_MISSING_DEVICE_NAME},
      {"close tune", MCIERR_INVALID_DEVICE_NAME},
      {"stop all", 0},
  };
  for (const Case& c : cases) {
    // Starting at 1 means a call that never writes `error` cannot pass a case that expects 0.
    MCIERROR error = 1;
    const std::string answer = answerOf(c.command, &error);
    EXPECT_EQ(error, c.error) << c.command;
    if (c.error == 0) {
      EXPECT_EQ(answer, "") << c.command;
    }
  }
  // "1000" plus its terminator needs five bytes, so two bytes overflow; the buffer is still set to
  // an empty string.
  char small[2];
  EXPECT_EQ(mciSendStringA("status music length", small, sizeof small, nullptr), MCIERR_PARAM_OVERFLOW);
  EXPECT_EQ(small[0], '\0');
}

TEST_F(MediaTest, OpenByFileNameWithoutType) {
  // Without an alias, the file path itself becomes the device name, and play and close then use
  // the path.
  EXPECT_EQ(send(std::string("open ") + kSine), 0u);
  EXPECT_EQ(send(std::string("play ") + kSine + " from 0"), 0u);
  EXPECT_EQ(send(std::string("open ") + kSine), MCIERR_DEVICE_OPEN);
  EXPECT_EQ(send(std::string("close ") + kSine), 0u);
  // A .wav file has no device bound to its extension.
  EXPECT_EQ(send("open data/sine_1s.wav"), MCIERR_EXTENSION_NOT_FOUND);
}

TEST_F(MediaTest, MissingOrBadFilesFailWithoutStoppingAnything) {
  ASSERT_EQ(send(std::string("open ") + kSine + " type mpegvideo alias music"), 0u);
  ASSERT_EQ(send("play music from 0"), 0u);
  // Neither 4096 'x' bytes nor an empty file holds any MP3 frame.
  const std::string text = writeFile("not_sound.mp3", std::string(4096, 'x'));
  const std::string empty = writeFile("empty.mp3", "");
  struct Case {
    const char* name;
    std::string command;
    MCIERROR error;
  };
  const Case cases[] = {
      {"missing file", "open no_such_file.mp3 type mpegvideo alias other", MCIERR_FILE_NOT_FOUND},
      {"text, not sound", "open \"" + text + "\" type mpegvideo alias other", MCIERR_INVALID_FILE},
      {"empty file", "open \"" + empty + "\" type mpegvideo alias other", MCIERR_INVALID_FILE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send(c.command), c.error) << c.name;
    // A failed open leaves no device named "other" behind.
    EXPECT_EQ(send("play other from 0"), MCIERR_INVALID_DEVICE_NAME) << c.name;
    EXPECT_EQ(send("stop other"), MCIERR_INVALID_DEVICE_NAME) << c.name;
    EXPECT_EQ(send("close other"), MCIERR_INVALID_DEVICE_NAME) << c.name;
  }
  // The failures above must not disturb the device that is already playing.
  EXPECT_EQ(answerOf("status music mode"), "playing");
  std::remove(text.c_str());
  std::remove(empty.c_str());
}

TEST_F(MediaTest, PlaybackStopsByItselfAtTheEnd) {
  ASSERT_EQ(send(std::string("open ") + kSine + " alias music"), 0u);
  // A 50 ms segment is played; the loop below waits up to two seconds for it to end.
  ASSERT_EQ(send("play music from 900 to 950"), 0u);
  for (int i = 0; i < 200 && answerOf("status music mode") == "playing"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(answerOf("status music mode"), "stopped");
  // The position stays at the `to` point once playback ends by itself.
  EXPECT_EQ(answerOf("status music position"), "950");
}

TEST_F(MediaTest, SilentModeStillKeepsTime) {
  setAudioMode(AudioMode::kSilent);
  ASSERT_EQ(send(std::string("open ") + kSine + " alias quiet"), 0u);
  ASSERT_EQ(send("play quiet from 100"), 0u);
  // Starting from 100 ms, passing 120 shows that at least 20 ms of time ran with no audio output.
  EXPECT_TRUE(positionPasses("quiet", 120));
  EXPECT_EQ(send("stop quiet"), 0u);
  EXPECT_EQ(answerOf("status quiet mode"), "stopped");
}

TEST(AudioOutput, NoDeviceSaysSoOnceAndKeepsTime) {
  requestHeadless();
  PcmClip clip;
  ASSERT_EQ(decodeMp3File(kSine, &clip), 0u);
  ::testing::internal::CaptureStderr();
  // Both calls name a driver that does not exist; the captured stderr shows the warning is printed
  // only once.
  auto first = openSdlAudio(clip, "no_such_driver");
  auto second = openSdlAudio(clip, "no_such_driver");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no sound device"), std::string::npos);
  EXPECT_EQ(said.find('\n'), said.size() - 1);  // one line for both
  ASSERT_NE(first, nullptr);                    // the dummy driver took over
  first->play(0, clip.frames());
  // Polls for up to two seconds until the dummy device's position leaves 0.
  for (int i = 0; i < 200 && first->position() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(first->position(), 0u);
  first->stop();
}

TEST(Mp3Decode, DecodesTheFixtureExactly) {
  PcmClip clip;
  ASSERT_EQ(decodeMp3File(kSine, &clip), 0u);
  EXPECT_EQ(clip.rate, 22050);
  EXPECT_EQ(clip.channels, 1);
  // 22 050 frames are exactly one second at 22 050 Hz.
  EXPECT_EQ(clip.frames(), 22050u);  // the encoder's delay and padding cut off
  int16_t peak = 0;
  for (int16_t s : clip.samples) peak = std::max<int16_t>(peak, s);
  EXPECT_GT(peak, 9000);  // encoded at 12 000
  EXPECT_LT(peak, 15000);
}

}  // namespace
}  // namespace zentu
