// The viewer's camera: it circles the model's bounding sphere, always looking at its centre.
#pragma once

#include "zentu/d3dx.h"

namespace zentu {

struct OrbitCamera {
  D3DXVECTOR3 centre{0, 0, 0};
  float radius = 1;  // of the bounding sphere; never below a small positive size
  float yaw = 0;     // degrees about the vertical axis
  float pitch = 0;   // degrees above the horizon, -89 to 89
  float zoom = 1;    // distance as a multiple of the framing distance
  float aspect = 4.0f / 3.0f;

  // The distance at which the whole sphere fits the narrower field of view.
  float FramingDistance() const;
  D3DXVECTOR3 Eye() const;
  D3DXMATRIX View() const;
  D3DXMATRIX Projection() const;
  // The direction a light fixed to the camera shines: from above, left and behind the viewer.
  D3DXVECTOR3 LightDirection() const;

  void Turn(float yawDegrees, float pitchDegrees);
  // Positive notches come closer, each by a tenth; the zoom stays within 0.05 to 20.
  void Zoom(float notches);
};

// A camera framing a sphere, in a picture of the given aspect.
OrbitCamera FramedCamera(const D3DXVECTOR3& centre, float radius, float aspect, float yaw, float pitch);

}  // namespace zentu
