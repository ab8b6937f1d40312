// State storage: every value is copied and kept until set again; the getters read it back.
// Bound textures and buffers are held by a reference until replaced. While a state block
// records, the setters write into the block instead.
#include <cstring>

#include "platform/d3d8/device.h"

namespace zentu {
namespace {

// The stored matrix of a transform state, or null for a state number that names none.
template <class State>
auto* transformSlot(State& s, D3DTRANSFORMSTATETYPE t) {
  // World matrices start at state number 256, so 256 maps to world[0], 257 to world[1], and 256 +
  // kWorldMatrices is already out of range and yields null.
  const DWORD v = static_cast<DWORD>(t);
  using M = std::remove_reference_t<decltype(s.view)>;
  // M is taken from s.view, so for a const state the result is a pointer to const and GetTransform
  // cannot write through it.
  M* m = nullptr;
  if (v == D3DTS_VIEW)
    m = &s.view;
  else if (v == D3DTS_PROJECTION)
    m = &s.projection;
  else if (v >= D3DTS_TEXTURE0 && v <= D3DTS_TEXTURE7)
    m = &s.textureTransform[v - D3DTS_TEXTURE0];
  else if (v >= 256 && v < 256 + kWorldMatrices)
    m = &s.world[v - 256];
  return m;
}

// Row-by-column product r = a × b, where r.m[i][j] is row i of a dotted with column j of b; every
// element of r is written, so it needs no initial value.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

bool validStageState(DWORD type) {
  // Accepts 1 up to kTextureStageStates - 1 and rejects 0 and 12, so a state number of 12 fails
  // even though it lies inside the range.
  return type >= 1 && type < kTextureStageStates && type != 12;
}

}  // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  HRESULT hr = D3D_OK;
  // target() is where setters write: the recording block's state while recording, otherwise
  // state_; the getters always read state_, so values set during recording are not visible to
  // them.
  D3DMATRIX* slot = transformSlot(target(), State);
  // The state number is checked before the pointer, so an unknown state is reported even when
  // pMatrix is also null.
  if (!slot) {
    hr = invalidCall("unknown transform state");
  } else if (!pMatrix) {
    hr = invalidCall("null matrix");
  } else {
    *slot = *pMatrix;
    // Marking the transform in the block makes a later ApplyStateBlock or CaptureStateBlock
    // include it; the other setters mark their state the same way.
    if (recording_) recording_->chooseTransform(State);
  }
  return finish("SetTransform", hr, TraceArgs() << State << pMatrix);
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  HRESULT hr = D3D_OK;
  const D3DMATRIX* slot = transformSlot(state_, State);
  if (!slot || !pMatrix)
    hr = invalidCall("unknown transform state or null matrix");
  else
    *pMatrix = *slot;
  return finish("GetTransform", hr, TraceArgs() << State);
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  HRESULT hr = D3D_OK;
  D3DMATRIX* slot = transformSlot(target(), State);
  if (!slot || !pMatrix) {
    hr = invalidCall("unknown transform state or null matrix");
  } else {
    // While recording, the product is of the device's current matrix.
    *slot = multiply(*pMatrix, *transformSlot(state_, State));
    if (recording_) recording_->chooseTransform(State);
  }
  return finish("MultiplyTransform", hr, TraceArgs() << State << pMatrix);
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* pViewport) {
  HRESULT hr = D3D_OK;
  // The viewport is bounded by the back buffer's description, so backBuffer_ must exist before
  // this call.
  const D3DSURFACE_DESC& surface = backBuffer_->desc();
  // The sums are widened to 64 bits so a large X plus Width cannot wrap around: 0xFFFFFFF0 + 0x20
  // would wrap to 0x10 in 32 bits and slip past the width check.
  if (!pViewport)
    hr = invalidCall("null viewport");
  else if (pViewport->Width == 0 || pViewport->Height == 0 ||
           uint64_t{pViewport->X} + pViewport->Width > surface.Width ||
           uint64_t{pViewport->Y} + pViewport->Height > surface.Height)
    hr = invalidCall("viewport empty or outside the render target");
  else if (!(pViewport->MinZ >= 0.0f && pViewport->MaxZ <= 1.0f && pViewport->MinZ <= pViewport->MaxZ))
    hr = invalidCall("depth range must lie within 0 to 1");
  else
    target().viewport = *pViewport;
  // The block marks the viewport only when a value was actually stored.
  if (SUCCEEDED(hr) && recording_) recording_->viewport = true;
  return finish("SetViewport", hr, TraceArgs() << pViewport);
}

