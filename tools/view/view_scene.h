// Drawing a loaded model: one directional light with ambient, each subset with its material and
// texture, optionally as wireframe and with its vertex normals as lines.
#pragma once

#include <vector>

#include "tools/view/loaded_model.h"
#include "tools/view/view_camera.h"

namespace zentu {

struct ViewStyle {
  bool wireframe = false;
  bool normals = false;
};

class ViewScene {
 public:
  ViewScene(IDirect3DDevice8* device, const LoadedModel& model);
  // Clears, draws the model as the camera sees it, and ends the scene (nothing is presented).
  void Render(const OrbitCamera& camera, const ViewStyle& style);

 private:
  struct LineVertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  void SetFixedStates();
  void BuildNormalLines();

  IDirect3DDevice8* device_;  // not owned
  const LoadedModel& model_;
  std::vector<LineVertex> normalLines_;
};

}  // namespace zentu
