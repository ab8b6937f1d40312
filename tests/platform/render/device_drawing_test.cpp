// The whole path through the device: its calls reach the GL renderer, which reads the device's
// buffers and textures (again after they change) and fills the lockable back buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/gl/renderer.h"
#include "support/headless_device.h"

namespace zentu::test {
namespace {

// Pre-transformed screen position with rhw, a diffuse colour and one 2D texture coordinate; the
// field order must follow kFvf, because the device reads each vertex by the layout the FVF
// describes.
struct Vertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Writes the corners in triangle-strip order (top-left, top-right, bottom-left, bottom-right), so
// two strip triangles cover the rectangle, with texture coordinates running 0 to 1 across it and
// every vertex at depth 0.5 with rhw 1.
void quad(Vertex* out, float x1, float y1, float x2, float y2, DWORD color) {
  out[0] = {x1, y1, 0.5f, 1, color, 0, 0};
  out[1] = {x2, y1, 0.5f, 1, color, 1, 0};
  out[2] = {x1, y2, 0.5f, 1, color, 0, 1};
  out[3] = {x2, y2, 0.5f, 1, color, 1, 1};
}

// Writes the same colour into all four texels of level 0, stepping rows by the returned Pitch
// rather than by 8 bytes; an ASSERT failure here returns only from this helper.
void fillTexture(IDirect3DTexture8* texture, DWORD color) {
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, &color, 4);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
}

// Locks the back buffer read-only and assumes 4 bytes per pixel; alpha is masked off, and 0 is
// returned both for black and for any failure, which the tests use to detect a missing GL context.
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

// Each frame clears to blue, draws a textured quad over (100,100)-(300,300) from client memory,
// then a red untextured quad over (400,100)-(600,300) from the device's own vertex and index
// buffers.
TEST(DeviceDrawing, CallsReachTheRendererAndTheBackBuffer) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  IDirect3DDevice8* d = dev.get();
  IDirect3DTexture8* texture = nullptr;
  // Managed pool, so the texture can be locked and rewritten after it has been drawn.
  ASSERT_EQ(d->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  fillTexture(texture, 0xFF00FF00);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(d->CreateVertexBuffer(4 * sizeof(Vertex), 0, kFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  BYTE* bytes = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
  quad(reinterpret_cast<Vertex*>(bytes), 400, 100, 600, 300, 0xFFFF0000);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  IDirect3DIndexBuffer8* ib = nullptr;
  // Six 16-bit indices, two bytes each, for D3DFMT_INDEX16.
  ASSERT_EQ(d->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &bytes, 0), D3D_OK);
  // Two triangles sharing the edge 1–2 cover the quad that quad() wrote in strip order.
  const WORD indices[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(bytes, indices, sizeof indices);
  ASSERT_EQ(ib->Unlock(), D3D_OK);

  auto frame = [&] {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetVertexShader(kFvf);
    // With white diffuse, stage 0's default modulation leaves the texture colour unchanged, so the
    // quad reads pure green.
    d->SetTexture(0, texture);
    Vertex up[4];
    quad(up, 100, 100, 300, 300, 0xFFFFFFFF);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, up, sizeof(Vertex));
    // Unbound here because a still-bound green texture would modulate the red diffuse: 0xFF0000
    // times 0x00FF00 gives black.
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, vb, sizeof(Vertex));
    d->SetIndices(ib, 0);
    // Uses base vertex 0, vertices 0 to 3, indices from 0, two triangles.
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  };
  frame();
  // (700,500) lies outside both quads, so it should hold the blue clear colour; a zero read means
  // nothing was rendered.
  const DWORD cleared = pixelAt(d, 700, 500);
  if (cleared == 0) {
    // No OpenGL here: the device still works, without pixels.
    GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
  }
  EXPECT_EQ(cleared, 0x0000FFu);
  EXPECT_EQ(pixelAt(d, 200, 200), 0x00FF00u) << "textured draw from client memory";
  EXPECT_EQ(pixelAt(d, 500, 200), 0xFF0000u) << "indexed draw from the device's buffers";

  // Rewriting the texture after it has been used checks that the next frame samples the new
  // contents.
  fillTexture(texture, 0xFFFFFF00);
  frame();
  EXPECT_EQ(pixelAt(d, 200, 200), 0xFFFF00u) << "the texture's new contents";

  // Bindings are cleared before the buffers are released.
  d->SetStreamSource(0, nullptr, 0);
  d->SetIndices(nullptr, 0);
  ib->Release();
  vb->Release();
  texture->Release();
}

// A screen position plus a three-component coordinate, declared for set 0 by
// D3DFVF_TEXCOORDSIZE3(0); it serves as a cube direction or a volume (u, v, w).
struct Tex3Vertex {
  float x, y, z, rhw;
  float u, v, w;
};
constexpr DWORD kTex3Fvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// Draws a quad over (x1, y1)-(x2, y2) whose every corner has the coordinate (u, v, w).
void drawTex3(IDirect3DDevice8* d, float x1, float y1, float x2, float y2, float u, float v, float w) {
  // All four corners share one coordinate, so the whole quad samples a single point: one cube
  // face, or one volume texel.
  const Tex3Vertex quad[4] = {{x1, y1, 0.5f, 1, u, v, w},
                              {x2, y1, 0.5f, 1, u, v, w},
                              {x1, y2, 0.5f, 1, u, v, w},
                              {x2, y2, 0.5f, 1, u, v, w}};
  d->SetVertexShader(kTex3Fvf);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Tex3Vertex));
}

