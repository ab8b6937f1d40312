// The demo's light record, filled from its arguments and set into a light slot by the director.
#pragma once

#include <cstdint>

#include "zentu/d3d8.h"

namespace zentu {

class SceneLight {
 public:
  // Zeroes the record, stores each argument in its field and fixes Theta 0.2 and Phi 1.6.
  SceneLight(IDirect3DDevice8* device, float x, float y, float z, float attenuation0, float attenuation1,
             float attenuation2, int16_t type, float dirX, float dirY, float dirZ, float range,
             float diffuseR, float diffuseG, float diffuseB, float diffuseA, float ambientR, float ambientG,
             float ambientB, float ambientA);

  D3DLIGHT8 light;
  IDirect3DDevice8* device;  // not owned
};

}  // namespace zentu
