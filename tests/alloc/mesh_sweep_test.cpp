// Allocation failures in the mesh operations and the .x loader: every allocation of each call made
// to fail in turn; the call returns E_OUTOFMEMORY, throws nothing, keeps no memory or object and
// leaves its mesh (and the arrays it writes) as they were.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/alloc/sweep.h"
#include "tests/platform/xfile/xfile_writer.h"
#include "tests/support/headless_device.h"
#include "zentu/dxfile.h"

namespace zentu::test {
namespace {

// Position, normal and one 2D texture coordinate make 8 floats, or 32 bytes, per vertex. This
// matches the Vertex struct that MakeGrid copies into the buffer byte for byte.
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kStamp = 0xA5A5A5A5;  // fills the caller's arrays, to see whether a failure wrote them

// Everything a mesh holds, to compare before and after a failed call.
struct MeshContents {
  // Raw bytes of each buffer plus the mesh's counts and flags. Vertices and indices stay bytes, so
  // one comparison works for both index widths.
  std::vector<BYTE> vertices, indices;
  std::vector<DWORD> attributes;
  std::vector<D3DXATTRIBUTERANGE> table;
  DWORD faces = 0, vertexCount = 0, options = 0, fvf = 0;

  // Attribute ranges are compared byte for byte. The empty check keeps memcmp from being handed
  // the data() of an empty vector.
  bool operator==(const MeshContents& o) const {
    return vertices == o.vertices && indices == o.indices && attributes == o.attributes && faces == o.faces &&
           vertexCount == o.vertexCount && options == o.options && fvf == o.fvf &&
           table.size() == o.table.size() &&
           (table.empty() ||
            std::memcmp(table.data(), o.table.data(), table.size() * sizeof(D3DXATTRIBUTERANGE)) == 0);
  }
};

// Each buffer is locked read-only and copied. A lock that fails leaves its vector empty. Vertex
// bytes are count × FVF size (50 × 32 = 1600 for the grid); index bytes are faces × 3 × 2 or 4 (72
// faces of 16-bit indices = 432).
MeshContents ContentsOf(ID3DXMesh* mesh) {
  MeshContents c;
  c.faces = mesh->GetNumFaces();
  c.vertexCount = mesh->GetNumVertices();
  c.options = mesh->GetOptions();
  c.fvf = mesh->GetFVF();
  BYTE* p = nullptr;
  if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &p))) {
    c.vertices.assign(p, p + size_t(c.vertexCount) * D3DXGetFVFVertexSize(c.fvf));
    mesh->UnlockVertexBuffer();
  }
  if (SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &p))) {
    c.indices.assign(p, p + size_t(c.faces) * 3 * ((c.options & D3DXMESH_32BIT) ? 4 : 2));
    mesh->UnlockIndexBuffer();
  }
  DWORD* ids = nullptr;
  if (SUCCEEDED(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &ids))) {
    c.attributes.assign(ids, ids + c.faces);
    mesh->UnlockAttributeBuffer();
  }
  // Two calls: the first, with a null array, only asks how many ranges there are. The second fills
  // the resized vector when there is at least one.
  DWORD size = 0;
  mesh->GetAttributeTable(nullptr, &size);
  c.table.resize(size);
  if (size) mesh->GetAttributeTable(c.table.data(), &size);
  return c;
}

