// What the window's messages do to the viewer: drags turn the camera, the wheel zooms, W and N
// switch wireframe and normals, Escape asks to quit.
#pragma once

#include "platform/window/window.h"
#include "tools/view/view_camera.h"
#include "tools/view/view_scene.h"

namespace zentu {

struct ViewControls {
  OrbitCamera camera;
  ViewStyle style;
  bool dragging = false;
  int lastX = 0, lastY = 0;
  bool quit = false;
  bool changed = true;  // the picture must be drawn again
};

// Applies one message. Degrees turned per pixel dragged: kDragDegrees.
void ApplyMessage(const MSG& message, ViewControls* controls);
inline constexpr float kDragDegrees = 0.4f;

}  // namespace zentu
