// State blocks through the device: a block captured, the state changed, the block applied and
// drawn with; recording; capture into a recorded block; the pixel and vertex kinds; refusals;
// the references a block holds.
#include <cstring>

#include "platform/d3d8/device_control.h"
#include "tests/platform/render/render_fixture.h"
#include "zentu/d3d8.h"

namespace zentu::test {
namespace {

// Its field order matches kFvf: position with rhw, then the diffuse colour.
struct Vertex {
  float x, y, z, rhw;
  DWORD diffuse;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Drives the public device interface rather than the renderer fixture, so state blocks are
// exercised through creation, recording, application and deletion.
class StateBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    ScopedDeviceProfile profile("default");
    direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3D, nullptr);
    D3DPRESENT_PARAMETERS p{};
    // A 64-pixel square with D24S8 depth. The lockable back buffer is what lets capture() lock and
    // read it.
    p.BackBufferWidth = p.BackBufferHeight = kImageSize;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = FALSE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &d),
              D3D_OK);
  }
  void TearDown() override {
    // The device goes before the Direct3D object. The null checks cover a SetUp that stopped
    // before creating either one.
    if (d) d->Release();
    if (direct3D) direct3D->Release();
  }
  DWORD renderState(D3DRENDERSTATETYPE s) {
    // Stays 0 if the get fails, and the EXPECT records that failure.
    DWORD v = 0;
    EXPECT_EQ(d->GetRenderState(s, &v), D3D_OK);
    return v;
  }
  DWORD stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE s) {
    DWORD v = 0;
    EXPECT_EQ(d->GetTextureStageState(stage, s, &v), D3D_OK);
    return v;
  }
  // A quad over columns x1..x2 of the whole height, coloured by the stage cascade.
  void drawQuad(float x1, float x2) {
    // z 0.5 and rhw 1 with a white diffuse colour. Strip order is top left, top right, bottom
    // left, bottom right, giving two triangles that cover the columns.
    const Vertex quad[4] = {{x1, 0, 0.5f, 1, 0xFFFFFFFF},
                            {x2, 0, 0.5f, 1, 0xFFFFFFFF},
                            {x1, 64, 0.5f, 1, 0xFFFFFFFF},
                            {x2, 64, 0.5f, 1, 0xFFFFFFFF}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  }
  // The back buffer, or an empty image when nothing draws pixels here.
  Image capture() {
    Image image;
    IDirect3DSurface8* back = nullptr;
    if (d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return image;
    D3DLOCKED_RECT locked;
    if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      image.width = image.height = kImageSize;
      image.pixels.resize(static_cast<size_t>(kImageSize) * kImageSize);
      // Copies row by row because the locked Pitch can be wider than 64 × 4 bytes.
      for (uint32_t y = 0; y < kImageSize; ++y)
        std::memcpy(&image.pixels[y * kImageSize], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                    kImageSize * 4);
      back->UnlockRect();
    }
    back->Release();
    return image;
  }

  IDirect3D8* direct3D = nullptr;
  IDirect3DDevice8* d = nullptr;
};

