// A graphics device for loading and saving textures only: made without a window, it never starts a
// GL context because nothing is drawn.
#pragma once

#include "zentu/d3d8.h"

namespace zentu::tex {

class ResourceDevice {
 public:
  ResourceDevice() = default;
  ~ResourceDevice();
  ResourceDevice(const ResourceDevice&) = delete;
  ResourceDevice& operator=(const ResourceDevice&) = delete;

  // D3D_OK, or the failure of Direct3DCreate8 (D3DERR_NOTAVAILABLE) or CreateDevice.
  HRESULT Create();
  IDirect3DDevice8* Get() const { return device_; }

 private:
  IDirect3D8* direct3D_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

}  // namespace zentu::tex
