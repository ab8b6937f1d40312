// The pipeline states one by one, each checked at pixels against the value computed here:
// texture stage operations and arguments, address modes, filters, stencil, alpha test, fill
// mode, flat shading and the viewport.
#include <algorithm>
#include <vector>

#include "tests/platform/render/render_fixture.h"

namespace zentu::test {
namespace {

// Pre-transformed vertex with one colour and one coordinate pair; its field order must follow
// kTexturedFvf (XYZRHW, then DIFFUSE, then TEX1), since the renderer reads each vertex by that
// format and this struct's size is used as the stride.
struct TexturedVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Color {
  float r, g, b, a;
};

// Splits a packed ARGB word: red from bits 16–23, green from 8–15, blue from 0–7, alpha from the
// top byte, each divided by 255. For 0x40FF8020 that gives alpha 0x40/255 ≈ 0.251, red 1, green ≈
// 0.502 and blue ≈ 0.125.
Color colorOf(uint32_t c) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255, static_cast<float>((c >> 8) & 0xFF) / 255,
          static_cast<float>(c & 0xFF) / 255, static_cast<float>(c >> 24) / 255};
}

// Applies `f` channel by channel, alpha included; as a plain function pointer it accepts only
// lambdas that capture nothing.
Color map(Color a, Color b, float (*f)(float, float)) {
  return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
}

// Stage results are kept in [0, 1], so every expected value from an op that can leave that range
// goes through this clamp.
float saturate(float v) {
  return std::min(std::max(v, 0.0f), 1.0f);
}

class PipelineStates : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    state.renderStates[D3DRS_LIGHTING] = FALSE;
    state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
    state.fvf = kTexturedFvf;
  }
  // A full-target quad with one colour and texture coordinates from (u1, v1) to (u2, v2).
  void drawQuad(uint32_t diffuse, float u1 = 0, float v1 = 0, float u2 = 1, float v2 = 1) {
    // The strip order top left, top right, bottom left, bottom right makes two triangles over the
    // whole 64 × 64 target; u runs from u1 at x = 0 to u2 at x = 64, and v from v1 to v2.
    const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, diffuse, u1, v1},
                                    {64, 0, 0.5f, 1, diffuse, u2, v1},
                                    {0, 64, 0.5f, 1, diffuse, u1, v2},
                                    {64, 64, 0.5f, 1, diffuse, u2, v2}};
    renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  }
  // Fills a one-level view over the caller's texels and points slot 0 at it; `texture` and `bits`
  // must outlive every draw that follows, since only pointers are kept. Each test here passes its
  // own id.
  void bind(TextureView& texture, uint64_t id, D3DFORMAT format, const void* bits, uint32_t w, uint32_t h,
            uint32_t pitch) {
    texture.key = {id, 1};
    texture.format = format;
    texture.levelCount = 1;
    // Pitch is in bytes: four per A8R8G8B8 texel times the width, so 4 for one texel and 8 for
    // two.
    texture.levels[0] = {bits, w, h, pitch};
    state.textures[0] = &texture;
  }
};