TEST_F(StateBlocks, CapturedChangedAndApplied) {
  // The state to keep: the texture factor's red through stage 0, no lighting.
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFE03020);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d->SetVertexShader(kFvf);
  DWORD token = 0;
  // The D3DSBT_ALL token records the whole device state as it stands at this moment.
  ASSERT_EQ(d->CreateStateBlock(D3DSBT_ALL, &token), D3D_OK);
  EXPECT_NE(token, 0u);
  // Changed: green from the factor, then the diffuse colour blended at half strength.
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF20E040);
  // BLENDFACTORALPHA yields arg1 × factor alpha + arg2 × (1 − factor alpha). Here arg1 is the
  // factor and arg2 the white diffuse. The factor is set twice, and the second value, with alpha
  // 0x80, is the one drawn with.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x8020E040);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d->BeginScene();
  drawQuad(0, 32);
  // Applying between the two draws gives the left half the changed state and the right half the
  // captured one.
  ASSERT_EQ(d->ApplyStateBlock(token), D3D_OK);
  drawQuad(32, 64);
  d->EndScene();
  EXPECT_EQ(renderState(D3DRS_TEXTUREFACTOR), 0xFFE03020u);
  EXPECT_EQ(stageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  // COLORARG2 was never set before the capture, so applying must restore the value it held then,
  // undoing the D3DTA_DIFFUSE set afterwards.
  EXPECT_EQ(stageState(0, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_CURRENT));
  const Image image = capture();
  EXPECT_EQ(d->DeleteStateBlock(token), D3D_OK);
  // A right-half pixel with black RGB, or an empty image, means this device draws no pixels, so
  // the test is skipped rather than failed.
  if (image.pixels.empty() || (image.at(48, 32) & 0xFFFFFF) == 0) GTEST_SKIP() << "no pixels on this machine";
  expectMatchesReferenceImage(image, "state_block_applied");
  // Worked example for the left half: half ≈ 0.502, so red ≈ 0.502 × 0.125 + 0.498 ≈ 0.561, which
  // is 143 of 255. Tolerance 1 allows rounding in the blend.
  const float half = 0x80 / 255.0f;
  expectColorNear(image.at(16, 32), half * 0x20 / 255.0f + (1 - half), half * 0xE0 / 255.0f + (1 - half),
                  half * 0x40 / 255.0f + (1 - half), 1, "changed state: factor blended with white");
  // Selecting the factor alone involves no arithmetic, so the match must be exact.
  expectColorNear(image.at(48, 32), 0xE0 / 255.0f, 0x30 / 255.0f, 0x20 / 255.0f, 0, "applied block");
}

TEST_F(StateBlocks, RecordingKeepsTheDeviceStateAndAppliesLater) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(d->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  // Set before recording and changed after it. Because fog colour is never recorded, applying must
  // leave the later value.
  d->SetRenderState(D3DRS_FOGCOLOR, 0x00112233);
  ASSERT_EQ(d->BeginStateBlock(), D3D_OK);
  // Recording cannot nest, and creating a block while recording is refused too.
  EXPECT_EQ(d->BeginStateBlock(), D3DERR_INVALIDCALL) << "already recording";
  DWORD unused = 0;
  EXPECT_EQ(d->CreateStateBlock(D3DSBT_ALL, &unused), D3DERR_INVALIDCALL) << "create while recording";
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
  d->SetTexture(1, texture);
  D3DMATRIX view = {};
  view._11 = view._22 = view._33 = view._44 = 2.0f;
  d->SetTransform(D3DTS_VIEW, &view);
  d->LightEnable(3, TRUE);
  // 0xFFFFFFFF is the factor the device had before recording, so the recorded set must not have
  // reached the device.
  EXPECT_EQ(renderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu) << "recording leaves the device as it was";
  IDirect3DBaseTexture8* bound = nullptr;
  d->GetTexture(1, &bound);
  EXPECT_EQ(bound, nullptr);
  DWORD token = 0;
  // Once ended, a second EndStateBlock has nothing to finish and is refused.
  ASSERT_EQ(d->EndStateBlock(&token), D3D_OK);
  EXPECT_EQ(d->EndStateBlock(&token), D3DERR_INVALIDCALL) << "nothing recording";
  d->SetRenderState(D3DRS_FOGCOLOR, 0x00445566);
  ASSERT_EQ(d->ApplyStateBlock(token), D3D_OK);
  EXPECT_EQ(renderState(D3DRS_TEXTUREFACTOR), 0xFF0000FFu);
  EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0x00445566u) << "a state not recorded stays";
  // GetTexture hands back a reference, which is released just below.
  d->GetTexture(1, &bound);
  EXPECT_EQ(bound, texture);
  if (bound) bound->Release();
  D3DMATRIX got;
  d->GetTransform(D3DTS_VIEW, &got);
  EXPECT_EQ(got._11, 2.0f);
  BOOL enabled = FALSE;
  EXPECT_EQ(d->GetLightEnable(3, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);

  // Capture refreshes only what the block holds.
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
  ASSERT_EQ(d->CaptureStateBlock(token), D3D_OK);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
  d->SetRenderState(D3DRS_FOGCOLOR, 0x00778899);
  ASSERT_EQ(d->ApplyStateBlock(token), D3D_OK);
  EXPECT_EQ(renderState(D3DRS_TEXTUREFACTOR), 0xFF00FF00u);
  EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0x00778899u);
  // Unbinds the texture before deleting the block and dropping the caller's reference.
  d->SetTexture(1, nullptr);
  EXPECT_EQ(d->DeleteStateBlock(token), D3D_OK);
  // A deleted token is unknown from then on.
  EXPECT_EQ(d->ApplyStateBlock(token), D3DERR_INVALIDCALL) << "deleted";
  texture->Release();
}

