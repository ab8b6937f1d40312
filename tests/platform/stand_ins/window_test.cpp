#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/window_internal.h"

namespace zentu {
namespace {

// What the frame loop's drain saw: whether a quit came, and every message dispatched.
struct Drain {
  // This is set when a WM_QUIT is read; the drain does not stop there.
  bool quit = false;
  // Holds the messages in the order they were read, WM_QUIT included.
  std::vector<UINT> dispatched;
};

Drain drainQueue() {
  Drain drain;
  MSG msg;
  // The loop keeps dispatching after a WM_QUIT until peekMessage finds the queue empty, which lets
  // MessagesAfterTheQuitAreStillDispatched see the messages that follow a quit.
  while (peekMessage(&msg)) {
    if (msg.message == WM_QUIT) drain.quit = true;
    drain.dispatched.push_back(msg.message);
    dispatchMessage(&msg);
  }
  return drain;
}

// Both `type` fields of the union are set. The windowID routes the event to this HWND, and the
// scancode is derived from the keycode.
void pushKey(HWND window, SDL_Keycode key, Uint32 type = SDL_KEYDOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.windowID = SDL_GetWindowID(sdlWindowOf(window));
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  // SDL_PushEvent returns 1 when the event is queued; a filtered event or a full queue fails the
  // test here.
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushWindowEvent(HWND window, Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(sdlWindowOf(window));
  event.window.event = what;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requestHeadless();
    WindowDesc desc;
    desc.title = "Zentu Mini Demo";
    window = createWindow(desc);
    ASSERT_NE(window, nullptr);
    drainQueue();  // the first paint and whatever the driver reports on opening
  }
  void TearDown() override {
    destroyWindow(window);
    drainQueue();
  }
  HWND window = nullptr;
};

TEST_F(WindowTest, EventsEndTheLoopAsTheMainWindowDoes) {
  struct Case {
    const char* name;
    void (*push)(HWND);
    bool quits;
    bool windowSurvives;
  };
  // Only a pressed Escape quits while keeping the window. A released Escape and other keys do
  // nothing, while the close box and SDL_QUIT both quit and destroy the window.
  const Case cases[] = {
      {"escape pressed", [](HWND w) { pushKey(w, SDLK_ESCAPE); }, true, true},
      {"other key pressed", [](HWND w) { pushKey(w, SDLK_a); }, false, true},
      {"space pressed", [](HWND w) { pushKey(w, SDLK_SPACE); }, false, true},
      {"escape released", [](HWND w) { pushKey(w, SDLK_ESCAPE, SDL_KEYUP); }, false, true},
      {"close box", [](HWND w) { pushWindowEvent(w, SDL_WINDOWEVENT_CLOSE); }, true, false},
      {"interrupt",
       [](HWND) {
         SDL_Event quit{};
         quit.type = SDL_QUIT;
         SDL_PushEvent(&quit);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.push(window);
    const Drain drain = drainQueue();
    EXPECT_EQ(drain.quit, c.quits);
    EXPECT_EQ(isWindow(window), c.windowSurvives);
    // A destroyed window is replaced by one made from a default desc, so later cases and TearDown
    // still have a window.
    if (!c.windowSurvives) {
      destroyWindow(window);
      window = createWindow(WindowDesc{});
      ASSERT_NE(window, nullptr);
      drainQueue();
    }
  }
}

TEST_F(WindowTest, KeysCarryVirtualCodesAndAreSwallowed) {
  pushKey(window, SDLK_ESCAPE);
  pushKey(window, SDLK_q);
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg));
  EXPECT_EQ(msg.message, UINT{WM_KEYDOWN});
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.wParam, WPARAM{VK_ESCAPE});
  // The low word of lParam is the Win32 repeat count, here 1.
  EXPECT_EQ(msg.lParam & 0xFFFF, 1);
  // A return of 0 means the key was handled and not passed on.
  EXPECT_EQ(dispatchMessage(&msg), 0);
  ASSERT_TRUE(peekMessage(&msg));
  EXPECT_EQ(msg.wParam, WPARAM{'Q'});
  EXPECT_EQ(dispatchMessage(&msg), 0);
  ASSERT_TRUE(peekMessage(&msg));  // the quit from the Escape, after the keys already queued
  EXPECT_EQ(msg.message, UINT{WM_QUIT});
  EXPECT_EQ(msg.hwnd, nullptr);
  // The queue is empty once the quit has been read.
  EXPECT_FALSE(peekMessage(&msg));
}

TEST_F(WindowTest, MouseCarriesPositionButtonsAndWheelTurns) {
  const Uint32 id = SDL_GetWindowID(sdlWindowOf(window));
  SDL_Event press{};
  press.type = press.button.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = id;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 10;
  press.button.y = 20;
  SDL_Event move{};
  move.type = move.motion.type = SDL_MOUSEMOTION;
  move.motion.windowID = id;
  move.motion.state = SDL_BUTTON_LMASK;
  // The coordinate has to stay negative after packing, because GET_X_LPARAM sign-extends it.
  move.motion.x = -3;  // dragged out past the left edge
  move.motion.y = 25;
  SDL_Event release = press;
  // The release is copied from the press, so it reports the same 10, 20.
  release.type = release.button.type = SDL_MOUSEBUTTONUP;
  SDL_Event wheel{};
  wheel.type = wheel.wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = id;
  wheel.wheel.y = -2;  // towards the user
  wheel.wheel.mouseX = 7;
  wheel.wheel.mouseY = 8;
  for (SDL_Event* e : {&press, &move, &release, &wheel}) ASSERT_EQ(SDL_PushEvent(e), 1);

  struct Want {
    UINT message;
    WPARAM buttons;
    int x, y, turn;
  };
  // MK_LBUTTON shows during the move because motion.state holds the left mask, and the release
  // reports 0 because the button is up; -2 notches scale to -240 with the Win32 WHEEL_DELTA of
  // 120.
  const Want wants[] = {{WM_LBUTTONDOWN, MK_LBUTTON, 10, 20, 0},
                        {WM_MOUSEMOVE, MK_LBUTTON, -3, 25, 0},
                        {WM_LBUTTONUP, 0, 10, 20, 0},
                        {WM_MOUSEWHEEL, 0, 7, 8, -2 * WHEEL_DELTA}};
  for (const Want& want : wants) {
    MSG msg;
    ASSERT_TRUE(peekMessage(&msg));
    EXPECT_EQ(msg.message, want.message);
    EXPECT_EQ(msg.hwnd, window);
    // Only the low word holds button flags, because the wheel delta sits in the high word.
    EXPECT_EQ(msg.wParam & 0xFFFF, want.buttons) << msg.message;
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), want.x) << msg.message;
    EXPECT_EQ(GET_Y_LPARAM(msg.lParam), want.y) << msg.message;
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msg.wParam), want.turn) << msg.message;
    EXPECT_EQ(dispatchMessage(&msg), 0);
  }
}