TEST_F(PipelineStates, TextureStageOperations) {
  // The three alphas differ (texel 0x80, diffuse 0x40, factor 0xC0), so each alpha-blending case
  // shows which source's alpha it used.
  const uint32_t texel = 0x804080C0, diffuseBits = 0x40FF8020, factorBits = 0xC0204060;
  const Color tex = colorOf(texel), dif = colorOf(diffuseBits), tf = colorOf(factorBits);
  // Per colour channel a·t + b·(1 − t); alpha is left 0, as only red, green and blue are compared.
  // For BLENDDIFFUSEALPHA, t = 0x40/255 ≈ 0.251, so red = 0.251·0.251 + 1·0.749 ≈ 0.812.
  auto blend = [](Color a, Color b, float t) {
    return Color{a.r * t + b.r * (1 - t), a.g * t + b.g * (1 - t), a.b * t + b.b * (1 - t), 0};
  };
  struct Case {
    const char* name;
    DWORD op, arg1, arg2;
    // With D3DTOP_DISABLE here stage 1 ends the chain, and the zero arguments beside it are not
    // read.
    DWORD op1, arg11, arg12;  // stage 1
    Color expected;
  };
  // Each expected colour is the op's formula over the decoded words. The literal 0x80 / 255 in the
  // PM and MODULATE…ALPHA cases is the texel's alpha, the one those ops read from argument 1;
  // BLENDCURRENTALPHA uses dif.a because at stage 0 the current colour is the diffuse; SUBTRACT
  // takes diffuse as argument 1, so it is diffuse minus texel.
  const Case
      cases
          [] =
              {
                  {"SELECTARG1 texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0,
                   0, tex},
                  {"SELECTARG2 diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0,
                   0, dif},
                  {"SELECTARG1 factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   tf},
                  {"MODULATE", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return a * b; })},
                  {"MODULATE2X", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(2 * a * b); })},
                  {"MODULATE4X", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(4 * a * b); })},
                  {"ADD", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(a + b); })},
                  {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTOP_DISABLE, 0, 0, blend(tex, dif, tex.a)},
                  {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTOP_DISABLE, 0, 0, blend(tex, dif, dif.a)},
                  {"ADDSIGNED", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(a + b - 0.5f); })},
                  {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(2 * (a + b - 0.5f)); })},
                  {"SUBTRACT", D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_DISABLE, 0, 0,
                   map(dif, tex, [](float a, float b) { return saturate(a - b); })},
                  {"ADDSMOOTH", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(a + b * (1 - a)); })},
                  {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE,
                   0, 0, blend(tex, dif, tf.a)},
                  {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR,
                   D3DTOP_DISABLE, 0, 0, blend(tex, tf, dif.a)},
                  {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(a + b * (1 - 0x80 / 255.0f)); })},
                  {"MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(a + 0x80 / 255.0f * b); })},
                  {"MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(a * b + 0x80 / 255.0f); })},
                  {"MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_TEXTURE,
                   D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate(a + (1 - 0x80 / 255.0f) * b); })},
                  {"MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_TEXTURE,
                   D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
                   map(tex, dif, [](float a, float b) { return saturate((1 - a) * b + 0x80 / 255.0f); })},
                  {"DOTPRODUCT3", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_DISABLE, 0, 0,
                   [&] {
                     // Each channel is biased by −0.5, the three products are summed, scaled by 4
                     // and clamped, and the result fills every channel; here (−0.249·−0.375) +
                     // (0.002·−0.249) + (0.253·−0.124) ≈ 0.062, times 4 ≈ 0.25.
                     const float d =
                         saturate(4 * ((tex.r - 0.5f) * (tf.r - 0.5f) + (tex.g - 0.5f) * (tf.g - 0.5f) +
                                       (tex.b - 0.5f) * (tf.b - 0.5f)));
                     return Color{d, d, d, d};
                   }()},
                  {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
                   D3DTOP_DISABLE, 0, 0, map(tex, tex, [](float a, float) { return 1 - a; })},
                  {"stage 1 modulates current by factor", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR,
                   map(tex, tf, [](float a, float b) { return a * b; })},
                  {"stage 1 shows stage 0 alpha",
                   D3DTOP_SELECTARG1,
                   D3DTA_TEXTURE,
                   D3DTA_DIFFUSE,
                   D3DTOP_SELECTARG1,
                   D3DTA_CURRENT | D3DTA_ALPHAREPLICATE,
                   0,
                   {tex.a, tex.a, tex.a, 0}},
                  {"stage 0 off leaves diffuse", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, dif},
              };
  // One texel, so every coordinate samples the same colour and neither filter nor address mode can
  // change the result.
  TextureView texture;
  bind(texture, 1, D3DFMT_A8R8G8B8, &texel, 1, 1, 4);
  // Every D3DTA_TFACTOR argument in the cases reads this word.
  state.renderStates[D3DRS_TEXTUREFACTOR] = factorBits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both stages are written in full each case, so no case inherits the previous case's stage 1.
    DWORD* s0 = state.stageStates[0];
    DWORD* s1 = state.stageStates[1];
    s0[D3DTSS_COLOROP] = c.op;
    s0[D3DTSS_COLORARG1] = c.arg1;
    s0[D3DTSS_COLORARG2] = c.arg2;
    s1[D3DTSS_COLOROP] = c.op1;
    s1[D3DTSS_COLORARG1] = c.arg11;
    s1[D3DTSS_COLORARG2] = c.arg12;
    // Cleared before each draw, so a dropped draw shows black instead of the previous case's
    // colour.
    clear(0xFF000000);
    drawQuad(diffuseBits);
    expectColorNear(capture().at(32, 32), c.expected.r, c.expected.g, c.expected.b, 1, c.name);
  }
}

