// Mouse and keys to camera and style. A drag is followed from the button press, so a press outside
// the window that ends inside it turns nothing.
#include "tools/view/view_input.h"

namespace zentu {

void ApplyMessage(const MSG& message, ViewControls* c) {
  switch (message.message) {
    case WM_LBUTTONDOWN:
      c->dragging = true;
      c->lastX = GET_X_LPARAM(message.lParam);
      c->lastY = GET_Y_LPARAM(message.lParam);
      break;
    case WM_LBUTTONUP:
      c->dragging = false;
      break;
    case WM_MOUSEMOVE: {
      if (!c->dragging) break;
      if (!(message.wParam & MK_LBUTTON)) {  // released where the window did not see it
        c->dragging = false;
        break;
      }
      const int x = GET_X_LPARAM(message.lParam), y = GET_Y_LPARAM(message.lParam);
      // Dragging right brings the model's right side forward; dragging down looks from higher up.
      c->camera.Turn(-(x - c->lastX) * kDragDegrees, (y - c->lastY) * kDragDegrees);
      c->lastX = x;
      c->lastY = y;
      c->changed = true;
      break;
    }
    case WM_MOUSEWHEEL:
      c->camera.Zoom(static_cast<float>(GET_WHEEL_DELTA_WPARAM(message.wParam)) / WHEEL_DELTA);
      c->changed = true;
      break;
    case WM_KEYDOWN:
      if (message.wParam == VK_ESCAPE) c->quit = true;
      // A held key repeats; only its first press switches.
      if (message.lParam & (1 << 30)) break;
      if (message.wParam == 'W') c->style.wireframe = !c->style.wireframe;
      if (message.wParam == 'N') c->style.normals = !c->style.normals;
      c->changed = true;
      break;
    case WM_PAINT:
      c->changed = true;
      break;
    case WM_QUIT:
      c->quit = true;
      break;
    default:
      break;
  }
}

}  // namespace zentu
