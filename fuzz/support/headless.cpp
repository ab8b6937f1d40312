/*
 * Creates one headless device per profile name on first request and caches it in a process-wide
 * map, so later calls return the same pointer. It also counts live reference-counted objects, and
 * checks that count against a saved value after unbinding stream 0 and the indices.
 */
#include "fuzz/support/headless.h"

#include <map>
#include <string>

#include "fuzz/support/fuzz_bytes.h"
#include "platform/d3d8/device_control.h"
#include "platform/system/live_objects.h"
#include "tests/support/present_parameters.h"

namespace zentu::fuzz {

IDirect3DDevice8* HeadlessDevice(std::string_view profile) {
  // Never destroyed, so the devices stay reachable to the leak checker at exit.
  static auto& devices = *new std::map<std::string, IDirect3DDevice8*, std::less<>>;
  auto found = devices.find(profile);
  if (found != devices.end()) return found->second;
  ScopedDeviceProfile scoped(profile);
  IDirect3DDevice8* device = nullptr;
  if (IDirect3D8* direct3D = Direct3DCreate8(D3D_SDK_VERSION)) {
    D3DPRESENT_PARAMETERS p = test::headlessPresentParameters();
    if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device)))
      device = nullptr;
    direct3D->Release();  // the device holds its own reference
  }
  // A failed creation is cached as null, so a failing profile is tried only once.
  devices.emplace(std::string(profile), device);
  return device;
}

std::size_t LiveDeviceObjects() {
  return LiveObjectTotal();
}

void CheckDeviceObjectsBackTo(IDirect3DDevice8* device, std::size_t before) {
  if (device) {
    // Drawing leaves the stream and index buffers bound, holding references that would otherwise
    // count as live.
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
  }
  Check(LiveObjectTotal() == before);
}

}  // namespace zentu::fuzz