// Each test gets its own headless device. TearDown then checks that nothing the test made outlived
// it.
class MeshSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = std::make_unique<HeadlessDevice>();
    device = headless->get();
    ASSERT_NE(device, nullptr);
  }
  // The device is destroyed before the counts are checked, so objects it holds are gone. Any mesh
  // or buffer a failed or successful call left behind shows up as a nonzero tally.
  void TearDown() override {
    headless.reset();
    EXPECT_EQ(liveObjectCount(), 0u) << liveObjectReport();
    EXPECT_EQ(LiveObjects(TalliedKind::Mesh), 0);
    EXPECT_EQ(LiveObjects(TalliedKind::Buffer), 0);
  }

  // A 6 × 6 grid of quads (72 faces, 49 vertices) in two attribute groups, with normals and
  // texture coordinates, optionally with 32-bit indices; vertices of the middle column are doubled
  // so point representatives have something to join.
  ID3DXMesh* MakeGrid(DWORD options = D3DXMESH_SYSTEMMEM) {
    // kSide vertices per row and column: 7 × 7 = 49 grid vertices for 6 × 6 cells.
    constexpr int kCells = 6, kSide = kCells + 1;
    struct Vertex {
      float x, y, z, nx, ny, nz, u, v;
    };
    std::vector<Vertex> vertices;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        vertices.push_back({float(x), float(y), float((x * y) % 3), 0, 0, 1, x / 6.0f, y / 6.0f});
    std::vector<DWORD> indices;
    for (int y = 0; y < kCells; ++y)
      for (int x = 0; x < kCells; ++x) {
        // a is a cell's lower-left corner, b its right neighbour, c the vertex one row up, d
        // up-right. For example, cell (0,0) gives 0,1,8 and 0,8,7.
        DWORD a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
      }
    // A copy of vertex 3 (on the middle column) used by the faces of the first row's right half.
    vertices.push_back(vertices[3]);
    // The first 36 indices are the first row: 6 cells × 6 indices. Vertex 3 appears at position 13
    // (cell 2) and at 18 and 21 (cell 3). Only cell 3's uses move to the copy, vertex 49, so two
    // indices share a position without sharing a vertex.
    for (size_t i = 0; i < 6 * 6; ++i)
      if (indices[i] == 3 && i >= 18) indices[i] = DWORD(vertices.size() - 1);
    // 6 × 6 cells × 2 triangles = 72 faces, over 50 vertices once the copy is added.
    const DWORD faces = DWORD(indices.size() / 3);
    ID3DXMesh* mesh = nullptr;
    // EXPECT rather than ASSERT, because this helper returns a value. The caller's ASSERT_NE on
    // nullptr stops the test instead.
    EXPECT_EQ(D3DXCreateMeshFVF(faces, DWORD(vertices.size()), options, kFvf, device, &mesh), D3D_OK);
    if (!mesh) return nullptr;
    BYTE* p = nullptr;
    mesh->LockVertexBuffer(0, &p);
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &p);
    // With 16-bit indices each value is narrowed to WORD. The largest index, 49, fits.
    for (size_t i = 0; i < indices.size(); ++i)
      if (options & D3DXMESH_32BIT)
        reinterpret_cast<DWORD*>(p)[i] = indices[i];
      else
        reinterpret_cast<WORD*>(p)[i] = WORD(indices[i]);
    mesh->UnlockIndexBuffer();
    DWORD* ids = nullptr;
    mesh->LockAttributeBuffer(0, &ids);
    // Since 7 ≡ 1 mod 3, every third face (0, 3, 6, …) gets attribute 1: 24 faces, with the other
    // 48 at 0. The groups interleave, so attribute sorting has faces to move.
    for (DWORD f = 0; f < faces; ++f) ids[f] = (f * 7) % 3 == 0 ? 1 : 0;
    mesh->UnlockAttributeBuffer();
    return mesh;
  }

  // Three neighbour entries per face, with an epsilon of 0. The result serves as the adjacency
  // input for Optimize, OptimizeInplace, point representatives and normals.
  std::vector<DWORD> AdjacencyOf(ID3DXMesh* mesh) {
    std::vector<DWORD> adjacency(size_t(mesh->GetNumFaces()) * 3);
    EXPECT_EQ(mesh->GenerateAdjacency(0, adjacency.data()), D3D_OK);
    return adjacency;
  }

  std::unique_ptr<HeadlessDevice> headless;
  IDirect3DDevice8* device = nullptr;
};

// 72 faces and 50 vertices with 32-bit indices, the same sizes as the grid.
TEST_F(MeshSweep, CreateMeshFvf) {
  SweepAllocations([&](uint64_t n) {
    ID3DXMesh* mesh = nullptr;
    const FailedRun run = RunWithFailure(n, [&] {
      return D3DXCreateMeshFVF(72, 50, D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, kFvf, device, &mesh);
    });
    // Only when the call failed as expected must the output pointer still be null.
    if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
      EXPECT_EQ(mesh, nullptr);
    }
    // A mesh made by a successful pass is released, so TearDown's tallies return to zero.
    if (mesh) mesh->Release();
    return run.reached;
  });
}

