// The entry object and Direct3DCreate8: adapter identity, display modes, the format support
// matrix and device creation, all from the device profile.
#include "platform/d3d8/direct3d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/device.h"

namespace zentu {
namespace {

// Interface name that reportFailure puts on every failure line of the entry object.
constexpr const char* kInterface = "IDirect3D8";

// Linear search; the profile's format lists are short and unsorted.
bool contains(const std::vector<D3DFORMAT>& v, D3DFORMAT f) {
  return std::find(v.begin(), v.end(), f) != v.end();
}

// Formats accepted as the adapter's display format; A8R8G8B8 is not one of them.
bool isDisplayFormat(D3DFORMAT f) {
  return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5;
}

// Back buffers add A8R8G8B8 to the display formats but drop X1R5G5B5.
bool isBackBufferFormat(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5;
}

}  // namespace

// Keeps only a pointer, so the profile must outlive this object and every device made from it.
Direct3D::Direct3D(const DeviceProfile& profile) : Accounted(ObjectClass::kDirect3D), profile_(&profile) {}

// Buffers are decided by format alone, before any usage check. Every other type must then pass the
// dynamic-texture cap and must not ask for render target and depth-stencil at once; only after
// that do the per-type lists apply.
bool Direct3D::supportsFormat(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) const {
  const DeviceProfile& p = *profile_;
  if (type == D3DRTYPE_VERTEXBUFFER) return format == D3DFMT_VERTEXDATA;
  if (type == D3DRTYPE_INDEXBUFFER)
    return format == D3DFMT_INDEX16 || (format == D3DFMT_INDEX32 && p.index32);
  // Dynamic usage needs the dynamic-textures cap for surfaces, textures, cube and volume textures
  // alike.
  if ((usage & D3DUSAGE_DYNAMIC) && !(p.caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES)) return false;
  if ((usage & D3DUSAGE_RENDERTARGET) && (usage & D3DUSAGE_DEPTHSTENCIL)) return false;
  switch (type) {
    case D3DRTYPE_SURFACE:
      // Depth-stencil is tested before render target, which is safe because the combination was
      // already refused above.
      if (usage & D3DUSAGE_DEPTHSTENCIL) return contains(p.depthStencilFormats, format);
      if (usage & D3DUSAGE_RENDERTARGET) return contains(p.renderTargetFormats, format);
      // A plain surface with no special usage is held to the texture format list.
      return contains(p.textureFormats, format);
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
      // Cube textures share the plain texture rules once the cube-map cap is present.
      if (type == D3DRTYPE_CUBETEXTURE && !(p.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return false;
      if (usage & D3DUSAGE_DEPTHSTENCIL) return false;
      if (usage & D3DUSAGE_RENDERTARGET) return contains(p.renderTargetFormats, format);
      return contains(p.textureFormats, format);
    case D3DRTYPE_VOLUMETEXTURE:
      if (!(p.caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP)) return false;
      if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
      return contains(p.volumeFormats, format);
    // Any other resource type, such as a lone volume, is reported unsupported.
    default:
      return false;
  }
}

// Only IUnknown and IDirect3D8 are answered.
HRESULT Direct3D::QueryInterface(REFIID riid, void** ppvObj) {
  return queryAmong(static_cast<IDirect3D8*>(this), riid, ppvObj, {&IID_IUnknown, &IID_IDirect3D8});
}

// The count is read into a local before the delete, because the object is gone afterwards. The
// Accounted destructor clears the live magic, so a later call trips assertLive in debug builds.
ULONG Direct3D::Release() {
  assertLive();
  ULONG r = --refs_;
  if (r == 0) delete this;
  return r;
}

// Always fails with E_NOTIMPL; the reason goes out with the failure line.
HRESULT Direct3D::RegisterSoftwareDevice(void*) {
  setFailureReason("software devices are not supported");
  return reportFailure(kInterface, "RegisterSoftwareDevice", E_NOTIMPL);
}

// Checks run in order (adapter, pointer, flags), and the first one that fails sets the reason.
HRESULT Direct3D::GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0) {
    hr = invalidCall("no such adapter");
  } else if (!pIdentifier) {
    hr = invalidCall("null identifier");
  } else if (Flags & ~static_cast<DWORD>(D3DENUM_NO_WHQL_LEVEL)) {
    hr = invalidCall("unknown flags");
  } else {
    // Zeroing first leaves every field not set below at zero and terminates the strings.
    std::memset(pIdentifier, 0, sizeof *pIdentifier);
    std::snprintf(pIdentifier->Driver, sizeof pIdentifier->Driver, "zentu_d3d8");
    // The profile name is printed with an explicit length, so it needs no terminator; snprintf
    // cuts the description to the field's size.
    std::snprintf(pIdentifier->Description, sizeof pIdentifier->Description,
                  "Zentu graphics device (profile %.*s)", static_cast<int>(profile_->name.size()),
                  profile_->name.data());
    pIdentifier->DriverVersion.QuadPart = 0x0001000000000000LL;
    pIdentifier->VendorId = profile_->vendorId;
    pIdentifier->DeviceId = profile_->deviceId;
    // The last GUID byte is the low byte of the profile's device id, so profiles with different
    // device ids give different identifiers.
    pIdentifier->DeviceIdentifier = {
        0x7A656E74, 0x7500, 0x0008, {0, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(profile_->deviceId)}};
    // With D3DENUM_NO_WHQL_LEVEL the level reads 0, otherwise 1.
    pIdentifier->WHQLLevel = (Flags & D3DENUM_NO_WHQL_LEVEL) ? 0 : 1;
  }
  return reportFailure(kInterface, "GetAdapterIdentifier", hr);
}

// The only mode the adapter lists; checkPresentParameters uses the same size as its default.
D3DDISPLAYMODE Direct3D::displayMode() const {
  return {800, 600, 60, profile_->displayFormat};
}

// Adapter 0 has exactly one mode (index 0); any other adapter has none.
UINT Direct3D::GetAdapterModeCount(UINT Adapter) {
  return Adapter == 0 ? 1 : 0;
}

// Only mode 0 of adapter 0 exists.
HRESULT Direct3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0 || Mode != 0 || !pMode)
    hr = invalidCall("no such adapter or mode, or null mode");
  else
    *pMode = displayMode();
  return reportFailure(kInterface, "EnumAdapterModes", hr);
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0 || !pMode)
    hr = invalidCall("no such adapter, or null mode");
  else
    *pMode = displayMode();
  return reportFailure(kInterface, "GetAdapterDisplayMode", hr);
}

