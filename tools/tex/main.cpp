// zentu-tex: looks into image files and converts them to textures of other formats and file types.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tex/info_command.h"

#ifndef ZENTU_VERSION
#define ZENTU_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  CLI::App app{"zentu-tex: image files and textures (BMP, DIB, TGA, PPM, DDS, JPEG, PNG)", "zentu-tex"};
  app.set_version_flag("--version", std::string("zentu-tex ") + ZENTU_VERSION);
  app.require_subcommand(1);

  std::vector<std::string> infoFiles;
  bool infoJson = false;
  CLI::App* info = app.add_subcommand("info", "Print what each image file holds, or why it cannot be read");
  info->add_option("FILE", infoFiles, "Image files")->required();
  info->add_flag("--json", infoJson, "One JSON array, an object per file, for scripts");
  info->footer("Exit status 0 when every file was read, 1 otherwise.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (info->parsed()) return zentu::tex::RunInfo(infoFiles, infoJson, stdout);
  return 2;
}
