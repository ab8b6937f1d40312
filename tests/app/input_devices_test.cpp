/*
 * Checks that InputDevices creates a DirectInput object plus an acquired keyboard and mouse for
 * the window, and that each checked setup step throws its own text when made to fail.
 * failInputCall picks the call and device kind that fails, and clearInputFailures undoes it. SetUp
 * records liveInputObjects() before each test. TearDown passes the number of objects made since
 * then to test::AllowLeftAlive, because the constructor's objects are never released.
 */
#include "app/input_devices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/input/input_control.h"
#include "platform/window/window.h"
#include "support/test_hooks.h"

namespace zentu {
namespace {

class InputDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requestHeadless();
    clearInputFailures();
    inputBefore_ = liveInputObjects();
    window = createWindow(WindowDesc{});
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    clearInputFailures();
    test::AllowLeftAlive(liveInputObjects() - inputBefore_);  // the demo never releases them
  }
  size_t inputBefore_ = 0;
  HWND window = nullptr;
};

TEST_F(InputDevicesTest, AcquiresKeyboardAndMouse) {
  const size_t before = liveInputObjects();  // other tests in this program may have left some
  InputDevices devices(nullptr, window);
  ASSERT_NE(devices.directInput, nullptr);
  ASSERT_NE(devices.keyboard, nullptr);
  ASSERT_NE(devices.mouse, nullptr);
  // DI_NOEFFECT from Acquire shows the constructor already acquired the device.
  EXPECT_EQ(devices.keyboard->Acquire(), DI_NOEFFECT);  // already acquired
  EXPECT_EQ(devices.mouse->Acquire(), DI_NOEFFECT);
  DIPROPDWORD read{};
  // Header filled as DirectInput requires: struct size, header size, object 0 and DIPH_DEVICE for
  // a whole-device property.
  read.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  EXPECT_EQ(devices.keyboard->GetProperty(DIPROP_BUFFERSIZE, &read.diph), DI_OK);
  EXPECT_EQ(read.dwData, 16u);
  // An acquired device refuses a new cooperative level with DIERR_ACQUIRED, so this proves the
  // mouse is still acquired.
  EXPECT_EQ(devices.mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
  // Three new objects: the DirectInput object, the keyboard and the mouse.
  EXPECT_EQ(liveInputObjects() - before, 3u);  // never released by the demo
}

TEST_F(InputDevicesTest, EachFailingStepThrowsItsOwnText) {
  struct Case {
    InputCall call;
    InputDeviceKind kind;
    const char* text;  // Windows-1252 bytes
    size_t objectsLeft;
  };
  // objectsLeft is how many objects exist when that step fails: a failing keyboard CreateDevice
  // leaves only DirectInput (1), a failing mouse CreateDevice leaves DirectInput and keyboard (2),
  // and later mouse steps leave 3.
  const Case cases[] = {
      {InputCall::kCreate, InputDeviceKind::kAny, "Kunde inte skapa DInput8", 0},
      {InputCall::kCreateDevice, InputDeviceKind::kKeyboard, "Kunde inte skapa Input Device", 1},
      {InputCall::kSetDataFormat, InputDeviceKind::kKeyboard, "Kunde inte S\xE4tta dataformat", 2},
      {InputCall::kSetCooperativeLevel, InputDeviceKind::kKeyboard, "Kunde inte s\xE4tta cooperativelevel",
       2},
      {InputCall::kAcquire, InputDeviceKind::kKeyboard, "Kunde inte ta r\xE4ttigheten till tangentbordet", 2},
      {InputCall::kCreateDevice, InputDeviceKind::kMouse, "CreateDevice Mouse", 2},
      {InputCall::kSetDataFormat, InputDeviceKind::kMouse, "SetDataFormat Mouse", 3},
      {InputCall::kSetCooperativeLevel, InputDeviceKind::kMouse, "SetCooperativeLevel Mouse", 3},
      {InputCall::kSetProperty, InputDeviceKind::kMouse, "SetPropert Mouse", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the previous case's failure so only this case's step fails.
    clearInputFailures();
    failInputCall(c.call, c.kind);
    const size_t before = liveInputObjects();
    const char* thrown = nullptr;
    // The text is thrown as a const char*; thrown stays null when nothing throws, which the
    // ASSERT_NE below turns into a failure.
    try {
      InputDevices devices(nullptr, window);
    } catch (const char* text) {
      thrown = text;
    }
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(std::strcmp(thrown, c.text), 0);
    // Counted from before, since objects left by earlier iterations stay alive.
    EXPECT_EQ(liveInputObjects() - before, c.objectsLeft);  // left as they are
  }
}

TEST_F(InputDevicesTest, UntestedStepsDoNotStopTheSetUp) {
  struct Case {
    const char* name;
    InputCall call;
    InputDeviceKind kind;
  };
  const Case cases[] = {
      {"keyboard buffer size refused", InputCall::kSetProperty, InputDeviceKind::kKeyboard},
      {"mouse not acquired", InputCall::kAcquire, InputDeviceKind::kMouse},
  };
  for (const Case& c : cases) {
    clearInputFailures();
    // These steps fail with DIERR_OTHERAPPHASPRIO, yet construction must not throw, because their
    // results are not acted on.
    failInputCall(c.call, c.kind, DIERR_OTHERAPPHASPRIO);
    EXPECT_NO_THROW(InputDevices(nullptr, window)) << c.name;
  }
  // A window in the background: the mouse is not acquired and the demo goes on.
  clearInputFailures();
  destroyWindow(window);
  HWND other = createWindow(WindowDesc{});
  InputDevices devices(nullptr, other);
  // Only the keyboard is checked here: it is still acquired on the new window.
  EXPECT_EQ(devices.keyboard->Acquire(), DI_NOEFFECT);
}

}  // namespace
}  // namespace zentu
