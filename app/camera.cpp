// The camera's projection and its per-frame view: move by the step turned into the camera's axes,
// orient, and invert.
#include "app/camera.h"

#include "app/demo_constants.h"

namespace zentu {

Camera::Camera(IDirect3DDevice8* device, float fovDegrees, float aspect, float nearZ, float farZ)
    : fovDegrees(fovDegrees), aspect(aspect), nearZ(nearZ), farZ(farZ), device(device) {
  // Both matrices read as identity until ApplyProjection and the first Update replace them.
  SetIdentity(&projection);
  SetIdentity(&view);
}

void Camera::ApplyProjection() {
  D3DXMatrixPerspectiveFovLH(&projection, DegreesToRadians(fovDegrees), aspect, nearZ, farZ);
  device->SetTransform(D3DTS_PROJECTION, &projection);
}

void Camera::Update() {
  D3DXMATRIX rx, ry, rz, t, a;
  D3DXMatrixRotationX(&rx, angles[0]);
  D3DXMatrixRotationY(&ry, angles[1]);
  D3DXMatrixRotationZ(&rz, angles[2]);
  // The step is rotated by x, then z, then y, and then moved by the position, so the product's
  // translation row is the new position; with angles (0, pi/2, 0) and step (0, 0, 1) the camera
  // moves along +x.
  D3DXMatrixTranslation(&a, step[0], step[1], step[2]);
  D3DXMatrixMultiply(&a, &a, &rx);
  D3DXMatrixMultiply(&a, &a, &rz);
  D3DXMatrixMultiply(&a, &a, &ry);
  D3DXMatrixTranslation(&t, position[0], position[1], position[2]);
  D3DXMatrixMultiply(&a, &a, &t);
  position[0] = a._41;
  position[1] = a._42;
  position[2] = a._43;

  D3DXMATRIX b;
  // The view orients by x, then y, then z, an order unlike the step's, and is the inverse of the
  // camera's world matrix.
  D3DXMatrixMultiply(&b, &rx, &ry);
  D3DXMatrixMultiply(&b, &b, &rz);
  D3DXMatrixTranslation(&t, position[0], position[1], position[2]);
  D3DXMatrixMultiply(&b, &b, &t);
  D3DXMatrixInverse(&view, nullptr, &b);
}

}  // namespace zentu