TEST_F(MeshSweep, CloneMeshFvfAndOptimize) {
  // Both index widths, since 16- and 32-bit indices take separate paths through each operation.
  for (DWORD options : {DWORD(D3DXMESH_SYSTEMMEM), DWORD(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT)}) {
    SCOPED_TRACE(options);
    ID3DXMesh* source = MakeGrid(options);
    ASSERT_NE(source, nullptr);
    // Adjacency and the snapshot are taken once, outside every sweep. Each pass compares the
    // source against that snapshot, whatever the failing allocation was.
    const std::vector<DWORD> adjacency = AdjacencyOf(source);
    const MeshContents before = ContentsOf(source);
    SweepAllocations([&](uint64_t n) {
      ID3DXMesh* clone = nullptr;
      const FailedRun run = RunWithFailure(n, [&] {
        // The clone changes FVF (drops normal and texture, adds diffuse) and widens indices, so
        // conversion work is among the allocations swept.
        return source->CloneMeshFVF(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, D3DFVF_XYZ | D3DFVF_DIFFUSE, device,
                                    &clone);
      });
      if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
        EXPECT_EQ(clone, nullptr);
      }
      EXPECT_TRUE(ContentsOf(source) == before) << "the source changed";
      if (clone) clone->Release();
      return run.reached;
    });
    const DWORD faces = source->GetNumFaces();
    for (DWORD flags : {DWORD(D3DXMESHOPT_ATTRSORT), DWORD(D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_COMPACT),
                        DWORD(D3DXMESHOPT_STRIPREORDER)}) {
      SCOPED_TRACE(flags);
      SweepAllocations([&](uint64_t n) {
        ID3DXMesh* optimized = nullptr;
        ID3DXBuffer* vertexRemap = nullptr;
        // Outputs are prefilled with kStamp. A failed Optimize must leave every entry as it was.
        std::vector<DWORD> adjacencyOut(3 * faces, kStamp), faceRemap(faces, kStamp);
        const FailedRun run = RunWithFailure(n, [&] {
          return source->Optimize(flags, adjacency.data(), adjacencyOut.data(), faceRemap.data(),
                                  &vertexRemap, &optimized);
        });
        if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
          EXPECT_EQ(optimized, nullptr);
          EXPECT_EQ(vertexRemap, nullptr);
          EXPECT_EQ(adjacencyOut, std::vector<DWORD>(3 * faces, kStamp));
          EXPECT_EQ(faceRemap, std::vector<DWORD>(faces, kStamp));
        }
        EXPECT_TRUE(ContentsOf(source) == before) << "the source changed";
        if (optimized) optimized->Release();
        if (vertexRemap) vertexRemap->Release();
        return run.reached;
      });
      // In place: a failure at any step puts faces and indices back.
      SweepAllocations([&](uint64_t n) {
        ID3DXMesh* mesh = nullptr;
        // Each pass starts from a fresh clone, because a successful OptimizeInplace reorders the
        // mesh. The clone is made outside RunWithFailure, so its own allocations never fail.
        EXPECT_EQ(source->CloneMeshFVF(source->GetOptions(), source->GetFVF(), device, &mesh), D3D_OK);
        if (!mesh) return false;
        ID3DXBuffer* vertexRemap = nullptr;
        std::vector<DWORD> adjacencyOut(3 * faces, kStamp), faceRemap(faces, kStamp);
        const FailedRun run = RunWithFailure(n, [&] {
          return mesh->OptimizeInplace(flags, adjacency.data(), adjacencyOut.data(), faceRemap.data(),
                                       &vertexRemap);
        });
        if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
          EXPECT_EQ(vertexRemap, nullptr);
          EXPECT_EQ(adjacencyOut, std::vector<DWORD>(3 * faces, kStamp));
          EXPECT_EQ(faceRemap, std::vector<DWORD>(faces, kStamp));
          // The clone keeps the source's options and FVF, so an untouched clone equals the
          // source's snapshot.
          EXPECT_TRUE(ContentsOf(mesh) == before) << "the mesh changed";
        }
        mesh->Release();
        if (vertexRemap) vertexRemap->Release();
        return run.reached;
      });
    }
    source->Release();
  }
}

