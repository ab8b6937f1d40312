/*
 * Collects the refusals a library call notes and turns them into one line for a person. A
 * RefusalRecorder installs a sink while it lives, and each printed refusal line adds the current
 * LastRefusal() with the place parsed from the line's end. Report() picks the final refusal and
 * its place. When no format claimed the file, it also keeps what the readers said. It then starts
 * the recording afresh. DescribeFailure prints that report and falls back to the result's name
 * when no refusal was noted.
 */
#include "tools/tex/refusal_report.h"

#include <cctype>
#include <cstdint>

#include "platform/d3d8/device_control.h"

namespace zentu::tex {
namespace {

// A reader that finds another format's signature says so; that tells a person nothing.
bool IsSignatureMismatch(Refusal r) {
  return r == Refusal::BmpBadSignature || r == Refusal::PpmBadSignature || r == Refusal::DdsBadMagic ||
         r == Refusal::JpegNoSignature || r == Refusal::PngNoSignature || r == Refusal::UnknownFormat;
}

// The place at the end of a printed refusal line: "... (byte 41)".
std::string PlaceOf(const std::string& line) {
  // Parses "x (byte 41)": inside is the text between the last " (" and the closing bracket, here
  // "byte 41". It is kept only when it starts "byte " or "line " and goes on with at least one
  // digit, so "(byte )" or "(page 2)" give empty.
  if (line.empty() || line.back() != ')') return {};
  const size_t open = line.rfind(" (");
  if (open == std::string::npos) return {};
  std::string inside = line.substr(open + 2, line.size() - open - 3);
  const bool byte = inside.rfind("byte ", 0) == 0, atLine = inside.rfind("line ", 0) == 0;
  if (!byte && !atLine) return {};
  for (size_t i = 5; i < inside.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(inside[i]))) return {};
  }
  return inside.size() > 5 ? inside : std::string();
}

}  // namespace

std::string ResultName(HRESULT hr) {
  switch (static_cast<uint32_t>(hr)) {
    case 0x88760B55u:
      return "D3DXERR_INVALIDMESH";
    case 0x88760B56u:
      return "D3DXERR_CANNOTATTRSORT";
    case 0x88760B59u:
      return "D3DXERR_INVALIDDATA";
    case 0x88760B5Au:
      return "D3DXERR_LOADEDMESHASNODATA";
    default:
      // Codes other than the four listed fall through to resultName.
      return resultName(hr);
  }
}

RefusalRecorder::RefusalRecorder() {
  ClearLastRefusal();
  // The lambda holds this, so copying is deleted and the destructor removes the sink before the
  // recorder goes away.
  SetRefusalSink([this](const std::string& line) { noted_.push_back({LastRefusal(), PlaceOf(line)}); });
}

RefusalRecorder::~RefusalRecorder() {
  SetRefusalSink({});
}

FailureReport RefusalRecorder::Report(HRESULT result) {
  FailureReport report;
  report.result = result;
  report.refusal.reason = LastRefusal();
  for (const NotedRefusal& n : noted_) {
    // When several noted lines share the final reason, the last of them gives the place.
    if (n.reason == report.refusal.reason) report.refusal.where = n.where;
  }
  if (report.refusal.reason == Refusal::UnknownFormat) {
    for (const NotedRefusal& n : noted_) {
      if (!IsSignatureMismatch(n.reason)) report.readers.push_back(n);
    }
  }
  noted_.clear();
  ClearLastRefusal();
  return report;
}

std::string DescribeRefusal(const NotedRefusal& refusal) {
  std::string text = RefusalText(refusal.reason);
  if (!refusal.where.empty()) text += " (" + refusal.where + ")";
  return text + " [" + RefusalName(refusal.reason) + "]";
}

std::string DescribeFailure(const FailureReport& report) {
  std::string text = report.refusal.reason != Refusal::None
                         ? DescribeRefusal(report.refusal)
                         : std::string("failed with ") + ResultName(report.result);
  if (!report.readers.empty()) {
    text += "; the readers said:";
    for (size_t i = 0; i < report.readers.size(); ++i)
      text += (i ? "; " : " ") + DescribeRefusal(report.readers[i]);
  }
  return text;
}

}  // namespace zentu::tex
