// The viewer's command line through CLI11.
#include "tools/view/view_options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#ifndef ZENTU_VERSION
// A build without a version defined reports "unknown".
#define ZENTU_VERSION "unknown"
#endif

namespace zentu {
namespace {

// This matches the "1 to 16384" in the --size error message.
constexpr int kMaxSide = 16384;

const char* const kFooter =
    "In a window: drag with the left mouse button to turn around the model, turn the wheel to come\n"
    "closer or go back, W switches wireframe, N shows the vertex normals, Escape quits.\n"
    "Textures are looked for beside the model, then in the working directory; one that cannot be\n"
    "found is named on stderr and its part drawn untextured.";

// At most five digits keeps atoi within int before the range check. "00800" gives 800, while "0"
// and "20000" fail, and a sign or space fails the digit test.
bool ParseSide(const std::string& text, int* side) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *side = std::atoi(text.c_str());
  return *side >= 1 && *side <= kMaxSide;
}

}  // namespace

bool ParseSize(const std::string& text, int* width, int* height) {
  // The text splits at the first lowercase x: "640x480x2" leaves "480x2", which fails, and
  // "640X480" has no split at all.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!ParseSide(text.substr(0, x), &w) || !ParseSide(text.substr(x + 1), &h)) return false;
  *width = w;
  *height = h;
  return true;
}

bool ParseViewOptions(int argc, const char* const* argv, ViewOptions* options, int* exitCode) {
  CLI::App app("zentu-view: looks at a .x model, in a window or as a PNG file", "zentu-view");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("zentu-view ") + ZENTU_VERSION);
  app.add_option("MODEL", options->model, "the .x file to show")->required();
  app.add_option("--capture", options->capture,
                 "render one frame without a display and write it as a PNG file")
      ->type_name("OUT.png");
  std::string size;
  app.add_option("--size", size, "the picture's size in pixels (default 800x600)")
      ->type_name("WxH")
      ->check(CLI::Validator(
          [](std::string& text) {
            int w = 0, h = 0;
            return ParseSize(text, &w, &h)
                       ? std::string()
                       : "expected WIDTHxHEIGHT, each 1 to 16384 pixels, not \"" + text + "\"";
          },
          ""));
  app.add_option("--yaw", options->yaw, "degrees the camera is turned about the model (default 30)")
      ->check(CLI::Range(-3600.0f, 3600.0f));
  app.add_option("--pitch", options->pitch,
                 "degrees the camera is raised above the model, -89 to 89 (default 20)")
      ->check(CLI::Range(-89.0f, 89.0f));
  app.add_flag("--wireframe", options->wireframe, "draw the faces' edges only (W in a window)");
  app.add_flag("--normals", options->normals, "draw the vertex normals as lines (N in a window)");
  app.add_flag("--info", options->info,
               "print the meshes, vertices, faces, materials, textures found and missing, and the load time");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end with 0; every usage error with 2.
    *exitCode = app.exit(e) == 0 ? 0 : 2;
    return false;
  }
  // The validator has already accepted the text, so this parse cannot fail. Without --size the
  // 800x600 defaults stay.
  if (!size.empty()) ParseSize(size, &options->width, &options->height);
  return true;
}

}  // namespace zentu