TEST_F(MeshSweep, AdjacencyPointRepsAndNormals) {
  for (DWORD options : {DWORD(D3DXMESH_SYSTEMMEM), DWORD(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT)}) {
    SCOPED_TRACE(options);
    ID3DXMesh* mesh = MakeGrid(options);
    ASSERT_NE(mesh, nullptr);
    const std::vector<DWORD> adjacency = AdjacencyOf(mesh);
    const size_t faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
    const MeshContents before = ContentsOf(mesh);
    // Exact matching and matching within a tolerance are both swept.
    for (float epsilon : {0.0f, 0.01f}) {
      SCOPED_TRACE(epsilon);
      SweepAllocations([&](uint64_t n) {
        std::vector<DWORD> out(3 * faces, kStamp);
        const FailedRun run = RunWithFailure(n, [&] { return mesh->GenerateAdjacency(epsilon, out.data()); });
        if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
          EXPECT_EQ(out, std::vector<DWORD>(3 * faces, kStamp));
        }
        EXPECT_TRUE(ContentsOf(mesh) == before);
        return run.reached;
      });
    }
    SweepAllocations([&](uint64_t n) {
      // One representative per vertex, 50 for the grid.
      std::vector<DWORD> reps(vertices, kStamp);
      const FailedRun run =
          RunWithFailure(n, [&] { return mesh->ConvertAdjacencyToPointReps(adjacency.data(), reps.data()); });
      if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
        EXPECT_EQ(reps, std::vector<DWORD>(vertices, kStamp));
      }
      EXPECT_TRUE(ContentsOf(mesh) == before);
      return run.reached;
    });
    // Without adjacency the normals need no memory at all (nor does the math operations' choice of
    // processor variant on first use); with adjacency only the representatives.
    const uint64_t start = HeapAllocations();
    // This run also writes the grid's normals. So `plain`, not `before`, is what a failed run with
    // adjacency must leave behind.
    ASSERT_EQ(D3DXComputeNormals(mesh, nullptr), D3D_OK);
    EXPECT_EQ(HeapAllocations(), start);
    const MeshContents plain = ContentsOf(mesh);
    SweepAllocations([&](uint64_t n) {
      const FailedRun run = RunWithFailure(n, [&] { return D3DXComputeNormals(mesh, adjacency.data()); });
      if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
        EXPECT_TRUE(ContentsOf(mesh) == plain) << "normals written";
      }
      // A success may change the normals. Recomputing them without adjacency, as `plain` was made,
      // starts the next pass from the same mesh.
      if (SUCCEEDED(run.result)) {
        EXPECT_EQ(D3DXComputeNormals(mesh, nullptr), D3D_OK);
      }
      return run.reached;
    });
    mesh->Release();
  }
}

// A cube with a material list, normals and texture coordinates in a frame with a transform.
const std::string kModel =
    "xof 0303txt 0032\n"
    "Frame Box {\n"
    " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,2.0,0.0,1.0;; }\n"
    " Mesh {\n"
    "  8;\n"
    "  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;,\n"
    "  0.0;0.0;1.0;, 1.0;0.0;1.0;, 1.0;1.0;1.0;, 0.0;1.0;1.0;;\n"
    "  6;\n"
    "  4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;1,2,6,5;, 4;2,3,7,6;, 3;3,0,4;;\n"
    "  MeshMaterialList { 2; 6; 0,0,1,1,0,1;;\n"
    "   Material { 1.0;0.0;0.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;;\n"
    "    TextureFilename { \"red.png\"; } }\n"
    "   Material { 0.0;1.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.5;0.0;; } }\n"
    "  MeshNormals { 2; 0.0;0.0;-1.0;, 0.0;0.0;1.0;; 6; 4;0,0,0,0;, 4;1,1,1,1;, 4;0,0,0,0;, 4;1,1,1,1;,\n"
    "   4;0,0,0,0;, 3;1,1,1;; }\n"
    "  MeshTextureCoords { 8; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;,"
    " 0.0;1.0;; }\n"
    " }\n"
    "}\n";

