// Windows and the message queue on SDL: system events become messages for the window procedures,
// posted messages keep their order, and painting is asked for by an invalid flag the way a
// window procedure expects (WM_PAINT comes when nothing else is queued, until validated).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace zentu {
namespace {

// Each HWND handed out is the address of one of these records. windowSystem() owns them and never
// frees them, so the handle of a destroyed window still leads to its record and its SDL window.
// `id` matches the windowID of SDL events. `needsPaint` starts true, so a new window gets WM_PAINT
// once the queue is empty.
struct WindowRecord {
  SDL_Window* sdl = nullptr;
  Uint32 id = 0;
  WindowProc proc = nullptr;
  // Cleared by destroyWindow only after WM_DESTROY has been sent; the record then stays so that
  // sdlWindowOf and windowDrawableSize still find its SDL window.
  bool alive = true;
  bool needsPaint = true;
  bool hasFocus = false;    // as the focus messages told it
  bool destroying = false;  // WM_DESTROY is being sent
};

// One state for the whole process, built on first use. `queue` holds posted messages and
// translated events in the order they arrived.
struct WindowSystem {
  std::vector<std::unique_ptr<WindowRecord>> windows;
  std::deque<MSG> queue;
  bool focusReported = false;  // the desktop has told us about keyboard focus at least once
};

WindowSystem& windowSystem() {
  static WindowSystem system;
  return system;
}

// Compares the handle with the owned records rather than dereferencing it, so a handle not made
// here gives null. Dead records are found too.
WindowRecord* findRecord(HWND window) {
  if (window == nullptr) return nullptr;
  for (auto& record : windowSystem().windows)
    if (record.get() == window) return record.get();
  return nullptr;
}

WindowRecord* liveRecord(HWND window) {
  WindowRecord* record = findRecord(window);
  return record != nullptr && record->alive ? record : nullptr;
}

// Events that SDL still reports for a hidden, destroyed window find no live record here and are
// dropped.
WindowRecord* liveRecordById(Uint32 id) {
  for (auto& record : windowSystem().windows)
    if (record->alive && record->id == id) return record.get();
  return nullptr;
}

// Ticks while the timer or events subsystem is up, else 0 (for example, a quit posted before the
// first window).
DWORD messageTime() {
  return SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_EVENTS) ? SDL_GetTicks() : 0;
}

// Checks no liveness; callers decide whether the window may receive messages. `pt` stays zero.
void enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = messageTime();
  windowSystem().queue.push_back(msg);
}

// Letters map to the upper-case codes and digits to '0'..'9'. The function keys are offset from
// VK_F1, so F3 gives 0x72. Keys not listed give 0.
WPARAM virtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    default:
      return 0;
  }
}

// Repeat count 1 in the low word, the scan code in bits 16-23, "was down" in bit 30 and
// "being released" in bit 31, as key messages carry them.
LPARAM keyFlags(const SDL_KeyboardEvent& key) {
  // The scan code is masked to 8 bits so large codes cannot spill into the flag bits. A release
  // sets both bit 30 and bit 31; an auto-repeat sets only bit 30. For example, a release of scan
  // code 4 gives 0xC0040001.
  uint32_t flags = 1u | ((static_cast<uint32_t>(key.keysym.scancode) & 0xFFu) << 16);
  if (key.type == SDL_KEYUP)
    flags |= 3u << 30;
  else if (key.repeat)
    flags |= 1u << 30;
  return static_cast<LPARAM>(flags);
}

// Each coordinate is cut to 16 bits, and GET_X_LPARAM/GET_Y_LPARAM sign-extend them back. For
// example, x = -1, y = 2 gives 0x0002FFFF, which reads back as -1 and 2.
LPARAM pointAt(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}

// Only left and right have MK_ bits; other buttons held are not reported.
WPARAM buttonsHeld(Uint32 sdlButtons) {
  WPARAM held = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) held |= MK_LBUTTON;
  if (sdlButtons & SDL_BUTTON_RMASK) held |= MK_RBUTTON;
  return held;
}

