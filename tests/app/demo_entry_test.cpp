// The entry and its frame loop, run headless with stub directors: how the loop ends, what a
// thrown set-up text shows, and the virtual clock and limits the options drive.
#include "app/demo_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d8/device_control.h"
#include "platform/input/input_control.h"
#include "support/test_hooks.h"

namespace zentu {
namespace {

// A director that runs a script with the frame number (from 1) and the main window.
class ScriptedDirector : public Director {
 public:
  using Script = std::function<void(int frame, HWND window)>;
  // The destroyed pointer is written by the destructor, so it must outlive the director; the
  // fixture passes its own member, which lives for the whole test.
  ScriptedDirector(IDirect3DDevice8* device, Script script, bool* destroyed)
      : device_(device), script_(std::move(script)), destroyed_(destroyed) {}
  ~ScriptedDirector() override { *destroyed_ = true; }
  // The counter is pre-incremented, so the first frame gives the script 1. The window comes from
  // the device's creation parameters, so scripts post to the window the demo's procedure serves. A
  // null script is allowed: the director then only counts frames.
  void RenderFrame() override {
    D3DDEVICE_CREATION_PARAMETERS p{};
    device_->GetCreationParameters(&p);
    if (script_) script_(++frame_, p.hFocusWindow);
  }

 private:
  IDirect3DDevice8* device_;
  Script script_;
  bool* destroyed_;
  int frame_ = 0;
};

// The constructor throws a string literal, like a failed model load, before the entry gets a
// director; the entry is expected to show that text after "Error Message: ".
class ThrowingDirector : public Director {
 public:
  explicit ThrowingDirector(IDirect3DDevice8*) { throw "Error while loading .x file "; }
  void RenderFrame() override {}
};

struct SeenMessage {
  UINT message;
  WPARAM wParam;
  LRESULT result;
};
// This is global because a window procedure gets no user data; it is cleared in SetUp and again
// before each table case.
std::vector<SeenMessage> gSeen;

// The demo's window procedure, watched. After Escape it posts a key-up, which lands behind the
// quit message that Escape has just posted.
LRESULT watchedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The demo's procedure runs first, so the recorded result is the demo's own, unaffected by the
  // key-up posted below.
  const LRESULT result = demoWindowProc(window, message, wParam, lParam);
  gSeen.push_back({message, wParam, result});
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) postMessage(window, WM_KEYUP, VK_ESCAPE, 0);
  return result;
}

bool seen(UINT message, WPARAM wParam) {
  for (const SeenMessage& m : gSeen)
    if (m.message == message && m.wParam == wParam) return true;
  return false;
}

class DemoEntryTest : public ::testing::Test {
 protected:
  // maxFrames of 10 bounds every run, so a message that does not end the loop stops it after 10
  // frames; the table cases for 'A' and space expect exactly that count. The live input count is
  // kept so TearDown allows only the objects this test leaves behind.
  void SetUp() override {
    requestHeadless();
    clearInputFailures();
    inputBefore_ = liveInputObjects();
    gSeen.clear();
    settings.maxFrames = 10;
    settings.windowProc = watchedProc;
  }
  void TearDown() override {
    clearInputFailures();
    test::AllowLeftAlive(liveInputObjects() - inputBefore_);  // the demo never releases them
  }
  size_t inputBefore_ = 0;

  // The script is copied into the factory, so a temporary lambda passed here is still valid when
  // DemoEntry calls the factory later.
  void useScript(ScriptedDirector::Script script) {
    settings.makeDirector = [this, script](IDirect3DDevice8* device) -> std::unique_ptr<Director> {
      return std::make_unique<ScriptedDirector>(device, script, &directorDestroyed);
    };
  }
  // Runs the entry with stderr captured; returns the entry's result.
  int run() {
    // The entry reports set-up failures on stderr, so each run keeps its own text in errors; the
    // capture is always read back after the call, so a later run can capture again.
    testing::internal::CaptureStderr();
    const int result = DemoEntry(settings, &report);
    errors = testing::internal::GetCapturedStderr();
    return result;
  }

  EntrySettings settings;
  EntryReport report;
  bool directorDestroyed = false;
  std::string errors;
};

