// User clip planes: given in world space, enabled by D3DRS_CLIPPLANEENABLE's bits, keeping the
// points where a·x + b·y + c·z + d >= 0. A plane through the eye cuts along a known screen line.
#include <vector>

#include "tests/platform/render/render_fixture.h"

namespace zentu::test {
namespace {

constexpr float kPi = 3.14159265f;

struct ColorVertex {
  float x, y, z;
  uint32_t diffuse;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// A cube of half-size 1 with one colour per face: 36 vertices of a triangle list.
std::vector<ColorVertex> colorCube() {
  const uint32_t colors[6] = {0xFFE04040, 0xFF40E040, 0xFF4040E0, 0xFFE0E040, 0xFF40E0E0, 0xFFE040E0};
  const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<ColorVertex> out;
  for (int f = 0; f < 6; ++f) {
    const float* n = normals[f];
    const float u[3] = {n[1] != 0 ? 1.0f : 0.0f, n[1] != 0 ? 0.0f : 1.0f, 0};
    const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    auto corner = [&](float a, float b) {
      return ColorVertex{n[0] + a * u[0] + b * v[0], n[1] + a * u[1] + b * v[1], n[2] + a * u[2] + b * v[2],
                         colors[f]};
    };
    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}})
      out.push_back(corner(static_cast<float>(a), static_cast<float>(b)));
  }
  return out;
}

class ClipPlanes : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    state.renderStates[D3DRS_LIGHTING] = FALSE;
    state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
    state.projection = perspectiveFovLH(kPi / 2, 1.0f, 1.0f, 100.0f);
    state.world = rotationYX(0.6f, 0.5f);
    // The eye at world (0, 0.2, −3.5): the plane y = 0.2 holds it and shows as screen row 32.
    state.view = translation(0, -0.2f, 3.5f);
  }
  Image drawCube() {
    clear(0xFF000000);
    const std::vector<ColorVertex> cube = colorCube();
    state.fvf = kColorFvf;
    renderer->drawPrimitiveUp(state, D3DPT_TRIANGLELIST, 12, cube.data(), sizeof(ColorVertex));
    return capture();
  }
  void setPlane(int index, float a, float b, float c, float d) {
    state.clipPlanes[index][0] = a;
    state.clipPlanes[index][1] = b;
    state.clipPlanes[index][2] = c;
    state.clipPlanes[index][3] = d;
  }
};

bool drawn(uint32_t pixel) {
  return (pixel & 0xFFFFFF) != 0;
}

TEST_F(ClipPlanes, PlaneCutsTheCubeInWorldSpace) {
  const Image whole = drawCube();
  // Plane 3 keeps y >= 0.2 in world space: what lies above the eye's height, rows above 32.
  setPlane(3, 0, 1, 0, -0.2f);
  state.renderStates[D3DRS_CLIPPLANEENABLE] = D3DCLIPPLANE3;
  const Image above = drawCube();
  expectMatchesReference(above, "clip_plane_cube");
  // The opposite plane keeps the rest; together they give the whole cube.
  setPlane(3, 0, -1, 0, 0.2f);
  const Image below = drawCube();
  size_t wholeCount = 0, aboveCount = 0, belowCount = 0;
  for (uint32_t y = 0; y < kImageSize; ++y)
    for (uint32_t x = 0; x < kImageSize; ++x) {
      const bool w = drawn(whole.at(x, y)), a = drawn(above.at(x, y)), b = drawn(below.at(x, y));
      wholeCount += w;
      aboveCount += a;
      belowCount += b;
      const bool upper = y<31, lower = y> 32;  // rows off the cut, which may tie
      EXPECT_FALSE(upper && b) << x << "," << y << ": kept below the cut only";
      EXPECT_FALSE(lower && a) << x << "," << y << ": kept above the cut only";
      EXPECT_TRUE(!upper || !a || above.at(x, y) == whole.at(x, y)) << x << "," << y;
      EXPECT_TRUE(!lower || !b || below.at(x, y) == whole.at(x, y)) << x << "," << y;
      EXPECT_TRUE(!(upper || y > 33) || w == (a || b)) << x << "," << y;
    }
  EXPECT_GT(aboveCount, 100u);
  EXPECT_GT(belowCount, 100u);
  EXPECT_LT(aboveCount, wholeCount);
}

TEST_F(ClipPlanes, OnlyEnabledPlanesCutAndClippingOffCutsNone) {
  const Image whole = drawCube();
  setPlane(0, 0, 1, 0, -100);  // would keep nothing
  state.renderStates[D3DRS_CLIPPLANEENABLE] = 0;
  EXPECT_EQ(drawCube().pixels, whole.pixels) << "plane set but not enabled";
  state.renderStates[D3DRS_CLIPPLANEENABLE] = D3DCLIPPLANE0;
  const Image none = drawCube();
  for (uint32_t p : none.pixels) ASSERT_FALSE(drawn(p)) << "the enabled plane keeps nothing";
  state.renderStates[D3DRS_CLIPPING] = FALSE;
  EXPECT_EQ(drawCube().pixels, whole.pixels) << "clipping off";
}

}  // namespace
}  // namespace zentu::test
