// Point lists: the size from D3DRS_POINTSIZE or each vertex, the minimum, maximum and the
// device's largest point, distance scaling by size × viewport height × √(1 / (A + B·d + C·d²)),
// and point sprites whose texture runs from (0, 0) at their top left to (1, 1).
#include <cmath>
#include <vector>

#include "tests/platform/render/render_fixture.h"

namespace zentu::test {
namespace {

constexpr float kPi = 3.14159265f;

struct SizedPoint {
  float x, y, z, rhw;
  float size;
  uint32_t diffuse;
};
constexpr DWORD kSizedFvf = D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE;

struct ScenePoint {
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};
constexpr DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class Points : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    state.renderStates[D3DRS_LIGHTING] = FALSE;
    state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
    state.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
    clear(0xFF000000);
  }
  void drawScreenPoints(const std::vector<ScreenVertex>& points) {
    drawScreen(D3DPT_POINTLIST, points, static_cast<UINT>(points.size()));
  }
  // Checks that a point of `size` pixels centred at (cx, cy) covers exactly its square: the
  // device's pixels from c − size/2 up to, not including, c + size/2.
  static void expectSquare(const Image& image, int cx, int cy, float size, uint32_t color, const char* what) {
    SCOPED_TRACE(what);
    const int first = static_cast<int>(std::ceil(cx - size / 2)),
              end = static_cast<int>(std::ceil(cx + size / 2));
    const int firstY = static_cast<int>(std::ceil(cy - size / 2)),
              endY = static_cast<int>(std::ceil(cy + size / 2));
    auto at = [&](int x, int y) {
      return image.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & 0xFFFFFF;
    };
    EXPECT_EQ(at(first, cy), color & 0xFFFFFF) << "left edge inside";
    EXPECT_EQ(at(end - 1, cy), color & 0xFFFFFF) << "right edge inside";
    EXPECT_EQ(at(cx, firstY), color & 0xFFFFFF) << "top edge inside";
    EXPECT_EQ(at(cx, endY - 1), color & 0xFFFFFF) << "bottom edge inside";
    if (first > 0) {
      EXPECT_NE(at(first - 1, cy), color & 0xFFFFFF) << "left of the point";
    }
    if (end < static_cast<int>(kImageSize)) {
      EXPECT_NE(at(end, cy), color & 0xFFFFFF) << "right of the point";
    }
  }
};

TEST_F(Points, SizesAndClamps) {
  // One size for the list, then the same list's sizes per vertex, under a minimum and maximum.
  state.renderStates[D3DRS_POINTSIZE] = floatBits(8.0f);
  drawScreenPoints({{10, 10, 0.5f, 1, 0xFFFF0000}});
  state.fvf = kSizedFvf;
  const SizedPoint sized[4] = {{30, 10, 0.5f, 1, 2.0f, 0xFF00FF00},
                               {46, 10, 0.5f, 1, 6.0f, 0xFF0000FF},
                               {10, 40, 0.5f, 1, 1.0f, 0xFFFFFF00},    // raised to the minimum 4
                               {40, 40, 0.5f, 1, 30.0f, 0xFF00FFFF}};  // cut to the maximum 12
  renderer->drawPrimitiveUp(state, D3DPT_POINTLIST, 2, sized, sizeof(SizedPoint));
  state.renderStates[D3DRS_POINTSIZE_MIN] = floatBits(4.0f);
  state.renderStates[D3DRS_POINTSIZE_MAX] = floatBits(12.0f);
  renderer->drawPrimitiveUp(state, D3DPT_POINTLIST, 2, sized + 2, sizeof(SizedPoint));
  const Image image = capture();
  expectMatchesReference(image, "points_sizes_clamps");
  expectSquare(image, 10, 10, 8, 0xFF0000, "render-state size 8");
  expectSquare(image, 30, 10, 2, 0x00FF00, "vertex size 2");
  expectSquare(image, 46, 10, 6, 0x0000FF, "vertex size 6");
  expectSquare(image, 10, 40, 4, 0xFFFF00, "size 1 raised to the minimum 4");
  expectSquare(image, 40, 40, 12, 0x00FFFF, "size 30 cut to the maximum 12");
}

TEST_F(Points, NeverLargerThanTheDevicePoint) {
  // The device's largest point is 64: a size of 100 under a maximum of 200 still draws 64.
  state.renderStates[D3DRS_POINTSIZE] = floatBits(100.0f);
  state.renderStates[D3DRS_POINTSIZE_MAX] = floatBits(200.0f);
  drawScreenPoints({{8, 8, 0.5f, 1, 0xFFFFFFFF}});
  const Image image = capture();
  EXPECT_EQ(image.at(39, 8) & 0xFFFFFF, 0xFFFFFFu) << "inside 64";
  EXPECT_EQ(image.at(40, 8) & 0xFFFFFF, 0u) << "beyond 64";
}

