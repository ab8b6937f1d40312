// The viewer program: --info, --capture, or a window.
#pragma once

namespace zentu {

// Exit status: 0 done, 1 the model (or the capture) failed, 2 a usage error or no display.
int RunViewProgram(int argc, const char* const* argv);

}  // namespace zentu
