// Which states each kind of state block holds, and the copying between a block and the device,
// which moves references as texture, stream and index bindings change hands.
#include "platform/d3d8/state_block.h"

namespace zentu {
namespace {

// Chosen by choose() for D3DSBT_PIXELSTATE. SHADEMODE, FOGSTART, FOGEND and FOGDENSITY are also in
// kVertexStates, so a block of either type holds them.
const D3DRENDERSTATETYPE kPixelStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_LINEPATTERN,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_ZBIAS,
    D3DRS_EDGEANTIALIAS,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR,
    D3DRS_WRAP0,
    D3DRS_WRAP1,
    D3DRS_WRAP2,
    D3DRS_WRAP3,
    D3DRS_WRAP4,
    D3DRS_WRAP5,
    D3DRS_WRAP6,
    D3DRS_WRAP7,
    D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
};

// Chosen by choose() for D3DSBT_VERTEXSTATE. Entries shared with kPixelStates simply set the same
// bit twice.
const D3DRENDERSTATETYPE kVertexStates[] = {
    D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_AMBIENT,
    D3DRS_COLORVERTEX,
    D3DRS_FOGVERTEXMODE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_NORMALIZENORMALS,
    D3DRS_LOCALVIEWER,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_SOFTWAREVERTEXPROCESSING,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE,
    D3DRS_PATCHSEGMENTS,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR,
};

// Replaces a held reference, taking the new one before letting the old go.
template <class T>
void rebind(T*& slot, T* value) {
  // Taking the new reference first matters when value and slot are the same object: releasing
  // first could drop its last reference and free it before the AddRef.
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

}  // namespace

StateBlock::StateBlock() {
  values.reset(false, 1, 1);
}

// The values hold references because copyChosen rebinds textures, streams and indices during
// capture. Only non-null bindings are released.
StateBlock::~StateBlock() {
  for (auto& t : values.textures)
    if (t) t->Release();
  for (auto& s : values.streams)
    if (s.buffer) s.buffer->Release();
  if (values.indices) values.indices->Release();
}

// Only adds bits, never clears them, so it can be combined with states already chosen by
// recording. On an unknown type nothing is chosen.
bool StateBlock::choose(D3DSTATEBLOCKTYPE type, const DeviceState& device) {
  const bool all = type == D3DSBT_ALL, pixel = type == D3DSBT_PIXELSTATE, vertex = type == D3DSBT_VERTEXSTATE;
  if (!all && !pixel && !vertex) return false;
  if (all) {
    for (DWORD s = 0; s < kMaxRenderState; ++s)
      if (DeviceState::validRenderState(s)) renderStates.set(s);
  }
  if (pixel)
    for (D3DRENDERSTATETYPE s : kPixelStates) renderStates.set(s);
  if (vertex)
    for (D3DRENDERSTATETYPE s : kVertexStates) renderStates.set(s);
  for (auto& stage : stageStates) {
    // Starts at 1 because D3D8 numbers texture stage states from 1. Bit 0 of each stage is
    // therefore never chosen.
    for (DWORD t = 1; t < kTextureStageStates; ++t) {
      if (t == 12) continue;  // no stage state has this number
      // TEXCOORDINDEX and TEXTURETRANSFORMFLAGS belong to the vertex type and every other stage
      // state to the pixel type. For example, a pixel block chooses COLOROP but not TEXCOORDINDEX
      // on all stages.
      const bool vertexState = t == D3DTSS_TEXCOORDINDEX || t == D3DTSS_TEXTURETRANSFORMFLAGS;
      if (all || (vertex && vertexState) || (pixel && !vertexState)) stage.set(t);
    }
  }
  if (all || vertex) {
    // Only lights the device holds at this moment are chosen. A light index first set after
    // choose() is outside the block.
    for (const auto& light : device.lights) {
      lights.insert(light.first);
      lightEnables.insert(light.first);
    }
    vertexShader = true;
  }
  // Matrices, textures, clip planes, streams and indices are chosen only for D3DSBT_ALL; the
  // vertex type adds nothing here.
  if (all) {
    world.set();
    view = projection = viewport = material = indices = true;
    textureTransforms.set();
    textures.set();
    clipPlanes.set();
    streams.set();
  }
  return true;
}

void StateBlock::chooseTransform(DWORD state) {
  // Other numbers change nothing.
  if (state == D3DTS_VIEW)
    view = true;
  else if (state == D3DTS_PROJECTION)
    projection = true;
  else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    textureTransforms.set(state - D3DTS_TEXTURE0);
  else if (state >= 256 && state < 256 + kWorldMatrices)
    world.set(state - 256);
}

// capture passes (device, values) and apply passes (values, device), so one routine serves both
// directions. Textures, streams and indices go through rebind so block and device each hold their
// own reference.
void StateBlock::copyChosen(const DeviceState& from, DeviceState& to) const {
  for (DWORD s = 0; s < kMaxRenderState; ++s)
    if (renderStates[s]) to.renderStates[s] = from.renderStates[s];
  for (DWORD stage = 0; stage < kTextureStages; ++stage)
    for (DWORD t = 0; t < kTextureStageStates; ++t)
      if (stageStates[stage][t]) to.stageStates[stage][t] = from.stageStates[stage][t];
  for (DWORD i = 0; i < kWorldMatrices; ++i)
    if (world[i]) to.world[i] = from.world[i];
  if (view) to.view = from.view;
  if (projection) to.projection = from.projection;
  for (DWORD i = 0; i < kTextureStages; ++i) {
    if (textureTransforms[i]) to.textureTransform[i] = from.textureTransform[i];
    if (textures[i]) rebind(to.textures[i], from.textures[i]);
  }
  if (viewport) to.viewport = from.viewport;
  if (material) to.material = from.material;
  for (DWORD i = 0; i < kClipPlanes; ++i)
    if (clipPlanes[i]) to.clipPlanes[i] = from.clipPlanes[i];
  // A light the source lacks leaves the destination's as it is; an enable of a light never set
  // makes the default light, as LightEnable does.
  for (DWORD index : lights) {
    auto source = from.lights.find(index);
    if (source == from.lights.end()) continue;
    auto target = to.lights.find(index);
    if (target == to.lights.end())
      to.lights.emplace(index, LightSlot{source->second.light, false});
    else
      target->second.light = source->second.light;
  }
  for (DWORD index : lightEnables) {
    auto source = from.lights.find(index);
    if (source == from.lights.end()) continue;
    auto target = to.lights.find(index);
    // A light chosen only for its enable that the destination lacks is created with defaultLight()
    // before the flag is copied.
    if (target == to.lights.end()) target = to.lights.emplace(index, LightSlot{defaultLight(), false}).first;
    target->second.enabled = source->second.enabled;
  }
  for (DWORD i = 0; i < kStreams; ++i) {
    if (!streams[i]) continue;
    // The stride travels with its buffer, and baseVertexIndex with the index buffer below, so a
    // binding is never split.
    rebind(to.streams[i].buffer, from.streams[i].buffer);
    to.streams[i].stride = from.streams[i].stride;
  }
  if (indices) {
    rebind(to.indices, from.indices);
    to.baseVertexIndex = from.baseVertexIndex;
  }
  if (vertexShader) to.vertexShader = from.vertexShader;
}

}  // namespace zentu
