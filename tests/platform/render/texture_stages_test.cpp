// The texture stage cascade beyond two stages, cube and volume textures, and texture coordinates
// generated in camera space and moved by the stage's texture transform. Chosen pixels are
// checked against the stage formulas and the cube face selection computed here.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/platform/render/render_fixture.h"

namespace zentu::test {
namespace {

constexpr float kPi = 3.14159265f;

struct Tex3Vertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v, w;
};
constexpr DWORD kTex3Fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

struct NormalVertex {
  float x, y, z;
  float nx, ny, nz;
};
constexpr DWORD kNormalFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// One colour per cube face, in the device's face order +x, -x, +y, -y, +z, -z.
constexpr uint32_t kFaceColors[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};

float channelOf(uint32_t color, int shift) {
  return static_cast<float>((color >> shift) & 0xFF) / 255.0f;
}

// The face a direction selects: its largest component, by sign.
int cubeFace(float x, float y, float z) {
  const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  if (ax >= ay && ax >= az) return x >= 0 ? 0 : 1;
  if (ay >= az) return y >= 0 ? 2 : 3;
  return z >= 0 ? 4 : 5;
}

class TextureStages : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    state.renderStates[D3DRS_LIGHTING] = FALSE;
    state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
    clear(0xFF000000);
  }
  // A 2D texture of w × h texels bound to `stage`.
  void bindPlain(int stage, TextureView& view, uint64_t id, const uint32_t* texels, uint32_t w, uint32_t h) {
    view.key = {id, 1};
    view.type = D3DRTYPE_TEXTURE;
    view.format = D3DFMT_A8R8G8B8;
    view.levelCount = 1;
    view.levels[0] = {texels, w, h, w * 4};
    state.textures[stage] = &view;
  }
  void setStage(int stage, DWORD op, DWORD arg1, DWORD arg2, DWORD alphaOp = D3DTOP_SELECTARG1,
                DWORD alphaArg1 = D3DTA_CURRENT) {
    DWORD* ts = state.stageStates[stage];
    ts[D3DTSS_COLOROP] = op;
    ts[D3DTSS_COLORARG1] = arg1;
    ts[D3DTSS_COLORARG2] = arg2;
    ts[D3DTSS_ALPHAOP] = alphaOp;
    ts[D3DTSS_ALPHAARG1] = alphaArg1;
    ts[D3DTSS_TEXCOORDINDEX] = 0;
  }
  // A quad over pixels x1..x2 by y1..y2 with one colour and one three-component coordinate per
  // corner (top left, top right, bottom left, bottom right).
  void drawQuad(float x1, float y1, float x2, float y2, uint32_t diffuse, const float (*uvw)[3]) {
    const Tex3Vertex quad[4] = {{x1, y1, 0.5f, 1, diffuse, uvw[0][0], uvw[0][1], uvw[0][2]},
                                {x2, y1, 0.5f, 1, diffuse, uvw[1][0], uvw[1][1], uvw[1][2]},
                                {x1, y2, 0.5f, 1, diffuse, uvw[2][0], uvw[2][1], uvw[2][2]},
                                {x2, y2, 0.5f, 1, diffuse, uvw[3][0], uvw[3][1], uvw[3][2]}};
    state.fvf = kTex3Fvf;
    renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Tex3Vertex));
  }
  void drawFlatQuad(float x1, float y1, float x2, float y2, uint32_t diffuse, float u, float v, float w) {
    const float uvw[4][3] = {{u, v, w}, {u, v, w}, {u, v, w}, {u, v, w}};
    drawQuad(x1, y1, x2, y2, diffuse, uvw);
  }
  // A cube texture of 2 × 2 texels per face: each face's colour, its top right texel white.
  void bindCube(int stage, TextureView& view, std::vector<uint32_t>& texels) {
    texels.assign(24, 0);
    view.key = {90, 1};
    view.type = D3DRTYPE_CUBETEXTURE;
    view.format = D3DFMT_A8R8G8B8;
    view.levelCount = 1;
    for (int f = 0; f < 6; ++f) {
      uint32_t* face = texels.data() + 4 * f;
      face[0] = face[2] = face[3] = kFaceColors[f];
      face[1] = 0xFFFFFFFF;
      view.levels[f * kRenderMaxLevels] = {face, 2, 2, 8};
    }
    state.textures[stage] = &view;
  }
};