// A red texel on the left and a green one on the right; the quad runs u from −1 to 2 across the 64
// pixels, and only the U address mode changes between cases.
TEST_F(PipelineStates, AddressModes) {
  const uint32_t texels[2] = {0xFFFF0000, 0xFF00FF00};  // red, green
  struct Case {
    const char* name;
    DWORD mode;
    Color left, right;  // at u = -0.53 and u = 1.72
  };
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  // Traced: at x = 10, u = −1 + 30/64 ≈ −0.53; wrap keeps 0.47 (red), mirror reflects to 0.53
  // (green), clamp gives 0 (red). At x = 58, u ≈ 1.72; wrap gives 0.72 (green), mirror 2 − 1.72 =
  // 0.28 (red), clamp 1 (green). Border answers outside [0, 1] with the border colour at both.
  const Case cases[] = {{"wrap", D3DTADDRESS_WRAP, red, green},
                        {"mirror", D3DTADDRESS_MIRROR, green, red},
                        {"clamp", D3DTADDRESS_CLAMP, red, green},
                        {"border", D3DTADDRESS_BORDER, blue, blue}};
  TextureView texture;
  bind(texture, 2, D3DFMT_A8R8G8B8, texels, 2, 1, 8);
  state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  // Blue, so the border case differs from both texels.
  state.stageStates[0][D3DTSS_BORDERCOLOR] = 0xFF0000FF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.stageStates[0][D3DTSS_ADDRESSU] = c.mode;
    // V is clamped and held at 0.5 by the draw, so only the U mode decides the colour.
    state.stageStates[0][D3DTSS_ADDRESSV] = D3DTADDRESS_CLAMP;
    clear(0xFF000000);
    drawQuad(0xFFFFFFFF, -1, 0.5f, 2, 0.5f);  // u = -1 + 3x / 64 at pixel x
    const Image image = capture();
    expectColorNear(image.at(10, 32), c.left.r, c.left.g, c.left.b, 0, "u = -0.53");
    expectColorNear(image.at(58, 32), c.right.r, c.right.g, c.right.b, 0, "u = 1.72");
  }
}

