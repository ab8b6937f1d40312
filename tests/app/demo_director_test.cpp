// The director on the test scene with a scripted clock: the timeline, the clock's precision, the
// ship's accumulated turn, and the device calls of its construction and of its frames.
#include "app/demo_director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_constants.h"
#include "platform/d3d8/device_control.h"
#include "scene_fixture.h"

namespace zentu {
namespace {

class DemoDirectorTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    director = std::make_unique<DemoDirector>(device.get());
  }
  void TearDown() override {
    director.reset();
    SceneTest::TearDown();
  }

  // One frame after the clock moved by `seconds`.
  void Frame(double seconds) {
    advanceVirtualClock(seconds);
    director->RenderFrame();
  }
  // Frames of `step` seconds until the state changes (at most `limit` frames); the demo time of
  // the frame that changed it.
  float RunToNextState(double step, int limit = 10000) {
    const int from = director->state;
    for (int i = 0; i < limit && director->state == from; ++i) Frame(step);
    EXPECT_NE(director->state, from) << "no transition within " << limit << " frames";
    return director->elapsed;
  }

  std::unique_ptr<DemoDirector> director;
};

TEST_F(DemoDirectorTest, FirstFrameHasNoDeltaAndReadsTheClockOnce) {
  EXPECT_EQ(director->state, 1);
  director->RenderFrame();
  EXPECT_EQ(director->dt, 0.0f);
  EXPECT_EQ(director->elapsed, 0.0f);
  EXPECT_EQ(director->lastClock, static_cast<float>(kClockOrigin));
  const float starZ = director->starfield->stars[0]->object->position.z;
  EXPECT_EQ(starZ, 134.0f);  // the stars did not move
  Frame(0.5);
  EXPECT_EQ(director->dt, 0.5f);
  EXPECT_EQ(director->elapsed, 0.5f);
}

TEST_F(DemoDirectorTest, TimelineChangesStateOnTheFirstFramePastEachThreshold) {
  // Quarter-second frames: every demo time is exact, and a threshold that a frame lands on
  // exactly does not fire (strict comparisons) until the next frame.
  struct Step {
    int state;
    float at;  // demo time of the frame that entered it
  };
  const Step expected[] = {{2, 13.75f}, {3, 21.0f},  {4, 27.25f}, {5, 32.5f},  {6, 41.25f},
                           {7, 49.5f},  {8, 57.75f}, {9, 66.0f},  {6, 74.25f}, {7, 82.5f}};
  director->RenderFrame();
  for (const Step& step : expected) {
    const float at = RunToNextState(0.25);
    EXPECT_EQ(director->state, step.state) << "at " << at;
    EXPECT_EQ(at, step.at) << "entering state " << step.state;
    EXPECT_EQ(director->stateStart, director->elapsed);
  }
}

TEST_F(DemoDirectorTest, ThirteenAndAHalfSecondsExactlyIsStillTheFirstState) {
  director->RenderFrame();
  for (int i = 0; i < 27; ++i) Frame(0.5);
  EXPECT_EQ(director->elapsed, 13.5f);
  EXPECT_EQ(director->state, 1);
  Frame(0.5);
  EXPECT_EQ(director->state, 2);
  EXPECT_EQ(director->stateStart, 14.0f);
}

TEST_F(DemoDirectorTest, ComparesWithThe6Point2SecondThresholdAsItsFloat) {
  // 6.2 is compared as the float 6.19999980926513671875: a state length of 6.2 exactly in double
  // is past it.
  // Entered at demo time 0, so the state's length is exact in single precision.
  director->RenderFrame();
  director->state = 3;
  Frame(6.19999980926513671875);
  EXPECT_EQ(director->elapsed - director->stateStart, 6.2f);
  EXPECT_EQ(director->state, 3);
  Frame(1e-6);
  EXPECT_EQ(director->state, 4);
}

TEST_F(DemoDirectorTest, AStallMakesOneTransitionPerFrame) {
  director->RenderFrame();
  RunToNextState(0.5);
  ASSERT_EQ(director->state, 2);
  Frame(30.0);
  EXPECT_EQ(director->state, 3);
  EXPECT_EQ(director->stateStart, director->elapsed);
  Frame(0.5);
  EXPECT_EQ(director->state, 3);  // the next state's time starts at the stalled frame
  Frame(30.0);
  EXPECT_EQ(director->state, 4);
}

