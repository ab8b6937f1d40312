// The graphics runtime's debug channel as the library reaches it: the mute around calls expected
// to fail, and diagnostic texts.
#include "d3dx/math/services.h"
#include "platform/d3d8/device_control.h"

namespace zentu {

DWORD MuteDebugRuntime(DWORD flag) {
  setDebugMute(flag != 0);
  return 0;
}

void DebugOutputText(const char* text) {
  debugText(text);
}

}  // namespace zentu