// Each draw covers the whole target, so no clear is needed between them.
TEST_F(PipelineStates, MagnificationAndMipFilters) {
  const uint32_t texels[2] = {0xFFFF0000, 0xFF00FF00};
  TextureView texture;
  bind(texture, 3, D3DFMT_A8R8G8B8, texels, 2, 1, 8);
  state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  state.stageStates[0][D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP;
  state.stageStates[0][D3DTSS_ADDRESSV] = D3DTADDRESS_CLAMP;
  // At pixel 24, u = 0.375: a quarter of the way from the red texel's centre to the green one's.
  state.stageStates[0][D3DTSS_MAGFILTER] = D3DTEXF_POINT;
  drawQuad(0xFFFFFFFF);
  // Texel centres lie at u = 0.25 and 0.75: point sampling at 0.375 takes the nearer red one, and
  // linear weights red 0.75 and green 0.25.
  expectColorNear(capture().at(24, 32), 1, 0, 0, 0, "point");
  state.stageStates[0][D3DTSS_MAGFILTER] = D3DTEXF_LINEAR;
  drawQuad(0xFFFFFFFF);
  expectColorNear(capture().at(24, 32), 0.75f, 0.25f, 0, 2, "linear");

  // A 128-texel red level 0 over a green level 1, drawn at 64 pixels: level 1 is the one to use.
  std::vector<uint32_t> level0(128 * 128, 0xFFFF0000), level1(64 * 64, 0xFF00FF00);
  TextureView mipmapped;
  mipmapped.key = {4, 1};
  mipmapped.format = D3DFMT_A8R8G8B8;
  mipmapped.levelCount = 2;
  // Pitches are 128 × 4 and 64 × 4 bytes.
  mipmapped.levels[0] = {level0.data(), 128, 128, 512};
  mipmapped.levels[1] = {level1.data(), 64, 64, 256};
  // This view replaces the single-level one in slot 0, under its own id 4.
  state.textures[0] = &mipmapped;
  const struct {
    const char* name;
    DWORD mip;
    Color expected;
  } cases[] = {{"no mip filter", D3DTEXF_NONE, {1, 0, 0, 1}},
               {"point mip filter", D3DTEXF_POINT, {0, 1, 0, 1}},
               {"linear mip filter", D3DTEXF_LINEAR, {0, 1, 0, 1}}};
  for (const auto& c : cases) {
    state.stageStates[0][D3DTSS_MIPFILTER] = c.mip;
    drawQuad(0xFFFFFFFF);
    expectColorNear(capture().at(32, 32), c.expected.r, c.expected.g, c.expected.b, 1, c.name);
  }
}

// The quad runs u from 0 to 1; the 2 × 1 texture is red below u = 0.5 and green from there up to
// 1.
TEST_F(PipelineStates, TextureTransformsAndGeneratedCoordinates) {
  const uint32_t texels[2] = {0xFFFF0000, 0xFF00FF00};  // red for u in [0, 0.5), green above
  TextureView texture;
  bind(texture, 5, D3DFMT_A8R8G8B8, texels, 2, 1, 8);
  state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  // A two-float set reads as (u, v, 1): the third row translates it.
  state.textureTransforms[0]._31 = 0.5f;
  // COUNT2 passes the transformed u and v on, so the translation reaches the sampler.
  state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT2;
  drawQuad(0xFFFFFFFF);
  Image image = capture();
  expectColorNear(image.at(8, 32), 0, 1, 0, 0, "u 0.125 moved to 0.625");
  // At x = 40, u 0.625 + 0.5 = 1.125; red is expected only if that wraps to 0.125, with the
  // address mode left as this test found it.
  expectColorNear(image.at(40, 32), 1, 0, 0, 0, "u 0.625 moved to 1.125");

  // Camera-space position as coordinates: u is the view-space x, wrapped.
  state.textureTransforms[0]._31 = 0.0f;
  state.stageStates[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEPOSITION;
  // Untransformed positions, so there is a view-space position to generate coordinates from; the
  // format set below describes this layout.
  struct ColorVertex {
    float x, y, z;
    uint32_t diffuse;
  };
  state.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  const ColorVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF},
                               {1, 1, 0.5f, 0xFFFFFFFF},
                               {-1, -1, 0.5f, 0xFFFFFFFF},
                               {1, -1, 0.5f, 0xFFFFFFFF}};
  renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
  image = capture();
  const struct {
    uint32_t x;
    bool green;
  } columns[] = {{8, false}, {24, true}, {40, false}, {56, true}};  // x = -0.75, -0.25, 0.25, 0.75
  // Traced: x = 8 gives −0.75, wrapped to 0.25 (red); −0.25 wraps to 0.75 (green); 0.25 is red and
  // 0.75 green.
  for (const auto& c : columns)
    expectColorNear(image.at(c.x, 32), c.green ? 0.0f : 1.0f, c.green ? 1.0f : 0.0f, 0, 0, "generated u");
}

