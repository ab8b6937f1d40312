// The mesh object: creation and its refusals, pools and usages, interface queries, the attribute
// table, DrawSubset's call patterns on both paths, the device queries of resizing, Validate.
#include "tests/mesh/mesh_fixture.h"

namespace zentu::test {
namespace {

// Fixture with two helpers: one builds a small mesh whose faces all reuse the same three vertices,
// and the other plants an attribute table straight into the implementation object.
class MeshObject : public MeshTest {
 protected:
  // A mesh of `faces` triangles (0,1,2) over 3 vertices with the given attribute ids.
  ID3DXMesh* meshWithAttributes(const std::vector<DWORD>& ids, DWORD options = D3DXMESH_SYSTEMMEM) {
    // One face (0,1,2) is appended per id, so the mesh has ids.size() faces; {1,1,1,0,2,1} gives
    // six faces and 18 indices.
    std::vector<DWORD> indices;
    for (size_t i = 0; i < ids.size(); ++i) indices.insert(indices.end(), {0, 1, 2});
    // With D3DFVF_XYZ each vertex is 12 bytes, and every face spans vertices 0 to 2, which is why
    // the draws below expect a minimum index of 0 and a count of 3.
    ID3DXMesh* mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, indices, D3DFVF_XYZ, options);
    setAttributes(mesh, ids);
    return mesh;
  }
  // Writes the entries and sets the table flag directly, without Optimize, so a test can supply
  // any table, including one that disagrees with the attribute buffer or the vertex count.
  static void setTable(ID3DXMesh* mesh, const std::vector<D3DXATTRIBUTERANGE>& table) {
    Mesh* m = AsMesh(mesh);
    m->attributeTable = table;
    // Or-ing in the flag keeps the mesh's other state bits; the assignment above alone leaves the
    // flag as it was.
    m->state |= MESHSTATE_ATTRIBUTE_TABLE;
  }
};

TEST_F(MeshObject, CreationRefusals) {
  struct Case {
    const char* name;
    DWORD faces, vertices, options, fvf;
    bool nullDevice;
    HRESULT result;
  };
  // The 16-bit limits sit just under the index range: 65 535 faces or 65 535 vertices are refused,
  // 65 534 of each are accepted, and the 32-bit flag lifts the face limit.
  const Case cases[] = {
      {"vertex buffer sharing", 1, 3, D3DXMESH_VB_SHARE, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"hardware only", 1, 3, D3DXMESH_USEHWONLY, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"unknown option", 1, 3, 0x20000, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"format 0", 1, 3, 0, 0, false, D3DERR_INVALIDCALL},
      {"format bit 0", 1, 3, 0, D3DFVF_XYZ | 1, false, D3DERR_INVALIDCALL},
      {"transformed positions", 1, 3, 0, D3DFVF_XYZRHW, false, D3DERR_INVALIDCALL},
      {"no faces", 0, 3, 0, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"no vertices", 1, 0, 0, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"no device", 1, 3, 0, D3DFVF_XYZ, true, D3DERR_INVALIDCALL},
      {"16-bit 65 536 faces", 65536, 3, 0, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"16-bit 65 535 faces", 65535, 3, 0, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"16-bit 65 535 vertices", 1, 65535, 0, D3DFVF_XYZ, false, D3DERR_INVALIDCALL},
      {"16-bit 65 534 faces and vertices", 65534, 65534, 0, D3DFVF_XYZ, false, D3D_OK},
      {"32-bit 70 000 faces", 70000, 3, D3DXMESH_32BIT, D3DFVF_XYZ, false, D3D_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-null starting value; it is read only after a successful call has written it.
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
    HRESULT hr =
        D3DXCreateMeshFVF(c.faces, c.vertices, c.options, c.fvf, c.nullDevice ? nullptr : device, &mesh);
    EXPECT_EQ(hr, c.result);
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(mesh->GetNumFaces(), c.faces);
      EXPECT_EQ(mesh->GetNumVertices(), c.vertices);
      EXPECT_EQ(refCount(device), 2u);  // the test's and the mesh's
      // Exactly one buffer of each kind is alive, so creation made one vertex and one index buffer
      // and the previous case's mesh freed its own.
      EXPECT_EQ(liveObjectCount(ObjectClass::kVertexBuffer), 1u);
      EXPECT_EQ(liveObjectCount(ObjectClass::kIndexBuffer), 1u);
      // Release must reach 0 so this mesh's buffers are gone before the next case counts them.
      EXPECT_EQ(mesh->Release(), 0u);
    }
  }
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, device, nullptr), D3DERR_INVALIDCALL);
  // Back to the test's own reference: no refused call kept a hold on the device, and no released
  // mesh did either.
  EXPECT_EQ(refCount(device), 1u);
}

