// The millisecond clock of the media interface, read from the same monotonic clock as ClockSeconds.
#include <cstdint>

#include "platform/window/window.h"
#include "zentu/mmsystem.h"

extern "C" DWORD timeGetTime(void) {
  // Through 64 bits so the value wraps modulo 2^32 rather than overflowing the conversion.
  return static_cast<DWORD>(static_cast<uint64_t>(zentu::ClockSeconds() * 1000.0));
}