// The quit message is posted while frame 3 renders; Escape and closing end the loop after that
// frame, and other keys leave it running to the 10-frame limit.
TEST_F(DemoEntryTest, QuitEndsTheLoopAtTheEndOfTheFrame) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    long long frames;  // frames drawn
  };
  const Case cases[] = {
      {"Escape pressed", WM_KEYDOWN, VK_ESCAPE, 3},
      {"window closed", WM_CLOSE, 0, 3},
      {"another key pressed", WM_KEYDOWN, 'A', 10},
      {"space pressed", WM_KEYDOWN, VK_SPACE, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fixture state persists across loop iterations, so the seen messages and the destroyed flag
    // are reset for each case.
    gSeen.clear();
    directorDestroyed = false;
    useScript([&c](int frame, HWND window) {
      if (frame == 3) postMessage(window, c.message, c.wParam, 0);
    });
    // The trace is built inside the loop, so its Present count covers this case's run only.
    CallTrace trace;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(report.frames, c.frames);
    // The frame in which the quit came was presented in full.
    EXPECT_EQ(trace.texts("Present").size(), static_cast<size_t>(c.frames));
    EXPECT_TRUE(directorDestroyed);
    // Every key-down the demo handled returned 0, whether or not it ended the loop.
    for (const SeenMessage& m : gSeen) {
      if (m.message == WM_KEYDOWN) {
        EXPECT_EQ(m.result, 0) << "key " << m.wParam;
      }
    }
  }
}

