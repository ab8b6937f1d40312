// Optimize and OptimizeInplace on small meshes whose result is known: the attribute sort and its
// remaps, the split vertex, refusals, dropped faces and vertices, the reorders, the adjacency out,
// a failure after faces have moved, and DrawSubset's one call per subset afterwards.
#include <cmath>
#include <string>

#include "platform/d3d8/device_control.h"
#include "tests/mesh/optimize_fixture.h"

namespace zentu::test {
namespace {

// Short names for the optimisation flags.
constexpr DWORD kSort = D3DXMESHOPT_ATTRSORT;
constexpr DWORD kCompact = D3DXMESHOPT_COMPACT;
constexpr DWORD kCache = D3DXMESHOPT_VERTEXCACHE;
constexpr DWORD kStrip = D3DXMESHOPT_STRIPREORDER;
constexpr DWORD kIgnore = D3DXMESHOPT_IGNOREVERTS;

class OptimizeTest : public ::testing::Test {
 protected:
  // A fresh shared memo, so results do not depend on earlier tests.
  void SetUp() override { SharedVertexCacheMemo() = VertexCacheMemo(); }
  // Every mesh and buffer made by the test must be released by the end.
  void TearDown() override {
    EXPECT_EQ(LiveObjects(TalliedKind::Mesh), 0);
    EXPECT_EQ(LiveObjects(TalliedKind::Buffer), 0);
  }
  HeadlessDevice device;
};

// Four separate triangles; faces 0 and 2 carry id 2, faces 1 and 3 id 1.
MeshData Alternating() {
  MeshData d;
  for (int f = 0; f < 4; ++f) {
    // Each face gets three vertices of its own, 12 in all, so sorting can reorder vertices but
    // never needs to split one.
    d.positions.insert(d.positions.end(), {float(f), 0, 0, float(f) + 1, 0, 0, float(f), 1, 0});
    d.indices.insert(d.indices.end(), {DWORD(3 * f), DWORD(3 * f + 1), DWORD(3 * f + 2)});
  }
  d.attributes = {2, 1, 2, 1};
  return d;
}

// Triangles (0, 1, 2) with id 0 and (2, 3, 4) with id 1: vertex 2 is in both.
MeshData SharedCorner() {
  // Positions, indices and attributes, in the order MeshData declares them.
  return {{0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0, 2, 2, 0}, {0, 1, 2, 2, 3, 4}, {0, 1}};
}

std::vector<DWORD> Adjacency(ID3DXMesh* mesh) {
  // Epsilon 0. A failure is recorded with EXPECT, so the vector is still returned.
  std::vector<DWORD> adjacency(size_t(mesh->GetNumFaces()) * 3);
  EXPECT_EQ(mesh->GenerateAdjacency(0, adjacency.data()), D3D_OK);
  return adjacency;
}

std::vector<DWORD> RemapOf(ID3DXBuffer* buffer) {
  // The remap buffer is read as DWORDs, its byte size divided by 4.
  const DWORD* p = static_cast<const DWORD*>(buffer->GetBufferPointer());
  return std::vector<DWORD>(p, p + buffer->GetBufferSize() / 4);
}

TEST_F(OptimizeTest, AlternatingAttributesSortIntoOneRangeEach) {
  for (DWORD options : {DWORD(D3DXMESH_SYSTEMMEM), DWORD(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT)}) {
    SCOPED_TRACE(options);
    Ref<ID3DXMesh> mesh(MakeMesh(device.get(), Alternating(), options));
    Snapshot before = TakeSnapshot(mesh.Get());
    Outputs out;
    out.faceRemap.resize(4);
    Ref<ID3DXBuffer> remap;
    // The attribute sort needs no adjacency.
    ASSERT_EQ(mesh->OptimizeInplace(kSort, nullptr, nullptr, out.faceRemap.data(), remap.Put()), D3D_OK);
    // New face i came from old face `faceRemap[i]`: id 1's faces 1 and 3 first, then id 2's faces
    // 0 and 2, each in source order.
    EXPECT_EQ(out.faceRemap, (std::vector<DWORD>{1, 3, 0, 2}));
    Snapshot after = TakeSnapshot(mesh.Get());
    ASSERT_EQ(after.table.size(), 2u);
    const D3DXATTRIBUTERANGE one = after.table[0], two = after.table[1];
    EXPECT_EQ(
        (std::vector<DWORD>{one.AttribId, one.FaceStart, one.FaceCount, one.VertexStart, one.VertexCount}),
        (std::vector<DWORD>{1, 0, 2, 0, 6}));
    EXPECT_EQ(
        (std::vector<DWORD>{two.AttribId, two.FaceStart, two.FaceCount, two.VertexStart, two.VertexCount}),
        (std::vector<DWORD>{2, 2, 2, 6, 6}));
    out.vertexRemap = RemapOf(remap.Get());
    // New vertex i came from old vertex `vertexRemap[i]`. Face 1's vertices 3 to 5 come first,
    // then face 3's 9 to 11, and so on.
    EXPECT_EQ(out.vertexRemap, (std::vector<DWORD>{3, 4, 5, 9, 10, 11, 0, 1, 2, 6, 7, 8}));
    CheckMoves(before, after, out, kSort, {});

    // One draw per subset over exactly its vertices.
    CallTrace trace;
    device->BeginScene();
    mesh->DrawSubset(1);
    mesh->DrawSubset(2);
    device->EndScene();
    // Arguments are type, minimum index, vertex count, start index and triangle count. Subset 2
    // uses vertices 6 to 11, starts at index 6 (face 2 × 3) and draws 2 triangles.
    EXPECT_EQ(trace.texts("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 6, 0, 2)",
                                        "DrawIndexedPrimitive(4, 6, 6, 6, 2)"}));
  }
}

TEST_F(OptimizeTest, AVertexOfTwoAttributesIsSplit) {
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), SharedCorner()));
  Snapshot before = TakeSnapshot(mesh.Get());
  Outputs out;
  out.faceRemap.resize(2);
  Ref<ID3DXBuffer> remap;
  ASSERT_EQ(mesh->OptimizeInplace(kSort, nullptr, nullptr, out.faceRemap.data(), remap.Put()), D3D_OK);
  // Five vertices plus one copy of vertex 2 for the face with id 1.
  EXPECT_EQ(mesh->GetNumVertices(), 6u);
  out.vertexRemap = RemapOf(remap.Get());
  // The copy comes last among the vertices of id 1, as it was made after them.
  EXPECT_EQ(out.vertexRemap, (std::vector<DWORD>{0, 1, 2, 3, 4, 2}));
  Snapshot after = TakeSnapshot(mesh.Get());
  // Face (2, 3, 4) now uses the copy, 5, in place of vertex 2.
  EXPECT_EQ(after.indices, (std::vector<DWORD>{0, 1, 2, 5, 3, 4}));
  CheckMoves(before, after, out, kSort, {});
}

