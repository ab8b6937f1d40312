// The moving backdrop: 400 textured stars on one shared model, flying towards the viewer at their
// own speeds and put back at the far end once past it.
#pragma once

#include "app/model.h"
#include "app/scene_object.h"
#include "app/star_random.h"

namespace zentu {

struct Star {
  SceneObject* object;  // owned; on the starfield's model
  float speed;          // world units per second along -z
};

class Starfield {
 public:
  static constexpr int kStarCount = 400;

  // Loads "star2.x" and lays the stars out from the sequence. May throw the model's text.
  explicit Starfield(IDirect3DDevice8* device);
  ~Starfield();
  Starfield(const Starfield&) = delete;
  Starfield& operator=(const Starfield&) = delete;

  // Sets the stage-0 and lighting states, then moves, respawns and draws every star.
  void UpdateAndDraw(float dt);

  IDirect3DDevice8* device;  // not owned
  Star* stars[kStarCount] = {};
  Model* starModel = nullptr;
  StarRandom random;
};

}  // namespace zentu
