// zentu-tex: looks into image files and converts them to textures of other formats and file types.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/tex/convert_batch.h"
#include "tools/tex/convert_file.h"
#include "tools/tex/format_names.h"
#include "tools/tex/info_command.h"
#include "tools/tex/refusal_report.h"
#include "tools/tex/resource_device.h"

#ifndef ZENTU_VERSION
// Used when the build defines no version text.
#define ZENTU_VERSION "unknown"
#endif

namespace zentu::tex {
namespace {

// Holds the option texts exactly as typed; an empty text means the option was not given.
// RunConvert parses them later, so a bad value becomes a usage error with status 2. A jobs value
// of 0 means one worker per core.
struct ConvertTexts {
  std::vector<std::string> files;
  std::string outputDir, type = "dds", format, mips, filter, size, colorKey;
  unsigned jobs = 0;
  bool cube = false;
};

// Status 2 marks a mistake on the command line.
int Usage(const std::string& message) {
  std::fprintf(stderr, "zentu-tex convert: %s\n", message.c_str());
  return 2;
}

int RunConvert(const ConvertTexts& t) {
  ConvertOptions options;
  options.cube = t.cube;
  // Each given text goes through its parser in this order, and the first refusal ends the run.
  for (const auto& [text, parse] :
       {std::pair{&t.format, &ParseFormatOption}, std::pair{&t.mips, &ParseMipsOption},
        std::pair{&t.filter, &ParseFilterOption}, std::pair{&t.size, &ParseSizeOption},
        std::pair{&t.colorKey, &ParseColorKeyOption}}) {
    if (text->empty()) continue;
    const std::string error = parse(*text, options);
    if (!error.empty()) return Usage(error);
  }
  // Passes when --size is absent, since both fields keep D3DX_DEFAULT, or when it is square;
  // "256x128" is refused.
  if (t.cube && options.width != options.height) return Usage("--size of a cube must be square");

  // Without -o, exactly IN OUT are expected and the conversion runs in this process with no
  // workers.
  if (t.outputDir.empty()) {
    if (t.files.size() != 2) return Usage("expected IN OUT, or input files with -o DIR");
    ResourceDevice device;
    const HRESULT hr = device.Create();
    if (FAILED(hr)) {
      std::fprintf(stderr, "zentu-tex: no graphics device: %s\n", ResultName(hr).c_str());
      return 1;
    }
    const std::string failure = ConvertFile(device.Get(), t.files[0], t.files[1], options);
    if (failure.empty()) return 0;
    std::fprintf(stderr, "zentu-tex: %s: %s\n", t.files[0].c_str(), failure.c_str());
    return 1;
  }

  namespace fs = std::filesystem;
  std::string type = t.type;
  // A leading dot is optional: ".png" and "png" both work.
  if (!type.empty() && type[0] == '.') type.erase(0, 1);
  // Building a file name lets the one extension table decide which types are accepted.
  if (!FileFormatForPath("x." + type))
    return Usage("--type: expected bmp, dib, tga, png, jpg, ppm or dds, not \"" + t.type + "\"");
  std::error_code ec;
  // The error code is ignored; the is_directory test decides, so a folder that already exists is
  // fine.
  fs::create_directories(t.outputDir, ec);
  if (!fs::is_directory(t.outputDir)) return Usage("cannot make the output folder " + t.outputDir);
  std::vector<ConvertJob> jobs;
  std::set<std::string> outputs;
  for (const std::string& in : t.files) {
    // The output keeps the input's stem: "art/wall.tga" with -o out and the default type becomes
    // "out/wall.dds".
    const std::string out = (fs::path(t.outputDir) / fs::path(in).stem()).string() + "." + type;
    // Inputs with the same stem, such as a/x.png and b/x.tga, would overwrite each other, so the
    // run stops before anything is converted.
    if (!outputs.insert(out).second) return Usage("two inputs would both be written to " + out);
    jobs.push_back({in, out});
  }
  // With no -j, the worker count is the number of usable cores.
  return RunBatch(jobs, options, t.jobs ? t.jobs : UsableCores(), stdout, stderr);
}

}  // namespace
}  // namespace zentu::tex

int main(int argc, char** argv) {
  CLI::App app{"zentu-tex: image files and textures (BMP, DIB, TGA, PPM, DDS, JPEG, PNG)", "zentu-tex"};
  app.set_version_flag("--version", std::string("zentu-tex ") + ZENTU_VERSION);
  // Exactly one subcommand must be given.
  app.require_subcommand(1);

  std::vector<std::string> infoFiles;
  bool infoJson = false;
  CLI::App* info = app.add_subcommand("info", "Print what each image file holds, or why it cannot be read");
  info->add_option("FILE", infoFiles, "Image files")->required();
  info->add_flag("--json", infoJson, "One JSON array, an object per file, for scripts");
  info->footer("Exit status 0 when every file was read, 1 otherwise.");

  zentu::tex::ConvertTexts convertTexts;
  CLI::App* convert =
      app.add_subcommand("convert", "Convert image files to textures of another format or file type");
  convert->add_option("FILES", convertTexts.files, "IN OUT, or the input files with -o DIR")->required();
  convert
      ->add_option("-o,--output-dir", convertTexts.outputDir,
                   "Convert every input into this folder, one worker process per core")
      ->option_text("DIR");
  convert
      ->add_option("-t,--type", convertTexts.type,
                   "With -o: the output file type (bmp, dib, tga, png, jpg, ppm, dds)")
      ->option_text("EXT (dds)");
  convert->add_option("-j,--jobs", convertTexts.jobs, "With -o: worker processes (default: one per core)")
      ->option_text("N")
      ->check(CLI::Range(1u, 256u));
  convert
      ->add_option("--format", convertTexts.format,
                   "Texture format: D3DFMT_DXT1, DXT1, A8R8G8B8, ... (default: the file's)")
      ->option_text("FMT");
  convert
      ->add_option("--mips", convertTexts.mips,
                   "Mip levels: N, all or none (default: all for DDS, else none)")
      ->option_text("N|all|none");
  convert
      ->add_option("--filter", convertTexts.filter, "Scaling and mip filter: point, linear, triangle or box")
      ->option_text("NAME");
  convert->add_option("--size", convertTexts.size, "Texture size WxH (default: the file's)")
      ->option_text("WxH");
  convert->add_option("--colorkey", convertTexts.colorKey, "AARRGGBB: this colour becomes transparent black")
      ->option_text("AARRGGBB");
  convert->add_flag(
      "--cube", convertTexts.cube,
      "Make a cube texture: from a cube DDS file, or from six square faces side by side (+X -X +Y -Y +Z -Z)");
  convert->footer(
      "The output's extension (.bmp .dib .tga .png .jpg .ppm .dds) chooses its file type; only DDS keeps\n"
      "mip levels, cube faces and the texture's format as stored. Exit status: 0 when every file converted,\n"
      "1 when any failed, 2 for a mistake on the command line.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // --help and --version succeed; every mistake is status 2
  }
  if (info->parsed()) return zentu::tex::RunInfo(infoFiles, infoJson, stdout);
  if (convert->parsed()) return zentu::tex::RunConvert(convertTexts);
  // Reached only if neither subcommand was parsed.
  return 2;
}
