// The command line through CLI11, and the defaults that a run without a display takes.
#include "app/demo_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef ZENTU_VERSION
// Builds without a defined version print this text for --version.
#define ZENTU_VERSION "unknown"
#endif

namespace zentu {
namespace {

// The footer is formatted with the shared constants, so its numbers follow them; snprintf cuts any
// text past 639 characters.
std::string Footer() {
  char text[640];
  std::snprintf(
      text, sizeof text,
      "Without options the demo takes the screen and runs until Escape is pressed or the window\n"
      "is closed. Without a display (or with --offscreen) nothing is shown and the run stops after\n"
      "%g demo seconds, the whole timeline, unless --seconds or --frames says otherwise. Without a\n"
      "display and without options it also runs a virtual clock at %g frames per second and\n"
      "writes one frame per demo second to ./%s, which it names when it starts.\n"
      "Files are read from the current directory, or from the one --data names.",
      kTimelineSeconds, kHeadlessFps, kDefaultCaptureDir);
  return text;
}

// Validators that check the text themselves, so an error reads as a person would put it.
bool ParseWhole(const std::string& text, long long* value) {
  // Only digits are accepted, so signs and spaces fail, and at most 18 of them keep stoll below
  // its overflow.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
    return false;
  *value = std::stoll(text);
  return true;
}

bool ParseDecimal(const std::string& text, double* value) {
  // strtod would skip leading space and stop early, so both are refused; isfinite refuses inf, nan
  // and out-of-range values such as 1e999.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

// Zero is refused, so 0, which the options read as no limit, cannot be given.
CLI::Validator WholeCount(const char* what) {
  const std::string message = std::string("expected a whole number of ") + what + ", 1 or more";
  return CLI::Validator(
      [message](std::string& text) {
        long long value = 0;
        return ParseWhole(text, &value) && value >= 1 ? std::string() : message + ", not \"" + text + "\"";
      },
      "");
}

// lowAllowed chooses whether low itself passes: --fps 0.001 does, --seconds 0 does not.
CLI::Validator DecimalAbove(double low, bool lowAllowed, double high, std::string message) {
  return CLI::Validator(
      [=](std::string& text) {
        double value = 0;
        const bool ok =
            ParseDecimal(text, &value) && (lowAllowed ? value >= low : value > low) && value <= high;
        return ok ? std::string() : message + ", not \"" + text + "\"";
      },
      "");
}

// An existing path that is not a folder gets its own message.
CLI::Validator ExistingFolder() {
  return CLI::Validator(
      [](std::string& text) {
        std::error_code ec;
        if (std::filesystem::is_directory(text, ec)) return std::string();
        return std::string(std::filesystem::exists(text, ec) ? "not a folder: " : "no such folder: ") + text;
      },
      "");
}

}  // namespace

ParseOutcome ParseDemoOptions(int argc, const char* const* argv, DemoOptions* options, int* exitCode) {
  // Options are filled in a local copy and moved out only on kRun, so an exit leaves the caller's
  // untouched.
  DemoOptions o;
  CLI::App app{"Zentu Mini Demo: a real-time 3D demo on a fixed timeline.", "zentu-demo"};
  bool version = false;
  app.add_flag("--version", version, "Print the program's version and exit");
  app.footer(Footer());
  app.add_flag("--windowed", o.windowed, "Run in an 800 x 600 window instead of full screen");
  app.add_flag("--offscreen", o.offscreen, "Run without showing anything (no display needed)");
  app.add_option("--data", o.dataDir, "Directory holding the models, textures and music")
      ->type_name("DIR")
      ->check(ExistingFolder());
  char secondsText[96];
  std::snprintf(secondsText, sizeof secondsText,
                "Stop after S demo seconds (default: on a display none, offscreen %g)", kTimelineSeconds);
  app.add_option("--seconds", o.seconds, secondsText)
      ->type_name("S")
      ->check(DecimalAbove(0, false, 1e9, "expected a number of demo seconds greater than 0"));
  app.add_option("--frames", o.frames, "Stop after N frames")->type_name("N")->check(WholeCount("frames"));
  app.add_option("--fps", o.fps, "Offscreen: a virtual clock advancing exactly 1/F seconds per frame")
      ->type_name("F")
      ->check(DecimalAbove(0.001, true, 100000.0, "expected frames per second from 0.001 to 100000"));
  CLI::Option* capture = app.add_option("--capture", o.captureDir,
                                        "Write frames as DIR/frame-NNNNNN.png (DIR is made if missing); "
                                        "every frame unless --capture-at or --capture-every chooses")
                             ->type_name("DIR");
  // The comma delimiter lets one --capture-at give several times, each checked by the validator.
  CLI::Option* at =
      app.add_option("--capture-at", o.captureTimes,
                     "Capture the first frame at or after each of these demo seconds")
          ->type_name("T1,T2,...")
          ->delimiter(',')
          ->check(DecimalAbove(0, true, 1e9, "expected demo seconds, 0 or more, separated by commas"))
          ->needs(capture);
  CLI::Option* every = app.add_option("--capture-every", o.captureEvery, "Capture frames 0, N, 2N, ...")
                           ->type_name("N")
                           ->check(WholeCount("frames"))
                           ->needs(capture)
                           ->excludes(at);
  // Exclusion is declared both ways, so either order on the command line is refused.
  at->excludes(every);
  app.add_flag("--no-audio", o.noAudio, "Play no sound (the music's clock still runs)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    *exitCode = app.exit(e);
    return ParseOutcome::kExit;
  } catch (const CLI::ParseError& e) {
    // One line that names the option and what it wants; a command line that cannot run is a usage
    // error.
    std::fprintf(stderr, "zentu-demo: %s (see zentu-demo --help)\n", e.what());
    *exitCode = 2;
    return ParseOutcome::kExit;
  }
  // --version is acted on after a full parse, so it still fails on a bad option beside it.
  if (version) {
    std::printf("zentu-demo %s\n", ZENTU_VERSION);
    *exitCode = 0;
    return ParseOutcome::kExit;
  }
  // FrameCapture::Wants walks the times in order, so they are sorted here.
  std::sort(o.captureTimes.begin(), o.captureTimes.end());
  *options = std::move(o);
  return ParseOutcome::kRun;
}

bool ResolveDemoOptions(DemoOptions* options, bool displayAvailable, std::string* error) {
  DemoOptions& o = *options;
  // Whether the user shaped the run is judged before offscreen is forced, so a missing display
  // alone never counts as shaping.
  const bool shaped = o.ShapesTheRun();
  if (!displayAvailable && !o.offscreen) {
    o.offscreen = true;
    if (!shaped) {
      o.automatic = true;
      o.fps = kHeadlessFps;
      o.captureDir = kDefaultCaptureDir;
      // At 30 fps, one capture every 30 frames is one frame per demo second: frames 0, 30, 60 and
      // so on.
      o.captureEvery = static_cast<long long>(kHeadlessFps);
    }
  }
  // The check comes after offscreen is forced, so --fps passes without a display and fails only
  // with one and no --offscreen.
  if (o.fps > 0 && !o.offscreen) {
    *error = "--fps runs a virtual clock, which needs --offscreen (or no display)";
    return false;
  }
  // Nothing can stop an offscreen run from outside, so it covers the timeline.
  if (o.offscreen && o.seconds <= 0 && o.frames <= 0) o.seconds = kTimelineSeconds;
  return true;
}

}  // namespace zentu
