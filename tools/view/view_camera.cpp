// Orbit camera arithmetic: spherical angles to an eye point, and a near and far plane that keep the
// whole sphere in the depth range whatever the zoom.
#include "tools/view/view_camera.h"

#include <algorithm>
#include <cmath>

namespace zentu {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFieldOfView = 45.0f * kPi / 180.0f;  // vertical
constexpr float kMargin = 1.08f;                      // a little room around the sphere
constexpr float kMinZoom = 0.05f, kMaxZoom = 20.0f;

float Radians(float degrees) {
  return degrees * kPi / 180.0f;
}

}  // namespace

float OrbitCamera::FramingDistance() const {
  const float halfVertical = kFieldOfView / 2;
  const float halfHorizontal = std::atan(std::tan(halfVertical) * aspect);
  return kMargin * radius / std::sin(std::min(halfVertical, halfHorizontal));
}

D3DXVECTOR3 OrbitCamera::Eye() const {
  const float distance = FramingDistance() * zoom;
  const float y = Radians(yaw), p = Radians(pitch);
  // Yaw 0 and pitch 0 look along +z, as the demo's camera does.
  const D3DXVECTOR3 back(-std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p));
  return centre + back * distance;
}

D3DXMATRIX OrbitCamera::View() const {
  const D3DXVECTOR3 eye = Eye(), up(0, 1, 0);
  D3DXMATRIX m;
  D3DXMatrixLookAtLH(&m, &eye, &centre, &up);
  return m;
}

D3DXMATRIX OrbitCamera::Projection() const {
  const float distance = FramingDistance() * zoom;
  // Near stays in front of the sphere (or close to the eye once inside it), far just behind it.
  const float zNear = std::max(distance - radius * 1.5f, distance * 0.01f);
  const float zFar = distance + radius * 1.5f;
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, kFieldOfView, aspect, zNear, zFar);
  return m;
}

D3DXVECTOR3 OrbitCamera::LightDirection() const {
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, Radians(yaw), Radians(pitch), 0);
  const D3DXVECTOR3 local(0.45f, -0.6f, 0.65f);
  D3DXVECTOR3 direction;
  D3DXVec3TransformNormal(&direction, &local, &turn);
  D3DXVec3Normalize(&direction, &direction);
  return direction;
}

void OrbitCamera::Turn(float yawDegrees, float pitchDegrees) {
  yaw = std::fmod(yaw + yawDegrees, 360.0f);
  pitch = std::clamp(pitch + pitchDegrees, -89.0f, 89.0f);
}

void OrbitCamera::Zoom(float notches) {
  zoom = std::clamp(zoom * std::pow(0.9f, notches), kMinZoom, kMaxZoom);
}

OrbitCamera FramedCamera(const D3DXVECTOR3& centre, float radius, float aspect, float yaw, float pitch) {
  OrbitCamera camera;
  camera.centre = centre;
  // A model of one point still gets a picture.
  camera.radius = radius > 1e-6f ? radius : 1.0f;
  camera.aspect = aspect;
  camera.Turn(yaw, 0);
  camera.pitch = std::clamp(pitch, -89.0f, 89.0f);
  return camera;
}

}  // namespace zentu