// A closed fan of 24 triangles with ids 0..11 twice round: the centre needs a copy for each of 11
// more ids, past what a vertex keeps on its short chain of copies, and each rim vertex one.
TEST_F(OptimizeTest, AVertexOfManyAttributesGetsOneCopyPerId) {
  MeshData d;
  // Vertex 0 is the centre. The 24 rim vertices follow, about 15 degrees apart.
  d.positions = {0, 0, 0};
  for (DWORD i = 0; i < 24; ++i)
    d.positions.insert(d.positions.end(), {std::cos(0.2618f * float(i)), std::sin(0.2618f * float(i)), 0});
  for (DWORD f = 0; f < 24; ++f) {
    // Face f joins the centre, rim vertex f + 1 and the next rim vertex, wrapping from 24 back to
    // 1.
    d.indices.insert(d.indices.end(), {0, f + 1, (f + 1) % 24 + 1});
    // Faces f and f + 12 share an id, while neighbouring faces always differ.
    d.attributes.push_back(f % 12);
  }
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), d));
  Snapshot before = TakeSnapshot(mesh.Get());
  Outputs out;
  out.faceRemap.resize(24);
  Ref<ID3DXBuffer> remap;
  ASSERT_EQ(mesh->OptimizeInplace(kSort, nullptr, nullptr, out.faceRemap.data(), remap.Put()), D3D_OK);
  EXPECT_EQ(mesh->GetNumVertices(), 12u + 48u);  // a centre per id, two of each rim vertex
  out.vertexRemap = RemapOf(remap.Get());
  Snapshot after = TakeSnapshot(mesh.Get());
  // Both faces of an id share their own copy of the centre.
  for (DWORD i = 0; i < 24; i += 2) EXPECT_EQ(after.indices[3 * i], after.indices[3 * i + 3]) << "face " << i;
  // The twelve centre copies are the only new vertices taken from old vertex 0.
  EXPECT_EQ(std::count(out.vertexRemap.begin(), out.vertexRemap.end(), 0u), 12);
  CheckMoves(before, after, out, kSort, {});
}

