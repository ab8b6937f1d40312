// A model placed in the world: position, accumulated rotation and uniform scale as matrices,
// combined into the world matrix set before the model is drawn.
#pragma once

#include "app/model.h"
#include "zentu/d3dx_math.h"

namespace zentu {

class SceneObject {
 public:
  // Shares `model` without owning it; scale s, at the origin, unrotated.
  SceneObject(IDirect3DDevice8* device, Model* model, float s);

  void SetPosition(float x, float y, float z);
  void SetScale(float s);
  // Turns further by the angles in degrees, about x, then y, then z.
  void Rotate(float ax, float ay, float az);
  // world := scale x rotation x translation; call after any of the three above, before Draw.
  void UpdateWorld();
  void Draw();

  Model* model;
  D3DXVECTOR3 position;
  float lastRotation[3];  // radians of the last Rotate
  IDirect3DDevice8* device;
  D3DXMATRIX world;
  D3DXMATRIX translation;
  D3DXMATRIX rotation;
  D3DXMATRIX scale;
};

}  // namespace zentu
