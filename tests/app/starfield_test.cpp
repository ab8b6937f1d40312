// The starfield on the test scene's star: the layout from the sequence, respawns, and the draws.
#include "app/starfield.h"

#include <gtest/gtest.h>

#include "platform/d3d8/device_control.h"
#include "scene_fixture.h"

namespace zentu {
namespace {

using StarfieldTest = test::SceneTest;

// StarRandom from a fresh state; a copy carries on the same sequence, which the respawn test below
// uses to predict the new z.
TEST(StarRandomTest, FirstValuesOfTheSequence) {
  StarRandom random;
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(random.Next(), value);
}

TEST_F(StarfieldTest, LayoutComesFromTheFirst1600Values) {
  Starfield field(device.get());
  struct Expected {
    int star;
    float x, y, z, speed;
  };
  // Star 0 and star 1 from the first values; speeds are compared exactly as floats.
  const Expected stars[] = {{0, 11, -3, 134, 15.0f}, {1, -1, -6, 78, 20.80000114440918f}};
  for (const Expected& e : stars) {
    const SceneObject& object = *field.stars[e.star]->object;
    EXPECT_EQ(object.position.x, e.x) << e.star;
    EXPECT_EQ(object.position.y, e.y) << e.star;
    EXPECT_EQ(object.position.z, e.z) << e.star;
    EXPECT_EQ(field.stars[e.star]->speed, e.speed) << e.star;
    // _11 holds the 0.0015 scale and _43 the z translation, so the world matrix follows the
    // position.
    EXPECT_EQ(object.world._11, 0.0015f);
    EXPECT_EQ(object.world._43, e.z);
  }
  StarRandom reference;
  // Construction takes exactly 1600 values: four for each of the 400 stars counted in the draw
  // test.
  for (int i = 0; i < 1600; ++i) reference.Next();
  EXPECT_EQ(field.random.state, reference.state);
  for (const Star* star : field.stars) {
    const D3DXVECTOR3& p = star->object->position;
    // Every star starts with x in -30..29, y in -10..9, z in 0..199 and speed in [5, 25).
    EXPECT_TRUE(p.x >= -30 && p.x <= 29 && p.y >= -10 && p.y <= 9 && p.z >= 0 && p.z <= 199);
    EXPECT_TRUE(star->speed >= 5.0f && star->speed < 25.0f);
  }
}

TEST_F(StarfieldTest, RespawnsOnlyBelowMinusTwentyAndStillMovesThatFrame) {
  Starfield field(device.get());
  struct Case {
    const char* name;
    float z;
    float dt;
    bool respawns;
  };
  const Case cases[] = {
      {"first frame, no delta", 134, 0, false},
      {"exactly -20", -20, 0.5f, false},
      {"just below -20", -20.001f, 0.5f, true},
      {"far below after a stall", -500, 0.25f, true},
  };
  for (const Case& c : cases) {
    Star& star = *field.stars[0];
    star.object->SetPosition(star.object->position.x, star.object->position.y, c.z);
    // A copy of the generator gives the value a respawn will draw: Next() % 100 + 100, so a new z
    // of 100 to 199.
    StarRandom next = field.random;
    const float base = c.respawns ? static_cast<float>(next.Next() % 100 + 100) : c.z;
    field.UpdateAndDraw(c.dt);
    // The star moves dt * speed in the same frame, respawned or not, worked in double and rounded
    // to float; z -20 with dt 0.5 and speed 15 gives -27.5 without a respawn, since only z
    // strictly below -20 respawns.
    EXPECT_EQ(star.object->position.z, static_cast<float>(base - static_cast<double>(c.dt) * star.speed))
        << c.name;
    // x stays 11 in every case, so a respawn here changes only z.
    EXPECT_EQ(star.object->position.x, 11.0f) << c.name;
    EXPECT_EQ(star.object->world._43, star.object->position.z) << c.name;
    if (c.respawns) {
      EXPECT_GE(base, 100.0f) << c.name;
    }
  }
}

TEST_F(StarfieldTest, EveryStarIsDrawnEveryFrame) {
  Starfield field(device.get());
  CallTrace trace;
  field.UpdateAndDraw(0.1f);
  // One SetTransform and one SetMaterial per star: 400 of each in a single frame.
  EXPECT_EQ(trace.texts("SetTransform").size(), 400u);
  EXPECT_EQ(trace.texts("SetMaterial").size(), 400u);
  const std::vector<std::string> stages = trace.texts("SetTextureStageState");
  ASSERT_GE(stages.size(), 7u);
  // Only the seventh texture stage call is checked by its exact text.
  EXPECT_EQ(stages[6], "SetTextureStageState(0, 18, 2)");
}

}  // namespace
}  // namespace zentu