TEST_F(OptimizeTest, IgnoreVertsRefusesToSplitAndSaysWhy) {
  std::vector<std::string> lines;
  // Debug output is captured so the refusal message can be compared.
  setDebugOutputEnabled(true);
  setDebugSink([&](const std::string& line) { lines.push_back(line); });
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), SharedCorner()));
  Snapshot before = TakeSnapshot(mesh.Get());
  // The 7 fill shows that a refused call writes nothing to the face remap.
  std::vector<DWORD> faceRemap(2, 7);
  EXPECT_EQ(mesh->OptimizeInplace(kSort | kIgnore, nullptr, nullptr, faceRemap.data(), nullptr),
            D3DXERR_CANNOTATTRSORT);
  EXPECT_EQ(TakeSnapshot(mesh.Get()), before);
  EXPECT_EQ(faceRemap, (std::vector<DWORD>{7, 7}));
  ID3DXMesh* result = nullptr;
  EXPECT_EQ(mesh->Optimize(kSort | kIgnore, nullptr, nullptr, nullptr, nullptr, &result),
            D3DXERR_CANNOTATTRSORT);
  EXPECT_EQ(result, nullptr);
  setDebugSink(nullptr);
  setDebugOutputEnabled(false);
  const std::string text =
      "ID3DXMeshOptimize: Cannot do AttributeSort because 2 vertex needs to be moved and either IgnoreVerts "
      "or "
      "ShareVB is set";
  // The message appears once per refused call, first from OptimizeInplace and then from Optimize.
  EXPECT_EQ(lines, (std::vector<std::string>{text, text}));
}

TEST_F(OptimizeTest, IgnoreVertsSortsWhenEveryVertexIsInItsRange) {
  // Faces out of order, but each id's vertices already form one block.
  MeshData d = Alternating();
  // Faces 0 and 2 (id 2) now use vertices 6 to 11, and faces 1 and 3 (id 1) use 0 to 5. Each id's
  // vertices are already one block in id order, so sorting moves only faces.
  d.indices = {6, 7, 8, 0, 1, 2, 9, 10, 11, 3, 4, 5};
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), d));
  Snapshot before = TakeSnapshot(mesh.Get());
  Outputs out;
  out.faceRemap.resize(4);
  ASSERT_EQ(mesh->OptimizeInplace(kSort | kIgnore, nullptr, nullptr, out.faceRemap.data(), nullptr), D3D_OK);
  Snapshot after = TakeSnapshot(mesh.Get());
  EXPECT_EQ(after.vertices, before.vertices);
  CheckMoves(before, after, out, kSort | kIgnore, {});
}

