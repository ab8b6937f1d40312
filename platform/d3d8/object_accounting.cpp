// Live-object counts per interface class of the device, kept in the one live-object registry.
#include <array>
#include <atomic>

#include "platform/d3d8/diagnostics.h"
#include "platform/system/live_objects.h"

namespace zentu {
namespace {

// One slot per enumerator before kCount, indexed by the enum's numeric value; every lookup below
// indexes without a range check, so callers must pass a class below kCount.
constexpr std::size_t kClasses = static_cast<std::size_t>(ObjectClass::kCount);

// The device's classes in the one live-object registry; never destroyed.
const std::array<LiveCounter*, kClasses>& counts() {
  // The table is built once, on the first call, by a lambda run during static initialization; each
  // counter is named through objectClassName. The counters are never deleted, so they stay valid
  // through static destruction.
  static const std::array<LiveCounter*, kClasses> c = [] {
    std::array<LiveCounter*, kClasses> a{};
    for (std::size_t i = 0; i < kClasses; ++i)
      a[i] = new LiveCounter(objectClassName(static_cast<ObjectClass>(i)));
    return a;
  }();
  return c;
}

}  // namespace

const char* objectClassName(ObjectClass c) {
  switch (c) {
    case ObjectClass::kDirect3D:
      return "IDirect3D8";
    case ObjectClass::kDevice:
      return "IDirect3DDevice8";
    case ObjectClass::kTexture:
      return "IDirect3DTexture8";
    case ObjectClass::kCubeTexture:
      return "IDirect3DCubeTexture8";
    case ObjectClass::kVolumeTexture:
      return "IDirect3DVolumeTexture8";
    case ObjectClass::kSurface:
      return "IDirect3DSurface8";
    case ObjectClass::kVolume:
      return "IDirect3DVolume8";
    case ObjectClass::kVertexBuffer:
      return "IDirect3DVertexBuffer8";
    case ObjectClass::kIndexBuffer:
      return "IDirect3DIndexBuffer8";
    // kCount and any value outside the enum fall through to "?".
    case ObjectClass::kCount:
      break;
  }
  return "?";
}

void countObjectCreated(ObjectClass c) {
  counts()[static_cast<std::size_t>(c)]->Created();
}
void countObjectDestroyed(ObjectClass c) {
  counts()[static_cast<std::size_t>(c)]->Destroyed();
}

std::size_t liveObjectCount(ObjectClass c) {
  return counts()[static_cast<std::size_t>(c)]->Count();
}

// Sums the live counts of every class.
std::size_t liveObjectCount() {
  std::size_t n = 0;
  for (const LiveCounter* c : counts()) n += c->Count();
  return n;
}

// Lists only the classes with live objects, in enum order, such as "IDirect3DDevice8: 1,
// IDirect3DTexture8: 2"; the result is empty when nothing is alive.
std::string liveObjectReport() {
  std::string s;
  for (std::size_t i = 0; i < kClasses; ++i) {
    std::size_t n = counts()[i]->Count();
    if (!n) continue;
    if (!s.empty()) s += ", ";
    s += objectClassName(static_cast<ObjectClass>(i));
    s += ": ";
    s += std::to_string(n);
  }
  return s;
}

}  // namespace zentu
