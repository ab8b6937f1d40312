// The demo's camera: a left-handed perspective projection set once, and a view matrix rebuilt
// every frame from a position, three angles and a per-update step.
#pragma once

#include "zentu/d3d8.h"
#include "zentu/d3dx_math.h"

namespace zentu {

class Camera {
 public:
  Camera(IDirect3DDevice8* device, float fovDegrees, float aspect, float nearZ, float farZ);

  // Builds the projection and sets it on the device.
  void ApplyProjection();
  // Moves by the step in the camera's axes, then rebuilds view; the caller sets it.
  void Update();

  float step[3] = {0, 0, 0};
  float angles[3] = {0, 0, 0};  // radians about x, y, z
  float position[3] = {0, 0, -15};
  float fovDegrees;
  float aspect;
  float nearZ;
  float farZ;
  D3DXMATRIX projection;
  IDirect3DDevice8* device;  // not owned
  D3DXMATRIX view;
};

}  // namespace zentu