TEST_F(OptimizeTest, UnusedFacesAndVerticesAreDropped) {
  // Face 1 is unused; vertex 3 belongs to no face.
  MeshData d{
      {0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 9, 9, 1, 1, 0}, {0, 1, 2, 0xFFFF, 0xFFFF, 0xFFFF, 1, 4, 2}, {0, 0, 0}};
  struct Case {
    const char* name;
    DWORD flags;
  };
  // Face 2 is (1, 4, 2), so vertex 4 is used and survives as new vertex 3.
  const Case cases[] = {{"compact alone", kCompact}, {"attribute sort", kSort}, {"strips", kStrip}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<ID3DXMesh> mesh(MakeMesh(device.get(), d));
    Snapshot before = TakeSnapshot(mesh.Get());
    std::vector<DWORD> adjacency = Adjacency(mesh.Get());
    Outputs out;
    // The 0xABCD fill shows that entry 2 is never written.
    out.faceRemap.assign(3, 0xABCD);
    Ref<ID3DXBuffer> remap;
    ASSERT_EQ(mesh->OptimizeInplace(c.flags, adjacency.data(), nullptr, out.faceRemap.data(), remap.Put()),
              D3D_OK);
    EXPECT_EQ(mesh->GetNumFaces(), 2u);
    EXPECT_EQ(out.faceRemap[2], 0xABCDu);  // one entry fewer than the source had faces
    out.faceRemap.resize(2);
    out.vertexRemap = RemapOf(remap.Get());
    // The remap keeps one entry per source vertex; the fifth is kNone because only four vertices
    // remain.
    ASSERT_EQ(out.vertexRemap.size(), 5u);
    EXPECT_EQ(out.vertexRemap[4], kNone);
    EXPECT_EQ(mesh->GetNumVertices(), 4u);
    CheckMoves(before, TakeSnapshot(mesh.Get()), out, c.flags, {});
    if (c.flags == kCompact) {
      // Compaction keeps the order: faces 0 and 2 stay, vertex 3 goes, and old vertex 4 becomes
      // new 3.
      EXPECT_EQ(out.faceRemap, (std::vector<DWORD>{0, 2}));
      EXPECT_EQ(out.vertexRemap, (std::vector<DWORD>{0, 1, 2, 4, kNone}));
    }
  }
}

