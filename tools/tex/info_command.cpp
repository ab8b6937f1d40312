/*
 * Reads only the header information of each named file through the library and prints one report
 * per file, either as a text line or as an element of a JSON array. A RefusalRecorder is created
 * before each read, and on failure its Report turns the result into a FailureReport. That report
 * feeds both the JSON failure object and the text message. The format, resource type and file type
 * names come from the same helpers in both outputs.
 */
#include "tools/tex/info_command.h"

#include "tools/tex/format_names.h"
#include "tools/tex/json_text.h"
#include "tools/tex/refusal_report.h"

namespace zentu::tex {
namespace {

// The "at" key is written only when the refusal names a place.
std::string JsonRefusal(const NotedRefusal& r) {
  std::string out =
      "{\"name\": " + JsonString(RefusalName(r.reason)) + ", \"text\": " + JsonString(RefusalText(r.reason));
  if (!r.where.empty()) out += ", \"at\": " + JsonString(r.where);
  return out + "}";
}

std::string JsonInfo(const std::string& file, const D3DXIMAGE_INFO& info) {
  // Four unsigned values of at most ten digits each, plus the key names, fit well inside 160
  // bytes.
  char sizes[160];
  std::snprintf(sizes, sizeof sizes, "\"width\": %u, \"height\": %u, \"depth\": %u, \"mipLevels\": %u",
                info.Width, info.Height, info.Depth, info.MipLevels);
  return "{\"file\": " + JsonString(file) + ", \"ok\": true, " + sizes +
         ", \"format\": " + JsonString(FormatName(info.Format)) +
         ", \"resourceType\": " + JsonString(ResourceTypeName(info.ResourceType)) +
         ", \"fileType\": " + JsonString(FileFormatName(info.ImageFileFormat)) + "}";
}

// The "refusal" key appears only when a reason was noted, and "readerRefusals" only when a reader
// refused. The message is always present.
std::string JsonFailure(const std::string& file, const FailureReport& report) {
  std::string out = "{\"file\": " + JsonString(file) +
                    ", \"ok\": false, \"result\": " + JsonString(ResultName(report.result));
  if (report.refusal.reason != Refusal::None) out += ", \"refusal\": " + JsonRefusal(report.refusal);
  if (!report.readers.empty()) {
    out += ", \"readerRefusals\": [";
    for (size_t i = 0; i < report.readers.size(); ++i)
      out += (i ? ", " : "") + JsonRefusal(report.readers[i]);
    out += "]";
  }
  return out + ", \"message\": " + JsonString(DescribeFailure(report)) + "}";
}

}  // namespace

int RunInfo(const std::vector<std::string>& files, bool json, std::FILE* out) {
  // Any failed file sets the status to 1, but every later file is still reported.
  int status = 0;
  if (json) std::fputs("[\n", out);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    D3DXIMAGE_INFO info{};
    // A new recorder for each file keeps one file's refusals out of the next file's report.
    RefusalRecorder recorder;
    const HRESULT hr = D3DXGetImageInfoFromFileA(file.c_str(), &info);
    std::string line;
    if (SUCCEEDED(hr)) {
      if (json) {
        line = JsonInfo(file, info);
      } else {
        char text[200];
        std::snprintf(text, sizeof text, "%u x %u, depth %u, %u mip level%s, ", info.Width, info.Height,
                      info.Depth, info.MipLevels, info.MipLevels == 1 ? "" : "s");
        line = file + ": " + text + FormatName(info.Format) + ", " + ResourceTypeName(info.ResourceType) +
               ", " + FileFormatName(info.ImageFileFormat) + " file";
      }
    } else {
      status = 1;
      const FailureReport report = recorder.Report(hr);
      line = json ? JsonFailure(file, report) : file + ": not read: " + DescribeFailure(report);
    }
    // Every element but the last gets a trailing comma, so the array stays valid JSON.
    if (json) line = "  " + line + (i + 1 < files.size() ? "," : "");
    std::fprintf(out, "%s\n", line.c_str());
  }
  if (json) std::fputs("]\n", out);
  return status;
}

}  // namespace zentu::tex
