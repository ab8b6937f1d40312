// The demo's device: the thirteen present parameters and what the created device has.
#include "app/graphics_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/window/window.h"

namespace zentu {
namespace {

// Each test gets a fresh window made after requestHeadless(), and TearDown destroys it once the
// test's local GraphicsDevice is gone.
class GraphicsDeviceTest : public ::testing::Test {
 protected:
  // requestHeadless() comes before createWindow so the window is made in headless mode; ASSERT_NE
  // ends SetUp when no window comes back.
  void SetUp() override {
    requestHeadless();
    window = createWindow(WindowDesc{});
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { destroyWindow(window); }
  HWND window = nullptr;
};

TEST_F(GraphicsDeviceTest, PresentParametersAreTheDemos) {
  GraphicsDevice graphics(window);
  // Bound by reference, so the test reads the member the constructor filled, not a copy.
  const D3DPRESENT_PARAMETERS& p = graphics.presentParameters;
  struct Field {
    const char* name;
    uint64_t value;
    uint64_t expected;
  };
  // Every field is widened to uint64_t so one table and one loop can check all thirteen; the enum
  // fields are compared with raw numbers, and hDeviceWindow compares the window handle as an
  // integer.
  const Field fields[] = {
      {"BackBufferWidth", p.BackBufferWidth, 800},
      {"BackBufferHeight", p.BackBufferHeight, 600},
      {"BackBufferFormat", static_cast<uint64_t>(p.BackBufferFormat), 21},
      {"BackBufferCount", p.BackBufferCount, 1},
      {"MultiSampleType", static_cast<uint64_t>(p.MultiSampleType), 0},
      {"SwapEffect", static_cast<uint64_t>(p.SwapEffect), 2},
      {"hDeviceWindow", reinterpret_cast<uintptr_t>(p.hDeviceWindow), reinterpret_cast<uintptr_t>(window)},
      {"Windowed", static_cast<uint64_t>(p.Windowed), 0},
      {"EnableAutoDepthStencil", static_cast<uint64_t>(p.EnableAutoDepthStencil), 1},
      {"AutoDepthStencilFormat", static_cast<uint64_t>(p.AutoDepthStencilFormat), 75},
      {"Flags", p.Flags, 1},
      {"FullScreen_RefreshRateInHz", p.FullScreen_RefreshRateInHz, 0},
      {"FullScreen_PresentationInterval", p.FullScreen_PresentationInterval, 1},
  };
  // The streamed name tells which field failed, since all thirteen checks share this line.
  for (const Field& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
  EXPECT_EQ(graphics.window, window);
}

TEST_F(GraphicsDeviceTest, DeviceIsTheHardwareOneWithTheAskedBuffers) {
  GraphicsDevice graphics(window);
  ASSERT_NE(graphics.direct3D, nullptr);
  ASSERT_NE(graphics.device, nullptr);
  D3DDEVICE_CREATION_PARAMETERS created{};
  // GetCreationParameters reports what the device was created with, so these checks see the
  // adapter, device type, focus window and behaviour flags actually used.
  ASSERT_EQ(graphics.device->GetCreationParameters(&created), D3D_OK);
  EXPECT_EQ(created.AdapterOrdinal, 0u);
  EXPECT_EQ(created.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(created.hFocusWindow, window);
  EXPECT_EQ(created.BehaviorFlags, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));

  IDirect3DSurface8* surface = nullptr;
  D3DSURFACE_DESC desc{};
  // Back buffer 0 must match the 800 x 600 size and A8R8G8B8 format asked for in the present
  // parameters.
  ASSERT_EQ(graphics.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
  surface->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 600u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  D3DLOCKED_RECT locked{};
  // The read-only lock of the whole surface must succeed; it is unlocked before the Release below.
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);  // lockable
  surface->UnlockRect();
  surface->Release();
  // The same pointer is reused for the automatic depth-stencil surface, whose width follows
  // BackBufferWidth.
  ASSERT_EQ(graphics.device->GetDepthStencilSurface(&surface), D3D_OK);
  surface->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D24S8);
  EXPECT_EQ(desc.Width, 800u);
  surface->Release();
}

TEST_F(GraphicsDeviceTest, WindowedRunChangesOnlyWindowed) {
  GraphicsDevice graphics(window, true);
  // The full-screen set with only Windowed set to TRUE; memcmp over all bytes proves no other
  // field differs from it, padding included.
  D3DPRESENT_PARAMETERS expected = GraphicsDevice::DemoPresentParameters(window, false);
  expected.Windowed = TRUE;
  EXPECT_EQ(std::memcmp(&graphics.presentParameters, &expected, sizeof expected), 0);
  EXPECT_NE(graphics.device, nullptr);
}

}  // namespace
}  // namespace zentu
