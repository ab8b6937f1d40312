// Every flag combination of both optimisation entries on random meshes (shuffled grids with
// several ids, unused faces and vertices) and on a loaded .x model: the triangles stay the same as
// vertex data, the remaps describe the moves, the table covers every face once, the adjacency
// out is the input renumbered, and the vertex-cache order never costs more FIFO misses.
#include <array>
#include <random>
#include <string>

#include "tests/mesh/optimize_fixture.h"

namespace zentu::test {
namespace {

// A grid of quads with shuffled faces and vertices, a few ids, some unused faces and vertices.
MeshData RandomMesh(std::mt19937& rng, bool wide) {
  // `side` picks each grid dimension, from 1 to 24 for wide meshes and 1 to 9 otherwise; `coin` is
  // a draw from 0 to 7 reused for every small random choice below.
  std::uniform_int_distribution<DWORD> side(1, wide ? 24 : 9), coin(0, 7);
  DWORD columns = side(rng), rows = side(rng);
  // `coin % 3` is 0 to 2, so a mesh has one to three ids.
  DWORD numIds = 1 + coin(rng) % 3;
  MeshData d;
  // Row-major lattice: grid vertex (x, y) is at index y * (columns + 1) + x, giving (columns + 1)
  // * (rows + 1) vertices before the spares.
  for (DWORD y = 0; y <= rows; ++y)
    for (DWORD x = 0; x <= columns; ++x) d.positions.insert(d.positions.end(), {float(x), float(y), 0});
  // Zero to two spare vertices sit at z = 5, off the grid, so a compaction has something to drop.
  DWORD spare = coin(rng) % 3;  // vertices no face uses
  for (DWORD i = 0; i < spare; ++i) d.positions.insert(d.positions.end(), {-1, -float(i), 5});
  DWORD numVertices = DWORD(d.positions.size() / 3);
  // `order[i]` is the source vertex stored in slot i after the shuffle; `where` is its inverse,
  // used to renumber the face corners.
  std::vector<DWORD> order(numVertices), where(numVertices);
  for (DWORD i = 0; i < numVertices; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<float> shuffled(d.positions.size());
  for (DWORD i = 0; i < numVertices; ++i) {
    where[order[i]] = i;
    // Moves the three floats of source vertex `order[i]` into slot i.
    std::copy(&d.positions[3 * order[i]], &d.positions[3 * order[i]] + 3, &shuffled[3 * i]);
  }
  d.positions.swap(shuffled);
  std::vector<std::array<DWORD, 4>> faces;  // three corners and an id
  for (DWORD y = 0; y < rows; ++y)
    for (DWORD x = 0; x < columns; ++x) {
      // Corners of the quad at (x, y): a bottom left, b to its right, c diagonally up right, e
      // above a. For example, with columns = 2 the first quad is a = 0, b = 1, c = 4, e = 3.
      DWORD a = y * (columns + 1) + x, b = a + 1, c = a + columns + 2, e = a + columns + 1;
      // With several ids, six draws in eight take the patch id (x / 3 + y / 2) % numIds and the
      // rest a random stray. `* 3 + 1` spaces the ids 1, 4, 7, so they are neither consecutive nor
      // 0. For example, numIds = 3 and x = 4, y = 3 give (1 + 1) % 3 = 2, so the id is 7.
      DWORD id = (numIds == 1 ? 0 : (coin(rng) < 6 ? (x / 3 + y / 2) % numIds : coin(rng) % numIds)) * 3 + 1;
      faces.push_back({where[a], where[b], where[c], id});
      faces.push_back({where[a], where[c], where[e], id});
    }
  // Shuffling the faces makes the source order unrelated to the grid walk.
  std::shuffle(faces.begin(), faces.end(), rng);
  for (auto& f : faces) {
    DWORD turn = coin(rng) % 3;  // rotated corners keep the winding
    // One face in eight becomes unused, with all corners kNone, yet it keeps its id so the
    // attribute buffer still has one entry per face.
    if (coin(rng) == 0) f = {kNone, kNone, kNone, f[3]};
    for (DWORD k = 0; k < 3; ++k) d.indices.push_back(f[(k + turn) % 3]);
    d.attributes.push_back(f[3]);
  }
  // Narrow meshes use 16-bit indices, so their unused corners are written as 0xFFFF.
  if (!wide)
    for (DWORD& i : d.indices)
      if (i == kNone) i = 0xFFFF;
  return d;
}

// Every flag combination, named.
struct Combination {
  std::string name;
  DWORD flags;
};
// Twelve entries: each of the four base flags alone, with COMPACT added and with IGNOREVERTS
// added.
std::vector<Combination> Combinations() {
  std::vector<Combination> out;
  const Combination base[] = {{"compact", D3DXMESHOPT_COMPACT},
                              {"attrsort", D3DXMESHOPT_ATTRSORT},
                              {"vertexcache", D3DXMESHOPT_VERTEXCACHE},
                              {"stripreorder", D3DXMESHOPT_STRIPREORDER}};
  for (const Combination& c : base) {
    out.push_back(c);
    out.push_back({c.name + "+compact", c.flags | D3DXMESHOPT_COMPACT});
    out.push_back({c.name + "+ignoreverts", c.flags | D3DXMESHOPT_IGNOREVERTS});
  }
  return out;
}

class OptimizeInvariants : public ::testing::Test {
 protected:
  // A fresh shared memo, so no test's result depends on cache state left by an earlier test.
  void SetUp() override { SharedVertexCacheMemo() = VertexCacheMemo(); }
  // Every mesh and buffer the test made must have been released by now.
  void TearDown() override {
    EXPECT_EQ(LiveObjects(TalliedKind::Mesh), 0);
    EXPECT_EQ(LiveObjects(TalliedKind::Buffer), 0);
  }

  // Runs one combination in place or into a new mesh and checks the result against the source.
  void CheckOne(ID3DXMesh* source, const std::vector<DWORD>& adjacency, DWORD flags, bool inPlace) {
    Ref<ID3DXMesh> copy;
    // Each run works on its own clone, so one combination cannot affect the next through `source`.
    ASSERT_EQ(source->CloneMeshFVF(source->GetOptions(), source->GetFVF(), device.get(), copy.Put()), D3D_OK);
    Snapshot before = TakeSnapshot(copy.Get());
    Outputs out;
    // The outputs are sized for the source; 106 and 107 trim them once the result's face count is
    // known.
    out.faceRemap.resize(before.numFaces);
    out.adjacencyOut.resize(adjacency.size());
    Ref<ID3DXBuffer> remap;
    Ref<ID3DXMesh> result;
    HRESULT hr = inPlace ? copy->OptimizeInplace(flags, adjacency.data(), out.adjacencyOut.data(),
                                                 out.faceRemap.data(), remap.Put())
                         : copy->Optimize(flags, adjacency.data(), out.adjacencyOut.data(),
                                          out.faceRemap.data(), remap.Put(), result.Put());
    // IGNOREVERTS may be refused when vertices would have to move. The refusal must leave the copy
    // exactly as it was, and then there is nothing else to check.
    if (hr == D3DXERR_CANNOTATTRSORT && (flags & D3DXMESHOPT_IGNOREVERTS)) {
      EXPECT_EQ(TakeSnapshot(copy.Get()), before);
      return;
    }
    ASSERT_EQ(hr, D3D_OK);
    // Optimize into a new mesh must not touch the mesh it was called on.
    if (!inPlace) {
      EXPECT_EQ(TakeSnapshot(copy.Get()), before);
    }
    Snapshot after = TakeSnapshot(inPlace ? copy.Get() : result.Get());
    // Faces dropped as unused shrink the result, so only the entries for remaining faces are
    // compared.
    out.faceRemap.resize(after.numFaces);
    out.adjacencyOut.resize(size_t(after.numFaces) * 3);
    const DWORD* r = static_cast<const DWORD*>(remap->GetBufferPointer());
    // The vertex remap buffer is read as DWORDs, its byte size divided by 4.
    out.vertexRemap.assign(r, r + remap->GetBufferSize() / 4);
    CheckMoves(before, after, out, flags, adjacency);
    if (flags & D3DXMESHOPT_VERTEXCACHE) {
      // Against the same faces sorted and split but not reordered.
      Ref<ID3DXMesh> sorted;
      // Baseline: the same flags with VERTEXCACHE swapped for ATTRSORT, which gives the same faces
      // sorted and split but not reordered. It needs no adjacency.
      DWORD sortFlags = (flags & ~DWORD(D3DXMESHOPT_VERTEXCACHE)) | D3DXMESHOPT_ATTRSORT;
      ASSERT_EQ(source->Optimize(sortFlags, nullptr, nullptr, nullptr, nullptr, sorted.Put()), D3D_OK);
      // Both miss counts use the cache size the copy was optimised for.
      DWORD size = AsMesh(copy.Get())->vertexCacheSize;
      EXPECT_LE(FifoMisses(after, size), FifoMisses(TakeSnapshot(sorted.Get()), size));
    }
  }

  void CheckEveryCombination(ID3DXMesh* mesh, const std::vector<DWORD>& adjacency) {
    for (const Combination& c : Combinations())
      for (bool inPlace : {true, false}) {
        // Labels any failure with the combination and the mode.
        SCOPED_TRACE(c.name + (inPlace ? " in place" : " into a new mesh"));
        CheckOne(mesh, adjacency, c.flags, inPlace);
      }
  }

  HeadlessDevice device;
};

TEST_F(OptimizeInvariants, RandomMeshes) {
  // A fixed seed, so a failing round repeats, at least with the same standard library's
  // distributions and shuffle.
  std::mt19937 rng(1234);
  for (int round = 0; round < 24; ++round) {
    // Odd rounds are wide: larger grids with 32-bit indices and kNone markers. Even rounds are
    // 16-bit.
    bool wide = round % 2 == 1;
    MeshData d = RandomMesh(rng, wide);
    SCOPED_TRACE("round " + std::to_string(round));
    Ref<ID3DXMesh> mesh(MakeMesh(device.get(), d, D3DXMESH_SYSTEMMEM | (wide ? D3DXMESH_32BIT : 0)));
    ASSERT_TRUE(mesh);
    std::vector<DWORD> adjacency(size_t(mesh->GetNumFaces()) * 3);
    // Epsilon 0: only vertices at identical positions count as shared.
    ASSERT_EQ(mesh->GenerateAdjacency(0, adjacency.data()), D3D_OK);
    CheckEveryCombination(mesh.Get(), adjacency);
    // Stops after the first failing round to keep the output readable.
    if (HasFailure()) break;
  }
}

// A 6 × 5 quad grid with normals and three materials in bands, as a modelling tool writes it.
std::string GridModel() {
  // 7 × 6 = 42 vertices and 30 quads. The loader splits each quad into two triangles, hence the 60
  // faces checked at 179.
  const int columns = 6, rows = 5;
  std::string s = "xof 0303txt 0032\nMesh Grid {\n " + std::to_string((columns + 1) * (rows + 1)) + ";\n";
  // z = (x * y) % 3 keeps the grid from lying flat. The last vertex ends its list with ";;" and
  // every other one with ",".
  for (int y = 0; y <= rows; ++y)
    for (int x = 0; x <= columns; ++x)
      s += " " + std::to_string(x) + ".0;" + std::to_string(y) + ".0;" + std::to_string((x * y) % 3) + ".0;" +
           (x == columns && y == rows ? ";\n" : ",\n");
  s += " " + std::to_string(columns * rows) + ";\n";
  std::string ids;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      int a = y * (columns + 1) + x;
      bool last = x == columns - 1 && y == rows - 1;
      // Each quad lists its corners as bottom left, bottom right, top right, top left.
      s += " 4;" + std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + columns + 2) +
           "," + std::to_string(a + columns + 1) + ";" + (last ? ";\n" : ",\n");
      // Material (x / 2 + y) % 3: bands two columns wide that shift by one per row. For example, x
      // = 4 and y = 1 give (2 + 1) % 3 = 0.
      ids += std::to_string((x / 2 + y) % 3) + (last ? ";;\n" : ",");
    }
  // Material list header: three materials, then one index per quad (30), then the ids written
  // above.
  s += " MeshMaterialList { 3; " + std::to_string(columns * rows) + "; " + ids;
  // Each material is a face colour RGBA, a power of 8, a white specular colour and a black
  // emissive colour.
  for (const char* colour : {"1.0;0.0;0.0;1.0;;", "0.0;1.0;0.0;1.0;;", "0.0;0.0;1.0;1.0;;"})
    s += "  Material { " + std::string(colour) + " 8.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }\n";
  s += " }\n}\n";
  return s;
}

TEST_F(OptimizeInvariants, ALoadedModel) {
  std::string text = GridModel();
  Ref<ID3DXMesh> mesh;
  Ref<ID3DXBuffer> adjacency;
  // The loader's own adjacency buffer is used instead of generating one.
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(text.data(), DWORD(text.size()), D3DXMESH_SYSTEMMEM, device.get(),
                                      adjacency.Put(), nullptr, nullptr, mesh.Put()),
            D3D_OK);
  ASSERT_EQ(mesh->GetNumFaces(), 60u);
  const DWORD* a = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  CheckEveryCombination(mesh.Get(), std::vector<DWORD>(a, a + adjacency->GetBufferSize() / 4));
}

}  // namespace
}  // namespace zentu::test