HRESULT Device::GetViewport(D3DVIEWPORT8* pViewport) {
  HRESULT hr = pViewport ? D3D_OK : invalidCall("null viewport");
  if (pViewport) *pViewport = state_.viewport;
  return finish("GetViewport", hr);
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* pMaterial) {
  HRESULT hr = pMaterial ? D3D_OK : invalidCall("null material");
  if (pMaterial) target().material = *pMaterial;
  if (pMaterial && recording_) recording_->material = true;
  return finish("SetMaterial", hr, TraceArgs() << pMaterial);
}

HRESULT Device::GetMaterial(D3DMATERIAL8* pMaterial) {
  HRESULT hr = pMaterial ? D3D_OK : invalidCall("null material");
  if (pMaterial) *pMaterial = state_.material;
  return finish("GetMaterial", hr);
}

HRESULT Device::SetLight(DWORD Index, const D3DLIGHT8* pLight) {
  HRESULT hr = D3D_OK;
  if (!pLight) {
    hr = invalidCall("null light");
  } else if (pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL) {
    hr = invalidCall("unknown light type");
  } else if (pLight->Type != D3DLIGHT_DIRECTIONAL && !(pLight->Range >= 0.0f)) {
    hr = invalidCall("negative light range");
  } else {
    try {
      auto& lights = target().lights;
      auto it = lights.find(Index);
      // A newly set light starts disabled; re-setting an existing index keeps its enabled flag and
      // replaces only the light data.
      if (it == lights.end())
        lights.emplace(Index, LightSlot{*pLight, false});
      else
        it->second.light = *pLight;
      if (recording_) recording_->lights.insert(Index);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  return finish("SetLight", hr, TraceArgs() << Index << pLight);
}

HRESULT Device::GetLight(DWORD Index, D3DLIGHT8* pLight) {
  HRESULT hr = D3D_OK;
  auto it = state_.lights.find(Index);
  // Fails for an index neither SetLight nor LightEnable has touched.
  if (!pLight || it == state_.lights.end())
    hr = invalidCall("null light or a light never set");
  else
    *pLight = it->second.light;
  return finish("GetLight", hr, TraceArgs() << Index);
}

HRESULT Device::LightEnable(DWORD Index, BOOL Enable) {
  HRESULT hr = D3D_OK;
  try {
    auto& lights = target().lights;
    auto it = lights.find(Index);
    // Enabling an index never set creates it with defaultLight(), so GetLight then succeeds and
    // returns that default.
    if (it == lights.end()) it = lights.emplace(Index, LightSlot{defaultLight(), false}).first;
    it->second.enabled = Enable != 0;
    // Enable flags are recorded in their own set, so a block can carry an enable without the light
    // data or the other way round.
    if (recording_) recording_->lightEnables.insert(Index);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  return finish("LightEnable", hr, TraceArgs() << Index << Enable);
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable) {
  HRESULT hr = D3D_OK;
  auto it = state_.lights.find(Index);
  if (!pEnable || it == state_.lights.end())
    hr = invalidCall("null flag or a light never set");
  else
    *pEnable = it->second.enabled ? TRUE : FALSE;
  return finish("GetLightEnable", hr, TraceArgs() << Index);
}

HRESULT Device::SetClipPlane(DWORD Index, const float* pPlane) {
  HRESULT hr = D3D_OK;
  if (Index >= kClipPlanes || !pPlane)
    hr = invalidCall("clip plane out of range or null plane");
  else
    std::memcpy(target().clipPlanes[Index].data(), pPlane, 4 * sizeof(float));
  if (SUCCEEDED(hr) && recording_) recording_->clipPlanes.set(Index);
  return finish("SetClipPlane", hr, TraceArgs() << Index);
}

HRESULT Device::GetClipPlane(DWORD Index, float* pPlane) {
  HRESULT hr = D3D_OK;
  if (Index >= kClipPlanes || !pPlane)
    hr = invalidCall("clip plane out of range or null plane");
  else
    std::memcpy(pPlane, state_.clipPlanes[Index].data(), 4 * sizeof(float));
  return finish("GetClipPlane", hr, TraceArgs() << Index);
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  HRESULT hr = D3D_OK;
  if (!DeviceState::validRenderState(State))
    hr = invalidCall("unknown render state");
  else
    target().renderStates[State] = Value;
  if (SUCCEEDED(hr) && recording_) recording_->renderStates.set(State);
  return finish("SetRenderState", hr, TraceArgs() << State << Value);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  HRESULT hr = D3D_OK;
  if (!DeviceState::validRenderState(State) || !pValue)
    hr = invalidCall("unknown render state or null value");
  else
    *pValue = state_.renderStates[State];
  return finish("GetRenderState", hr, TraceArgs() << State);
}

HRESULT Device::SetClipStatus(const D3DCLIPSTATUS8* pClipStatus) {
  HRESULT hr = pClipStatus ? D3D_OK : invalidCall("null clip status");
  // Writes state_ directly rather than target(), so clip status is never captured by a recording
  // block.
  if (pClipStatus) state_.clipStatus = *pClipStatus;
  return finish("SetClipStatus", hr);
}

HRESULT Device::GetClipStatus(D3DCLIPSTATUS8* pClipStatus) {
  HRESULT hr = pClipStatus ? D3D_OK : invalidCall("null clip status");
  if (pClipStatus) *pClipStatus = state_.clipStatus;
  return finish("GetClipStatus", hr);
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
  HRESULT hr = D3D_OK;
  if (Stage >= kTextureStages || !ppTexture) {
    hr = invalidCall("stage out of range or null pointer");
  } else {
    *ppTexture = state_.textures[Stage];
    // The caller receives its own reference and must release it; an empty stage yields null with
    // no AddRef.
    if (*ppTexture) (*ppTexture)->AddRef();
  }
  return finish("GetTexture", hr, TraceArgs() << Stage);
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
  HRESULT hr = D3D_OK;
  if (Stage >= kTextureStages) {
    hr = invalidCall("stage out of range");
  } else if (pTexture && !asTextureBase(pTexture)) {
    hr = invalidCall("texture of another origin");
  } else {
    auto& slot = target().textures[Stage];
    // AddRef comes before Release so rebinding the same texture never drops its last reference;
    // passing null unbinds the stage.
    if (pTexture) pTexture->AddRef();
    if (slot) slot->Release();
    slot = pTexture;
    if (recording_) recording_->textures.set(Stage);
  }
  return finish("SetTexture", hr, TraceArgs() << Stage << static_cast<const void*>(pTexture));
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  HRESULT hr = D3D_OK;
  if (Stage >= kTextureStages || !validStageState(Type) || !pValue)
    hr = invalidCall("stage or state out of range, or null value");
  else
    *pValue = state_.stageStates[Stage][Type];
  return finish("GetTextureStageState", hr, TraceArgs() << Stage << Type);
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  HRESULT hr = D3D_OK;
  if (Stage >= kTextureStages || !validStageState(Type))
    hr = invalidCall("stage or state out of range");
  else
    target().stageStates[Stage][Type] = Value;
  if (SUCCEEDED(hr) && recording_) recording_->stageStates[Stage].set(Type);
  return finish("SetTextureStageState", hr, TraceArgs() << Stage << Type << Value);
}

HRESULT Device::SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) {
  HRESULT hr = D3D_OK;
  if (!pEntries || PaletteNumber > 0xFFFF) {
    hr = invalidCall("null entries or palette number out of range");
  } else {
    try {
      // operator[] creates a palette on first use, which can allocate, hence the bad_alloc
      // handler; each palette is always 256 entries, and palettes are not recorded by state
      // blocks.
      std::memcpy(palettes_[PaletteNumber].data(), pEntries, 256 * sizeof(PALETTEENTRY));
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  return finish("SetPaletteEntries", hr, TraceArgs() << PaletteNumber);
}

HRESULT Device::GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) {
  HRESULT hr = D3D_OK;
  auto it = palettes_.find(PaletteNumber);
  if (!pEntries || it == palettes_.end())
    hr = invalidCall("null entries or a palette never set");
  else
    std::memcpy(pEntries, it->second.data(), 256 * sizeof(PALETTEENTRY));
  return finish("GetPaletteEntries", hr, TraceArgs() << PaletteNumber);
}

HRESULT Device::SetCurrentTexturePalette(UINT PaletteNumber) {
  HRESULT hr = D3D_OK;
  // A palette must have been filled by SetPaletteEntries before it can become current.
  if (palettes_.find(PaletteNumber) == palettes_.end())
    hr = invalidCall("palette never set");
  else
    state_.currentPalette = PaletteNumber;
  return finish("SetCurrentTexturePalette", hr, TraceArgs() << PaletteNumber);
}

HRESULT Device::GetCurrentTexturePalette(UINT* PaletteNumber) {
  HRESULT hr = PaletteNumber ? D3D_OK : invalidCall("null palette number");
  if (PaletteNumber) *PaletteNumber = state_.currentPalette;
  return finish("GetCurrentTexturePalette", hr);
}

HRESULT Device::SetVertexShader(DWORD Handle) {
  HRESULT hr = D3D_OK;
  // Only fixed vertex format codes are stored; any handle with a reserved bit set is refused.
  if (Handle & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2))
    hr = invalidCall("not a vertex format code (programmable shaders are not supported)");
  else if (((Handle & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 8)
    hr = invalidCall("more than 8 texture coordinate sets");
  else
    target().vertexShader = Handle;
  if (SUCCEEDED(hr) && recording_) recording_->vertexShader = true;
  return finish("SetVertexShader", hr, TraceArgs() << Handle);
}

HRESULT Device::GetVertexShader(DWORD* pHandle) {
  HRESULT hr = pHandle ? D3D_OK : invalidCall("null handle");
  if (pHandle) *pHandle = state_.vertexShader;
  return finish("GetVertexShader", hr);
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) {
  HRESULT hr = D3D_OK;
  // The stream must fit both the device profile's MaxStreams and the streams array;
  // GetStreamSource checks only the array bound.
  if (StreamNumber >= profile_->caps.MaxStreams || StreamNumber >= kStreams)
    hr = invalidCall("stream out of range");
  else if (Stride > profile_->caps.MaxStreamStride)
    hr = invalidCall("stride beyond the device's limit");
  else if (pStreamData && !dynamic_cast<VertexBuffer*>(pStreamData))
    hr = invalidCall("buffer of another origin");
  else {
    StreamBinding& b = target().streams[StreamNumber];
    if (recording_) recording_->streams.set(StreamNumber);
    // Same order as SetTexture: the new buffer gains a reference before the old one loses its own.
    if (pStreamData) pStreamData->AddRef();
    if (b.buffer) b.buffer->Release();
    b.buffer = pStreamData;
    b.stride = Stride;
  }
  return finish("SetStreamSource", hr,
                TraceArgs() << StreamNumber << static_cast<const void*>(pStreamData) << Stride);
}

HRESULT Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) {
  HRESULT hr = D3D_OK;
  if (StreamNumber >= kStreams || !ppStreamData || !pStride) {
    hr = invalidCall("stream out of range or null pointer");
  } else {
    const StreamBinding& b = state_.streams[StreamNumber];
    *ppStreamData = b.buffer;
    if (b.buffer) b.buffer->AddRef();
    *pStride = b.stride;
  }
  return finish("GetStreamSource", hr, TraceArgs() << StreamNumber);
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
  HRESULT hr = D3D_OK;
  if (pIndexData && !dynamic_cast<IndexBuffer*>(pIndexData)) {
    hr = invalidCall("buffer of another origin");
  } else {
    DeviceState& t = target();
    if (pIndexData) pIndexData->AddRef();
    if (t.indices) t.indices->Release();
    t.indices = pIndexData;
    // The base vertex index is stored with the buffer, so a state block captures them together.
    t.baseVertexIndex = BaseVertexIndex;
    if (recording_) recording_->indices = true;
  }
  return finish("SetIndices", hr, TraceArgs() << static_cast<const void*>(pIndexData) << BaseVertexIndex);
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) {
  HRESULT hr = D3D_OK;
  if (!ppIndexData || !pBaseVertexIndex) {
    hr = invalidCall("null pointer");
  } else {
    *ppIndexData = state_.indices;
    if (state_.indices) state_.indices->AddRef();
    *pBaseVertexIndex = state_.baseVertexIndex;
  }
  return finish("GetIndices", hr);
}

}  // namespace zentu