// The first draw writes stencil 1 under the left half (ALWAYS, REPLACE); the second, green over
// the whole target, passes only where stencil equals 1 and keeps it.
TEST_F(PipelineStates, StencilMasksTheSecondDraw) {
  state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  state.stageStates[0][D3DTSS_COLORARG1] = D3DTA_DIFFUSE;
  state.fvf = kScreenFvf;
  state.renderStates[D3DRS_STENCILENABLE] = TRUE;
  state.renderStates[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  state.renderStates[D3DRS_STENCILPASS] = D3DSTENCILOP_REPLACE;
  state.renderStates[D3DRS_STENCILREF] = 1;
  const std::vector<ScreenVertex> left = {{0, 0, 0.5f, 1, 0xFFFF0000},   {32, 0, 0.5f, 1, 0xFFFF0000},
                                          {32, 64, 0.5f, 1, 0xFFFF0000}, {0, 0, 0.5f, 1, 0xFFFF0000},
                                          {32, 64, 0.5f, 1, 0xFFFF0000}, {0, 64, 0.5f, 1, 0xFFFF0000}};
  drawScreen(D3DPT_TRIANGLELIST, left, 2);
  state.renderStates[D3DRS_STENCILFUNC] = D3DCMP_EQUAL;
  state.renderStates[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  // Drawn at z 0.2, in front of the first draw's 0.5, so on the left it is not hidden by depth.
  std::vector<ScreenVertex> all = {{0, 0, 0.2f, 1, 0xFF00FF00},   {64, 0, 0.2f, 1, 0xFF00FF00},
                                   {64, 64, 0.2f, 1, 0xFF00FF00}, {0, 0, 0.2f, 1, 0xFF00FF00},
                                   {64, 64, 0.2f, 1, 0xFF00FF00}, {0, 64, 0.2f, 1, 0xFF00FF00}};
  drawScreen(D3DPT_TRIANGLELIST, all, 2);
  const Image image = capture();
  expectColorNear(image.at(16, 32), 0, 1, 0, 0, "stencil 1: drawn over");
  // The right half is expected black: its stencil was never set to 1.
  expectColorNear(image.at(48, 32), 0, 0, 0, 0, "stencil 0: kept clear");
}

// Alpha reference 0x80 under GREATER: 0x40 fails and 0xC0 passes. The two triangles split the
// target along its diagonal: (8, 8) lies in the low one, (56, 56) in the high one.
TEST_F(PipelineStates, AlphaTestComparesWithTheReference) {
  state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  state.stageStates[0][D3DTSS_COLORARG1] = D3DTA_DIFFUSE;
  state.stageStates[0][D3DTSS_ALPHAARG1] = D3DTA_DIFFUSE;
  state.renderStates[D3DRS_ALPHATESTENABLE] = TRUE;
  state.renderStates[D3DRS_ALPHAREF] = 0x80;
  state.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
  const TexturedVertex low[3] = {{0, 0, 0.5f, 1, 0x40FF0000, 0, 0},
                                 {64, 0, 0.5f, 1, 0x40FF0000, 0, 0},
                                 {0, 64, 0.5f, 1, 0x40FF0000, 0, 0}};
  const TexturedVertex high[3] = {{64, 0, 0.5f, 1, 0xC000FF00, 0, 0},
                                  {64, 64, 0.5f, 1, 0xC000FF00, 0, 0},
                                  {0, 64, 0.5f, 1, 0xC000FF00, 0, 0}};
  renderer->drawPrimitiveUp(state, D3DPT_TRIANGLELIST, 1, low, sizeof(TexturedVertex));
  renderer->drawPrimitiveUp(state, D3DPT_TRIANGLELIST, 1, high, sizeof(TexturedVertex));
  const Image image = capture();
  expectColorNear(image.at(8, 8), 0, 0, 0, 0, "alpha 0x40 rejected");
  expectColorNear(image.at(56, 56), 0, 1, 0, 0, "alpha 0xC0 kept");
}

// Corners at 8 and 56; (20, 20) lies inside (20 + 20 < 64) and (20, 8) on the top edge.
TEST_F(PipelineStates, FillModesAndFlatShading) {
  state.fvf = kScreenFvf;
  const std::vector<ScreenVertex> triangle = {
      {8, 8, 0.5f, 1, 0xFFFF0000}, {56, 8, 0.5f, 1, 0xFF00FF00}, {8, 56, 0.5f, 1, 0xFF0000FF}};
  state.renderStates[D3DRS_FILLMODE] = D3DFILL_WIREFRAME;
  drawScreen(D3DPT_TRIANGLELIST, triangle, 1);
  Image image = capture();
  // Masking with 0xFFFFFF drops alpha; the top edge's colour is interpolated, so it is only
  // checked for being non-black.
  EXPECT_EQ(image.at(20, 20) & 0xFFFFFF, 0u) << "wireframe leaves the inside";
  EXPECT_NE(image.at(20, 8) & 0xFFFFFF, 0u) << "wireframe draws the top edge";

  clear(0xFF000000);
  state.renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
  state.renderStates[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
  drawScreen(D3DPT_TRIANGLELIST, triangle, 1);
  image = capture();
  // The three vertices differ in colour, so red both deep inside and near the green vertex shows
  // the first vertex alone sets the colour.
  expectColorNear(image.at(20, 20), 1, 0, 0, 0, "flat: the first vertex's colour");
  expectColorNear(image.at(40, 12), 1, 0, 0, 0, "flat, near the second vertex");
}

TEST_F(PipelineStates, ViewportPlacesClipSpace) {
  struct ColorVertex {
    float x, y, z;
    uint32_t diffuse;
  };
  state.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  // X 32, Y 0, width 32, height 32, depth 0 to 1: the top-right quarter of the target.
  state.viewport = {32, 0, 32, 32, 0.0f, 1.0f};
  // The ±1 corners are expected to land on the viewport's edges, filling x 32–63, y 0–31 and
  // nothing beyond.
  const ColorVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF},
                               {1, 1, 0.5f, 0xFFFFFFFF},
                               {-1, -1, 0.5f, 0xFFFFFFFF},
                               {1, -1, 0.5f, 0xFFFFFFFF}};
  renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
  const Image image = capture();
  expectColorNear(image.at(48, 16), 1, 1, 1, 0, "inside the viewport (top right)");
  expectColorNear(image.at(16, 16), 0, 0, 0, 0, "left of it");
  expectColorNear(image.at(48, 48), 0, 0, 0, 0, "below it");
}

}  // namespace
}  // namespace zentu::test