TEST_F(OptimizeTest, Refusals) {
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), QuadGrid(4, 2)));
  std::vector<DWORD> adjacency = Adjacency(mesh.Get());
  Snapshot before = TakeSnapshot(mesh.Get());
  std::vector<DWORD> out(adjacency.size());
  struct Case {
    const char* name;
    DWORD flags;
    bool withAdjacency, withAdjacencyOut;
  };
  // Each case must return INVALIDCALL and leave the mesh unchanged. This includes creation options
  // or unknown bits mixed into the flags, and asking for both reorders at once.
  const Case cases[] = {
      {"no flags", 0, true, false},
      {"vertex cache without adjacency", kCache, false, false},
      {"strips without adjacency", kStrip, false, false},
      {"both reorders", kCache | kStrip, true, false},
      {"adjacency out without adjacency in", kSort, false, true},
      {"a creation option", kSort | D3DXMESH_SYSTEMMEM, true, false},
      {"an unknown bit", kSort | 0x20000000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mesh->OptimizeInplace(c.flags, c.withAdjacency ? adjacency.data() : nullptr,
                                    c.withAdjacencyOut ? out.data() : nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeSnapshot(mesh.Get()), before);
  }
  ID3DXMesh* result = nullptr;
  // Optimize refuses index-size and write-only creation options, a cache reorder without
  // adjacency, a creation option with no optimisation flag, and a null result pointer.
  EXPECT_EQ(mesh->Optimize(kSort | D3DXMESH_32BIT, nullptr, nullptr, nullptr, nullptr, &result),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->Optimize(kSort | D3DXMESH_IB_WRITEONLY, nullptr, nullptr, nullptr, nullptr, &result),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->Optimize(kCache, nullptr, nullptr, nullptr, nullptr, &result), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->Optimize(D3DXMESH_MANAGED, nullptr, nullptr, nullptr, nullptr, &result),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->Optimize(kSort, nullptr, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  // No refused call wrote a mesh to `result`.
  EXPECT_EQ(result, nullptr);

  // A vertex buffer created write-only cannot be read, so both entries refuse.
  Ref<ID3DXMesh> writeOnly(MakeMesh(device.get(), QuadGrid(4, 2), D3DXMESH_MANAGED | D3DXMESH_VB_WRITEONLY));
  EXPECT_EQ(writeOnly->OptimizeInplace(kSort, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(writeOnly->Optimize(kSort, nullptr, nullptr, nullptr, nullptr, &result), D3DERR_INVALIDCALL);
}

TEST_F(OptimizeTest, WithoutAVertexCacheTheCacheOrderIsTheStripOrder) {
  MeshData d = QuadGrid(6, 3);
  std::vector<DWORD> orders[2];
  for (int i = 0; i < 2; ++i) {
    Ref<ID3DXMesh> mesh(MakeMesh(device.get(), d));
    // Cache size 0 for both runs: run 0 reorders for the cache, run 1 for strips.
    AsMesh(mesh.Get())->vertexCacheSize = 0;
    std::vector<DWORD> adjacency = Adjacency(mesh.Get());
    orders[i].resize(mesh->GetNumFaces());
    ASSERT_EQ(
        mesh->OptimizeInplace(i ? kStrip : kCache, adjacency.data(), nullptr, orders[i].data(), nullptr),
        D3D_OK);
  }
  EXPECT_EQ(orders[0], orders[1]);

  // With a cache the order is another one.
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), d));
  std::vector<DWORD> adjacency = Adjacency(mesh.Get()), cached(mesh->GetNumFaces());
  ASSERT_EQ(mesh->OptimizeInplace(kCache, adjacency.data(), nullptr, cached.data(), nullptr), D3D_OK);
  // With the default cache the order differs from the strip order.
  EXPECT_NE(cached, orders[1]);
}

TEST_F(OptimizeTest, StripOrderFollowsNeighbours) {
  // A single row of quads is a path 1-0-3-2-5-4 of faces: the strip runs from its first end.
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), QuadGrid(3, 1)));
  std::vector<DWORD> adjacency = Adjacency(mesh.Get()), order(6);
  ASSERT_EQ(mesh->OptimizeInplace(kStrip, adjacency.data(), nullptr, order.data(), nullptr), D3D_OK);
  EXPECT_EQ(order, (std::vector<DWORD>{1, 0, 3, 2, 5, 4}));
}

TEST_F(OptimizeTest, AdjacencyOutInPlaceEqualsSeparate) {
  MeshData d = QuadGrid(5, 4);
  // Every third face has id 1 and the rest id 0, so the sort really moves faces.
  d.attributes.assign(d.attributes.size(), 0);
  for (size_t f = 0; f < d.attributes.size(); f += 3) d.attributes[f] = 1;
  for (DWORD flags : {kSort, kCache, kStrip, kCompact}) {
    SCOPED_TRACE(flags);
    Ref<ID3DXMesh> a(MakeMesh(device.get(), d)), b(MakeMesh(device.get(), d));
    // `shared` is passed as both adjacency in and adjacency out.
    std::vector<DWORD> in = Adjacency(a.Get()), separate(in.size()), shared = in;
    ASSERT_EQ(a->OptimizeInplace(flags, in.data(), separate.data(), nullptr, nullptr), D3D_OK);
    ASSERT_EQ(b->OptimizeInplace(flags, shared.data(), shared.data(), nullptr, nullptr), D3D_OK);
    // Only the entries for the remaining faces are compared.
    shared.resize(size_t(b->GetNumFaces()) * 3);
    separate.resize(size_t(a->GetNumFaces()) * 3);
    EXPECT_EQ(shared, separate);
  }
}

