// The viewer's pieces that need no device: sizes, where textures are looked for, the framing
// camera, and what mouse and keys do.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/view/loaded_model.h"
#include "tools/view/view_input.h"
#include "tools/view/view_options.h"

namespace zentu {
namespace {

// Only digits on each side of one x, each from 1 to 16384: no spaces, signs, exponents or third
// number.
TEST(ViewOptions, SizeIsWidthByHeight) {
  int w = 0, h = 0;
  EXPECT_TRUE(ParseSize("640x480", &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(ParseSize("1x16384", &w, &h));
  for (const char* bad :
       {"", "640", "x480", "640x", "0x480", "640x16385", "-1x5", "64 x64", "64x64x2", "1e2x5"})
    EXPECT_FALSE(ParseSize(bad, &w, &h)) << bad;
}

// A relative name is tried beside the model first, then as given; a name with backslashes is tried
// as written and then with slashes in each place, and an absolute name is tried only as it is.
TEST(TextureLookup, ModelFolderFirstThenWorkingDirectory) {
  EXPECT_EQ(TextureCandidates("models/ship.x", "hull.dds"),
            (std::vector<std::string>{"models/hull.dds", "hull.dds"}));
  EXPECT_EQ(TextureCandidates("ship.x", "hull.dds"), (std::vector<std::string>{"hull.dds"}));
  // Files written on another system name subfolders with backslashes.
  EXPECT_EQ(TextureCandidates("m/a.x", "tex\\hull.dds"),
            (std::vector<std::string>{"m/tex\\hull.dds", "m/tex/hull.dds", "tex\\hull.dds", "tex/hull.dds"}));
  EXPECT_EQ(TextureCandidates("m/a.x", "/abs/hull.dds"), (std::vector<std::string>{"/abs/hull.dds"}));
}

// Where a point lands on screen, -1 to 1 across, with its depth 0 to 1.
D3DXVECTOR3 OnScreen(const OrbitCamera& camera, const D3DXVECTOR3& point) {
  // View comes before projection because D3DX multiplies row vectors; TransformCoord divides by w,
  // so a visible point gets x and y in -1..1 and z in 0..1.
  D3DXMATRIX view = camera.View(), projection = camera.Projection(), both;
  D3DXMatrixMultiply(&both, &view, &projection);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &point, &both);
  return out;
}

// For three aspects, three yaws and three pitches, the centre must land mid-screen and the
// sphere's six axis ends must lie inside the screen and between the near and far planes.
TEST(OrbitCamera, FramesTheWholeSphereFromEveryAngle) {
  const D3DXVECTOR3 centre(10, -5, 3);
  const float radius = 4;
  for (float aspect : {4.0f / 3.0f, 0.5f, 3.0f}) {
    for (float yaw : {0.0f, 35.0f, 190.0f}) {
      for (float pitch : {-80.0f, 0.0f, 25.0f}) {
        const OrbitCamera camera = FramedCamera(centre, radius, aspect, yaw, pitch);
        const D3DXVECTOR3 middle = OnScreen(camera, centre);
        EXPECT_NEAR(middle.x, 0, 1e-4);
        EXPECT_NEAR(middle.y, 0, 1e-4);
        const D3DXVECTOR3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const D3DXVECTOR3& axis : axes) {
          for (float side : {-1.0f, 1.0f}) {
            const D3DXVECTOR3 p = OnScreen(camera, centre + axis * (radius * side));
            EXPECT_LT(std::fabs(p.x), 1.0f);
            EXPECT_LT(std::fabs(p.y), 1.0f);
            EXPECT_GT(p.z, 0.0f);
            EXPECT_LT(p.z, 1.0f);
          }
        }
      }
    }
  }
}

// x goes in the low 16 bits of lParam and y in the high 16, as in mouse messages; going through
// uint16_t keeps a negative y such as -2000 as two's complement within its half.
MSG Message(UINT message, WPARAM wParam, int x = 0, int y = 0) {
  MSG m{};
  m.message = message;
  m.wParam = wParam;
  m.lParam =
      static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
  return m;
}

TEST(ViewControls, DragTurnsWheelZoomsKeysSwitch) {
  ViewControls c;
  c.camera = FramedCamera({0, 0, 0}, 1, 1, 0, 0);
  c.changed = false;
  ApplyMessage(Message(WM_MOUSEMOVE, 0, 50, 50), &c);  // no button: nothing
  EXPECT_FALSE(c.changed);
  ApplyMessage(Message(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100), &c);
  ApplyMessage(Message(WM_MOUSEMOVE, MK_LBUTTON, 110, 90), &c);
  EXPECT_TRUE(c.changed);
  // From (100, 100) to (110, 90): 10 pixels right turns yaw by -10 × kDragDegrees, and 10 up turns
  // pitch by the same -10 × kDragDegrees.
  EXPECT_FLOAT_EQ(c.camera.yaw, -10 * kDragDegrees);
  EXPECT_FLOAT_EQ(c.camera.pitch, -10 * kDragDegrees);
  // 2090 pixels up would turn far past the pole; pitch stops at -89.
  ApplyMessage(Message(WM_MOUSEMOVE, MK_LBUTTON, 110, -2000), &c);  // pitch stops short of the pole
  EXPECT_FLOAT_EQ(c.camera.pitch, -89);
  ApplyMessage(Message(WM_LBUTTONUP, 0, 110, 90), &c);
  // After the button is up, a move that claims the button is still down turns nothing until a new
  // press.
  ApplyMessage(Message(WM_MOUSEMOVE, MK_LBUTTON, 300, 300), &c);  // a new drag needs a new press
  EXPECT_FLOAT_EQ(c.camera.yaw, -10 * kDragDegrees);

  const float distance = c.camera.FramingDistance();
  // The wheel's delta is in the high word of wParam: one notch forward brings zoom from 1 to 0.9.
  ApplyMessage(Message(WM_MOUSEWHEEL, static_cast<WPARAM>(WHEEL_DELTA) << 16), &c);
  EXPECT_FLOAT_EQ(c.camera.zoom, 0.9f);
  // -100 notches is -12000, written as its 16-bit two's complement in the high word; zoom stops at
  // 20.
  ApplyMessage(Message(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-100 * WHEEL_DELTA)) << 16),
               &c);
  EXPECT_FLOAT_EQ(c.camera.zoom, 20);  // as far back as it goes
  // Zoom is a separate factor: the framing distance stays the one worked out before the wheel.
  EXPECT_FLOAT_EQ(c.camera.FramingDistance(), distance);

  ApplyMessage(Message(WM_KEYDOWN, 'W'), &c);
  EXPECT_TRUE(c.style.wireframe);
  MSG repeat = Message(WM_KEYDOWN, 'W');
  // Bit 30 of lParam marks a key that was already down, a repeat, which must not switch wireframe
  // back off.
  repeat.lParam = 1 << 30;  // held down: no second switch
  ApplyMessage(repeat, &c);
  EXPECT_TRUE(c.style.wireframe);
  ApplyMessage(Message(WM_KEYDOWN, 'N'), &c);
  EXPECT_TRUE(c.style.normals);
  ApplyMessage(Message(WM_KEYDOWN, 'W'), &c);
  EXPECT_FALSE(c.style.wireframe);
  EXPECT_FALSE(c.quit);
  ApplyMessage(Message(WM_KEYDOWN, VK_ESCAPE), &c);
  EXPECT_TRUE(c.quit);
}

}  // namespace
}  // namespace zentu
