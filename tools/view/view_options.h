// The viewer's command line.
#pragma once

#include <string>

namespace zentu {

struct ViewOptions {
  std::string model;
  std::string capture;  // a PNG file to write from one offscreen frame; empty: open a window
  int width = 800;
  int height = 600;
  float yaw = 30;    // degrees, the camera turned about the model's vertical axis
  float pitch = 20;  // degrees, the camera raised above the model
  bool info = false;
  bool wireframe = false;  // the starting style; W and N switch them in a window
  bool normals = false;
};

// Parses the arguments. Returns false when the program is to end at once with *exitCode (help,
// version, or a usage error already printed).
bool ParseViewOptions(int argc, const char* const* argv, ViewOptions* options, int* exitCode);

// "640x480" into a size of 1 to 16384 pixels a side; false for anything else.
bool ParseSize(const std::string& text, int* width, int* height);

}  // namespace zentu