TEST_F(OptimizeTest, OptimizeLeavesTheSourceAndSharesItsBufferOnRequest) {
  Ref<ID3DXMesh> mesh(MakeMesh(device.get(), Alternating()));
  Snapshot before = TakeSnapshot(mesh.Get());
  Ref<ID3DXMesh> result;
  Outputs out;
  out.faceRemap.resize(4);
  Ref<ID3DXBuffer> remap;
  ASSERT_EQ(mesh->Optimize(kSort | D3DXMESH_MANAGED, nullptr, nullptr, out.faceRemap.data(), remap.Put(),
                           result.Put()),
            D3D_OK);
  EXPECT_EQ(TakeSnapshot(mesh.Get()), before);
  // The result's options are exactly the creation flags passed with the optimisation flags.
  EXPECT_EQ(result->GetOptions(), DWORD(D3DXMESH_MANAGED));
  out.vertexRemap = RemapOf(remap.Get());
  CheckMoves(before, TakeSnapshot(result.Get()), out, kSort, {});

  // Sharing: faces move, vertices stay, and both meshes hold one buffer.
  MeshData sorted = Alternating();
  // The same face order as in IgnoreVertsSortsWhenEveryVertexIsInItsRange: each id's vertices
  // already form one block.
  sorted.indices = {6, 7, 8, 0, 1, 2, 9, 10, 11, 3, 4, 5};
  Ref<ID3DXMesh> source(MakeMesh(device.get(), sorted));
  Ref<ID3DXMesh> shared;
  // Sharing the vertex buffer is allowed only when no vertex has to move.
  ASSERT_EQ(source->Optimize(kSort | D3DXMESH_VB_SHARE, nullptr, nullptr, nullptr, nullptr, shared.Put()),
            D3D_OK);
  Ref<IDirect3DVertexBuffer8> a, b;
  source->GetVertexBuffer(a.Put());
  shared->GetVertexBuffer(b.Put());
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_TRUE(AsMesh(source.Get())->state & MESHSTATE_SHARED_VB);
  // An in-place sort of the sharing source still succeeds, and since no vertex moves both meshes
  // see the same vertices.
  EXPECT_EQ(source->OptimizeInplace(kSort, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(TakeSnapshot(source.Get()).vertices, TakeSnapshot(shared.Get()).vertices);
  Ref<ID3DXMesh> refused;
  // SharedCorner needs a split, so sharing is refused. The temporary Ref releases the mesh at the
  // end of the statement.
  EXPECT_EQ(Ref<ID3DXMesh>(MakeMesh(device.get(), SharedCorner()))
                ->Optimize(kSort | D3DXMESH_VB_SHARE, nullptr, nullptr, nullptr, nullptr, refused.Put()),
            D3DXERR_CANNOTATTRSORT);
}

// A vertex buffer that refuses writable locks (or, with `refuseAll`, every lock), to make the
// optimiser fail after it moved faces.
class ReadOnlyVertexBuffer final : public IDirect3DVertexBuffer8 {
 public:
  // Takes over one reference to `inner`, which the destructor releases.
  explicit ReadOnlyVertexBuffer(IDirect3DVertexBuffer8* inner) : inner_(inner) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return inner_->QueryInterface(riid, ppv); }
  // Counts its own references, not the inner buffer's; the count starts at 1.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetDevice(IDirect3DDevice8** d) override { return inner_->GetDevice(d); }
  HRESULT SetPrivateData(REFGUID g, const void* p, DWORD s, DWORD f) override {
    return inner_->SetPrivateData(g, p, s, f);
  }
  HRESULT GetPrivateData(REFGUID g, void* p, DWORD* s) override { return inner_->GetPrivateData(g, p, s); }
  HRESULT FreePrivateData(REFGUID g) override { return inner_->FreePrivateData(g); }
  DWORD SetPriority(DWORD p) override { return inner_->SetPriority(p); }
  DWORD GetPriority() override { return inner_->GetPriority(); }
  void PreLoad() override { inner_->PreLoad(); }
  D3DRESOURCETYPE GetType() override { return inner_->GetType(); }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    // Only read-only locks reach the real buffer, and with `refuseAll` not even those.
    if (refuseAll || !(flags & D3DLOCK_READONLY)) return D3DERR_INVALIDCALL;
    return inner_->Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return inner_->Unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override { return inner_->GetDesc(desc); }
  bool refuseAll = false;

 private:
  // The destructor is private, so only the final Release deletes the wrapper.
  ~ReadOnlyVertexBuffer() { inner_->Release(); }
  IDirect3DVertexBuffer8* inner_;
  ULONG refs_ = 1;
};

TEST_F(OptimizeTest, AFailureAfterFacesMovedLeavesTheMeshAsItWas) {
  struct Case {
    const char* name;
    MeshData data;
    DWORD flags;
    bool withTable;
    bool refuseAll;  // the source vertices cannot be read either: fails after the buffer has grown
  };
  MeshData columns = QuadGrid(4, 3);  // two ids in alternate columns: the vertices between them split
  // Faces come in pairs per quad: f / 2 % 2 gives pairs 0 and 1 id 0, pairs 2 and 3 id 1, and so
  // on.
  for (size_t f = 0; f < columns.attributes.size(); ++f) columns.attributes[f] = DWORD(f / 2 % 2);
  const Case cases[] = {{"attribute sort", Alternating(), kSort, false, false},
                        {"vertex cache", QuadGrid(4, 3), kCache, true, false},
                        {"strips", QuadGrid(4, 3), kStrip, true, false},
                        {"split, attribute sort", SharedCorner(), kSort, false, true},
                        {"split, vertex cache", columns, kCache, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<ID3DXMesh> mesh(MakeMesh(device.get(), c.data));
    if (c.withTable) {
      // These cases get an attribute table first, to check that it survives the failure.
      ASSERT_EQ(mesh->OptimizeInplace(kSort, nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    std::vector<DWORD> adjacency = Adjacency(mesh.Get());
    Snapshot before = TakeSnapshot(mesh.Get());
    Mesh* m = AsMesh(mesh.Get());
    // The wrapper takes over the mesh's reference to the real buffer. `held` owns the wrapper's
    // initial reference, and the AddRef gives the mesh its own, so the mesh's release and `held`'s
    // release balance.
    auto* wrapper = new ReadOnlyVertexBuffer(m->vertexBuffer);
    m->vertexBuffer = wrapper;
    Ref<IDirect3DVertexBuffer8> held(wrapper);
    wrapper->AddRef();
    wrapper->refuseAll = c.refuseAll;
    std::vector<DWORD> faceRemap(before.numFaces, 7);
    // Writing the moved vertices needs a writable lock, which the wrapper refuses.
    EXPECT_EQ(mesh->OptimizeInplace(c.flags, adjacency.data(), nullptr, faceRemap.data(), nullptr),
              D3DERR_INVALIDCALL);
    // Read-only locks are allowed again so the snapshot can read the buffer.
    wrapper->refuseAll = false;
    // The failed call must not have replaced or dropped the vertex buffer.
    EXPECT_EQ(m->vertexBuffer, wrapper);
    EXPECT_EQ(TakeSnapshot(mesh.Get()), before);
    // The attribute table is present afterwards only if it existed before.
    EXPECT_EQ(m->HasAttributeTable(), c.withTable);
    EXPECT_EQ(faceRemap, std::vector<DWORD>(before.numFaces, 7));
  }
}

}  // namespace
}  // namespace zentu::test
