#include "tools/tex/resource_device.h"

namespace zentu::tex {

ResourceDevice::~ResourceDevice() {
  if (device_) device_->Release();
  if (direct3D_) direct3D_->Release();
}

HRESULT ResourceDevice::Create() {
  direct3D_ = Direct3DCreate8(D3D_SDK_VERSION);
  if (!direct3D_) return D3DERR_NOTAVAILABLE;
  // The smallest back buffer there is: the device exists for its resources.
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 1;
  p.BackBufferHeight = 1;
  p.BackBufferFormat = D3DFMT_A8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  return direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_);
}

}  // namespace zentu::tex