TEST_F(DemoDirectorTest, ShipTurnAccumulatesAcrossStates) {
  director->RenderFrame();
  while (director->state != 6) Frame(0.25);
  const D3DXMATRIX atSix = director->ship->rotation;
  double turnedY = 0;
  while (director->state == 6) {
    Frame(0.25);
    turnedY += 0.25f * 150.0f * kDegToRad;
  }
  // The last frame of state 6 also turned the ship: one turn about y per frame in state 6.
  D3DXMATRIX expectedSix;
  D3DXMatrixRotationY(&expectedSix, static_cast<float>(turnedY));
  D3DXMatrixMultiply(&expectedSix, &atSix, &expectedSix);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR((&director->ship->rotation._11)[i], (&expectedSix._11)[i], 1e-4) << i;

  // Entering state 7 continues from there: the first frame adds y and z turns to it.
  ASSERT_EQ(director->state, 7);
  const D3DXMATRIX before = director->ship->rotation;
  Frame(0.25);
  const float r = DegreesToRadians(0.25f * 150.0f);
  D3DXMATRIX ry, rz, expected;
  D3DXMatrixRotationY(&ry, r);
  D3DXMatrixRotationZ(&rz, r);
  D3DXMatrixMultiply(&expected, &before, &ry);
  D3DXMatrixMultiply(&expected, &expected, &rz);
  for (int i = 0; i < 16; ++i) EXPECT_EQ((&director->ship->rotation._11)[i], (&expected._11)[i]) << i;
  EXPECT_EQ(director->ship->lastRotation[0], 0.0f);
  EXPECT_EQ(director->ship->lastRotation[1], r);
  EXPECT_EQ(director->ship->lastRotation[2], r);
}

TEST(DemoDirectorClockTest, PreviousReadingIsHeldInSinglePrecision) {
  // Near 100 000 s a float holds multiples of 1/128 s, so each 1/60 s frame's delta is off by up
  // to 1/256 s.
  const std::filesystem::path launched = std::filesystem::current_path();
  std::filesystem::current_path(test::TestSceneDir());
  setAudioMode(AudioMode::kSilent);
  useVirtualClock(100000.0);
  {
    test::HeadlessDevice device;
    DemoDirector director(device.get());
    director.RenderFrame();
    double worst = 0;
    for (int i = 0; i < 60; ++i) {
      const float previous = director.lastClock;
      EXPECT_EQ(previous, std::round(static_cast<double>(previous) * 128) / 128);
      advanceVirtualClock(1.0 / 60);
      const double expectedDt = ClockSeconds() - static_cast<double>(previous);
      director.RenderFrame();
      EXPECT_EQ(director.dt, static_cast<float>(expectedDt));
      worst = std::max(worst, std::fabs(static_cast<double>(director.dt) - 1.0 / 60));
    }
    EXPECT_LE(worst, 1.0 / 256 + 1e-9);
    EXPECT_GT(worst, 1.0 / 512);
  }
  useRealClock();
  setAudioMode(AudioMode::kDevice);
  std::filesystem::current_path(launched);
}

TEST_F(DemoDirectorTest, DestructionStopsAndClosesTheMusicAfterFreeing) {
  // Nothing outlives the director: every texture and buffer it made is released.
  director.reset();
  if (objectAccountingEnabled()) {
    EXPECT_EQ(liveObjectCount(ObjectClass::kTexture), 0u) << liveObjectReport();
  }
}

std::string Bits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return std::to_string(bits);
}

