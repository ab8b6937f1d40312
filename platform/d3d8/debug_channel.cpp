// The debug channel: one stderr line per failing call when ZENTU_D3D_DEBUG=1, silenced by the
// library's mute around calls expected to fail.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/diagnostics.h"

namespace zentu {
namespace {

// Process-wide channel state, built on first use by channel().
struct DebugChannel {
  int enabled = -1;  // -1: not decided yet (read ZENTU_D3D_DEBUG on first use)
  bool muted = false;
  // Set by setFailureReason and consumed by the next reportFailure, whether or not that call
  // prints.
  const char* reason = nullptr;
  // When set, receives each line without its newline instead of stderr.
  std::function<void(const std::string&)> sink;
};

DebugChannel& channel() {
  static DebugChannel c;
  return c;
}

}  // namespace

// An explicit setting overrides the environment variable, which is then never read.
void setDebugOutputEnabled(bool enabled) {
  channel().enabled = enabled ? 1 : 0;
}

bool debugOutputEnabled() {
  DebugChannel& c = channel();
  if (c.enabled < 0) {
    const char* v = std::getenv("ZENTU_D3D_DEBUG");
    // Unset, empty and "0" disable output; any other value enables it.
    c.enabled = v && *v && std::strcmp(v, "0") != 0 ? 1 : 0;
  }
  return c.enabled == 1;
}

// Returns the previous setting so a caller can restore it afterwards, which lets mutes nest.
bool setDebugMute(bool muted) {
  bool previous = channel().muted;
  channel().muted = muted;
  return previous;
}

bool debugMuted() {
  return channel().muted;
}

void setDebugSink(std::function<void(const std::string&)> sink) {
  channel().sink = std::move(sink);
}

void debugText(std::string_view text) {
  DebugChannel& c = channel();
  if (c.muted || !debugOutputEnabled()) return;
  // One trailing newline is removed so that text already ending in a newline does not print a
  // blank line.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::string line(text);
  if (c.sink) {
    c.sink(line);
  } else {
    line += '\n';
    std::fputs(line.c_str(), stderr);
  }
}

std::string resultName(HRESULT hr) {
  struct Name {
    HRESULT hr;
    const char* name;
  };
  static const Name kNames[] = {
      {D3D_OK, "D3D_OK"},
      {S_FALSE, "S_FALSE"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
      {E_FAIL, "E_FAIL"},
      {E_INVALIDARG, "E_INVALIDARG"},
  };
  // Codes missing from the table fall back to eight hex digits, such as 0x80000000.
  for (const Name& n : kNames)
    if (n.hr == hr) return n.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

void setFailureReason(const char* reason) {
  channel().reason = reason;
}

HRESULT reportFailure(const char* interfaceName, const char* method, HRESULT hr) {
  DebugChannel& c = channel();
  // The reason is taken before the early return, so it never carries over to a later failure.
  const char* reason = c.reason;
  c.reason = nullptr;
  if (SUCCEEDED(hr) || c.muted || !debugOutputEnabled()) return hr;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::string line = "zentu d3d8: ";
  line += interfaceName;
  line += "::";
  line += method;
  line += " failed: ";
  line += resultName(hr);
  // The hex code follows the name only when a name was found, so unknown codes are not printed
  // twice.
  if (resultName(hr) != code) {
    line += " (";
    line += code;
    line += ")";
  }
  if (reason) {
    line += ": ";
    line += reason;
  }
  if (c.sink) {
    c.sink(line);
  } else {
    line += '\n';
    std::fputs(line.c_str(), stderr);
  }
  return hr;
}

}  // namespace zentu