TEST(DeviceDrawing, CubeAndVolumeTexturesAreSampled) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  IDirect3DDevice8* d = dev.get();
  // A cube of one colour per face, and a 2 × 2 × 2 volume of A4L4 (widened on upload).
  IDirect3DCubeTexture8* cube = nullptr;
  // Six 4×4 faces, each filled with one colour from faceColors, indexed by D3DCUBEMAP_FACES order
  // (+X, −X, +Y, −Y, +Z, −Z).
  ASSERT_EQ(d->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  const DWORD faceColors[6] = {0xFF0000, 0x00FFFF, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFFFF00};
  for (int f = 0; f < 6; ++f) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, &faceColors[f], 4);
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0), D3D_OK);
  }
  IDirect3DVolumeTexture8* volume = nullptr;
  // A4L4 stores one byte per texel, alpha in the high nibble and luminance in the low. The loop
  // below sets alpha 15 and luminance twice the linear index z·4+y·2+x, so texel (1,0,1) has index
  // 5 and luminance 10.
  ASSERT_EQ(d->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A4L4, D3DPOOL_MANAGED, &volume), D3D_OK);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        static_cast<BYTE*>(box.pBits)[z * box.SlicePitch + y * box.RowPitch + x] =
            static_cast<BYTE>(0xF0 | (z * 4 + y * 2 + x) * 2);
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);

  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d->BeginScene();
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  // SELECTARG1 with its default argument, the texture, makes each quad the sampled texel alone;
  // these vertices carry no diffuse colour.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTexture(0, cube);
  // The largest component of each direction picks the face, in faceColors' order: (1, 0.2, 0.1)
  // selects +X. The small off-axis parts keep the samples away from face edges.
  const float directions[6][3] = {{1, 0.2f, 0.1f},  {-1, 0.1f, 0.2f}, {0.1f, 1, 0.2f},
                                  {0.2f, -1, 0.1f}, {0.1f, 0.2f, 1},  {0.2f, 0.1f, -1}};
  for (int f = 0; f < 6; ++f) {
    // Face f is drawn over x from 100f to 100f+100 and checked at its centre, (100f+50, 50).
    const float x = 100.0f * static_cast<float>(f);
    drawTex3(d, x, 0, x + 100, 100, directions[f][0], directions[f][1], directions[f][2]);
  }
  d->SetTexture(0, volume);
  // On a size-2 axis, 0.75·2 = 1.5 and 0.25·2 = 0.5 fall in the middle of texels 1 and 0.
  drawTex3(d, 0, 200, 100, 300, 0.75f, 0.25f, 0.75f);  // texel (1, 0) of slice 1
  d->SetTexture(0, nullptr);
  d->EndScene();
  // Face 0 is red, so a zero read at its centre means nothing was drawn; the pixels are read
  // without a Present.
  if (pixelAt(d, 50, 50) == 0) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
  for (int f = 0; f < 6; ++f) EXPECT_EQ(pixelAt(d, 100 * f + 50, 50), faceColors[f]) << "face " << f;
  // Luminance 10 widened to 8 bits with rounding: (2550+7)/15 = 170, the same in all three
  // channels.
  const DWORD l = ((5 * 2) * 255 + 7) / 15;  // luminance 10 of 15
  EXPECT_EQ(pixelAt(d, 50, 250), (l << 16) | (l << 8) | l) << "volume texel (1, 0, 1)";
  volume->Release();
  cube->Release();
}

// The device's advertised limits must equal the renderer's own constants, and features it lacks
// must not be claimed.
TEST(DeviceDrawing, CapsAgreeWithTheRenderer) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  D3DCAPS8 caps;
  ASSERT_EQ(dev->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureBlendStages, static_cast<DWORD>(kRenderStages));
  EXPECT_EQ(caps.MaxSimultaneousTextures, static_cast<DWORD>(kRenderStages));
  EXPECT_EQ(caps.MaxUserClipPlanes, static_cast<DWORD>(kRenderClipPlanes));
  EXPECT_EQ(caps.MaxPointSize, kRenderMaxPointSize);
  // The low field of FVFCaps gives the number of texture coordinate sets: 8.
  EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, 8u);
  EXPECT_NE(caps.FVFCaps & D3DFVFCAPS_PSIZE, 0u);
  EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP, 0u);
  EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP, 0u);
  EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_WFOG, 0u);
  // Operations the renderer does not do stay unclaimed.
  EXPECT_EQ(caps.TextureOpCaps &
                (D3DTEXOPCAPS_PREMODULATE | D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE),
            0u);
  // Zero in the low 16 bits, where major and minor are encoded, claims no programmable shader
  // version.
  EXPECT_EQ(caps.VertexShaderVersion & 0xFFFF, 0u);
  EXPECT_EQ(caps.PixelShaderVersion & 0xFFFF, 0u);
  EXPECT_EQ(caps.DevCaps & (D3DDEVCAPS_RTPATCHES | D3DDEVCAPS_NPATCHES | D3DDEVCAPS_QUINTICRTPATCHES), 0u);
}

// Every texture format that CheckDeviceFormat accepts for an X8R8G8B8 display must be one that the
// renderer samples; refused formats are skipped.
TEST(DeviceDrawing, EveryOfferedTextureFormatIsSampled) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  const D3DFORMAT candidates[] = {
      D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
      D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10,
      D3DFMT_G16R16,   D3DFMT_A8P8,     D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,
      D3DFMT_V8U8,     D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_W11V11U10,
      D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,
      D3DFMT_DXT5};
  int offered = 0;
  for (D3DFORMAT format : candidates) {
    if (FAILED(dev.direct3D()->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                                 D3DRTYPE_TEXTURE, format)))
      continue;
    ++offered;
    EXPECT_TRUE(rendererSamplesFormat(format)) << "offered but not sampled: format " << format;
  }
  // Guards against passing vacuously when every candidate is refused.
  EXPECT_GT(offered, 0);
}

}  // namespace
}  // namespace zentu::test
