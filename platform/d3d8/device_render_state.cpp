// The device's state as the renderer reads it: transforms, material, up to eight lights, the
// render and stage states, clip planes, and views of the bound textures and buffers.
#include <cstring>

#include "platform/d3d8/device.h"

namespace zentu {
namespace {

// Fills the device-owned view slot from the bound texture and points *out at it, or sets *out to
// null. The slot is rewritten on the next renderState call.
void viewTexture(IDirect3DBaseTexture8* bound, TextureView& view, const TextureView** out) {
  TextureBase* texture = bound ? asTextureBase(bound) : nullptr;
  if (!texture) {
    *out = nullptr;  // nothing bound: reads as white
    return;
  }
  // The key pairs the resource id with its change count, so a texture whose contents changed gives
  // a different key.
  view.key = {texture->resourceId(), texture->changeCount()};
  view.type = texture->kind();
  view.format = texture->format();
  // Levels beyond kRenderMaxLevels, and faces beyond six, are left out of the view.
  view.levelCount = texture->levelCount() < static_cast<UINT>(kRenderMaxLevels)
                        ? texture->levelCount()
                        : static_cast<UINT>(kRenderMaxLevels);
  for (UINT face = 0; face < texture->faceCount() && face < 6; ++face) {
    for (uint32_t i = 0; i < view.levelCount; ++i) {
      const ImageLayout* layout = nullptr;
      const BYTE* bits = texture->levelBits(face, i, &layout);
      UINT w = 0, h = 0, d = 0;
      texture->levelSize(i, &w, &h, &d);
      // Levels are stored face by face. For example, level 2 of face 1 sits at kRenderMaxLevels +
      // 2.
      TextureLevelView& level = view.levels[face * kRenderMaxLevels + i];
      // A level with no layout gets row and slice pitches of 0.
      level = {bits, w, h, layout ? layout->rowPitch : 0, d, layout ? layout->slicePitch : 0};
    }
  }
  *out = &view;
}

// Describes the buffer's whole storage with the given format, or returns null when no buffer is
// bound.
template <class B>
const BufferView* viewBuffer(B* buffer, D3DFORMAT format, BufferView& view) {
  if (!buffer) return nullptr;
  view.key = {buffer->storage().resourceId(), buffer->storage().changeCount()};
  view.bits = buffer->storage().data();
  view.size = buffer->storage().length();
  view.format = format;
  return &view;
}

}  // namespace

// Rebuilds renderState_ from state_ on every call, so the returned reference describes the state
// at the time of the call and is overwritten by the next call.
const RenderState& Device::renderState() {
  RenderState& r = renderState_;
  // Only the first world matrix is passed on, matching the profiles' single vertex blend matrix.
  r.world = state_.world[0];
  r.view = state_.view;
  r.projection = state_.projection;
  for (int i = 0; i < kRenderStages; ++i) r.textureTransforms[i] = state_.textureTransform[i];
  for (int i = 0; i < kRenderClipPlanes; ++i)
    std::memcpy(r.clipPlanes[i], state_.clipPlanes[i].data(), sizeof r.clipPlanes[i]);
  r.material = state_.material;
  // Lights 0 to 7 as set; enabled lights at higher indices fill the free places in index order.
  for (int i = 0; i < kRenderLights; ++i) {
    auto it = state_.lights.find(static_cast<DWORD>(i));
    r.lights[i] = it != state_.lights.end() ? it->second.light : defaultLight();
    r.lightEnabled[i] = it != state_.lights.end() && it->second.enabled;
  }
  // free only moves forward, so each slot is filled at most once. For example, with lights 0, 1
  // and 3 enabled, light 2 unset and light 9 enabled, light 9 takes slot 2.
  int free = 0;
  for (auto it = state_.lights.lower_bound(kRenderLights); it != state_.lights.end(); ++it) {
    if (!it->second.enabled) continue;
    while (free < kRenderLights && r.lightEnabled[free]) ++free;
    // Once all eight slots are enabled, any further enabled lights are dropped.
    if (free == kRenderLights) break;
    r.lights[free] = it->second.light;
    r.lightEnabled[free] = true;
  }
  static_assert(kRenderStates == static_cast<int>(kMaxRenderState), "render state tables differ");
  std::memcpy(r.renderStates, state_.renderStates.data(), sizeof r.renderStates);
  for (int s = 0; s < kRenderStages; ++s) {
    static_assert(kRenderStageStates == static_cast<int>(kTextureStageStates), "stage state tables differ");
    std::memcpy(r.stageStates[s], state_.stageStates[s].data(), sizeof r.stageStates[s]);
    viewTexture(state_.textures[s], textureViews_[s], &r.textures[s]);
  }
  // Only stream 0 is viewed; its stride travels separately.
  r.stream = viewBuffer(static_cast<VertexBuffer*>(state_.streams[0].buffer), D3DFMT_VERTEXDATA, streamView_);
  r.streamStride = state_.streams[0].stride;
  auto* ib = static_cast<IndexBuffer*>(state_.indices);
  r.indices = viewBuffer(ib, ib ? ib->desc().Format : D3DFMT_UNKNOWN, indexView_);
  r.baseVertexIndex = state_.baseVertexIndex;
  // The FVF code comes from the vertex shader handle, as in Direct3D 8 fixed-function use.
  r.fvf = state_.vertexShader;
  r.viewport = state_.viewport;
  return r;
}

}  // namespace zentu