TEST_F(TextureStages, ThreeStageCascade) {
  const uint32_t tex0 = 0xFFCC6633, tex1 = 0xFF333399;
  const uint32_t tex2[2] = {0xFFFFFFFF, 0x00FFFFFF};  // opaque left texel, transparent right one
  TextureView v0, v1, v2;
  bindPlain(0, v0, 80, &tex0, 1, 1);
  bindPlain(1, v1, 81, &tex1, 1, 1);
  bindPlain(2, v2, 82, tex2, 2, 1);
  state.renderStates[D3DRS_TEXTUREFACTOR] = 0xFF00FF00;
  setStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  setStage(1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT);
  setStage(2, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TFACTOR, D3DTA_CURRENT);
  const uint32_t diffuse = 0xFF80C0FF;
  const float uvw[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  drawQuad(0, 0, 64, 64, diffuse, uvw);
  const Image image = capture();
  expectMatchesReference(image, "three_stage_cascade");
  // Stage 0: texture × diffuse; stage 1: + texture; stage 2: factor where the texel is opaque.
  float current[3];
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    current[c] = std::fmin(channelOf(tex0, shift) * channelOf(diffuse, shift) + channelOf(tex1, shift), 1.0f);
  }
  expectColorNear(image.at(16, 32), 0, 1, 0, 1, "left: the texture factor");
  expectColorNear(image.at(48, 32), current[0], current[1], current[2], 1, "right: stages 0 and 1");
}

TEST_F(TextureStages, EveryStageTheDeviceReports) {
  // Eight stages, each adding its own texel to what came before: 8 × 0x1C of red and the
  // last stage's blue, which only the eighth stage contributes.
  uint32_t texels[8];
  TextureView views[8];
  for (int s = 0; s < 8; ++s) {
    texels[s] = s == 7 ? 0xFF1C0080 : 0xFF1C0000;
    bindPlain(s, views[s], 100 + static_cast<uint64_t>(s), &texels[s], 1, 1);
    setStage(s, s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT);
  }
  drawFlatQuad(0, 0, 64, 64, 0xFFFFFFFF, 0.5f, 0.5f, 0);
  expectColorNear(capture().at(32, 32), 8 * 0x1C / 255.0f, 0, 0x80 / 255.0f, 1, "eight stages");
  // A disabled stage ends the cascade: the stages after it do nothing.
  state.stageStates[4][D3DTSS_COLOROP] = D3DTOP_DISABLE;
  clear(0xFF000000);
  drawFlatQuad(0, 0, 64, 64, 0xFFFFFFFF, 0.5f, 0.5f, 0);
  expectColorNear(capture().at(32, 32), 4 * 0x1C / 255.0f, 0, 0, 1, "four stages");
}

TEST_F(TextureStages, ThirdArgumentAndTempRegister) {
  // Stage 0: temp = diffuse + texture × factor; stage 1: current = lerp by the factor's alpha
  // between temp and current (still the diffuse colour).
  const uint32_t texel = 0xFF4080C0, diffuse = 0xFF206010, factor = 0x60804020;
  TextureView view;
  bindPlain(0, view, 120, &texel, 1, 1);
  state.renderStates[D3DRS_TEXTUREFACTOR] = factor;
  setStage(0, D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_TFACTOR);
  state.stageStates[0][D3DTSS_COLORARG0] = D3DTA_DIFFUSE;
  state.stageStates[0][D3DTSS_RESULTARG] = D3DTA_TEMP;
  setStage(1, D3DTOP_LERP, D3DTA_TEMP, D3DTA_CURRENT);
  state.stageStates[1][D3DTSS_COLORARG0] = D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE;
  drawFlatQuad(0, 0, 64, 64, diffuse, 0.5f, 0.5f, 0);
  float expected[3];
  const float a = channelOf(factor, 24);
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    const float temp =
        std::fmin(channelOf(diffuse, shift) + channelOf(texel, shift) * channelOf(factor, shift), 1.0f);
    expected[c] = a * temp + (1 - a) * channelOf(diffuse, shift);
  }
  expectColorNear(capture().at(32, 32), expected[0], expected[1], expected[2], 1,
                  "multiply-add into temp, lerp");
}