TEST_F(WindowTest, MessagesAfterTheQuitAreStillDispatched) {
  // The vector is static because desc.proc takes a captureless lambda, which cannot capture a
  // local.
  static std::vector<UINT> seen;
  seen.clear();
  WindowDesc desc;
  desc.proc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    seen.push_back(m);
    return demoWindowProc(w, m, wp, lp);
  };
  HWND recorded = createWindow(desc);
  ASSERT_NE(recorded, nullptr);
  drainQueue();
  // This clears the messages from window creation so that only the keys below are recorded.
  seen.clear();
  pushKey(recorded, SDLK_ESCAPE);
  const Drain first = drainQueue();  // the quit is posted while this drain runs
  EXPECT_TRUE(first.quit);
  // The quit and the key are posted in this order, and the second drain must dispatch both of
  // them.
  postQuitMessage(0);
  postMessage(recorded, WM_KEYDOWN, 'X', 1);
  const Drain second = drainQueue();
  EXPECT_TRUE(second.quit);
  EXPECT_EQ(second.dispatched, (std::vector<UINT>{WM_QUIT, WM_KEYDOWN}));
  // These are the Escape from the first drain and the 'X' from the second; WM_QUIT has no hwnd, so
  // it never reaches the procedure.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN}));
  destroyWindow(recorded);
  // destroyWindow calls the procedure with WM_DESTROY before it returns.
  EXPECT_EQ(seen.back(), UINT{WM_DESTROY});
  drainQueue();
}

