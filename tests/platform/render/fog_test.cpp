// Fog as the fixed-function pipeline defines it, over a ground quad that reaches behind the eye:
// table fog from each pixel's own depth, vertex fog (by depth or range), linear, exp and exp2,
// the specular-alpha factor, and pre-transformed vertices. Chosen pixels are checked against
// the fog formula computed here from the depth that pixel sees.
#include <cmath>
#include <vector>

#include "tests/platform/render/render_fixture.h"

namespace zentu::test {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kGround = -4.0f;  // the ground's height below the eye

struct ColorVertex {
  float x, y, z;
  uint32_t diffuse;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct ScreenFogVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
};
constexpr DWORD kScreenFogFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// The depth the ground has at pixel row `row` (below the horizon) under the 90° projection: the
// renderer samples pixels at their integer coordinates, where ndc y = 1 − 2 row / 64.
float groundDepth(uint32_t row) {
  return -kGround / (2.0f * static_cast<float>(row) / kImageSize - 1.0f);
}

float linearFog(float start, float end, float depth) {
  return std::fmin(std::fmax((end - depth) / (end - start), 0.0f), 1.0f);
}

struct FogCase {
  const char* name;
  DWORD tableMode, vertexMode;
  bool range;
  float start, end, density;
  // The factor at a pixel of the ground, from its depth; null: no exact value (range fog).
  float (*expected)(float depth);
};

class Fog : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    state.projection = perspectiveFovLH(kPi / 2, 1.0f, 1.0f, 100.0f);
    state.renderStates[D3DRS_LIGHTING] = FALSE;
    state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
    state.renderStates[D3DRS_FOGENABLE] = TRUE;
    state.renderStates[D3DRS_FOGCOLOR] = 0x000000FF;
  }
  // White ground from 10 units behind the eye to 60 in front, 80 wide: it crosses the eye plane.
  void drawGround() {
    const uint32_t white = 0xFFFFFFFF;
    const ColorVertex quad[4] = {{-40, kGround, -10, white},
                                 {40, kGround, -10, white},
                                 {-40, kGround, 60, white},
                                 {40, kGround, 60, white}};
    state.fvf = kColorFvf;
    renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
  }
  void setFog(const FogCase& c) {
    state.renderStates[D3DRS_FOGTABLEMODE] = c.tableMode;
    state.renderStates[D3DRS_FOGVERTEXMODE] = c.vertexMode;
    state.renderStates[D3DRS_RANGEFOGENABLE] = c.range;
    state.renderStates[D3DRS_FOGSTART] = floatBits(c.start);
    state.renderStates[D3DRS_FOGEND] = floatBits(c.end);
    state.renderStates[D3DRS_FOGDENSITY] = floatBits(c.density);
  }
};

// White fogged towards blue: red and green carry the factor.
void expectFogged(uint32_t pixel, float f, const char* what) {
  expectColorNear(pixel, f, f, 1.0f, 2, what);
}

