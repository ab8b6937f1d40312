// The graphics runtime's debug channel as the library reaches it: the mute around calls expected
// to fail, and diagnostic texts.
#include "d3dx/math/services.h"
#include "platform/d3d8/device_control.h"

namespace zentu {

// The runtime's mute answers with its previous state; that answer is passed on.
DWORD MuteDebugRuntime(DWORD flag) {
  return setDebugMute(flag != 0) ? 1 : 0;
}

void DebugOutputText(const char* text) {
  debugText(text);
}

}  // namespace zentu