TEST_F(MeshSweep, LoadMeshFromXTextBinaryAndCompressed) {
  // Binary uses 32-bit floats. The model is checked for a successful conversion before any sweep
  // runs on it.
  const std::vector<uint8_t> text = bytesOf(kModel), binary = textToBinary(kModel, 32);
  ASSERT_FALSE(binary.empty());
  // The compressed form goes through zlib, whose allocations fail in turn as well.
  const std::vector<uint8_t> compressed = compressX(binary);
  for (const auto& [name, bytes] :
       {std::pair{"text", text}, std::pair{"binary", binary}, std::pair{"compressed", compressed}}) {
    SCOPED_TRACE(name);
    // The loader takes a path, so each form is written to a temporary file before the sweep. The
    // file's own writing is therefore never among the failing allocations.
    const std::string path = ::testing::TempDir() + "sweep_" + name + ".x";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    SweepAllocations([&](uint64_t n) {
      ID3DXMesh* mesh = nullptr;
      ID3DXBuffer *adjacency = nullptr, *materials = nullptr;
      // The count is stamped so a failed load can be seen to leave it unwritten.
      DWORD count = kStamp;
      const FailedRun run = RunWithFailure(n, [&] {
        // The path is const_cast because the loader's parameter is a non-const char pointer.
        return D3DXLoadMeshFromX(const_cast<char*>(path.c_str()), D3DXMESH_SYSTEMMEM, device, &adjacency,
                                 &materials, &count, &mesh);
      });
      // The reader's own code for no memory is passed on as it is.
      if (ExpectCleanFailure(run, {E_OUTOFMEMORY, DXFILEERR_BADALLOC})) {
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(adjacency, nullptr);
        EXPECT_EQ(materials, nullptr);
        EXPECT_EQ(count, kStamp);
      }
      if (SUCCEEDED(run.result)) {
        // Five quads split into two triangles each, plus one triangle, give 11 faces.
        EXPECT_EQ(mesh->GetNumFaces(), 11u);
      }
      // Whatever a pass produced is released, whether it succeeded or left something behind on
      // failure.
      for (IUnknown* made : {static_cast<IUnknown*>(mesh), static_cast<IUnknown*>(adjacency),
                             static_cast<IUnknown*>(materials)})
        if (made) made->Release();
      return run.reached;
    });
    // The temporary file is removed after all passes for this form.
    std::remove(path.c_str());
  }
}

// Each shape is called through one signature, so a single sweep body covers all of them.
TEST_F(MeshSweep, Shapes) {
  using Make = HRESULT (*)(IDirect3DDevice8*, ID3DXMesh**, ID3DXBuffer**);
  // The lambdas capture nothing, so each converts to the Make function pointer.
  const std::pair<const char*, Make> shapes[] = {
      {"box",
       [](IDirect3DDevice8* d, ID3DXMesh** m, ID3DXBuffer** a) { return D3DXCreateBox(d, 1, 2, 3, m, a); }},
      {"cylinder", [](IDirect3DDevice8* d, ID3DXMesh** m,
                      ID3DXBuffer** a) { return D3DXCreateCylinder(d, 1, 2, 3, 5, 2, m, a); }},
      {"sphere", [](IDirect3DDevice8* d, ID3DXMesh** m,
                    ID3DXBuffer** a) { return D3DXCreateSphere(d, 1, 5, 4, m, a); }},
      {"torus", [](IDirect3DDevice8* d, ID3DXMesh** m,
                   ID3DXBuffer** a) { return D3DXCreateTorus(d, 1, 2, 5, 4, m, a); }},
      {"polygon",
       [](IDirect3DDevice8* d, ID3DXMesh** m, ID3DXBuffer** a) { return D3DXCreatePolygon(d, 1, 6, m, a); }},
      {"teapot",
       [](IDirect3DDevice8* d, ID3DXMesh** m, ID3DXBuffer** a) { return D3DXCreateTeapot(d, m, a); }},
  };
  for (const auto& [name, make] : shapes) {
    SCOPED_TRACE(name);
    // `make = make` copies the structured binding into the lambda, because structured bindings
    // cannot be captured directly before C++20.
    SweepAllocations([&, make = make](uint64_t n) {
      ID3DXMesh* mesh = nullptr;
      ID3DXBuffer* adjacency = nullptr;
      // Only the shape's creation runs under the failing allocator. Releasing its results happens
      // outside RunWithFailure.
      const FailedRun run = RunWithFailure(n, [&] { return make(device, &mesh, &adjacency); });
      if (ExpectCleanFailure(run, {E_OUTOFMEMORY})) {
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(adjacency, nullptr);
      }
      if (mesh) mesh->Release();
      if (adjacency) adjacency->Release();
      return run.reached;
    });
  }
}

}  // namespace
}  // namespace zentu::test