TEST_F(Fog, ModesOverGroundCrossingTheEyePlane) {
  const FogCase cases[] = {
      {"fog_table_linear", D3DFOG_LINEAR, D3DFOG_NONE, false, 20, 40, 1,
       [](float d) { return linearFog(20, 40, d); }},
      {"fog_table_exp", D3DFOG_EXP, D3DFOG_NONE, false, 0, 1, 0.05f,
       [](float d) { return std::exp(-0.05f * d); }},
      {"fog_table_exp2", D3DFOG_EXP2, D3DFOG_NONE, false, 0, 1, 0.05f,
       [](float d) { return std::exp(-(0.05f * d) * (0.05f * d)); }},
      // Unclamped vertex factors are affine in the position, so interpolation is exact.
      {"fog_vertex_linear", D3DFOG_NONE, D3DFOG_LINEAR, false, -100, 100, 1,
       [](float d) { return linearFog(-100, 100, d); }},
      {"fog_vertex_range", D3DFOG_NONE, D3DFOG_LINEAR, true, 0, 60, 1, nullptr},
  };
  for (const FogCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear(0xFF000000);
    setFog(c);
    drawGround();
    const Image image = capture();
    expectMatchesReference(image, c.name);
    expectColorNear(image.at(32, 20), 0, 0, 0, 0, "sky above the horizon");
    if (c.expected != nullptr) {
      for (uint32_t row : {35u, 36u, 37u, 38u, 40u, 44u, 48u, 56u, 63u}) {
        SCOPED_TRACE(row);
        expectFogged(image.at(32, row), c.expected(groundDepth(row)), "ground");
        expectFogged(image.at(5, row), c.expected(groundDepth(row)), "ground, off the axis");
      }
    } else {
      // Range fog counts the distance, which off the axis exceeds the depth: a small quad 10
      // units to the side at depth 20 (distance √500) is fogged by its distance.
      const uint32_t white = 0xFFFFFFFF;
      const ColorVertex small[4] = {{9.5f, 0.5f, 20, white},
                                    {10.5f, 0.5f, 20, white},
                                    {9.5f, -0.5f, 20, white},
                                    {10.5f, -0.5f, 20, white}};
      renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, small, sizeof(ColorVertex));
      expectFogged(capture().at(48, 32), linearFog(0, 60, std::sqrt(500.0f)), "quad at distance sqrt(500)");
    }
  }
}

TEST_F(Fog, NearGroundStaysVisibleUnderTableFog) {
  // The fault this guards: per-vertex |z| interpolated across a triangle that crosses the eye
  // plane fogs the whole ground, even parts a few units away.
  setFog({"", D3DFOG_LINEAR, D3DFOG_NONE, false, 20, 40, 1, nullptr});
  clear(0xFF000000);
  drawGround();
  const Image image = capture();
  for (uint32_t row = 44; row < kImageSize; ++row) expectFogged(image.at(32, row), 1.0f, "near ground");
}

TEST_F(Fog, PreTransformedVertices) {
  auto quad = [&](float z, float rhw, uint32_t specular) {
    const uint32_t white = 0xFFFFFFFF;
    const ScreenFogVertex v[4] = {{0, 0, z, rhw, white, specular},
                                  {64, 0, z, rhw, white, specular},
                                  {0, 64, z, rhw, white, specular},
                                  {64, 64, z, rhw, white, specular}};
    state.fvf = kScreenFogFvf;
    clear(0xFF000000);
    renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenFogVertex));
    return capture().at(32, 32);
  };
  // Under a perspective projection table fog reads w = 1 / rhw.
  setFog({"", D3DFOG_LINEAR, D3DFOG_NONE, false, 20, 40, 1, nullptr});
  expectFogged(quad(0.5f, 1.0f / 30.0f, 0), 0.5f, "w 30 between 20 and 40");
  // Under a projection without w (identity) it reads the depth z.
  state.projection = identity();
  setFog({"", D3DFOG_LINEAR, D3DFOG_NONE, false, 0, 1, 1, nullptr});
  expectFogged(quad(0.25f, 1.0f, 0), 0.75f, "z 0.25 between 0 and 1");
  // Neither mode: the factor is the specular alpha, for these vertices and for transformed ones.
  setFog({"", D3DFOG_NONE, D3DFOG_NONE, false, 0, 1, 1, nullptr});
  expectFogged(quad(0.5f, 1.0f, 0x40000000), 0x40 / 255.0f, "specular alpha 0x40");
  // Vertex fog is not computed for pre-transformed vertices: their specular alpha stays.
  setFog({"", D3DFOG_NONE, D3DFOG_LINEAR, false, 0, 1, 1, nullptr});
  expectFogged(quad(0.5f, 1.0f, 0xC0000000), 0xC0 / 255.0f, "vertex fog mode, specular alpha 0xC0");
}

}  // namespace
}  // namespace zentu::test