TEST_F(TextureStages, CubeTextureFaces) {
  TextureView cube;
  std::vector<uint32_t> texels;
  bindCube(0, cube, texels);
  setStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  // One cell per face; inside it the direction sweeps the whole face, so the top right quarter
  // of each cell shows that face's top right texel (white).
  const float majors[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // The face's right (s) and down (t) directions, as the device lays cube faces out.
  const float rights[6][3] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
  const float downs[6][3] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
  for (int f = 0; f < 6; ++f) {
    const float x1 = static_cast<float>(f % 3) * 21, y1 = static_cast<float>(f / 3) * 32;
    float uvw[4][3];
    const float corners[4][2] = {{-0.9f, -0.9f}, {0.9f, -0.9f}, {-0.9f, 0.9f}, {0.9f, 0.9f}};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c)
        uvw[k][c] = majors[f][c] + corners[k][0] * rights[f][c] + corners[k][1] * downs[f][c];
    drawQuad(x1, y1, x1 + 21, y1 + 32, 0xFFFFFFFF, uvw);
  }
  const Image image = capture();
  expectMatchesReference(image, "cube_texture_faces");
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    const uint32_t x1 = static_cast<uint32_t>(f % 3) * 21, y1 = static_cast<uint32_t>(f / 3) * 32;
    const uint32_t c = kFaceColors[f];
    expectColorNear(image.at(x1 + 4, y1 + 6), channelOf(c, 16), channelOf(c, 8), channelOf(c, 0), 0,
                    "top left");
    expectColorNear(image.at(x1 + 16, y1 + 6), 1, 1, 1, 0, "top right");
    expectColorNear(image.at(x1 + 4, y1 + 26), channelOf(c, 16), channelOf(c, 8), channelOf(c, 0), 0,
                    "bottom left");
  }
}

TEST_F(TextureStages, VolumeTexture) {
  // 2 × 2 × 2 texels, each its own colour; slice 0 at w = 0.25, slice 1 at w = 0.75.
  const uint32_t texels[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                              0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF, 0xFF808080};
  TextureView volume;
  volume.key = {95, 1};
  volume.type = D3DRTYPE_VOLUMETEXTURE;
  volume.format = D3DFMT_A8R8G8B8;
  volume.levelCount = 1;
  volume.levels[0] = {texels, 2, 2, 8, 2, 16};
  state.textures[0] = &volume;
  setStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  const float left[4][3] = {{0, 0, 0.25f}, {1, 0, 0.25f}, {0, 1, 0.25f}, {1, 1, 0.25f}};
  const float right[4][3] = {{0, 0, 0.75f}, {1, 0, 0.75f}, {0, 1, 0.75f}, {1, 1, 0.75f}};
  drawQuad(0, 0, 32, 64, 0xFFFFFFFF, left);
  drawQuad(32, 0, 64, 64, 0xFFFFFFFF, right);
  const Image image = capture();
  expectMatchesReference(image, "volume_texture");
  const uint32_t xs[2] = {8, 24}, ys[2] = {16, 48};
  for (uint32_t slice = 0; slice < 2; ++slice)
    for (uint32_t row = 0; row < 2; ++row)
      for (uint32_t column = 0; column < 2; ++column) {
        const uint32_t c = texels[slice * 4 + row * 2 + column];
        expectColorNear(image.at(32 * slice + xs[column], ys[row]), channelOf(c, 16), channelOf(c, 8),
                        channelOf(c, 0), 0, "texel");
      }
}

