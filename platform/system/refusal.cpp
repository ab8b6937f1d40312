/*
 * Names and explains each Refusal from one table whose index is the enum's value, with None first,
 * and keeps per thread the last refusal and the name of the source being read. NoteRefusal stores
 * the reason and, when a sink is set or ZENTU_DEBUG is on, builds one line from source, text and
 * position for the sink or standard error.
 */
#include "platform/system/refusal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zentu {
namespace {

struct ReasonRecord {
  const char* name;
  const char* text;
};

constexpr ReasonRecord kReasons[] = {
    {"None", "no refusal"},
#define ZENTU_REFUSAL(id, text) {#id, text},
#include "platform/system/refusal_reasons.inc"
#undef ZENTU_REFUSAL
};
constexpr size_t kReasonCount = sizeof(kReasons) / sizeof(kReasons[0]);

thread_local Refusal tLastRefusal = Refusal::None;
thread_local const char* tSource = nullptr;

std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

bool DebugOn() {
  static const bool on = [] {
    // Read once; an unset, empty or "0" value keeps debugging off.
    const char* v = std::getenv("ZENTU_DEBUG");
    return v && std::strcmp(v, "0") != 0 && *v != '\0';
  }();
  return on;
}

}  // namespace

const char* RefusalText(Refusal reason) {
  auto i = static_cast<size_t>(reason);
  return i < kReasonCount ? kReasons[i].text : "";
}

const char* RefusalName(Refusal reason) {
  auto i = static_cast<size_t>(reason);
  return i < kReasonCount ? kReasons[i].name : "";
}

void NoteRefusal(Refusal reason, RefusalAt at) {
  tLastRefusal = reason;
  auto& sink = Sink();
  if (!sink && !DebugOn()) return;
  try {
    // With no source set, a line reads like "memory: text (byte 40)".
    std::string line = tSource ? tSource : "memory";
    line += ": ";
    line += RefusalText(reason);
    if (at.kind != RefusalAt::Nowhere) {
      line += at.kind == RefusalAt::Line ? " (line " : " (byte ";
      line += std::to_string(at.at);
      line += ')';
    }
    if (sink) {
      sink(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  } catch (...) {  // a debug line is never worth a failed call
  }
}

Refusal LastRefusal() {
  return tLastRefusal;
}
void ClearLastRefusal() {
  tLastRefusal = Refusal::None;
}

// Sources nest: each scope restores the name that was active before it.
RefusalSource::RefusalSource(const char* name) : previous_(tSource) {
  tSource = name;
}
RefusalSource::~RefusalSource() {
  tSource = previous_;
}

void SetRefusalSink(std::function<void(const std::string&)> sink) {
  Sink() = std::move(sink);
}

}  // namespace zentu