// The windowed flag is ignored. An unsupported format pair gives D3DERR_NOTAVAILABLE without a
// reason, while a bad adapter or device type is an invalid call.
HRESULT Direct3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                  D3DFORMAT BackBufferFormat, BOOL) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0 || (CheckType != D3DDEVTYPE_HAL && CheckType != D3DDEVTYPE_REF))
    hr = invalidCall("no such adapter or device type");
  else if (!isDisplayFormat(DisplayFormat) || !isBackBufferFormat(BackBufferFormat))
    hr = D3DERR_NOTAVAILABLE;
  return reportFailure(kInterface, "CheckDeviceType", hr);
}

// A non-display adapter format is the caller's error; a format the profile lacks is merely not
// available.
HRESULT Direct3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                    D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0 || (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF))
    hr = invalidCall("no such adapter or device type");
  else if (!isDisplayFormat(AdapterFormat))
    hr = invalidCall("adapter format is not a display format");
  else if (!supportsFormat(Usage, RType, CheckFormat))
    hr = D3DERR_NOTAVAILABLE;
  return reportFailure(kInterface, "CheckDeviceFormat", hr);
}

// Only D3DMULTISAMPLE_NONE is offered, for any device type, format or window mode.
HRESULT Direct3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE, D3DFORMAT, BOOL,
                                             D3DMULTISAMPLE_TYPE MultiSampleType) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0)
    hr = invalidCall("no such adapter");
  else if (MultiSampleType != D3DMULTISAMPLE_NONE)
    hr = D3DERR_NOTAVAILABLE;
  return reportFailure(kInterface, "CheckDeviceMultiSampleType", hr);
}

// Each format is looked up in its own list; any render-target and depth-stencil formats the
// profile lists are taken to work together.
HRESULT Direct3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE, D3DFORMAT AdapterFormat,
                                         D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0 || !isDisplayFormat(AdapterFormat))
    hr = invalidCall("no such adapter, or not a display format");
  else if (!contains(profile_->renderTargetFormats, RenderTargetFormat) ||
           !contains(profile_->depthStencilFormats, DepthStencilFormat))
    hr = D3DERR_NOTAVAILABLE;
  return reportFailure(kInterface, "CheckDepthStencilMatch", hr);
}

// The profile's caps are copied whole, then DeviceType is set to the type asked for, so HAL and
// REF report the same caps.
HRESULT Direct3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
  HRESULT hr = D3D_OK;
  if (Adapter != 0 || !pCaps || (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF)) {
    hr = invalidCall("no such adapter or device type, or null caps");
  } else {
    *pCaps = profile_->caps;
    pCaps->DeviceType = DeviceType;
  }
  return reportFailure(kInterface, "GetDeviceCaps", hr);
}