// A sphere of radius 1 at depth 3, lit by nothing: its colour is the cube texture looked up by
// the camera-space reflection vector, turned by the stage's texture transform.
class EnvironmentMap : public TextureStages {
 protected:
  void drawSphere() {
    std::vector<NormalVertex> vertices;
    std::vector<uint16_t> indices;
    const int rings = 24, segments = 32;
    for (int r = 0; r <= rings; ++r) {
      const float theta = kPi * static_cast<float>(r) / rings;
      for (int s = 0; s <= segments; ++s) {
        const float phi = 2 * kPi * static_cast<float>(s) / segments;
        const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta),
                    nz = std::sin(theta) * std::sin(phi);
        vertices.push_back({nx, ny, nz + 3.0f, nx, ny, nz});
      }
    }
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segments; ++s) {
        const uint16_t a = static_cast<uint16_t>(r * (segments + 1) + s), b = static_cast<uint16_t>(a + 1),
                       c = static_cast<uint16_t>(a + segments + 1), d = static_cast<uint16_t>(c + 1);
        for (uint16_t i : {a, b, d, a, d, c}) indices.push_back(i);
      }
    state.fvf = kNormalFvf;
    renderer->drawIndexedPrimitiveUp(state, D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                     static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                     vertices.data(), sizeof(NormalVertex));
  }
  // The face the pixel's reflection vector (turned by `turn`, a row-vector matrix) selects, or
  // -1 when the pixel misses the sphere or lies near a face boundary.
  static int expectedFace(uint32_t px, uint32_t py, const D3DMATRIX& turn) {
    // The eye ray through the pixel under the 90° projection, against the sphere at depth 3.
    const float dx = 2.0f * static_cast<float>(px) / kImageSize - 1,
                dy = 1 - 2.0f * static_cast<float>(py) / kImageSize;
    const float len = std::sqrt(dx * dx + dy * dy + 1);
    const float d[3] = {dx / len, dy / len, 1 / len};
    const float b = d[2] * 3.0f, c = 9.0f - 1.0f;
    const float disc = b * b - c;
    if (disc < 0.05f) return -1;
    const float t = b - std::sqrt(disc);
    const float n[3] = {d[0] * t, d[1] * t, d[2] * t - 3.0f};
    const float dn = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    const float r[3] = {d[0] - 2 * dn * n[0], d[1] - 2 * dn * n[1], d[2] - 2 * dn * n[2]};
    float q[3];
    for (int j = 0; j < 3; ++j) q[j] = r[0] * turn.m[0][j] + r[1] * turn.m[1][j] + r[2] * turn.m[2][j];
    float a[3] = {std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])};
    std::sort(a, a + 3);
    if (a[2] < 1.3f * a[1]) return -1;  // too near an edge for per-vertex coordinates
    return cubeFace(q[0], q[1], q[2]);
  }
};

TEST_F(EnvironmentMap, ReflectionVectorThroughTheTextureTransform) {
  TextureView cube;
  std::vector<uint32_t> texels;
  bindCube(0, cube, texels);
  for (int f = 0; f < 6; ++f)  // faces of one colour each
    for (int k = 0; k < 4; ++k) texels[4 * f + k] = kFaceColors[f];
  setStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  state.stageStates[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
  state.projection = perspectiveFovLH(kPi / 2, 1.0f, 0.5f, 100.0f);
  struct Case {
    const char* name;
    D3DMATRIX turn;
    DWORD flags;
  };
  D3DMATRIX quarter = identity();  // a quarter turn about y: x → −z, z → x
  quarter._11 = 0;
  quarter._13 = -1;
  quarter._31 = 1;
  quarter._33 = 0;
  const Case cases[] = {{"environment_sphere", identity(), D3DTTFF_DISABLE},
                        {"environment_sphere_turned", quarter, D3DTTFF_COUNT3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear(0xFF000000);
    state.textureTransforms[0] = c.turn;
    state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] = c.flags;
    drawSphere();
    const Image image = capture();
    expectMatchesReference(image, c.name);
    int checked = 0;
    for (uint32_t y = 1; y < kImageSize; y += 2)
      for (uint32_t x = 1; x < kImageSize; x += 2) {
        const int face = expectedFace(x, y, c.turn);
        if (face < 0) continue;
        ++checked;
        const uint32_t col = kFaceColors[face];
        expectColorNear(image.at(x, y), channelOf(col, 16), channelOf(col, 8), channelOf(col, 0), 0, "face");
      }
    EXPECT_GT(checked, 20);
  }
}

}  // namespace
}  // namespace zentu::test