TEST_F(WindowTest, PaintComesUntilValidated) {
  MSG msg;
  EXPECT_FALSE(peekMessage(&msg));
  pushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
  ASSERT_TRUE(peekMessage(&msg));
  EXPECT_EQ(msg.message, UINT{WM_PAINT});
  // Dispatching to the window's procedure ends the repeats.
  ASSERT_TRUE(peekMessage(&msg));  // not painted yet: asked again
  EXPECT_EQ(msg.message, UINT{WM_PAINT});
  dispatchMessage(&msg);
  EXPECT_FALSE(peekMessage(&msg));
}

TEST_F(WindowTest, DestroyedWindowGetsNothingMore) {
  // A message posted before the destroy is dropped rather than delivered.
  postMessage(window, WM_KEYDOWN, VK_ESCAPE, 1);
  destroyWindow(window);
  EXPECT_FALSE(isWindow(window));
  EXPECT_NE(sdlWindowOf(window), nullptr);  // kept for a graphics context made on it
  const Drain drain = drainQueue();
  EXPECT_EQ(drain.dispatched, (std::vector<UINT>{WM_QUIT}));  // only the quit of WM_DESTROY
  // Sending to a destroyed window returns 0 and posts no quit.
  EXPECT_EQ(sendMessage(window, WM_KEYDOWN, VK_ESCAPE, 1), 0);
  EXPECT_FALSE(drainQueue().quit);
}

TEST_F(WindowTest, ForegroundFollowsTheReportedFocus) {
  EXPECT_TRUE(isForegroundWindow(window));  // nothing reported yet
  pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
  const Drain drain = drainQueue();
  // Losing focus yields a single WM_KILLFOCUS and nothing else.
  EXPECT_EQ(drain.dispatched, (std::vector<UINT>{WM_KILLFOCUS}));
  EXPECT_FALSE(isForegroundWindow(window));
  pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  drainQueue();
  EXPECT_TRUE(isForegroundWindow(window));
}

TEST_F(WindowTest, WindowHasTheAskedSize) {
  int width = 0, height = 0;
  windowDrawableSize(window, &width, &height);
  // This is the size a default desc asks for.
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_TRUE(isForegroundWindow(window));
  EXPECT_EQ(createWindow(WindowDesc{"", 0, 0, 0, 600}), nullptr);
  // A pointer that did not come from createWindow yields no SDL window.
  EXPECT_EQ(sdlWindowOf(reinterpret_cast<HWND>(&width)), nullptr);
}

TEST(Clock, NonDecreasingFromOne) {
  useRealClock();
  const double first = ClockSeconds();
  const double second = ClockSeconds();
  EXPECT_GE(first, 1.0);
  EXPECT_GE(second, first);
  // Two reads in a row must lie less than a second apart.
  EXPECT_LT(second - first, 1.0);
}

TEST(Clock, VirtualClockAdvancesExactly) {
  useVirtualClock(100000.0);
  EXPECT_EQ(ClockSeconds(), 100000.0);
  // 1/64 is exact in binary, so the sum can be compared with EXPECT_EQ.
  advanceVirtualClock(1.0 / 64.0);
  EXPECT_EQ(ClockSeconds(), 100000.015625);
  useRealClock();
  // Switching back restores real time, and the virtual offset does not carry over.
  EXPECT_LT(ClockSeconds(), 100000.0);
}

TEST(Text1252, ConvertsToUtf8) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  // ASCII passes through unchanged and the empty string stays empty.
  const Case cases[] = {
      {"ascii", "Error Message", "Error Message"},
      {"a with diaeresis", "S\xE4tta", "S\xC3\xA4tta"},
      {"latin-1 top", "\xFF\xA0", "\xC3\xBF\xC2\xA0"},
      {"euro", "\x80", "\xE2\x82\xAC"},
      {"quotes and dash", "\x93\x97\x94", "\xE2\x80\x9C\xE2\x80\x94\xE2\x80\x9D"},
      {"unassigned", "\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8FromWindows1252(c.in), c.out) << c.name;
}

TEST(MessageBox, TextGoesToStderrInUtf8) {
  requestHeadless();
  ::testing::internal::CaptureStderr();
  // In headless mode the box is written to stderr as "caption: text" followed by a newline, with
  // the second argument as the caption.
  showMessageBox("Kunde inte ta r\xE4ttigheten till tangentbordet", "Error Message");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error Message: Kunde inte ta r\xC3\xA4ttigheten till tangentbordet\n");
}

}  // namespace
}  // namespace zentu
