// The demo itself: fixed states and the light, five models on five scene objects, the camera, the
// starfield and the music at construction; per frame the clock, the view, what the timeline state
// shows, at most one transition, the stars and the background.
#pragma once

#include "app/camera.h"
#include "app/director.h"
#include "app/model.h"
#include "app/scene_object.h"
#include "app/starfield.h"

namespace zentu {

class DemoDirector : public Director {
 public:
  // Timeline thresholds, in seconds, as the single-precision values they are compared with.
  static constexpr float kSubjectAt = 13.5f;  // demo time, leaving state 1
  static constexpr float kStateLengths[10] = {0, 0, 7.0f, 6.2f, 5.0f, 8.5f, 8.0f, 8.0f, 8.0f, 8.0f};
  // The ship's turn in degrees per second about each axis its state names.
  static constexpr float kShipDegreesPerSecond = 150.0f;

  // May throw the model text when a model file cannot be loaded; what was built is freed first.
  explicit DemoDirector(IDirect3DDevice8* device);
  ~DemoDirector() override;
  DemoDirector(const DemoDirector&) = delete;
  DemoDirector& operator=(const DemoDirector&) = delete;

  void RenderFrame() override;

  void ResetMaterial();
  void InitRenderStates();
  void ApplyFrameStates();
  void EnableFog();

  D3DMATERIAL8 material;
  Camera* camera = nullptr;
  Starfield* starfield = nullptr;
  SceneObject* subjectLogo = nullptr;
  SceneObject* background = nullptr;
  SceneObject* presentsLogo = nullptr;
  SceneObject* megademoLogo = nullptr;
  SceneObject* ship = nullptr;
  Model* subjectModel = nullptr;
  Model* presentsModel = nullptr;
  Model* megademoModel = nullptr;
  Model* shipModel = nullptr;
  Model* backgroundModel = nullptr;
  float elapsed = 0;
  float stateStart = 0;
  int32_t state = 0;
  float lastClock = 0;
  float dt = 0;
  IDirect3DDevice8* device;

 private:
  void DrawByState();
  void AdvanceTimeline();
  void FreeOwned();
};

}  // namespace zentu
