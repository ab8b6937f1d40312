// DXT1 and DXT5 textures made from a picture through D3DXLoadSurfaceFromMemory and
// D3DXFilterTexture, every level drawn at its own size and compared with a reference image.
#include <cstring>
#include <vector>

#include "support/headless_device.h"
#include "tests/platform/render/render_fixture.h"
#include "zentu/d3dx_tex.h"

namespace zentu::test {
namespace {

constexpr UINT kPicture = 32;
constexpr UINT kLevels = 4;  // 32, 16, 8, 4: every level still has flat quadrants

struct ScreenTexVertex {
  float x, y, z, rhw;
  float u, v;
};

// Quadrants red, green, blue and white, the green and blue ones crossed by a darker diagonal
// stripe; alpha 1 on the left half and about 0.5 on the right.
std::vector<uint32_t> Picture() {
  std::vector<uint32_t> p(kPicture * kPicture);
  const uint32_t quadrant[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (UINT y = 0; y < kPicture; ++y)
    for (UINT x = 0; x < kPicture; ++x) {
      const UINT q = (y / 16) * 2 + x / 16;
      uint32_t c = quadrant[q];
      if ((q == 1 || q == 2) && (x + y) % 16 == 0) c = (c >> 1) & 0x7F7F7F;
      p[y * kPicture + x] = (x < 16 ? 0xFF000000u : 0x80000000u) | c;
    }
  return p;
}

struct Levels {
  std::vector<std::vector<BYTE>> bytes;
  TextureView view;
};

// Builds the texture on the platform's device and copies its levels out for the renderer.
void MakeTexture(HeadlessDevice& dev, D3DFORMAT format, UINT key, Levels* out) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(kPicture, kPicture, kLevels, 0, format, D3DPOOL_MANAGED, &tex), D3D_OK);
  const std::vector<uint32_t> picture = Picture();
  IDirect3DSurface8* top = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(0, &top), D3D_OK);
  const RECT whole = {0, 0, static_cast<LONG>(kPicture), static_cast<LONG>(kPicture)};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(top, nullptr, nullptr, picture.data(), D3DFMT_A8R8G8B8, kPicture * 4,
                                      nullptr, &whole, D3DX_FILTER_NONE, 0),
            D3D_OK);
  top->Release();
  EXPECT_EQ(D3DXFilterTexture(tex, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  out->view.key = {key, 1};
  out->view.format = format;
  out->view.levelCount = kLevels;
  out->bytes.resize(kLevels);
  for (UINT level = 0; level < kLevels; ++level) {
    const UINT size = kPicture >> level;
    D3DLOCKED_RECT locked;
    ASSERT_EQ(tex->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const UINT rows = (size + 3) / 4;
    out->bytes[level].assign(
        static_cast<const BYTE*>(locked.pBits),
        static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(rows) * locked.Pitch);
    tex->UnlockRect(level);
    out->view.levels[level] = {out->bytes[level].data(), size, size, static_cast<uint32_t>(locked.Pitch)};
  }
  tex->Release();
}

class DxtMips : public RenderTest {
 protected:
  // Draws the texture at 32, 16, 8 and 4 pixels along row `y`, so each level shows once.
  void DrawLevels(TextureView* texture, float y) {
    state.textures[0] = texture;
    float x = 0;
    for (UINT level = 0; level < kLevels; ++level) {
      const float s = static_cast<float>(kPicture >> level);
      const ScreenTexVertex quad[4] = {{x, y, 0.5f, 1, 0, 0},
                                       {x + s, y, 0.5f, 1, 1, 0},
                                       {x, y + s, 0.5f, 1, 0, 1},
                                       {x + s, y + s, 0.5f, 1, 1, 1}};
      renderer->drawPrimitiveUp(state, D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));
      x += s;
    }
  }
};

TEST_F(DxtMips, Dxt1AndDxt5TexturesWithMipsDrawCorrectly) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  Levels dxt1, dxt5;
  MakeTexture(dev, D3DFMT_DXT1, 30, &dxt1);
  MakeTexture(dev, D3DFMT_DXT5, 31, &dxt5);
  if (HasFatalFailure()) return;

  clear(0xFF404040);
  state.fvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
  state.renderStates[D3DRS_LIGHTING] = FALSE;
  state.stageStates[0][D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP;
  state.stageStates[0][D3DTSS_ADDRESSV] = D3DTADDRESS_CLAMP;
  state.stageStates[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
  state.stageStates[0][D3DTSS_MAGFILTER] = D3DTEXF_POINT;
  state.stageStates[0][D3DTSS_MIPFILTER] = D3DTEXF_POINT;
  DrawLevels(&dxt1.view, 0);
  // DXT5 over the grey background, blended by its alpha.
  state.stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  state.stageStates[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  state.renderStates[D3DRS_ALPHABLENDENABLE] = TRUE;
  state.renderStates[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
  state.renderStates[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
  DrawLevels(&dxt5.view, 32);
  const Image image = capture();
  expectMatchesReference(image, "dxt_mips_from_picture");

  // The red and white quadrants of every level but the last: flat colours survive compression and
  // halving. (The last level is one block of four colours, which no block can hold exactly.)
  const float a = 128 / 255.0f, grey = 0x40 / 255.0f;
  UINT x = 0;
  for (UINT level = 0; level + 1 < kLevels; ++level) {
    const UINT s = kPicture >> level, q = s / 4;  // a quarter of the drawn size
    SCOPED_TRACE(testing::Message() << "level " << level);
    expectColorNear(image.at(x + q, q + (s > 4 ? 1 : 0)), 1, 0, 0, 1, "DXT1 red");
    expectColorNear(image.at(x + 3 * q, 3 * q), 1, 1, 1, 1, "DXT1 white");
    expectColorNear(image.at(x + q, 32 + q + (s > 4 ? 1 : 0)), 1, 0, 0, 1, "DXT5 red, opaque");
    expectColorNear(image.at(x + 3 * q, 32 + 3 * q), a + grey * (1 - a), a + grey * (1 - a),
                    a + grey * (1 - a), 3, "DXT5 white at half alpha over grey");
    x += s;
  }
}

}  // namespace
}  // namespace zentu::test