void translateButton(const SDL_MouseButtonEvent& button) {
  WindowRecord* record = liveRecordById(button.windowID);
  if (record == nullptr) return;
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  UINT message;
  if (button.button == SDL_BUTTON_LEFT)
    message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  else if (button.button == SDL_BUTTON_RIGHT)
    message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  else
    return;
  // The message tells the buttons as they are after this press or release.
  Uint32 held = SDL_GetMouseState(nullptr, nullptr);
  // Setting or clearing the bit explicitly makes the result independent of whether the polled
  // state already includes this event.
  if (down)
    held |= SDL_BUTTON(button.button);
  else
    held &= ~SDL_BUTTON(button.button);
  enqueue(record, message, buttonsHeld(held), pointAt(button.x, button.y));
}

void translateWheel(const SDL_MouseWheelEvent& wheel) {
  WindowRecord* record = liveRecordById(wheel.windowID);
  if (record == nullptr || wheel.y == 0) return;
  // Positive always means away from the user. A flipped device reports the opposite sign, so it is
  // negated here.
  int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  // Clamped so the turn fits the signed high word: 300 notches would be 36000 and become 32767. A
  // turn of -120 is packed as 0xFF88 and GET_WHEEL_DELTA_WPARAM reads it back as -120.
  const int turn = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
  enqueue(record, WM_MOUSEWHEEL,
          (static_cast<WPARAM>(static_cast<uint16_t>(turn)) << 16) |
              buttonsHeld(SDL_GetMouseState(nullptr, nullptr)),
          pointAt(wheel.mouseX, wheel.mouseY));
}

void translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (WindowRecord* record = liveRecordById(event.key.windowID))
        enqueue(record, event.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, virtualKey(event.key.keysym.sym),
                keyFlags(event.key));
      break;
    case SDL_MOUSEMOTION:
      if (WindowRecord* record = liveRecordById(event.motion.windowID))
        enqueue(record, WM_MOUSEMOVE, buttonsHeld(event.motion.state),
                pointAt(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      translateButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      translateWheel(event.wheel);
      break;
    case SDL_WINDOWEVENT: {
      WindowRecord* record = liveRecordById(event.window.windowID);
      if (record == nullptr) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          enqueue(record, WM_CLOSE, 0, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // No message is queued; peekMessage makes WM_PAINT from this flag when nothing else is
          // waiting.
          record->needsPaint = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          windowSystem().focusReported = true;
          // Clearing every other window keeps at most one window marked as focused.
          for (auto& other : windowSystem().windows) other->hasFocus = false;
          record->hasFocus = true;
          enqueue(record, WM_SETFOCUS, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          windowSystem().focusReported = true;
          record->hasFocus = false;
          enqueue(record, WM_KILLFOCUS, 0, 0);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_QUIT: {
      // An interrupt from the terminal or the desktop: close every window as its close box would.
      bool any = false;
      for (auto& record : windowSystem().windows) {
        if (!record->alive) continue;
        enqueue(record.get(), WM_CLOSE, 0, 0);
        any = true;
      }
      // With no live window, no WM_CLOSE can lead to a quit, so the quit is posted directly.
      if (!any) postQuitMessage(0);
      break;
    }
    default:
      break;
  }
}

// Before video has started, the events subsystem is down and there is nothing to poll. Otherwise,
// all pending events are drained into the queue.
void pumpSystemEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) translate(event);
}

}  // namespace

// Uses findRecord, so the SDL window of a destroyed window is still returned.
SDL_Window* sdlWindowOf(HWND window) {
  WindowRecord* record = findRecord(window);
  return record != nullptr ? record->sdl : nullptr;
}

// The size is checked before the video subsystem starts, so a bad size does not start SDL.
// startVideo may itself switch to the offscreen driver. The record is stored only after an SDL
// window exists, so a failure leaves no record.
HWND createWindow(const WindowDesc& desc) {
  if (desc.width <= 0 || desc.height <= 0) {
    std::fprintf(stderr, "zentu: cannot open a window of %d x %d pixels\n", desc.width, desc.height);
    return nullptr;
  }
  if (!startVideo()) return nullptr;
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (desc.mode == WindowMode::kFullScreenDesktop) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const std::string title = utf8FromWindows1252(desc.title != nullptr ? desc.title : "");
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), desc.left, desc.top, desc.width, desc.height,
                                     flags | SDL_WINDOW_OPENGL);
  // A system without OpenGL still gets a window; the device then renders no pixels.
  if (sdl == nullptr)
    sdl = SDL_CreateWindow(title.c_str(), desc.left, desc.top, desc.width, desc.height, flags);
  if (sdl == nullptr) {
    std::fprintf(stderr, "zentu: cannot open a window (%s)\n", SDL_GetError());
    return nullptr;
  }
  auto record = std::make_unique<WindowRecord>();
  record->sdl = sdl;
  record->id = SDL_GetWindowID(sdl);
  record->proc = desc.proc != nullptr ? desc.proc : demoWindowProc;
  WindowRecord* handle = record.get();
  windowSystem().windows.push_back(std::move(record));
  return handle;
}