TEST_F(MeshObject, PoolsAndUsagesFromOptions) {
  struct Case {
    const char* name;
    DWORD options;
    D3DPOOL vbPool, ibPool;
    DWORD vbUsage, ibUsage;
  };
  // With both managed and system-memory bits on the vertex buffer, system memory wins, while the
  // index buffer follows only its own IB flag; options that name both buffers give the same usage
  // to each.
  const Case cases[] = {
      {"system memory", D3DXMESH_SYSTEMMEM, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM, 0, 0},
      {"default", 0, D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, 0, 0},
      {"system memory wins over managed", D3DXMESH_VB_MANAGED | D3DXMESH_VB_SYSTEMMEM | D3DXMESH_IB_MANAGED,
       D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, 0, 0},
      {"write-only and dynamic", D3DXMESH_VB_WRITEONLY | D3DXMESH_IB_DYNAMIC, D3DPOOL_DEFAULT,
       D3DPOOL_DEFAULT, D3DUSAGE_WRITEONLY, D3DUSAGE_DYNAMIC},
      {"both-buffer usages", D3DXMESH_DONOTCLIP | D3DXMESH_POINTS | D3DXMESH_NPATCHES | D3DXMESH_RTPATCHES,
       D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, 0x1E0, 0x1E0},
      {"software processing", D3DXMESH_VB_SOFTWAREPROCESSING, D3DPOOL_DEFAULT, D3DPOOL_DEFAULT,
       D3DUSAGE_SOFTWAREPROCESSING, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(2, 4, c.options, D3DFVF_XYZ | D3DFVF_NORMAL, device, &mesh), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(mesh->GetVertexBuffer(&vb), D3D_OK);
    ASSERT_EQ(mesh->GetIndexBuffer(&ib), D3D_OK);
    D3DVERTEXBUFFER_DESC vd;
    D3DINDEXBUFFER_DESC id;
    vb->GetDesc(&vd);
    ib->GetDesc(&id);
    EXPECT_EQ(vd.Pool, c.vbPool);
    EXPECT_EQ(id.Pool, c.ibPool);
    EXPECT_EQ(vd.Usage, c.vbUsage);
    EXPECT_EQ(id.Usage, c.ibUsage);
    // Four vertices of 24 bytes each: 12 for the position and 12 for the normal.
    EXPECT_EQ(vd.Size, 4u * 24);
    EXPECT_EQ(vd.FVF, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
    // Two faces of three 16-bit indices make 12 bytes, since no case sets D3DXMESH_32BIT.
    EXPECT_EQ(id.Size, 2u * 3 * 2);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    // One reference is held by the mesh and one was added by GetVertexBuffer; the Release below
    // gives it back.
    EXPECT_EQ(refCount(vb), 2u);
    vb->Release();
    ib->Release();
    mesh->Release();
  }
}

TEST_F(MeshObject, InterfacesAndCounts) {
  ID3DXMesh* mesh = meshWithAttributes({0});
  void* out = nullptr;
  // A successful QueryInterface adds a reference, hence the count of 2 and the Release after each
  // successful query.
  EXPECT_EQ(mesh->QueryInterface(IID_ID3DXBaseMesh, &out), D3D_OK);
  EXPECT_EQ(out, static_cast<ID3DXBaseMesh*>(mesh));
  EXPECT_EQ(refCount(mesh), 2u);
  mesh->Release();
  EXPECT_EQ(mesh->QueryInterface(IID_ID3DXMesh, &out), D3D_OK);
  mesh->Release();
  // An unsupported interface gives E_NOINTERFACE and writes null through the out pointer.
  EXPECT_EQ(mesh->QueryInterface(IID_ID3DXBuffer, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  IDirect3DDevice8* got = nullptr;
  // GetDevice hands out a counted reference, which is released at once so the fixture's device
  // count stays unchanged.
  EXPECT_EQ(mesh->GetDevice(&got), D3D_OK);
  EXPECT_EQ(got, device);
  got->Release();
  EXPECT_EQ(mesh->GetDevice(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->GetVertexBuffer(nullptr), D3DERR_INVALIDCALL);
  DWORD decl[MAX_FVF_DECL_SIZE];
  EXPECT_EQ(mesh->GetDeclaration(decl), D3D_OK);
  // The declaration is built from the mesh's FVF; only the token at index 1 is compared.
  EXPECT_EQ(decl[1], 0x40020000u);
  EXPECT_EQ(mesh->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // The failed Optimize and the balanced queries leave the count at its starting 1.
  EXPECT_EQ(refCount(mesh), 1u);
  mesh->Release();
}

TEST_F(MeshObject, AttributeTableLocking) {
  ID3DXMesh* mesh = meshWithAttributes({0, 0});
  // One entry: id 0, faces 0 and 1, vertices 0 to 2.
  setTable(mesh, {{0, 0, 2, 0, 3}});
  // Seeded with 7 so the check shows that the call overwrote it.
  DWORD size = 7;
  D3DXATTRIBUTERANGE table[1] = {};
  EXPECT_EQ(mesh->GetAttributeTable(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, 1u);
  // A null size pointer is accepted when an array is given; the one-slot array fits the single
  // entry.
  EXPECT_EQ(mesh->GetAttributeTable(table, nullptr), D3D_OK);
  EXPECT_EQ(table[0].FaceCount, 2u);
  DWORD* ids = nullptr;
  // A read-only lock keeps the table in place.
  EXPECT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &ids), D3D_OK);
  mesh->GetAttributeTable(nullptr, &size);
  EXPECT_EQ(size, 1u);
  // A writable lock (flags 0) discards the table, so its size reads 0 afterwards.
  EXPECT_EQ(mesh->LockAttributeBuffer(0, &ids), D3D_OK);
  mesh->GetAttributeTable(nullptr, &size);
  EXPECT_EQ(size, 0u);
  mesh->Release();
}

using Calls = std::vector<DeviceCall>;
// Builds the expected triangle-list call from the minimum index, the vertex count, the start index
// (face × 3) and the primitive count.
DeviceCall dip(UINT minIndex, UINT numVertices, UINT start, UINT count) {
  return {"DrawIndexedPrimitive", {D3DPT_TRIANGLELIST, minIndex, numVertices, start, count}};
}

TEST_F(MeshObject, DrawSubsetWithoutTableDrawsRuns) {
  ID3DXMesh* mesh = meshWithAttributes({1, 1, 1, 0, 2, 1});
  struct Case {
    DWORD id;
    Calls calls;
  };
  // Without a table every run of consecutive faces carrying the id is drawn: id 1 gives faces 0–2
  // (start 0, 3 triangles) and face 5 (start 15, 1 triangle); id 0 gives face 3 (start 9); id 7
  // matches nothing, draws nothing and still succeeds.
  const Case cases[] = {
      {1, {dip(0, 3, 0, 3), dip(0, 3, 15, 1)}},
      {0, {dip(0, 3, 9, 1)}},
      {7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Clearing the trace keeps each case's calls apart.
    trace->clear();
    EXPECT_EQ(mesh->DrawSubset(c.id), D3D_OK);
    EXPECT_EQ(draws(), c.calls);
    const auto traced = calls();
    // Even the id that draws nothing first sets the FVF and binds stream 0 with its 12-byte
    // stride.
    ASSERT_GE(traced.size(), 3u);
    EXPECT_EQ(traced[0], (DeviceCall{"SetVertexShader", {D3DFVF_XYZ}}));
    EXPECT_EQ(traced[1], (DeviceCall{"SetStreamSource", {0, 12}}));
  }
  // Drawing took no lasting reference on the mesh.
  EXPECT_EQ(refCount(mesh), 1u);
  mesh->Release();
}

TEST_F(MeshObject, DrawSubsetWithTable) {
  ID3DXMesh* mesh = meshWithAttributes({0, 0, 0, 0, 2, 2, 2});
  struct Case {
    const char* name;
    std::vector<D3DXATTRIBUTERANGE> table;
    DWORD id;
    Calls calls;
  };
  // With a table the draw comes from the matching entry alone. For "found by scan", minimum index
  // 10 and count 9 are VertexStart and VertexCount, start 12 is FaceStart 4 × 3 and 3 is
  // FaceCount, even though these exceed the three real vertices. An entry with no faces, or no
  // entry at all, draws nothing and succeeds.
  const std::vector<Case> cases = {
      {"found by scan", {{2, 4, 3, 10, 9}}, 2, {dip(10, 9, 12, 3)}},
      {"fast case at its own index",
       {{0, 0, 4, 0, 3}, {1, 4, 0, 0, 0}, {2, 4, 3, 1, 2}},
       2,
       {dip(1, 2, 12, 3)}},
      {"empty entry", {{0, 0, 4, 0, 3}, {1, 4, 0, 0, 0}}, 1, {}},
      {"no entry", {{0, 0, 4, 0, 3}}, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is swapped for each case while the attribute buffer stays the same.
    setTable(mesh, c.table);
    trace->clear();
    EXPECT_EQ(mesh->DrawSubset(c.id), D3D_OK);
    EXPECT_EQ(draws(), c.calls);
  }
  mesh->Release();
}

// Fixture on the "index16" device profile, under which the 32-bit mesh below takes the software
// draw path.
class Index16Device : public MeshObject {
  const char* profile() const override { return "index16"; }
};

TEST_F(Index16Device, ThirtyTwoBitMeshDrawsTriangleByTriangle) {
  std::vector<P3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  // The third face uses index 9 against only four vertices.
  ID3DXMesh* mesh =
      makeMesh(positions, {0, 1, 2, 2, 1, 3, 0, 1, 9}, D3DFVF_XYZ, D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT);
  setAttributes(mesh, {4, 4, 4});
  // The flag is set at creation, before any draw.
  EXPECT_TRUE(AsMesh(mesh)->state & MESHSTATE_SOFTWARE_DRAW);
  EXPECT_EQ(mesh->DrawSubset(4), D3D_OK);
  // The face with an index past the vertices is not drawn.
  Calls up = {{"DrawPrimitiveUP", {D3DPT_TRIANGLELIST, 1, 12}},
              {"DrawPrimitiveUP", {D3DPT_TRIANGLELIST, 1, 12}}};
  // Each remaining face is drawn as one DrawPrimitiveUP of a single triangle with a 12-byte
  // stride.
  EXPECT_EQ(draws(), up);
  ASSERT_EQ(upVertices().size(), 2u);
  // The second call carries face 1's corners 2, 1, 3 copied out as 36 bytes, three 12-byte
  // positions.
  std::vector<uint8_t> second(36);
  std::memcpy(&second[0], &positions[2], 12);
  std::memcpy(&second[12], &positions[1], 12);
  std::memcpy(&second[24], &positions[3], 12);
  EXPECT_EQ(upVertices()[1], second);
  trace->clear();
  // An entry for id 4 covering only face 1 narrows the software path to a single draw.
  setTable(mesh, {{4, 1, 1, 0, 4}});
  EXPECT_EQ(mesh->DrawSubset(4), D3D_OK);
  EXPECT_EQ(draws().size(), 1u);
  // The index buffer is not left locked after a software draw.
  EXPECT_EQ(AsMesh(mesh)->lockedIndices, nullptr);
  mesh->Release();
  // A 16-bit mesh on the same device still draws in hardware.
  ID3DXMesh* narrow = meshWithAttributes({0});
  trace->clear();
  narrow->DrawSubset(0);
  EXPECT_EQ(draws(), (Calls{dip(0, 3, 0, 1)}));
  narrow->Release();
}

TEST_F(MeshObject, VertexCacheAnswers) {
  struct Case {
    const char* name;
    const char* profile;
    DWORD size, magic;
  };
  // When the query is unavailable or fails, the mesh gets the same pair, 12 and 7; the vendor and
  // strip-ordering profiles yield 0 and 0.
  const Case cases[] = {
      {"record", "default", 24, 8},
      {"not available", "novcache", 12, 7},
      {"call fails", "vcachefails", 12, 7},
      {"vendor device", "vendor1002", 0, 0},
      {"strip ordering", "vcachestrips", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the shared memo makes each case query its own device afresh instead of reusing the
    // previous profile's answer.
    SharedVertexCacheMemo() = VertexCacheMemo();
    // A separate device and trace keep the fixture's device and trace out of these counts.
    HeadlessDevice other(c.profile);
    CallTrace otherTrace;
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, other.get(), &mesh), D3D_OK);
    EXPECT_EQ(AsMesh(mesh)->vertexCacheSize, c.size);
    EXPECT_EQ(AsMesh(mesh)->vertexCacheMagic, c.magic);
    ID3DXMesh* second = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, other.get(), &second), D3D_OK);
    EXPECT_LE(otherTrace.texts("GetInfo").size(), 1u);  // remembered for the device
    EXPECT_EQ(AsMesh(second)->vertexCacheSize, c.size);
    second->Release();
    mesh->Release();
    // Both meshes gave back their device references.
    EXPECT_EQ(refCount(other.get()), 1u);
  }
}

TEST_F(MeshObject, ResizeKeepsContentsAndZeroesTheRest) {
  ID3DXMesh* mesh = makeMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2});
  setAttributes(mesh, {6});
  Mesh* m = AsMesh(mesh);
  // Grows the mesh to 3 faces and 5 vertices.
  ASSERT_EQ(m->Resize(3, 5), D3D_OK);
  // The original face keeps its indices; the two new faces are all zeros, and so are their
  // attribute ids.
  EXPECT_EQ(readIndices(mesh), (std::vector<DWORD>{0, 1, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(readAttributes(mesh), (std::vector<DWORD>{6, 0, 0}));
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
  float last[3], first[3];
  // Despite its name, `first` reads vertex 2 at offset 24, whose z of 9 was kept; `last` reads
  // vertex 4 at offset 48, which is new and zeroed.
  std::memcpy(first, v + 24, 12);
  std::memcpy(last, v + 4 * 12, 12);
  mesh->UnlockVertexBuffer();
  EXPECT_EQ(first[2], 9.0f);
  EXPECT_EQ(last[0], 0.0f);
  ASSERT_EQ(m->Resize(1, 2), D3D_OK);  // buffers never shrink
  // The capacity stays at 3 while the reported face count drops to 1.
  EXPECT_EQ(m->faceCapacity, 3u);
  EXPECT_EQ(mesh->GetNumFaces(), 1u);
  // 0xFFFF faces is refused for this 16-bit mesh, matching the creation limit.
  EXPECT_EQ(m->Resize(0xFFFF, 1), D3DERR_INVALIDCALL);
  // The mesh still holds exactly one device reference after the resizes.
  EXPECT_EQ(refCount(device), 2u);
  EXPECT_EQ(liveObjectCount(ObjectClass::kVertexBuffer), 1u) << "the old buffers were released";
  EXPECT_EQ(liveObjectCount(ObjectClass::kIndexBuffer), 1u) << "the old buffers were released";
  mesh->Release();
}

TEST_F(MeshObject, Validate) {
  ID3DXMesh* mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0xFFFF, 0xFFFF, 0xFFFF});
  Mesh* m = AsMesh(mesh);
  // A face whose three indices are all 0xFFFF counts as unused and passes.
  EXPECT_TRUE(m->Validate(nullptr));
  // A given array is checked in place of the mesh's indices, and a face with only some corners at
  // 0xFFFF fails.
  const WORD partly[6] = {0, 1, 2, 0xFFFF, 1, 0xFFFF};
  EXPECT_FALSE(m->Validate(partly));
  setAttributes(mesh, {0, 1});
  setTable(mesh, {{0, 0, 2, 0, 3}});
  // The entry claims both faces for id 0 while face 1 carries id 1.
  EXPECT_FALSE(m->Validate(nullptr));
  // Entries that match each face's id pass.
  setTable(mesh, {{0, 0, 1, 0, 3}, {1, 1, 1, 0, 3}});
  EXPECT_TRUE(m->Validate(nullptr));
  mesh->Release();
}

}  // namespace
}  // namespace zentu::test
