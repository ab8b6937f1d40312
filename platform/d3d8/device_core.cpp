// The device's life and Reset, its queries (capabilities, display mode, creation parameters, the
// vertex-cache report) and the back and depth buffers.
#include <atomic>
#include <cstring>
#include <memory>

#include "platform/d3d8/device.h"
#include "platform/d3d8/direct3d.h"
#include "platform/window/window_internal.h"

namespace zentu {
namespace {
constexpr const char* kInterface = "IDirect3DDevice8";
// Pre-incremented in the constructor, so the first device gets serial 1 and 0 stays free to mean
// null or a device of another implementation; atomic, so devices made on different threads never
// share a number.
std::atomic<uint64_t> deviceSerials{0};

// Makes a back or depth buffer: a default-pool surface whose references are the device's.
HRESULT makeDeviceSurface(Device* device, D3DFORMAT format, UINT width, UINT height, DWORD usage,
                          bool lockable, const char* tooLarge, std::unique_ptr<Surface>* out) {
  ImageLayout layout;
  // The layout is computed before any surface exists, so a size or format it rejects becomes
  // D3DERR_INVALIDCALL with the caller's reason and leaves *out untouched.
  if (computeImageLayout(format, width, height, 1, &layout) != LayoutResult::kOk)
    return invalidCall(tooLarge);
  // Fields in order: format, resource type, usage, pool, size 0, no multisampling, width, height.
  D3DSURFACE_DESC d{format, D3DRTYPE_SURFACE, usage, D3DPOOL_DEFAULT, 0, D3DMULTISAMPLE_NONE, width, height};
  *out = std::make_unique<Surface>(device, Surface::Owner::kDevice, nullptr, d, layout, lockable, nullptr);
  // E_OUTOFMEMORY when the surface cannot get its memory.
  return (*out)->allocate() ? D3D_OK : E_OUTOFMEMORY;
}
}  // namespace

Device* asDevice(IDirect3DDevice8* device) {
  // The dynamic_cast yields null for a device of another implementation, which is what lets
  // DeviceCreationSerial answer 0 for it.
  return device ? dynamic_cast<Device*>(device) : nullptr;
}

uint64_t DeviceCreationSerial(IDirect3DDevice8* device) {
  const Device* ours = asDevice(device);
  // Remake does not touch serial_, so a device keeps its serial across Reset; the first device
  // created reports 1 and the second 2.
  return ours ? ours->serial() : 0;
}

// The back and depth buffers are not made here; initialize() must follow to make them. The window
// is hDeviceWindow, or the focus window when that is null.
Device::Device(Direct3D* direct3D, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
               const D3DPRESENT_PARAMETERS& present)
    : Accounted(ObjectClass::kDevice),
      serial_(++deviceSerials),
      direct3D_(direct3D),
      profile_(&direct3D->profile()),
      type_(type),
      window_(present.hDeviceWindow ? present.hDeviceWindow : focusWindow),
      behavior_(behavior),
      present_(present) {
  // The reference taken here is dropped last in the destructor, so profile_, which points into the
  // Direct3D object's profile, stays valid for the device's whole life.
  direct3D_->AddRef();
  state_.reset(present.EnableAutoDepthStencil != 0, present.BackBufferWidth, present.BackBufferHeight);
  for (int i = 0; i < 256; ++i) {
    // An identity ramp: i * 0x101 spreads 0..255 over 0..65535, e.g. 128 gives 32896 and 255 gives
    // 65535.
    WORD v = static_cast<WORD>(i * 0x101);
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = v;
  }
  RendererConfig config = rendererConfig();
  renderer_ = rendererFactory()(config);
  // A factory may return null; the null renderer stands in, so renderer_ is never null after
  // construction.
  if (!renderer_) renderer_ = makeNullRenderer(config);
  resetRenderState(renderState_, present.BackBufferWidth, present.BackBufferHeight);
}

// The renderer's setup comes from present_ alone: the depth format is D3DFMT_UNKNOWN without an
// automatic depth buffer, and the window is null when the device has none.
RendererConfig Device::rendererConfig() const {
  RendererConfig config;
  config.width = present_.BackBufferWidth;
  config.height = present_.BackBufferHeight;
  config.backBufferFormat = present_.BackBufferFormat;
  config.depthStencilFormat =
      present_.EnableAutoDepthStencil ? present_.AutoDepthStencilFormat : D3DFMT_UNKNOWN;
  config.presentationInterval = present_.FullScreen_PresentationInterval;
  config.fullScreen = !present_.Windowed;
  config.window = window_ ? sdlWindowOf(window_) : nullptr;
  return config;
}

namespace {
// Null selects makeGlRenderer, as rendererFactory shows.
RendererFactory gRendererFactory = nullptr;
}

void setRendererFactory(RendererFactory factory) {
  gRendererFactory = factory;
}

RendererFactory rendererFactory() {
  return gRendererFactory ? gRendererFactory : makeGlRenderer;
}

void Device::readBack(Surface& surface) {
  // Only the back buffer's pixels live in the renderer; any other surface keeps its memory as it
  // is.
  if (&surface == backBuffer_.get()) renderer_->readBackBuffer(surface.bits(), surface.layout().rowPitch);
}

HRESULT Device::initialize() {
  const UINT w = present_.BackBufferWidth, h = present_.BackBufferHeight;
  // The back buffer is lockable only with D3DPRESENTFLAG_LOCKABLE_BACKBUFFER; the depth buffer
  // below only in D3DFMT_D16_LOCKABLE. A depth failure leaves the new back buffer in place, which
  // remake undoes.
  HRESULT hr = makeDeviceSurface(this, present_.BackBufferFormat, w, h, D3DUSAGE_RENDERTARGET,
                                 (present_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0,
                                 "back buffer too large", &backBuffer_);
  if (FAILED(hr)) return hr;
  if (present_.EnableAutoDepthStencil) {
    hr = makeDeviceSurface(this, present_.AutoDepthStencilFormat, w, h, D3DUSAGE_DEPTHSTENCIL,
                           present_.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE, "depth buffer too large",
                           &depthStencil_);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

Device::~Device() {
  // The surfaces go before the renderer, and the Direct3D object goes last because profile_ points
  // into it.
  backBuffer_.reset();
  depthStencil_.reset();
  renderer_.reset();
  direct3D_->Release();
}

void Device::releaseBindings() {
  // Each slot is nulled after its Release, so a second call releases nothing twice.
  for (auto& t : state_.textures) {
    if (t) t->Release();
    t = nullptr;
  }
  for (auto& s : state_.streams) {
    if (s.buffer) s.buffer->Release();
    s = {};
  }
  if (state_.indices) state_.indices->Release();
  state_.indices = nullptr;
}

void Device::childDestroyed() {
  // The device goes only when no caller reference and no child is left, so a surface that outlives
  // the caller's last Release can still reach its device.
  if (--children_ == 0 && refs_ == 0) delete this;
}

HRESULT Device::QueryInterface(REFIID riid, void** ppvObj) {
  return queryAmong(static_cast<IDirect3DDevice8*>(this), riid, ppvObj,
                    {&IID_IUnknown, &IID_IDirect3DDevice8});
}

ULONG Device::AddRef() {
  return ++refs_;
}

ULONG Device::Release() {
  assertLive();
  // The count is kept in r because the object may be deleted below.
  ULONG r = --refs_;
  if (r == 0) {
    // Bound resources may be the last holders of themselves; with no caller left they go now.
    // Keep the object alive through that even if they were the only children.
    ++children_;
    recording_.reset();
    stateBlocks_.clear();
    releaseBindings();
    // This undoes the ++children_ above; when the released bindings were the last children, the
    // count reaches zero here and the device is deleted.
    childDestroyed();
  }
  return r;
}

HRESULT Device::finish(const char* method, HRESULT hr, TraceArgs& args) {
  assertLive();
  // Every public method ends in finish: the call is recorded in the running trace with its
  // arguments, then the result goes to reportFailure for the debug channel and its answer is
  // returned.
  if (callTraceActive()) recordDeviceCall(method, args.take(), hr, static_cast<IDirect3DDevice8*>(this));
  return reportFailure(kInterface, method, hr);
}

HRESULT Device::finish(const char* method, HRESULT hr) {
  // Methods without traced arguments record an empty argument list.
  TraceArgs none;
  return finish(method, hr, none);
}

HRESULT Device::TestCooperativeLevel() {
  return finish("TestCooperativeLevel", D3D_OK);
}

UINT Device::GetAvailableTextureMem() {
  finish("GetAvailableTextureMem", D3D_OK);
  // A fixed 512 MiB (536870912 bytes), whatever the profile.
  return 512u << 20;
}

HRESULT Device::ResourceManagerDiscardBytes(DWORD Bytes) {
  return finish("ResourceManagerDiscardBytes", D3D_OK, TraceArgs() << Bytes);
}

HRESULT Device::GetDirect3D(IDirect3D8** ppD3D8) {
  HRESULT hr = D3D_OK;
  if (!ppD3D8) {
    hr = invalidCall("null pointer");
  } else {
    // The caller gets its own reference and must release it.
    direct3D_->AddRef();
    *ppD3D8 = direct3D_;
  }
  return finish("GetDirect3D", hr);
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* pCaps) {
  HRESULT hr = D3D_OK;
  if (!pCaps) {
    hr = invalidCall("null caps");
  } else {
    *pCaps = profile_->caps;
    // The profile's caps are reported with the device type the device was made with.
    pCaps->DeviceType = type_;
  }
  return finish("GetDeviceCaps", hr);
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* pMode) {
  HRESULT hr = D3D_OK;
  if (!pMode)
    hr = invalidCall("null mode");
  else
    *pMode = direct3D_->displayMode();
  return finish("GetDisplayMode", hr);
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) {
  HRESULT hr = D3D_OK;
  if (!pParameters)
    hr = invalidCall("null parameters");
  else
    *pParameters = {0, type_, window_, behavior_};
  return finish("GetCreationParameters", hr);
}

HRESULT Device::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursor) {
  // The cursor surface is only checked for null; nothing is stored.
  HRESULT hr = pCursor ? D3D_OK : invalidCall("null cursor surface");
  return finish("SetCursorProperties", hr, TraceArgs() << XHotSpot << YHotSpot << pCursor);
}

void Device::SetCursorPosition(int X, int Y, DWORD Flags) {
  finish("SetCursorPosition", D3D_OK, TraceArgs() << X << Y << Flags);
}

BOOL Device::ShowCursor(BOOL bShow) {
  BOOL previous = cursorShown_;
  // Any nonzero bShow is stored as TRUE; the return is the state before the call.
  cursorShown_ = bShow ? TRUE : FALSE;
  finish("ShowCursor", D3D_OK, TraceArgs() << bShow);
  return previous;
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain8** ppSwap) {
  // The output is nulled so a caller that ignores E_NOTIMPL sees no stale pointer.
  if (ppSwap) *ppSwap = nullptr;
  setFailureReason("additional swap chains are not supported");
  return finish("CreateAdditionalSwapChain", E_NOTIMPL);
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  HRESULT hr = D3D_OK;
  D3DPRESENT_PARAMETERS p{};
  if (!pPresentationParameters) {
    hr = invalidCall("null present parameters");
  } else {
    p = *pPresentationParameters;
    // checkPresentParameters works on the copy p, so a rejected call leaves the caller's record
    // unchanged.
    hr = direct3D_->checkPresentParameters(&p);
  }
  if (SUCCEEDED(hr)) {
    // The bindings go in any case, and may be what kept a released default-pool resource alive.
    releaseBindings();
    // Bindings released above stay released even when one of these checks then fails.
    if (defaultPoolChildren_ != 0)
      hr = invalidCall("default-pool resources are still alive");
    else if (backBuffer_->heldByCaller() || (depthStencil_ && depthStencil_->heldByCaller()))
      hr = invalidCall("the back or depth buffer is still held");
  }
  if (SUCCEEDED(hr)) hr = remake(p);
  // On success the caller sees the parameters actually in use, e.g. the kept window when it passed
  // a null hDeviceWindow.
  if (SUCCEEDED(hr)) *pPresentationParameters = present_;
  return finish("Reset", hr, TraceArgs() << pPresentationParameters);
}

HRESULT Device::remake(const D3DPRESENT_PARAMETERS& present) {
  const D3DPRESENT_PARAMETERS old = present_;
  const HWND oldWindow = window_;
  // A null hDeviceWindow keeps the current window.
  if (present.hDeviceWindow) window_ = present.hDeviceWindow;
  present_ = present;
  present_.hDeviceWindow = window_;
  // The old buffers are moved out so initialize fills empty slots; on success they are destroyed
  // when this function returns.
  std::unique_ptr<Surface> oldBack = std::move(backBuffer_), oldDepth = std::move(depthStencil_);
  HRESULT hr = initialize();
  if (FAILED(hr)) {
    // Nothing changed: the old buffers and renderer stay.
    present_ = old;
    window_ = oldWindow;
    backBuffer_ = std::move(oldBack);
    depthStencil_ = std::move(oldDepth);
    return hr;
  }
  // The old renderer's copies of resources go with it; the new one uploads them again when drawn.
  renderer_.reset();
  renderer_ = rendererFactory()(rendererConfig());
  if (!renderer_) renderer_ = makeNullRenderer(rendererConfig());
  // A Reset ends any open scene and returns the bindings and render state to their defaults at the
  // new size.
  inScene_ = false;
  state_.reset(present_.EnableAutoDepthStencil != 0, present_.BackBufferWidth, present_.BackBufferHeight);
  resetRenderState(renderState_, present_.BackBufferWidth, present_.BackBufferHeight);
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer) {
  HRESULT hr = D3D_OK;
  if (!ppBackBuffer) {
    hr = invalidCall("null surface pointer");
  } else if (BackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO) {
    // Every back buffer of the chain shows the same memory, so only the first is handed out.
    *ppBackBuffer = nullptr;
    hr = invalidCall("only back buffer 0 of type mono exists");
  } else {
    // The caller gets a reference of its own, which counts as holding the buffer until released,
    // and Reset refuses while it is held.
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_.get();
  }
  return finish("GetBackBuffer", hr, TraceArgs() << BackBuffer << Type);
}

HRESULT Device::GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) {
  // The call always fails; the record is zeroed first so the caller reads no garbage.
  if (pRasterStatus) *pRasterStatus = {};
  setFailureReason("the scan line cannot be read");
  return finish("GetRasterStatus", D3DERR_INVALIDCALL);
}

void Device::SetGammaRamp(DWORD Flags, const D3DGAMMARAMP* pRamp) {
  // A null ramp leaves the ramp as it is; Flags are only traced.
  if (pRamp) gamma_ = *pRamp;
  finish("SetGammaRamp", D3D_OK, TraceArgs() << Flags << pRamp);
}

void Device::GetGammaRamp(D3DGAMMARAMP* pRamp) {
  if (pRamp) *pRamp = gamma_;
  finish("GetGammaRamp", D3D_OK);
}

HRESULT Device::GetFrontBuffer(IDirect3DSurface8*) {
  setFailureReason("GetFrontBuffer is not supported");
  return finish("GetFrontBuffer", E_NOTIMPL);
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) {
  HRESULT hr = D3D_OK;
  // Only the device's own buffers can be bound for now.
  if ((pRenderTarget && pRenderTarget != backBuffer_.get()) ||
      (pNewZStencil && pNewZStencil != depthStencil_.get())) {
    setFailureReason("only the back buffer and the automatic depth buffer can be bound");
    hr = E_NOTIMPL;
  }
  return finish("SetRenderTarget", hr, TraceArgs() << pRenderTarget << pNewZStencil);
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** ppRenderTarget) {
  HRESULT hr = D3D_OK;
  if (!ppRenderTarget) {
    hr = invalidCall("null surface pointer");
  } else {
    // Always the back buffer, since no other target can be bound.
    backBuffer_->AddRef();
    *ppRenderTarget = backBuffer_.get();
  }
  return finish("GetRenderTarget", hr);
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) {
  HRESULT hr = D3D_OK;
  if (!ppZStencilSurface) {
    hr = invalidCall("null surface pointer");
  } else if (!depthStencil_) {
    *ppZStencilSurface = nullptr;
    // Without an automatic depth buffer the answer is D3DERR_NOTFOUND with a null output.
    hr = D3DERR_NOTFOUND;
  } else {
    depthStencil_->AddRef();
    *ppZStencilSurface = depthStencil_.get();
  }
  return finish("GetDepthStencilSurface", hr);
}

HRESULT Device::ValidateDevice(DWORD* pNumPasses) {
  HRESULT hr = D3D_OK;
  if (!pNumPasses)
    hr = invalidCall("null pass count");
  else
    *pNumPasses = 1;
  return finish("ValidateDevice", hr);
}

HRESULT Device::GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) {
  HRESULT hr = S_FALSE;  // queries the device does not answer
  if (!pDevInfoStruct || DevInfoStructSize == 0) {
    hr = invalidCall("null or empty record");
  } else if (DevInfoID == 0 || DevInfoID > D3DDEVINFOID_VERTEXSTATS) {
    hr = invalidCall("unknown information id");
  } else if (DevInfoID == D3DDEVINFOID_VCACHE) {
    // The record size must match exactly; a larger buffer is refused too.
    if (DevInfoStructSize != sizeof(D3DDEVINFO_VCACHE)) {
      hr = invalidCall("record size is not that of D3DDEVINFO_VCACHE");
    } else {
      // The profile decides the answer: a copy of its record with D3D_OK, S_FALSE, or
      // D3DERR_NOTAVAILABLE with a reason.
      switch (profile_->vertexCache) {
        case VertexCacheAnswer::kRecord:
          std::memcpy(pDevInfoStruct, &profile_->vertexCacheRecord, sizeof(D3DDEVINFO_VCACHE));
          hr = D3D_OK;
          break;
        case VertexCacheAnswer::kSFalse:
          hr = S_FALSE;
          break;
        case VertexCacheAnswer::kFail:
          setFailureReason("this device gives no vertex-cache report");
          hr = D3DERR_NOTAVAILABLE;
          break;
      }
    }
  }
  return finish("GetInfo", hr, TraceArgs() << DevInfoID << DevInfoStructSize);
}

}  // namespace zentu
