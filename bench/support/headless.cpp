/*
 * Makes the one HAL device with hardware vertex processing that all benchmarks share, inside a
 * function-local static so it is built once, even under concurrent first calls; failure to create
 * it prints a message and aborts.
 */
#include "bench/support/headless.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/present_parameters.h"

namespace zentu::bench {

IDirect3DDevice8* HeadlessDevice() {
  static IDirect3DDevice8* device = [] {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = test::headlessPresentParameters();
    IDirect3DDevice8* dev = nullptr;
    if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev))) {
      std::fprintf(stderr, "no headless graphics device\n");
      std::abort();
    }
    d3d->Release();  // the device holds its own reference
    return dev;
  }();
  return device;
}

}  // namespace zentu::bench