// Escape is posted in frame 2; watchedProc then queues a key-up behind the quit, and the run must
// still reach it before returning.
TEST_F(DemoEntryTest, MessagesBehindTheQuitAreStillDispatched) {
  useScript([](int frame, HWND window) {
    if (frame == 2) postMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(report.frames, 2);
  EXPECT_TRUE(seen(WM_KEYDOWN, VK_ESCAPE));
  EXPECT_TRUE(seen(WM_KEYUP, VK_ESCAPE));  // queued after the quit, dispatched in the same drain
}

TEST_F(DemoEntryTest, WindowClosedGoesThroughDestroy) {
  useScript([](int frame, HWND window) {
    if (frame == 1) postMessage(window, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(report.frames, 1);
  EXPECT_TRUE(seen(WM_CLOSE, 0));
  EXPECT_TRUE(seen(WM_DESTROY, 0));
}

// GetCreationParameters calls come from ScriptedDirector itself, so they are dropped, leaving only
// the entry's device calls.
TEST_F(DemoEntryTest, FrameCallsComeInOrder) {
  settings.maxFrames = 2;
  useScript([](int, HWND) {});
  CallTrace trace;
  EXPECT_EQ(run(), 0);
  std::vector<std::string> frame;
  for (const TracedCall& call : trace.calls())
    if (call.method != "GetCreationParameters") frame.push_back(call.text());
  const std::vector<std::string> expected = {
      "Clear(0, null, 7, 0, 1, 0)",
      "BeginScene()",
      "EndScene()",
      "Present(null, null, null, null)",
  };
  // An assert is used here, so the index loop below never reads past the end of frame.
  ASSERT_EQ(frame.size(), 2 * expected.size());
  // i modulo 4 maps each call to its place in a frame, so frame 2 must repeat frame 1 call for
  // call.
  for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(frame[i], expected[i % expected.size()]) << i;
}

TEST_F(DemoEntryTest, DirectorComesAfterTheDeviceAndTheInputDevices) {
  const size_t inputBefore = liveInputObjects();
  size_t inputAtDirector = 0;
  IDirect3DDevice8* given = nullptr;
  settings.maxFrames = 1;
  settings.makeDirector = [&](IDirect3DDevice8* device) -> std::unique_ptr<Director> {
    given = device;
    // The count is taken inside the factory, so it shows what the entry had set up before it asked
    // for a director.
    inputAtDirector = liveInputObjects() - inputBefore;
    return std::make_unique<ScriptedDirector>(device, nullptr, &directorDestroyed);
  };
  EXPECT_EQ(run(), 0);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(inputAtDirector, 3u);  // the input object, keyboard and mouse
  EXPECT_TRUE(report.directorCreated);
  EXPECT_TRUE(directorDestroyed);
}

// Each case makes one input call fail. The entry must show that case's line, return 0, never call
// the factory and draw no frame.
TEST_F(DemoEntryTest, EachInputFailureShowsItsTextAndNoDirectorIsMade) {
  struct Case {
    InputCall call;
    InputDeviceKind kind;
    const char* shown;  // the box's line on stderr, in UTF-8
  };
  const Case cases[] = {
      {InputCall::kCreate, InputDeviceKind::kAny, "Kunde inte skapa DInput8"},
      {InputCall::kCreateDevice, InputDeviceKind::kKeyboard, "Kunde inte skapa Input Device"},
      {InputCall::kSetDataFormat, InputDeviceKind::kKeyboard, "Kunde inte S\u00e4tta dataformat"},
      {InputCall::kSetCooperativeLevel, InputDeviceKind::kKeyboard, "Kunde inte s\u00e4tta cooperativelevel"},
      {InputCall::kAcquire, InputDeviceKind::kKeyboard, "Kunde inte ta r\u00e4ttigheten till tangentbordet"},
      {InputCall::kCreateDevice, InputDeviceKind::kMouse, "CreateDevice Mouse"},
      {InputCall::kSetDataFormat, InputDeviceKind::kMouse, "SetDataFormat Mouse"},
      {InputCall::kSetCooperativeLevel, InputDeviceKind::kMouse, "SetCooperativeLevel Mouse"},
      {InputCall::kSetProperty, InputDeviceKind::kMouse, "SetPropert Mouse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The previous case's failure is cleared, so exactly one call fails per case.
    clearInputFailures();
    failInputCall(c.call, c.kind);
    bool asked = false;
    settings.makeDirector = [&asked](IDirect3DDevice8*) -> std::unique_ptr<Director> {
      asked = true;
      return nullptr;
    };
    CallTrace trace;
    EXPECT_EQ(run(), 0);
    // An exact match means the failure produced one line and nothing else on stderr.
    EXPECT_EQ(errors, std::string("Error Message: ") + c.shown + "\n");
    EXPECT_FALSE(asked);
    EXPECT_FALSE(report.directorCreated);
    EXPECT_EQ(report.frames, 0);
    EXPECT_TRUE(trace.texts("Present").empty());
  }
}

TEST_F(DemoEntryTest, ModelFailureInTheDirectorShowsItsText) {
  // The thrown text keeps its trailing space in the shown line; directorCreated stays false
  // because construction never finished.
  settings.makeDirector = MakeDirectorFactory<ThrowingDirector>();
  CallTrace trace;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(errors, "Error Message: Error while loading .x file \n");
  EXPECT_FALSE(report.directorCreated);
  EXPECT_EQ(report.frames, 0);
  EXPECT_TRUE(trace.texts("Present").empty());  // no frame was drawn
}

TEST_F(DemoEntryTest, VirtualClockAdvancesOneStepPerFrameFromItsOrigin) {
  std::vector<double> readings;
  // With maxFrames at 0 the run still draws frames, so only the seconds limit ends it: 1.0 s at
  // 0.25 s per frame gives 4 frames, read as 1.0, 1.25, 1.5 and 1.75, all quarter steps exact in
  // binary.
  settings.maxFrames = 0;
  settings.maxSeconds = 1.0;
  settings.frameStep = 0.25;
  useScript([&readings](int, HWND) { readings.push_back(ClockSeconds()); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readings, (std::vector<double>{1.0, 1.25, 1.5, 1.75}));  // exact: a seconds limit of 1
  EXPECT_EQ(report.frames, 4);
}

// makeDirector is left unset here, so the entry uses the program's own director; run from an empty
// folder, its first model load fails.
TEST_F(DemoEntryTest, ProgramDirectorWithAMissingModelShowsTheBoxAndNamesTheFile) {
  const std::filesystem::path launched = std::filesystem::current_path();
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "zentu-entry-no-models";
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  CallTrace trace;
  const int result = run();
  // The working directory is restored before any check, so later tests do not start inside a
  // removed folder.
  std::filesystem::current_path(launched);
  std::filesystem::remove_all(empty);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(report.directorCreated);
  // Two lines are expected: the loader's line naming the file and the box text that the failure
  // produces.
  EXPECT_NE(errors.find("zentu-demo: cannot load starbkg.x: No such file or directory\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("Error Message: Error while loading .x file \n"), std::string::npos) << errors;
  EXPECT_TRUE(trace.texts("Present").empty());
}

}  // namespace
}  // namespace zentu
