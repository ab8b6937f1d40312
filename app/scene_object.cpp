// Scene objects: the matrices of one placed model and its subset-by-subset drawing.
#include "app/scene_object.h"

#include "app/demo_constants.h"

namespace zentu {

// SetScale runs before UpdateWorld, so a new object's world matrix is its scaling alone.
SceneObject::SceneObject(IDirect3DDevice8* device, Model* model, float s) : model(model), device(device) {
  SetIdentity(&world);
  SetIdentity(&translation);
  SetIdentity(&rotation);
  SetIdentity(&scale);
  SetScale(s);
  position = D3DXVECTOR3(0, 0, 0);
  lastRotation[0] = lastRotation[1] = lastRotation[2] = 0;
  UpdateWorld();
}

// This replaces the translation rather than adding to it; world changes only at the next
// UpdateWorld.
void SceneObject::SetPosition(float x, float y, float z) {
  position = D3DXVECTOR3(x, y, z);
  D3DXMatrixTranslation(&translation, x, y, z);
}

void SceneObject::SetScale(float s) {
  D3DXMatrixScaling(&scale, s, s, s);
}

// Each call multiplies onto the existing rotation, so Rotate(90, 0, 0) twice gives a 180° turn
// about x; lastRotation keeps only this call's radians.
void SceneObject::Rotate(float ax, float ay, float az) {
  lastRotation[0] = DegreesToRadians(ax);
  lastRotation[1] = DegreesToRadians(ay);
  lastRotation[2] = DegreesToRadians(az);
  D3DXMATRIX rx, ry, rz;
  D3DXMatrixRotationX(&rx, lastRotation[0]);
  D3DXMatrixRotationY(&ry, lastRotation[1]);
  D3DXMatrixRotationZ(&rz, lastRotation[2]);
  D3DXMatrixMultiply(&rotation, &rotation, &rx);
  D3DXMatrixMultiply(&rotation, &rotation, &ry);
  D3DXMatrixMultiply(&rotation, &rotation, &rz);
}

// In row-vector order a vertex is scaled first, then turned, then moved, so turning happens about
// the model's own origin.
void SceneObject::UpdateWorld() {
  D3DXMatrixMultiply(&world, &scale, &rotation);
  D3DXMatrixMultiply(&world, &world, &translation);
}

// One subset is drawn per material; a null texture entry unbinds stage 0, so that subset shows
// only its material colour.
void SceneObject::Draw() {
  device->SetTransform(D3DTS_WORLD, &world);
  // The count is read on every pass, as the model's own field.
  for (DWORD i = 0; i < model->materialCount; ++i) {
    device->SetMaterial(&model->materials[i]);
    device->SetTexture(0, model->textures[i]);
    model->mesh->DrawSubset(i);
  }
}

}  // namespace zentu
