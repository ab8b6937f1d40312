// Several meshes, each with buffers of its own, drawn by one device one after another: each picture
// must be the one that mesh gives on a device of its own, also after a mesh's vertices are rewritten
// and after a mesh is released and another made in its place.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/headless_device.h"
#include "zentu/d3dx.h"

namespace zentu::test {
namespace {

using Picture = std::vector<DWORD>;
using Build = std::function<HRESULT(IDirect3DDevice8*, ID3DXMesh**)>;

Picture ReadBack(IDirect3DDevice8* d) {
  Picture picture;
  IDirect3DSurface8* back = nullptr;
  EXPECT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  if (!back) return picture;
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  D3DLOCKED_RECT locked;
  if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    picture.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&picture[size_t(y) * desc.Width], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                  desc.Width * 4);
    back->UnlockRect();
  }
  back->Release();
  return picture;
}

Picture Draw(IDirect3DDevice8* d, ID3DXMesh* mesh) {
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d->BeginScene();
  D3DXMATRIX world, view, projection;
  D3DXMatrixRotationYawPitchRoll(&world, 0.6f, 0.4f, 0);
  const D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 4.0f / 3.0f, 0.5f, 10.0f);
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0.4f, -0.5f, 1};
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = {0.9f, 0.6f, 0.3f, 1};
  d->SetMaterial(&material);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetVertexShader(mesh->GetFVF());
  EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
  d->EndScene();
  return ReadBack(d);
}

Picture DrawAlone(const Build& build) {
  HeadlessDevice dev;
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(build(dev.get(), &mesh), D3D_OK);
  if (!mesh) return {};
  Picture picture = Draw(dev.get(), mesh);
  mesh->Release();
  return picture;
}

bool HasPixels() {
  HeadlessDevice dev;
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  const Picture p = ReadBack(dev.get());
  return !p.empty() && (p[0] & 0xFFFFFF) == 0x123456;
}

TEST(DeviceMeshes, EachMeshDrawsItsOwnGeometryOnASharedDevice) {
  if (!HasPixels()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
  // 16-bit and 32-bit indices, different vertex counts and buffer sizes.
  const Build box = [](IDirect3DDevice8* d, ID3DXMesh** m) {
    return D3DXCreateBox(d, 1.6f, 1.0f, 0.8f, m, nullptr);
  };
  const Build sphere = [](IDirect3DDevice8* d, ID3DXMesh** m) {
    return D3DXCreateSphere(d, 1.0f, 16, 10, m, nullptr);
  };
  const Build smallSphere = [](IDirect3DDevice8* d, ID3DXMesh** m) {
    return D3DXCreateSphere(d, 0.5f, 16, 10, m, nullptr);
  };
  const Build torus = [](IDirect3DDevice8* d, ID3DXMesh** m) {
    ID3DXMesh* narrow = nullptr;
    HRESULT hr = D3DXCreateTorus(d, 0.3f, 0.9f, 12, 24, &narrow, nullptr);
    if (FAILED(hr)) return hr;
    hr = narrow->CloneMeshFVF(D3DXMESH_32BIT | D3DXMESH_MANAGED, narrow->GetFVF(), d, m);
    narrow->Release();
    return hr;
  };
  const Build teapot = [](IDirect3DDevice8* d, ID3DXMesh** m) { return D3DXCreateTeapot(d, m, nullptr); };
  const Build* shapes[] = {&box, &sphere, &torus};
  std::vector<Picture> alone;
  for (const Build* b : shapes) alone.push_back(DrawAlone(*b));
  ASSERT_NE(alone[0], alone[1]);
  ASSERT_NE(alone[1], alone[2]);

  HeadlessDevice dev;
  ID3DXMesh* meshes[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ((*shapes[i])(dev.get(), &meshes[i]), D3D_OK);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Draw(dev.get(), meshes[i]), alone[i]) << "round " << round << ", mesh " << i;

  // Rewritten vertices are drawn as they are now: the sphere shrunk to half its radius.
  BYTE* v = nullptr;
  ASSERT_EQ(meshes[1]->LockVertexBuffer(0, &v), D3D_OK);
  const UINT stride = D3DXGetFVFVertexSize(meshes[1]->GetFVF());
  for (DWORD i = 0; i < meshes[1]->GetNumVertices(); ++i) {
    float* p = reinterpret_cast<float*>(v + size_t(i) * stride);
    p[0] *= 0.5f;
    p[1] *= 0.5f;
    p[2] *= 0.5f;
  }
  ASSERT_EQ(meshes[1]->UnlockVertexBuffer(), D3D_OK);
  EXPECT_EQ(Draw(dev.get(), meshes[1]), DrawAlone(smallSphere));

  // A mesh released and another made: the new buffers may take the old ones' GL names.
  meshes[0]->Release();
  ASSERT_EQ(teapot(dev.get(), &meshes[0]), D3D_OK);
  EXPECT_EQ(Draw(dev.get(), meshes[0]), DrawAlone(teapot));
  EXPECT_EQ(Draw(dev.get(), meshes[2]), alone[2]);
  for (ID3DXMesh* m : meshes) m->Release();
}

}  // namespace
}  // namespace zentu::test