namespace zentu::test {
namespace {

// Laid out as an XYZRHW position then one DIFFUSE word, the layout kScreenFvf describes in these
// tests.
struct PlainVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
};

// Adds nothing to RenderTest, so each test sets lighting, culling and format itself.
class PrimitiveTypes : public RenderTest {};

TEST_F(PrimitiveTypes, IndexedDrawsOfEveryType) {
  // Four padding vertices first: every draw uses a base vertex index of 4.
  std::vector<PlainVertex> vertices(4, {0, 0, 0, 1, 0});
  const PlainVertex used[] = {{8, 8, 0.5f, 1, 0xFFFFFFFF},        {56, 8, 0.5f, 1, 0xFFFFFFFF},
                              {56, 24, 0.5f, 1, 0xFFFFFFFF},      {8, 24, 0.5f, 1, 0xFFFFFFFF},
                              {8, 40, 0.5f, 1, 0xFFFFFFFF},       {56, 40, 0.5f, 1, 0xFFFFFFFF},
                              {20.0f, 52.0f, 0.5f, 1, 0xFFFFFFFF}};
  vertices.insert(vertices.end(), std::begin(used), std::end(used));
  struct Case {
    const char* name;
    D3DPRIMITIVETYPE type;
    std::vector<uint32_t> indices;
    UINT primitives;
    uint32_t litX, litY, darkX, darkY;
  };
  const Case cases[] = {
      {"triangle list", D3DPT_TRIANGLELIST, {0, 1, 2, 0, 2, 3}, 2, 32, 16, 32, 32},
      {"triangle strip", D3DPT_TRIANGLESTRIP, {0, 1, 3, 2}, 2, 32, 16, 32, 32},
      {"triangle fan", D3DPT_TRIANGLEFAN, {0, 1, 2, 3}, 2, 32, 16, 32, 32},
      {"line list", D3DPT_LINELIST, {4, 5}, 1, 32, 40, 32, 16},
      {"line strip", D3DPT_LINESTRIP, {4, 5, 2}, 2, 32, 40, 32, 16},
      {"point list", D3DPT_POINTLIST, {6}, 1, 20, 52, 32, 16},
  };
  // Key, data, size in bytes (11 vertices × 20) and format.
  BufferView vb{{30, 1},
                vertices.data(),
                static_cast<uint32_t>(vertices.size() * sizeof(PlainVertex)),
                D3DFMT_VERTEXDATA};
  state.renderStates[D3DRS_LIGHTING] = FALSE;
  state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
  state.stream = &vb;
  state.streamStride = sizeof(PlainVertex);
  state.baseVertexIndex = 4;
  state.fvf = kScreenFvf;
  uint64_t id = 31;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids count up from 32, so each case's index buffer has its own key; `ib` dies at the end of
    // each iteration, and forget is called with its id before that.
    BufferView ib{{++id, 1}, c.indices.data(), static_cast<uint32_t>(c.indices.size() * 4), D3DFMT_INDEX32};
    state.indices = &ib;
    clear(0xFF000000);
    // Minimum index 0 and 7 vertices span used[0–6]; the index values themselves are relative to
    // the base vertex index.
    renderer->drawIndexedPrimitive(state, c.type, 0, 7, 0, c.primitives);
    const Image image = capture();
    expectColorNear(image.at(c.litX, c.litY), 1, 1, 1, 0, "covered pixel");
    expectColorNear(image.at(c.darkX, c.darkY), 0, 0, 0, 0, "pixel outside");
    renderer->forget(ib.key.id);
  }
  // Left set, it would point at an index buffer that no longer exists.
  state.indices = nullptr;
}