// `destroying` makes a nested call return early, for instance from the procedure's own WM_DESTROY
// handling. `alive` stays true while WM_DESTROY is sent, so sendMessage still reaches the
// procedure. Messages it posts to this window during that time are queued and then erased below. A
// WM_QUIT it posts has no window, so it survives.
void destroyWindow(HWND window) {
  WindowRecord* record = liveRecord(window);
  if (record == nullptr || record->destroying) return;
  record->destroying = true;
  SDL_HideWindow(record->sdl);
  sendMessage(window, WM_DESTROY, 0, 0);
  record->alive = false;
  auto& queue = windowSystem().queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const MSG& m) { return m.hwnd == window; }),
              queue.end());
}

bool isWindow(HWND window) {
  return liveRecord(window) != nullptr;
}

// False for a destroyed or unknown window; otherwise SDL's success. Leaving full screen returns to
// windowed mode.
bool setWindowFullScreen(HWND window, bool fullScreen) {
  WindowRecord* record = liveRecord(window);
  if (record == nullptr) return false;
  return SDL_SetWindowFullscreen(record->sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

// Uses findRecord, so a destroyed window still reports its size. An unknown handle gives 0 x 0,
// and either out pointer may be null.
void windowDrawableSize(HWND window, int* width, int* height) {
  int w = 0, h = 0;
  if (WindowRecord* record = findRecord(window)) SDL_GL_GetDrawableSize(record->sdl, &w, &h);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

bool isForegroundWindow(HWND window) {
  WindowRecord* record = liveRecord(window);
  if (record == nullptr || (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_SHOWN) == 0) return false;
  // Until the desktop reports focus (it may take a moment after a window opens, and never comes
  // without a display), a shown window counts as in front.
  if (!windowSystem().focusReported) return true;
  return record->hasFocus;
}

// SDL's cursor call needs the video subsystem, so before the first window this does nothing.
void setCursorHidden(bool hidden) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

// Events are pumped first, so input that has just arrived is queued behind earlier posts. WM_PAINT
// is produced only when the queue is empty, and producing it does not clear needsPaint. The same
// window is therefore offered WM_PAINT on every empty peek until validateRect. The first such
// window in creation order wins.
bool peekMessage(MSG* message) {
  if (message == nullptr) return false;
  pumpSystemEvents();
  auto& system = windowSystem();
  if (!system.queue.empty()) {
    *message = system.queue.front();
    system.queue.pop_front();
    return true;
  }
  for (auto& record : system.windows) {
    if (!record->alive || !record->needsPaint) continue;
    *message = MSG{};
    message->hwnd = record.get();
    message->message = WM_PAINT;
    message->time = messageTime();
    return true;
  }
  return false;
}

LRESULT dispatchMessage(const MSG* message) {
  if (message == nullptr) return 0;
  return sendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

// Destroyed or unknown handles give 0 without any procedure being called.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = liveRecord(window);
  if (record == nullptr) return 0;
  return record->proc(window, message, wParam, lParam);
}

void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed (as for WM_QUIT), but messages for a dead or unknown window are
  // dropped.
  if (window != nullptr && liveRecord(window) == nullptr) return;
  enqueue(window, message, wParam, lParam);
}

void postQuitMessage(int exitCode) {
  enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// Until this runs, every empty peekMessage returns WM_PAINT for the window again.
void validateRect(HWND window) {
  if (WindowRecord* record = liveRecord(window)) record->needsPaint = false;
}

}  // namespace zentu