// No monitor handle is reported.
HMONITOR Direct3D::GetAdapterMonitor(UINT) {
  return nullptr;
}

// Needs a non-null `present`, and writes the defaults into it even when a later check fails.
// Example: windowed, 0×0, D3DFMT_UNKNOWN, count 0 becomes 800×600 in the profile's display format
// with one back buffer. A full-screen D3DFMT_UNKNOWN is left as it is and fails the format check.
HRESULT Direct3D::checkPresentParameters(D3DPRESENT_PARAMETERS* present) const {
  D3DPRESENT_PARAMETERS& p = *present;
  // Windowed devices may leave the size to the window; without one it is the display mode.
  if (p.BackBufferWidth == 0) p.BackBufferWidth = 800;
  if (p.BackBufferHeight == 0) p.BackBufferHeight = 600;
  if (p.BackBufferFormat == D3DFMT_UNKNOWN && p.Windowed) p.BackBufferFormat = profile_->displayFormat;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (!isBackBufferFormat(p.BackBufferFormat)) return invalidCall("back buffer format not supported");
  if (p.BackBufferCount > 3 || p.BackBufferWidth > 8192 || p.BackBufferHeight > 8192)
    return invalidCall("back buffer count or size out of range");
  // Relies on the swap effects being numbered in order from DISCARD to COPY_VSYNC.
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
    return invalidCall("unknown swap effect");
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return invalidCall("multisampling not supported");
  // The depth-stencil format is checked only when an automatic depth-stencil is requested.
  if (p.EnableAutoDepthStencil && !contains(profile_->depthStencilFormats, p.AutoDepthStencilFormat))
    return invalidCall("depth-stencil format not supported");
  // The only present flag allowed is the lockable back buffer.
  if (p.Flags & ~static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
    return invalidCall("unknown present flags");
  return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                               D3DPRESENT_PARAMETERS* pPresent, IDirect3DDevice8** ppDevice) {
  HRESULT hr = D3D_OK;
  // Isolates the vertex-processing bits so the check below can require exactly one of them.
  const DWORD processing =
      BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                       D3DCREATE_MIXED_VERTEXPROCESSING);
  const DWORD knownFlags = D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE |
                           D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                           D3DCREATE_MIXED_VERTEXPROCESSING;
  // Cleared first so that every failing path leaves the caller's pointer null.
  if (ppDevice) *ppDevice = nullptr;
  if (!ppDevice || !pPresent) {
    hr = invalidCall("null present parameters or device pointer");
  } else if (Adapter != 0 || (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF)) {
    hr = invalidCall("no such adapter or device type");
  } else if ((BehaviorFlags & ~knownFlags) || (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
                                               processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
                                               processing != D3DCREATE_MIXED_VERTEXPROCESSING)) {
    // Example: SOFTWARE|HARDWARE leaves processing equal to neither single flag and is refused; no
    // processing bit at all is refused too.
    hr = invalidCall("behaviour flags need exactly one vertex processing kind");
  } else {
    // The check runs on a copy, so a rejected call leaves the caller's parameters untouched. On
    // success the filled-in defaults and the device window are written back.
    D3DPRESENT_PARAMETERS p = *pPresent;
    hr = checkPresentParameters(&p);
    if (SUCCEEDED(hr)) {
      // Without a device window the focus window is used.
      if (!p.hDeviceWindow) p.hDeviceWindow = hFocusWindow;
      *pPresent = p;
      // The device gets the adjusted parameters. If initialize fails, the device is released and
      // *ppDevice stays null.
      Device* device = new Device(this, DeviceType, hFocusWindow, BehaviorFlags, p);
      hr = device->initialize();
      if (FAILED(hr))
        device->Release();
      else
        *ppDevice = device;
    }
  }
  return reportFailure(kInterface, "CreateDevice", hr);
}

}  // namespace zentu

// Exported entry point. A wrong SDK version is reported on the debug channel and gives null.
IDirect3D8* Direct3DCreate8(UINT SDKVersion) {
  if (SDKVersion != D3D_SDK_VERSION) {
    zentu::setFailureReason("the interface version must be 220");
    zentu::reportFailure("Direct3DCreate8", "Direct3DCreate8", D3DERR_INVALIDCALL);
    return nullptr;
  }
  // The new object starts with one reference and refers to the selected profile rather than
  // copying it.
  return new zentu::Direct3D(zentu::selectedDeviceProfile());
}
