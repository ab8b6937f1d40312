// Shared helpers of the mesh tests: a headless device per test (in a scene, its calls traced),
// meshes made from position and index lists, and the check that every object of the test is gone
// at its end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "d3dx/mesh/mesh_internal.h"
#include "platform/d3d8/device_control.h"
#include "support/headless_device.h"

namespace zentu::test {

// A traced device call with its numeric arguments (interface pointers left out).
struct DeviceCall {
  std::string name;
  std::vector<DWORD> args;
  bool operator==(const DeviceCall& o) const { return name == o.name && args == o.args; }
};

inline DeviceCall ToDeviceCall(const TracedCall& c) {
  DeviceCall out{c.method, {}};
  std::size_t at = 0;
  while (at < c.args.size()) {
    std::size_t end = c.args.find(", ", at);
    if (end == std::string::npos) end = c.args.size();
    const std::string word = c.args.substr(at, end - at);
    if (word != "object" && word != "null") out.args.push_back(static_cast<DWORD>(std::stoul(word)));
    at = end + 2;
  }
  return out;
}

inline std::ostream& operator<<(std::ostream& os, const DeviceCall& c) {
  os << c.name << "(";
  for (std::size_t i = 0; i < c.args.size(); ++i) os << (i ? ", " : "") << c.args[i];
  return os << ")";
}

constexpr DWORD N = 0xFFFFFFFF;  // no neighbour

struct P3 {
  float x, y, z;
};

class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedVertexCacheMemo() = VertexCacheMemo();
    headless = std::make_unique<HeadlessDevice>(profile());
    device = headless->get();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    trace = std::make_unique<CallTrace>();
  }
  void TearDown() override {
    trace.reset();
    if (device) {
      EXPECT_EQ(device->EndScene(), D3D_OK);
      EXPECT_EQ(refCount(device), 1u) << "a device reference leaked";
    }
    headless.reset();
    EXPECT_EQ(liveObjectCount(), 0u) << liveObjectReport();
    EXPECT_EQ(LiveObjects(TalliedKind::Mesh), 0);
    EXPECT_EQ(LiveObjects(TalliedKind::Buffer), 0);
  }
  virtual const char* profile() const { return "default"; }

  // The calls traced since the test began or the trace was cleared.
  std::vector<DeviceCall> calls() const {
    std::vector<DeviceCall> out;
    for (const TracedCall& c : trace->calls()) out.push_back(ToDeviceCall(c));
    return out;
  }
  // The drawing calls only (DrawIndexedPrimitive, DrawPrimitiveUP), in order.
  std::vector<DeviceCall> draws() const {
    std::vector<DeviceCall> out;
    for (const TracedCall& c : trace->calls())
      if (c.method == "DrawIndexedPrimitive" || c.method == "DrawPrimitiveUP") out.push_back(ToDeviceCall(c));
    return out;
  }
  // The vertices handed to each DrawPrimitiveUP.
  std::vector<std::vector<uint8_t>> upVertices() const {
    std::vector<std::vector<uint8_t>> out;
    for (const TracedCall& c : trace->calls())
      if (c.method == "DrawPrimitiveUP") out.push_back(c.data);
    return out;
  }

  // A mesh of the given positions (the first 12 bytes of each vertex) and faces.
  ID3DXMesh* makeMesh(const std::vector<P3>& positions, const std::vector<DWORD>& indices,
                      DWORD fvf = D3DFVF_XYZ, DWORD options = D3DXMESH_SYSTEMMEM) {
    ID3DXMesh* mesh = nullptr;
    HRESULT hr =
        D3DXCreateMeshFVF(DWORD(indices.size() / 3), DWORD(positions.size()), options, fvf, device, &mesh);
    EXPECT_EQ(hr, D3D_OK);
    if (FAILED(hr)) return nullptr;
    BYTE* v = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(0, &v), D3D_OK);
    UINT size = D3DXGetFVFVertexSize(fvf);
    for (size_t i = 0; i < positions.size(); ++i) std::memcpy(v + i * size, &positions[i], 12);
    mesh->UnlockVertexBuffer();
    BYTE* ib = nullptr;
    EXPECT_EQ(mesh->LockIndexBuffer(0, &ib), D3D_OK);
    for (size_t i = 0; i < indices.size(); ++i) {
      if (options & D3DXMESH_32BIT)
        reinterpret_cast<DWORD*>(ib)[i] = indices[i];
      else
        reinterpret_cast<WORD*>(ib)[i] = WORD(indices[i]);
    }
    mesh->UnlockIndexBuffer();
    return mesh;
  }

  static std::vector<DWORD> readIndices(ID3DXMesh* mesh) {
    std::vector<DWORD> out(size_t(mesh->GetNumFaces()) * 3);
    BYTE* ib = nullptr;
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib);
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = (mesh->GetOptions() & D3DXMESH_32BIT) ? reinterpret_cast<DWORD*>(ib)[i]
                                                     : reinterpret_cast<WORD*>(ib)[i];
    mesh->UnlockIndexBuffer();
    return out;
  }

  static std::vector<DWORD> readAttributes(ID3DXMesh* mesh) {
    DWORD* a = nullptr;
    mesh->LockAttributeBuffer(D3DLOCK_READONLY, &a);
    std::vector<DWORD> out(a, a + mesh->GetNumFaces());
    mesh->UnlockAttributeBuffer();
    return out;
  }

  static void setAttributes(ID3DXMesh* mesh, const std::vector<DWORD>& ids) {
    DWORD* a = nullptr;
    mesh->LockAttributeBuffer(0, &a);
    std::copy(ids.begin(), ids.end(), a);
    mesh->UnlockAttributeBuffer();
  }

  static ULONG refCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
  }

  std::unique_ptr<HeadlessDevice> headless;
  IDirect3DDevice8* device = nullptr;
  std::unique_ptr<CallTrace> trace;
};

// The unit cube's 8 corners and its 12 triangles, wound consistently (outward normals).
inline std::vector<P3> cubeCorners() {
  return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}
inline std::vector<DWORD> cubeFaces() {
  return {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
          1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
}

}  // namespace zentu::test
