// MuteDebugRuntime: silences the graphics runtime's debug channel around calls expected to fail.
#include "d3dx/math/services.h"
#include "platform/d3d8/device_control.h"

namespace zentu {

// The runtime's mute answers with its previous state; that answer is passed on.
DWORD MuteDebugRuntime(DWORD flag) {
  return setDebugMute(flag != 0) ? 1 : 0;
}

}  // namespace zentu