// Four vertices, six indices whose last is 1000. Only the centre pixel is checked for each case
// below.
TEST_F(PrimitiveTypes, DrawsReachingPastTheirBuffersAreDropped) {
  const PlainVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF},
                               {64, 0, 0.5f, 1, 0xFFFFFFFF},
                               {0, 64, 0.5f, 1, 0xFFFFFFFF},
                               {64, 64, 0.5f, 1, 0xFFFFFFFF}};
  BufferView vb{{40, 1}, quad, sizeof quad, D3DFMT_VERTEXDATA};
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 1000};
  BufferView ib{{41, 1}, indices, sizeof indices, D3DFMT_INDEX16};
  state.renderStates[D3DRS_LIGHTING] = FALSE;
  state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
  state.stream = &vb;
  state.streamStride = sizeof(PlainVertex);
  state.indices = &ib;
  state.fvf = kScreenFvf;
  const struct {
    const char* name;
    bool indexed;
    UINT start, primitives;
  } cases[] = {{"index beyond the vertex buffer", true, 0, 2},
               {"indices beyond the index buffer", true, 3, 2},
               {"vertices beyond the vertex buffer", false, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear(0xFF000000);
    if (c.indexed)
      renderer->drawIndexedPrimitive(state, D3DPT_TRIANGLELIST, 0, 4, c.start, c.primitives);
    else
      renderer->drawPrimitive(state, D3DPT_TRIANGLESTRIP, c.start, c.primitives);
    expectColorNear(capture().at(32, 32), 0, 0, 0, 0, "nothing drawn");
  }
  clear(0xFF000000);
  // Indices 0–2 and strip vertices 0–3 all exist; the strip alone covers the whole target, so the
  // centre is white.
  renderer->drawIndexedPrimitive(state, D3DPT_TRIANGLELIST, 0, 4, 0, 1);
  renderer->drawPrimitive(state, D3DPT_TRIANGLESTRIP, 0, 2);
  expectColorNear(capture().at(32, 32), 1, 1, 1, 0, "the ranges that fit are drawn");
}

TEST_F(PrimitiveTypes, IndexedDrawFromClientMemory) {
  // Only vertices 2 to 5 are the caller's to read; the indices name them directly.
  const PlainVertex vertices[6] = {{0, 0, 0, 1, 0},
                                   {0, 0, 0, 1, 0},
                                   {8, 8, 0.5f, 1, 0xFF00FF00},
                                   {56, 8, 0.5f, 1, 0xFF00FF00},
                                   {56, 56, 0.5f, 1, 0xFF00FF00},
                                   {8, 56, 0.5f, 1, 0xFF00FF00}};
  const uint16_t indices[6] = {2, 3, 4, 2, 4, 5};
  state.renderStates[D3DRS_LIGHTING] = FALSE;
  state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
  state.fvf = kScreenFvf;
  // Minimum index 2 and 4 vertices allow indices 2 to 5; two triangles of three 16-bit indices
  // each.
  renderer->drawIndexedPrimitiveUp(state, D3DPT_TRIANGLELIST, 2, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(PlainVertex));
  expectColorNear(capture().at(32, 32), 0, 1, 0, 0, "drawn");
  clear(0xFF000000);
  // Index 6 lies past both the range 2 to 5 and the array's six entries.
  const uint32_t outside[3] = {2, 3, 6};
  renderer->drawIndexedPrimitiveUp(state, D3DPT_TRIANGLELIST, 2, 4, 1, outside, D3DFMT_INDEX32, vertices,
                                   sizeof(PlainVertex));
  expectColorNear(capture().at(40, 16), 0, 0, 0, 0, "an index past the range drops the draw");
}

// The first quad is drawn under whatever depth test the fixture left; with LESS set after it, the
// second, at the same depth 0.5, fails.
TEST_F(PipelineStates, ZBiasDrawsNearer) {
  clear(0xFF000000);
  drawQuad(0xFFFF0000);
  state.renderStates[D3DRS_ZFUNC] = D3DCMP_LESS;
  drawQuad(0xFF00FF00);
  expectColorNear(capture().at(32, 32), 1, 0, 0, 0, "same depth, no bias: the first quad stays");
  // A bias of 1 moves the third quad nearer, so it passes LESS and replaces the red.
  state.renderStates[D3DRS_ZBIAS] = 1;
  drawQuad(0xFF0000FF);
  expectColorNear(capture().at(32, 32), 0, 0, 1, 0, "biased: drawn in front");
}

}  // namespace
}  // namespace zentu::test