TEST_F(StateBlocks, PixelAndVertexKinds) {
  struct Case {
    D3DSTATEBLOCKTYPE type;
    bool pixelRestored, vertexRestored;
  };
  // A pixel-state block must restore blending and the colour op. A vertex-state block must restore
  // lighting, the texture coordinate index and light 0. Neither may restore the other's states.
  for (const Case c : {Case{D3DSBT_PIXELSTATE, true, false}, Case{D3DSBT_VERTEXSTATE, false, true}}) {
    SCOPED_TRACE(c.type);
    // Each pass sets the same starting state before creating its block, so the two cases do not
    // depend on each other.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    light.Diffuse = {1, 0, 0, 1};
    d->SetLight(0, &light);
    DWORD token = 0;
    ASSERT_EQ(d->CreateStateBlock(c.type, &token), D3D_OK);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    light.Diffuse = {0, 1, 0, 1};
    d->SetLight(0, &light);
    ASSERT_EQ(d->ApplyStateBlock(token), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_SRCBLEND),
              static_cast<DWORD>(c.pixelRestored ? D3DBLEND_ONE : D3DBLEND_SRCALPHA));
    EXPECT_EQ(stageState(0, D3DTSS_COLOROP),
              static_cast<DWORD>(c.pixelRestored ? D3DTOP_MODULATE : D3DTOP_ADD));
    EXPECT_EQ(renderState(D3DRS_LIGHTING), c.vertexRestored ? 1u : 0u);
    EXPECT_EQ(stageState(0, D3DTSS_TEXCOORDINDEX), c.vertexRestored ? 0u : 1u);
    D3DLIGHT8 got = {};
    d->GetLight(0, &got);
    // Light 0's red is 1 in the captured light and 0 in the changed one, so it shows whether the
    // light came back.
    EXPECT_EQ(got.Diffuse.r, c.vertexRestored ? 1.0f : 0.0f);
    d->DeleteStateBlock(token);
  }
}

TEST_F(StateBlocks, RefusalsAndReferences) {
  DWORD token = 0;
  // 9 is not a state-block type, a null token pointer is refused, and 12345 was never handed out.
  EXPECT_EQ(d->CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(9), &token), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->CreateStateBlock(D3DSBT_ALL, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->ApplyStateBlock(12345), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->CaptureStateBlock(12345), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->DeleteStateBlock(12345), D3DERR_INVALIDCALL);
  // A block holds the texture bound when it captured, until it goes.
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(d->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  d->SetTexture(0, texture);
  ASSERT_EQ(d->CreateStateBlock(D3DSBT_ALL, &token), D3D_OK);
  d->SetTexture(0, nullptr);
  // AddRef returns the new count: the caller's reference, the block's, and this AddRef's own make
  // 3. Unbinding dropped the device's reference.
  EXPECT_EQ(texture->AddRef(), 3u) << "the caller and the block";
  texture->Release();
  ASSERT_EQ(d->DeleteStateBlock(token), D3D_OK);
  // After deletion only the caller's reference and this AddRef remain.
  EXPECT_EQ(texture->AddRef(), 2u);
  texture->Release();
  // A block still alive when the device goes gives its references back then.
  d->SetTexture(0, texture);
  // This block is never deleted. It still holds the texture when the caller's reference is
  // released below, and the device release in TearDown frees it.
  ASSERT_EQ(d->CreateStateBlock(D3DSBT_ALL, &token), D3D_OK);
  d->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace
}  // namespace zentu::test
