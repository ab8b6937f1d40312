// The call trace: device calls with their arguments, recorded while a CallTrace object lives.
#include <cstdio>

#include "platform/d3d8/diagnostics.h"

namespace zentu {
namespace {
// Top of a stack of live traces linked through outer_; every recording goes only to this innermost
// one.
CallTrace* gInnermost = nullptr;
}

std::string TracedCall::text() const {
  return method + "(" + args + ")";
}

// Pushes itself as the innermost trace, hiding any outer one until it ends; lock recording is on
// only for kWithLocks.
CallTrace::CallTrace(TraceLocks locks) : outer_(gInnermost), locks_(locks == TraceLocks::kWithLocks) {
  gInnermost = this;
}
// Restores the trace that was innermost at construction, so traces must end in the reverse order
// of their creation, as scoped objects do.
CallTrace::~CallTrace() {
  gInnermost = outer_;
}

// An empty method name selects every call; otherwise names must match exactly. Results keep
// recording order.
std::vector<std::string> CallTrace::texts(std::string_view method) const {
  std::vector<std::string> out;
  for (const TracedCall& c : calls_)
    if (method.empty() || c.method == method) out.push_back(c.text());
  return out;
}

bool callTraceActive() {
  return gInnermost != nullptr;
}

// Returns copies, attached data included, of the calls made on one object, in recording order.
std::vector<TracedCall> CallTrace::callsOn(const void* object) const {
  std::vector<TracedCall> out;
  for (const TracedCall& c : calls_)
    if (c.object == object) out.push_back(c);
  return out;
}

// Does nothing without a live trace, so callers need not check first.
void recordDeviceCall(std::string_view method, std::string&& args, HRESULT result, const void* device) {
  if (!gInnermost) return;
  gInnermost->calls_.push_back({std::string(method), std::move(args), result, device, {}});
}

// Attaches bytes to the last call of the innermost trace, replacing any data already there;
// dropped when that trace has no calls yet.
void attachTraceData(const void* data, size_t size) {
  if (!gInnermost || gInnermost->calls_.empty()) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  gInnermost->calls_.back().data.assign(bytes, bytes + size);
}

// Lock calls are kept only when the innermost trace asked for them, and they go into the same list
// as device calls.
void recordResourceLock(const void* object, std::string_view method, std::string&& args, HRESULT result) {
  if (!gInnermost || !gInnermost->locks_) return;
  gInnermost->calls_.push_back({std::string(method), std::move(args), result, object, {}});
}

// Puts a comma before every argument but the first: streaming 1 then 2 gives "1, 2".
void TraceArgs::separate() {
  if (!text_.empty()) text_ += ", ";
}

void TraceArgs::raw(const char* s) {
  text_ += s;
}

// Each operator<< returns at once when active_ is false, so nothing is formatted without a trace.
TraceArgs& TraceArgs::operator<<(uint32_t v) {
  if (!active_) return *this;
  separate();
  text_ += std::to_string(v);
  return *this;
}

TraceArgs& TraceArgs::operator<<(int32_t v) {
  if (!active_) return *this;
  separate();
  text_ += std::to_string(v);
  return *this;
}

TraceArgs& TraceArgs::operator<<(uint64_t v) {
  if (!active_) return *this;
  separate();
  text_ += std::to_string(v);
  return *this;
}

TraceArgs& TraceArgs::operator<<(float v) {
  if (!active_) return *this;
  separate();
  char buf[32];
  // %g keeps six significant digits: 0.5 prints as 0.5, one third as 0.333333.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  text_ += buf;
  return *this;
}

// Pointers print only as object or null, so trace text does not depend on addresses.
TraceArgs& TraceArgs::operator<<(const void* p) {
  if (!active_) return *this;
  separate();
  raw(p ? "object" : "null");
  return *this;
}

namespace {
// Space-separated values inside braces, with no space after the opening brace: {1 0 0 1}.
void appendFloats(std::string& s, const float* f, int n) {
  s += "{";
  for (int i = 0; i < n; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, i ? " %g" : "%g", static_cast<double>(f[i]));
    s += buf;
  }
  s += "}";
}
void appendColor(std::string& s, const D3DCOLORVALUE& c) {
  const float f[4] = {c.r, c.g, c.b, c.a};
  appendFloats(s, f, 4);
}
void appendVector(std::string& s, const D3DVECTOR& v) {
  const float f[3] = {v.x, v.y, v.z};
  appendFloats(s, f, 3);
}
}  // namespace

TraceArgs& TraceArgs::operator<<(const D3DMATRIX* m) {
  if (!active_) return *this;
  separate();
  if (!m) {
    raw("null");
  } else {
    // All 16 entries in row order, m[0][0] first.
    appendFloats(text_, &m->m[0][0], 16);
  }
  return *this;
}

TraceArgs& TraceArgs::operator<<(const D3DMATERIAL8* m) {
  if (!active_) return *this;
  separate();
  if (!m) {
    raw("null");
    return *this;
  }
  // Diffuse, ambient, specular and emissive, each in its own braces, then power in braces of its
  // own.
  appendColor(text_, m->Diffuse);
  appendColor(text_, m->Ambient);
  appendColor(text_, m->Specular);
  appendColor(text_, m->Emissive);
  const float p[1] = {m->Power};
  appendFloats(text_, p, 1);
  return *this;
}

TraceArgs& TraceArgs::operator<<(const D3DLIGHT8* l) {
  if (!active_) return *this;
  separate();
  if (!l) {
    raw("null");
    return *this;
  }
  // The light type as its number, then the colours in the order diffuse, specular, ambient.
  text_ += "{" + std::to_string(static_cast<unsigned>(l->Type)) + "}";
  appendColor(text_, l->Diffuse);
  appendColor(text_, l->Specular);
  appendColor(text_, l->Ambient);
  appendVector(text_, l->Position);
  appendVector(text_, l->Direction);
  const float f[7] = {l->Range,        l->Falloff, l->Attenuation0, l->Attenuation1,
                      l->Attenuation2, l->Theta,   l->Phi};
  appendFloats(text_, f, 7);
  return *this;
}

TraceArgs& TraceArgs::operator<<(const D3DVIEWPORT8* v) {
  if (!active_) return *this;
  separate();
  if (!v) {
    raw("null");
    return *this;
  }
  // X, Y, Width and Height in one brace group, then MinZ and MaxZ: {0 0 640 480}{0 1}.
  text_ += "{" + std::to_string(v->X) + " " + std::to_string(v->Y) + " " + std::to_string(v->Width) + " " +
           std::to_string(v->Height) + "}";
  const float f[2] = {v->MinZ, v->MaxZ};
  appendFloats(text_, f, 2);
  return *this;
}

TraceArgs& TraceArgs::operator<<(const RECT* r) {
  if (!active_) return *this;
  separate();
  if (!r) {
    raw("null");
    return *this;
  }
  text_ += "{" + std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) +
           " " + std::to_string(r->bottom) + "}";
  return *this;
}

}  // namespace zentu
