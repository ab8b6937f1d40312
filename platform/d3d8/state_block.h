// State blocks: a chosen set of device states with values of their own. Recording
// (BeginStateBlock to EndStateBlock) chooses the states that are set; CreateStateBlock chooses
// all states, or the pixel or vertex pipeline's. Capture copies the chosen states from the
// device into the block, apply copies them back.
#pragma once

#include <bitset>
#include <set>

#include "platform/d3d8/device_state.h"

namespace zentu {

struct StateBlock {
  // Blank: no state chosen, the values at their defaults, no references held.
  StateBlock();
  // Releases the textures and buffers the values hold.
  ~StateBlock();
  StateBlock(const StateBlock&) = delete;
  StateBlock& operator=(const StateBlock&) = delete;

  // Chooses the states of a D3DSBT_* type; lights are those the device has now. False for an
  // unknown type.
  bool choose(D3DSTATEBLOCKTYPE type, const DeviceState& device);
  void capture(const DeviceState& device) { copyChosen(device, values); }
  // Chooses the transform a D3DTS_* number names (nothing for another number).
  void chooseTransform(DWORD state);
  void apply(DeviceState& device) const { copyChosen(values, device); }

  DeviceState values;  // texture, stream and index bindings hold references
  std::bitset<kMaxRenderState> renderStates;
  std::bitset<kTextureStageStates> stageStates[kTextureStages];
  std::bitset<kWorldMatrices> world;
  std::bitset<kTextureStages> textureTransforms, textures;
  std::bitset<kClipPlanes> clipPlanes;
  std::bitset<kStreams> streams;
  std::set<DWORD> lights, lightEnables;
  bool view = false, projection = false, viewport = false, material = false, indices = false,
       vertexShader = false;

 private:
  void copyChosen(const DeviceState& from, DeviceState& to) const;
};

}  // namespace zentu
