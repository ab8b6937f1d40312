// Reset with new present parameters: the buffers take the new size and format, default-pool
// resources must be gone first, managed ones survive and draw, and the states are the defaults.
#include <gtest/gtest.h>

#include <cstring>

#include "support/headless_device.h"

namespace zentu::test {
namespace {

// Screen-space position and one 2D texture coordinate, laid out as kFvf declares.
struct Vertex {
  float x, y, z, rhw;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Reads one back-buffer pixel, assuming 4 bytes per pixel, with alpha masked; 0 stands both for
// black and for failure.
DWORD pixelAt(IDirect3DDevice8* device, int x, int y) {
  IDirect3DSurface8* back = nullptr;
  EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  if (back == nullptr) return 0;
  D3DLOCKED_RECT locked;
  DWORD pixel = 0;
  if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    std::memcpy(&pixel, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
    back->UnlockRect();
  }
  back->Release();
  return pixel & 0xFFFFFF;
}

// Returns a zeroed description when no back buffer is obtained, so size checks fail instead of
// reading uninitialised fields.
D3DSURFACE_DESC backBufferDesc(IDirect3DDevice8* device) {
  IDirect3DSurface8* back = nullptr;
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  if (back) {
    back->GetDesc(&desc);
    back->Release();
  }
  return desc;
}

// Starts from the headless defaults and changes only the size and windowed mode.
D3DPRESENT_PARAMETERS resized(UINT width, UINT height) {
  D3DPRESENT_PARAMETERS p = headlessPresentParameters();
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.Windowed = TRUE;
  return p;
}

TEST(DeviceReset, RemakesTheBuffersAtTheNewSizeAndRestoresDefaults) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  IDirect3DDevice8* d = dev.get();
  // Non-default states are set before Reset so the checks after it show them restored: lighting
  // back to TRUE, stage 1's colour op back to DISABLE, world scale 2 back to 1.
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  D3DMATRIX scaled{};
  scaled._11 = scaled._22 = scaled._33 = 2.0f;
  scaled._44 = 1.0f;
  d->SetTransform(D3DTS_WORLD, &scaled);
  IDirect3DVertexBuffer8* vb = nullptr;
  // A managed buffer may stay alive across Reset; binding it as stream 0 lets the test see the
  // binding dropped.
  ASSERT_EQ(d->CreateVertexBuffer(64, 0, kFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  d->SetStreamSource(0, vb, sizeof(Vertex));

  D3DPRESENT_PARAMETERS p = resized(320, 200);
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  ASSERT_EQ(d->Reset(&p), D3D_OK);
  EXPECT_EQ(d->TestCooperativeLevel(), D3D_OK);

  const D3DSURFACE_DESC desc = backBufferDesc(d);
  EXPECT_EQ(desc.Width, 320u);
  EXPECT_EQ(desc.Height, 200u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  IDirect3DSurface8* depth = nullptr;
  // The depth buffer must follow the new size as well.
  ASSERT_EQ(d->GetDepthStencilSurface(&depth), D3D_OK);
  D3DSURFACE_DESC depthDesc{};
  depth->GetDesc(&depthDesc);
  depth->Release();
  EXPECT_EQ(depthDesc.Width, 320u);
  EXPECT_EQ(depthDesc.Height, 200u);

  D3DVIEWPORT8 viewport{};
  d->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 320u);
  EXPECT_EQ(viewport.Height, 200u);
  DWORD value = 0;
  d->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  d->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
  D3DMATRIX world{};
  d->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._11, 1.0f);
  // bound is preset to vb so the check proves that GetStreamSource wrote null.
  IDirect3DVertexBuffer8* bound = vb;
  UINT stride = 1;
  d->GetStreamSource(0, &bound, &stride);
  EXPECT_EQ(bound, nullptr);
  // The managed buffer outlives the reset; the device let go of its binding.
  EXPECT_EQ(vb->Release(), 0u);

  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  if (pixelAt(d, 0, 0) == 0) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
  // (319,199) is the last pixel of the new 320×200 buffer.
  EXPECT_EQ(pixelAt(d, 319, 199), 0x336699u);
  EXPECT_EQ(pixelAt(d, 160, 100), 0x336699u);
}

TEST(DeviceReset, RefusesWhileDefaultPoolResourcesOrBuffersAreHeld) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  IDirect3DDevice8* d = dev.get();
  // A default-pool render-target texture that is still alive must make Reset fail.
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  D3DPRESENT_PARAMETERS p = resized(320, 200);
  EXPECT_EQ(d->Reset(&p), D3DERR_INVALIDCALL);
  // Refused: the old buffers stay and the device keeps working.
  EXPECT_EQ(backBufferDesc(d).Width, 800u);
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  target->Release();

  // A held back-buffer reference also blocks Reset.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(d->Reset(&p), D3DERR_INVALIDCALL);
  back->Release();

  // A null parameter block and an unsupported multisample type are refused; once nothing is held,
  // the same parameters succeed.
  EXPECT_EQ(d->Reset(nullptr), D3DERR_INVALIDCALL);
  D3DPRESENT_PARAMETERS bad = p;
  bad.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  EXPECT_EQ(d->Reset(&bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->Reset(&p), D3D_OK);
  EXPECT_EQ(backBufferDesc(d).Width, 320u);
}

TEST(DeviceReset, ManagedTextureDrawsAfterwards) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  IDirect3DDevice8* d = dev.get();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(d->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const DWORD green = 0xFF00FF00;
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, &green, 4);
    }
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

  // Lighting and the vertex shader are set on every draw because Reset restores the defaults,
  // where lighting is on.
  auto drawQuad = [&](float size) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetVertexShader(kFvf);
    d->SetTexture(0, texture);
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0, 0},
                            {size, 0, 0.5f, 1, 1, 0},
                            {0, size, 0.5f, 1, 0, 1},
                            {size, size, 0.5f, 1, 1, 1}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    d->EndScene();
  };
  drawQuad(100);
  if (pixelAt(d, 50, 50) == 0) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
  EXPECT_EQ(pixelAt(d, 50, 50), 0x00FF00u);

  D3DPRESENT_PARAMETERS p = resized(256, 128);
  ASSERT_EQ(d->Reset(&p), D3D_OK);
  drawQuad(64);
  EXPECT_EQ(pixelAt(d, 32, 32), 0x00FF00u);
  // After resizing to 256×128, (200,100) lies outside the 64-pixel quad and should show the blue
  // clear; (255,127) is the new last pixel.
  EXPECT_EQ(pixelAt(d, 200, 100), 0x0000FFu);
  EXPECT_EQ(pixelAt(d, 255, 127), 0x0000FFu);
  texture->Release();
}

}  // namespace
}  // namespace zentu::test