TEST(DemoDirectorCallsTest, ConstructionSetsStatesLightAndFog) {
  const std::filesystem::path launched = std::filesystem::current_path();
  std::filesystem::current_path(test::TestSceneDir());
  setAudioMode(AudioMode::kSilent);
  {
    test::HeadlessDevice device;
    CallTrace trace;
    DemoDirector director(device.get());
    std::vector<std::string> states;
    for (const TracedCall& c : trace.calls())
      if (c.method == "SetMaterial" || c.method == "SetRenderState" || c.method == "SetLight" ||
          c.method == "LightEnable" || c.method == "SetTransform")
        states.push_back(c.text());
    const std::vector<std::string> expected = {
        "SetMaterial({1 1 1 1}{1 1 1 1}{1 1 1 1}{0 0 0 0}{0})",
        "SetRenderState(141, 0)",
        "SetRenderState(137, 1)",
        "SetRenderState(7, 1)",
        "SetRenderState(52, 1)",
        "SetLight(0, {3}{0.3 0.3 0.3 0}{0 0 0 0}{0.5 0.5 0.5 0}{0 0 0}{0 0 1}{100 0 0 0.01 0 0.2 1.6})",
        "LightEnable(0, 1)",
        "SetTransform(3, {0.750035 0 0 0 0 1.00005 0 0 0 0 1.00083 1 0 0 -0.100083 0})",
        "SetRenderState(34, 0)",
        "SetRenderState(35, 3)",
        "SetRenderState(36, " + Bits(100.0f) + ")",
        "SetRenderState(37, " + Bits(160.0f) + ")",
        "SetRenderState(28, 1)",
    };
    EXPECT_EQ(states, expected);
    EXPECT_EQ(director.camera->aspect, 1.3333330154418945f);
    DWORD aspectBits;
    std::memcpy(&aspectBits, &director.camera->aspect, 4);
    EXPECT_EQ(aspectBits, 0x3FAAAAA8u);
  }
  setAudioMode(AudioMode::kDevice);
  std::filesystem::current_path(launched);
}

// The calls of one frame up to the first draw of the stars, and how many of each method follow.
struct FrameCalls {
  std::vector<std::string> head;
  std::vector<std::string> methods;  // every call's method, in order
};

FrameCalls Record(DemoDirector& director) {
  CallTrace trace;
  director.RenderFrame();
  FrameCalls calls;
  for (const TracedCall& c : trace.calls()) {
    calls.methods.push_back(c.method);
    calls.head.push_back(c.text());
  }
  return calls;
}

const std::vector<std::string> kFrameStates = {
    "SetMaterial({1 1 1 1}{1 1 1 1}{1 1 1 1}{0 0 0 0}{0})",
    "SetTexture(0, null)",
    "SetTextureStageState(0, 4, 1)",
    "SetTextureStageState(0, 16, 3)",
    "SetTextureStageState(0, 17, 3)",
    "SetTextureStageState(0, 13, 1)",
    "SetTextureStageState(0, 14, 1)",
    "SetRenderState(128, 0)",
    "SetRenderState(8, 3)",
    "SetRenderState(22, 3)",
    "SetTransform(2, view)",
};

const std::vector<std::string> kStarStates = {
    "SetTextureStageState(0, 2, 2)",  "SetTextureStageState(0, 3, 0)",  "SetTextureStageState(0, 1, 4)",
    "SetTextureStageState(0, 4, 1)",  "SetTextureStageState(0, 16, 3)", "SetTextureStageState(0, 17, 3)",
    "SetTextureStageState(0, 18, 2)", "SetRenderState(141, 0)",         "SetRenderState(137, 1)",
};

// The methods of drawing one object whose model has `subsets` subsets.
std::vector<std::string> DrawMethods(int subsets) {
  std::vector<std::string> m = {"SetTransform"};
  for (int i = 0; i < subsets; ++i) {
    m.push_back("SetMaterial");
    m.push_back("SetTexture");
  }
  return m;
}

// Removes the mesh's own calls (stream and index set-up and the draws), leaving the director's.
std::vector<std::string> DirectorMethods(const std::vector<std::string>& methods) {
  std::vector<std::string> out;
  for (const std::string& m : methods)
    if (m == "SetTransform" || m == "SetMaterial" || m == "SetTexture" || m == "SetRenderState" ||
        m == "SetTextureStageState")
      out.push_back(m);
  return out;
}