TEST_F(Points, DistanceScaling) {
  state.projection = perspectiveFovLH(kPi / 2, 1.0f, 1.0f, 100.0f);
  state.renderStates[D3DRS_POINTSCALEENABLE] = TRUE;
  state.renderStates[D3DRS_POINTSIZE] = floatBits(1.0f);
  state.fvf = kSceneFvf;
  struct Case {
    float a, b, c;
    float x, y, z;  // view-space position: the view is the identity
    int cx, cy;     // where it lands on screen
    uint32_t color;
  };
  // Screen x = 32 + 32 x / z under the 90° projection.
  const Case cases[] = {{0, 0, 1, 0, 4, 8, 32, 16, 0xFFFF0000},     // d = √80
                        {0, 0, 1, -4, -4, 16, 24, 40, 0xFF00FF00},  // d = √288
                        {16, 0, 0, 6, -6, 12, 48, 48, 0xFF0000FF},  // a constant 64 / 4
                        {0, 2, 0, -10, 10, 20, 16, 16, 0xFFFFFF00}};
  for (const Case& c : cases) {
    state.renderStates[D3DRS_POINTSCALE_A] = floatBits(c.a);
    state.renderStates[D3DRS_POINTSCALE_B] = floatBits(c.b);
    state.renderStates[D3DRS_POINTSCALE_C] = floatBits(c.c);
    const ScenePoint p = {c.x, c.y, c.z, c.color, 0, 0};
    renderer->drawPrimitiveUp(state, D3DPT_POINTLIST, 1, &p, sizeof p);
  }
  const Image image = capture();
  expectMatchesReference(image, "points_distance_scaled");
  for (const Case& c : cases) {
    const float d = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    const float size = 64.0f * std::sqrt(1.0f / (c.a + c.b * d + c.c * d * d));
    expectSquare(image, c.cx, c.cy, size, c.color, "scaled point");
  }
}

TEST_F(Points, SpritesSpanTheirTexture) {
  // A 2 × 2 texture: red, green over blue, white.
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  TextureView texture;
  texture.key = {70, 1};
  texture.format = D3DFMT_A8R8G8B8;
  texture.levelCount = 1;
  texture.levels[0] = {texels, 2, 2, 8};
  state.textures[0] = &texture;
  state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  state.renderStates[D3DRS_POINTSIZE] = floatBits(16.0f);
  state.fvf = kSceneFvf;
  state.projection = perspectiveFovLH(kPi / 2, 1.0f, 1.0f, 100.0f);
  // Left: a sprite; right: the same point without sprites, all of it at its vertex's (0.75, 0.75).
  const ScenePoint sprite = {-8, 0, 16, 0xFFFFFFFF, 0.75f, 0.75f};
  const ScenePoint plain = {8, 0, 16, 0xFFFFFFFF, 0.75f, 0.75f};
  state.renderStates[D3DRS_POINTSPRITEENABLE] = TRUE;
  renderer->drawPrimitiveUp(state, D3DPT_POINTLIST, 1, &sprite, sizeof sprite);
  state.renderStates[D3DRS_POINTSPRITEENABLE] = FALSE;
  renderer->drawPrimitiveUp(state, D3DPT_POINTLIST, 1, &plain, sizeof plain);
  // Sprites apply to points only: a triangle keeps its own coordinates.
  state.renderStates[D3DRS_POINTSPRITEENABLE] = TRUE;
  const ScenePoint triangle[3] = {{-2, -8, 16, 0xFFFFFFFF, 0.25f, 0.75f},
                                  {2, -8, 16, 0xFFFFFFFF, 0.25f, 0.75f},
                                  {0, -12, 16, 0xFFFFFFFF, 0.25f, 0.75f}};
  renderer->drawPrimitiveUp(state, D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScenePoint));
  const Image image = capture();
  expectMatchesReference(image, "point_sprites");
  // The sprite is centred at (16, 32) and spans 8..23 by 24..39.
  expectColorNear(image.at(10, 26), 1, 0, 0, 0, "sprite top left");
  expectColorNear(image.at(21, 26), 0, 1, 0, 0, "sprite top right");
  expectColorNear(image.at(10, 37), 0, 0, 1, 0, "sprite bottom left");
  expectColorNear(image.at(21, 37), 1, 1, 1, 0, "sprite bottom right");
  expectColorNear(image.at(42, 26), 1, 1, 1, 0, "plain point, top left");
  expectColorNear(image.at(53, 37), 1, 1, 1, 0, "plain point, bottom right");
  expectColorNear(image.at(32, 54), 0, 0, 1, 0, "triangle at (0.25, 0.75)");
}

}  // namespace
}  // namespace zentu::test