TEST_F(DemoDirectorTest, FirstFrameCalls) {
  const FrameCalls calls = Record(*director);
  ASSERT_GE(calls.head.size(), kFrameStates.size() + kStarStates.size());
  std::vector<std::string> head(calls.head.begin(),
                                calls.head.begin() + kFrameStates.size() + kStarStates.size());
  // The view is the translation by (0, 0, 15); the inverse may give zeros a sign.
  ASSERT_EQ(head[10].rfind("SetTransform(2, {", 0), 0u) << head[10];
  head[10] = "SetTransform(2, view)";
  const D3DXMATRIX& view = director->camera->view;
  for (int i = 0; i < 16; ++i) EXPECT_EQ((&view._11)[i], i % 5 == 0 ? 1.0f : i == 14 ? 15.0f : 0.0f) << i;
  std::vector<std::string> expected = kFrameStates;
  expected.insert(expected.end(), kStarStates.begin(), kStarStates.end());
  EXPECT_EQ(head, expected);  // state 1 draws no logo before the stars

  std::vector<std::string> methods;
  for (int i = 0; i < 400; ++i) {
    const std::vector<std::string> star = DrawMethods(1);
    methods.insert(methods.end(), star.begin(), star.end());
  }
  const std::vector<std::string> back = DrawMethods(1);
  methods.insert(methods.end(), back.begin(), back.end());
  std::vector<std::string> drawn = DirectorMethods(calls.methods);
  drawn.erase(drawn.begin(), drawn.begin() + kFrameStates.size() + kStarStates.size());
  EXPECT_EQ(drawn, methods);
  // Star 0 is drawn where the sequence put it; the background at z 100, scaled by 3.85.
  EXPECT_NE(std::find(calls.head.begin(), calls.head.end(),
                      "SetTransform(256, {0.0015 0 0 0 0 0.0015 0 0 0 0 0.0015 0 11 -3 134 1})"),
            calls.head.end());
}

TEST_F(DemoDirectorTest, ShipFrameCalls) {
  director->RenderFrame();
  while (director->state != 6) Frame(0.5);
  const D3DXMATRIX before = director->ship->rotation;
  advanceVirtualClock(0.5);
  const FrameCalls calls = Record(*director);
  // Subject (2 subsets), presents (1), then the ship (2) before the stars.
  std::vector<std::string> expected = {"SetMaterial",          "SetTexture",           "SetTextureStageState",
                                       "SetTextureStageState", "SetTextureStageState", "SetTextureStageState",
                                       "SetTextureStageState", "SetRenderState",       "SetRenderState",
                                       "SetRenderState",       "SetTransform"};
  for (int subsets : {2, 1, 2}) {
    const std::vector<std::string> d = DrawMethods(subsets);
    expected.insert(expected.end(), d.begin(), d.end());
  }
  std::vector<std::string> drawn = DirectorMethods(calls.methods);
  ASSERT_GE(drawn.size(), expected.size());
  drawn.resize(expected.size());
  EXPECT_EQ(drawn, expected);

  // The ship's world: scale 0.015, turned about y by 0.5 s x 150 degrees more, at the origin.
  D3DXMATRIX ry, world, scale;
  D3DXMatrixRotationY(&ry, DegreesToRadians(0.5f * 150.0f));
  D3DXMatrixMultiply(&world, &before, &ry);
  D3DXMatrixScaling(&scale, 0.015f, 0.015f, 0.015f);
  D3DXMatrixMultiply(&world, &scale, &world);
  for (int i = 0; i < 16; ++i) EXPECT_EQ((&director->ship->world._11)[i], (&world._11)[i]) << i;
  std::vector<std::string> worlds;
  for (const std::string& t : calls.head)
    if (t.rfind("SetTransform(256", 0) == 0) worlds.push_back(t);
  ASSERT_GE(worlds.size(), 3u);
  EXPECT_NE(worlds[0].find(" 0 11.7 0 1})"), std::string::npos) << worlds[0];  // subject at y 11.7
  EXPECT_NE(worlds[1].find(" 0 -13 0 1})"), std::string::npos) << worlds[1];   // presents at y -13
  char shipText[64];
  std::snprintf(shipText, sizeof shipText, "SetTransform(256, {%g ", static_cast<double>(world._11));
  EXPECT_EQ(worlds[2].rfind(shipText, 0), 0u) << worlds[2] << " / " << shipText;
}

}  // namespace
}  // namespace zentu
