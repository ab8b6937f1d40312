// The optimiser's full outputs pinned: a checksum of the mesh (vertices, indices, attributes, table),
// the face remap, the vertex remap and the adjacency out, per mesh and flag set, so a faster
// implementation is known to give the very same result and not merely a valid one.
#include <array>
#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <string>

#include "tests/mesh/optimize_fixture.h"

namespace zentu::test {
namespace {

// A small linear congruential generator: the same numbers with every standard library.
struct Lcg {
  // Full 64-bit state; the seed is set by aggregate initialisation.
  uint64_t state;
  DWORD Next(DWORD bound) {
    // The multiply and add wrap modulo 2^64 as unsigned arithmetic.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the top 31 bits and reduces them modulo `bound`. `bound` must be nonzero, and `bound`
    // 1 always yields 0.
    return DWORD((state >> 33) % bound);
  }
};

template <class T>
void Shuffle(std::vector<T>& v, Lcg& rng) {
  // Fisher–Yates from the back: each slot i - 1 swaps with a random slot below i. For size 3, v[2]
  // swaps with v[Next(3)], then v[1] with v[Next(2)]. Vectors of zero or one element are left
  // unchanged and draw nothing.
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng.Next(DWORD(i))]);
}

// A UV sphere's topology: `rings` × `segments` quads, the pole rows as triangles, four ids in bands
// of longitude; `shuffled`: the faces in random order with rotated corners, a few unused faces and
// two spare vertices.
MeshData Sphere(DWORD rings, DWORD segments, bool shuffled) {
  MeshData d;
  for (DWORD r = 0; r <= rings; ++r)
    for (DWORD s = 0; s <= segments; ++s) d.positions.insert(d.positions.end(), {float(s), float(r), 1});
  std::vector<std::array<DWORD, 4>> faces;
  for (DWORD r = 0; r < rings; ++r)
    for (DWORD s = 0; s < segments; ++s) {
      DWORD a = r * (segments + 1) + s, b = a + 1, c = a + segments + 2, e = a + segments + 1;
      // Ids 0 to 3 in bands of longitude. With 40 segments, s = 0 to 9 gives 0 and s = 10 to 19
      // gives 1.
      DWORD id = 4 * s / segments;
      // The first ring drops each quad's lower triangle and the last ring its upper one, so the
      // pole rows are single triangles. For example, 24 × 40 quads give 1920 − 80 = 1840 faces.
      if (r > 0) faces.push_back({a, b, c, id});
      if (r + 1 < rings) faces.push_back({a, c, e, id});
    }
  if (shuffled) {
    Lcg rng{99};
    Shuffle(faces, rng);
    for (auto& f : faces) {
      DWORD turn = rng.Next(3);
      // Rotating the corners keeps the winding.
      f = {f[turn], f[(turn + 1) % 3], f[(turn + 2) % 3], f[3]};
      // About one face in 40 becomes unused; 0xFFFF matches the 16-bit index buffer this variant
      // is built with.
      if (rng.Next(40) == 0) f = {0xFFFF, 0xFFFF, 0xFFFF, f[3]};
    }
    // Two spare vertices no face uses.
    d.positions.insert(d.positions.end(), {-1, -1, -1, -2, -2, -2});
  }
  for (const auto& f : faces) {
    d.indices.insert(d.indices.end(), {f[0], f[1], f[2]});
    d.attributes.push_back(f[3]);
  }
  return d;
}

// A grid with shuffled vertices and faces and five ids in patches with scattered strays.
MeshData Patches(DWORD columns, DWORD rows) {
  Lcg rng{4321};
  MeshData d;
  // Three spare vertices beyond the grid, used by no face.
  DWORD numVertices = (columns + 1) * (rows + 1) + 3;
  std::vector<DWORD> where(numVertices);
  for (DWORD i = 0; i < numVertices; ++i) where[i] = i;
  // Grid vertex i is stored in slot `where[i]`.
  Shuffle(where, rng);
  d.positions.resize(3 * size_t(numVertices));
  // x = i makes every position distinct. y = i % 7 varies it, and z stays 0 from the resize.
  for (DWORD i = 0; i < numVertices; ++i)
    d.positions[3 * size_t(where[i])] = float(i), d.positions[3 * size_t(where[i]) + 1] = float(i % 7);
  std::vector<std::array<DWORD, 4>> faces;
  for (DWORD y = 0; y < rows; ++y)
    for (DWORD x = 0; x < columns; ++x) {
      DWORD a = y * (columns + 1) + x, b = a + 1, c = a + columns + 2, e = a + columns + 1;
      // Seven draws in eight take the patch id (x / 5 + y / 4) % 5; the second draw happens only
      // for strays, so the sequence of draws depends on the first. `* 7` spaces the ids 0, 7, …,
      // 28.
      DWORD id = rng.Next(8) ? (x / 5 + y / 4) % 5 : rng.Next(5);
      faces.push_back({where[a], where[b], where[c], id * 7});
      faces.push_back({where[a], where[c], where[e], id * 7});
    }
  Shuffle(faces, rng);
  for (const auto& f : faces) {
    d.indices.insert(d.indices.end(), {f[0], f[1], f[2]});
    d.attributes.push_back(f[3]);
  }
  return d;
}

// FNV-1a over bytes.
struct Checksum {
  uint64_t value = 14695981039346656037ull;
  void Add(const void* data, size_t size) {
    const BYTE* p = static_cast<const BYTE*>(data);
    // XOR, then multiply, byte by byte; the product wraps modulo 2^64.
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const std::vector<T>& v) {
    // The length prefix keeps, for example, {1} followed by {2, 3} apart from {1, 2} followed by
    // {3}.
    DWORD n = DWORD(v.size());
    Add(&n, sizeof n);
    // `data()` is not read for an empty vector.
    if (!v.empty()) Add(v.data(), v.size() * sizeof(T));
  }
  // A DWORD is hashed as its four bytes in memory order.
  void Add(DWORD x) { Add(&x, sizeof x); }
};

struct PinnedMesh {
  const char* name;
  MeshData data;
  DWORD options;
};

// A flag set; `cacheSize` other than 0 replaces the device's cache (with `magic`), in place only.
// With IGNOREVERTS the source is sorted beforehand, so that vertices need not move.
struct FlagSet {
  const char* name;
  DWORD flags;
  DWORD cacheSize = 0, magic = 0;
  // With `noCache`, the cache size is forced to 0 even though `cacheSize` is 0.
  bool noCache = false;
};

class OptimizePinned : public ::testing::Test {
 protected:
  void SetUp() override { SharedVertexCacheMemo() = VertexCacheMemo(); }
  void TearDown() override {
    EXPECT_EQ(LiveObjects(TalliedKind::Mesh), 0);
    EXPECT_EQ(LiveObjects(TalliedKind::Buffer), 0);
  }

  // Every output of one call, in place or into a new mesh, adjacency out separate or over the input.
  void AddRun(Checksum& sum, ID3DXMesh* source, const std::vector<DWORD>& adjacency, const FlagSet& set,
              bool inPlace, bool adjacencyOverInput) {
    Ref<ID3DXMesh> copy;
    ASSERT_EQ(source->CloneMeshFVF(source->GetOptions(), source->GetFVF(), device.get(), copy.Put()), D3D_OK);
    // The mesh's cache fields are overwritten only when the set asks for it.
    if (set.cacheSize || set.noCache) {
      AsMesh(copy.Get())->vertexCacheSize = set.cacheSize;
      AsMesh(copy.Get())->vertexCacheMagic = set.magic;
    }
    // The 0xABCD fill gives unwritten entries a known value in the sum. `in` is a copy, because an
    // adjacency out over the input overwrites it.
    std::vector<DWORD> faceRemap(source->GetNumFaces(), 0xABCD), in = adjacency;
    std::vector<DWORD> separate(adjacency.size(), 0xABCD);
    // With `adjacencyOverInput`, the same buffer is passed as both adjacency in and adjacency out.
    DWORD* out = adjacencyOverInput ? in.data() : separate.data();
    Ref<ID3DXBuffer> remap;
    Ref<ID3DXMesh> result;
    HRESULT hr = inPlace
                     ? copy->OptimizeInplace(set.flags, in.data(), out, faceRemap.data(), remap.Put())
                     : copy->Optimize(set.flags, in.data(), out, faceRemap.data(), remap.Put(), result.Put());
    // The result code is hashed first, so a changed failure code also changes the sum; a failed
    // run adds nothing more.
    sum.Add(DWORD(hr));
    if (FAILED(hr)) return;
    Snapshot s = TakeSnapshot(inPlace ? copy.Get() : result.Get());
    sum.Add(s.numFaces), sum.Add(s.numVertices);
    sum.Add(s.vertices), sum.Add(s.indices), sum.Add(s.attributes);
    // Each attribute range is hashed as the raw bytes of the struct.
    for (const D3DXATTRIBUTERANGE& r : s.table) sum.Add(&r, sizeof r);
    // The face remap is hashed at full source length, so its unwritten 0xABCD tail is part of the
    // sum.
    sum.Add(faceRemap), sum.Add(adjacencyOverInput ? in : separate);
    const DWORD* r = static_cast<const DWORD*>(remap->GetBufferPointer());
    sum.Add(std::vector<DWORD>(r, r + remap->GetBufferSize() / 4));
  }

  HeadlessDevice device;
};

TEST_F(OptimizePinned, OutputsMatchTheirChecksums) {
  const PinnedMesh meshes[] = {
      {"sphere", Sphere(24, 40, false), D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT},
      {"shuffled sphere", Sphere(24, 40, true), D3DXMESH_SYSTEMMEM},
      {"alternating", QuadGrid(14, 9, 5, 2), D3DXMESH_SYSTEMMEM},
      {"patches", Patches(22, 15), D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT},
  };
  constexpr DWORD kIgnore = D3DXMESHOPT_IGNOREVERTS;
  const FlagSet sets[] = {
      {"compact", D3DXMESHOPT_COMPACT},
      {"attrsort", D3DXMESHOPT_ATTRSORT},
      {"attrsort+ignoreverts", D3DXMESHOPT_ATTRSORT | kIgnore},
      {"vertexcache", D3DXMESHOPT_VERTEXCACHE},
      {"vertexcache+ignoreverts", D3DXMESHOPT_VERTEXCACHE | kIgnore},
      {"vertexcache 12/7", D3DXMESHOPT_VERTEXCACHE, 12, 7},
      {"vertexcache without cache", D3DXMESHOPT_VERTEXCACHE, 0, 0, true},
      {"stripreorder", D3DXMESHOPT_STRIPREORDER},
      {"stripreorder+ignoreverts", D3DXMESHOPT_STRIPREORDER | kIgnore},
  };
  // One pinned value per mesh and flag set. A mismatch prints the actual sum in the same literal
  // form as these entries.
  const uint64_t expected[std::size(meshes)][std::size(sets)] = {
      {0x7328e09d305d09b2ull, 0xb63045be55331b6eull, 0x00f927348446ece4ull, 0xceece6c0335ede35ull,
       0x48d8ed5e41fab15dull, 0x74edbd7ac6fdc0f5ull, 0x7627794d985e576dull, 0x6ce638470dd1e849ull,
       0x749c5def179c0192ull},
      {0xc9c5f86c4d6033bdull, 0x8fa944ea0b014c8eull, 0x58a624e2cd26cb32ull, 0x854207224161b1ddull,
       0x29fdf6c4ff654ff2ull, 0x4b8270d7f53e6dc1ull, 0x33d28b4c69d1131dull, 0x64a937e4b0b43465ull,
       0xa3f8cceebd7f3539ull},
      {0x907ac20fe459db78ull, 0xfde99f69e328b808ull, 0xdb42e1f74050f67cull, 0xc9f5210939250f90ull,
       0xdb42e1f74050f67cull, 0xecfc560efa5764e9ull, 0xecfc560efa5764e9ull, 0xc9f5210939250f90ull,
       0xdb42e1f74050f67cull},
      {0x2367471743fa5986ull, 0x161628f4a3b0cc6dull, 0x8919857a99e9da26ull, 0x02e1834d23f70926ull,
       0xb626a048584af16cull, 0x26d89c88f00bd111ull, 0x6c6079648d958355ull, 0x29a7ca9da7328820ull,
       0x95db601ae378dd7aull},
  };
  for (size_t m = 0; m < std::size(meshes); ++m) {
    Ref<ID3DXMesh> mesh(MakeMesh(device.get(), meshes[m].data, meshes[m].options)), sorted;
    ASSERT_TRUE(mesh);
    // A presorted copy per mesh for the IGNOREVERTS sets, whose vertices then need not move.
    ASSERT_EQ(mesh->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr, sorted.Put()), D3D_OK);
    std::vector<DWORD> adjacency(size_t(mesh->GetNumFaces()) * 3);
    std::vector<DWORD> sortedAdjacency(size_t(sorted->GetNumFaces()) * 3);
    ASSERT_EQ(mesh->GenerateAdjacency(0, adjacency.data()), D3D_OK);
    ASSERT_EQ(sorted->GenerateAdjacency(0, sortedAdjacency.data()), D3D_OK);
    for (size_t f = 0; f < std::size(sets); ++f) {
      const FlagSet& set = sets[f];
      const bool presorted = (set.flags & kIgnore) != 0;
      ID3DXMesh* source = presorted ? sorted.Get() : mesh.Get();
      const std::vector<DWORD>& in = presorted ? sortedAdjacency : adjacency;
      Checksum sum;
      // One sum covers up to three runs in this fixed order: in place with separate adjacency, in
      // place over the input, then into a new mesh.
      AddRun(sum, source, in, set, true, false);
      AddRun(sum, source, in, set, true, true);
      // The new-mesh run is skipped when the cache settings are overridden.
      if (!set.cacheSize && !set.noCache) AddRun(sum, source, in, set, false, false);
      char text[32];
      // `PRIx64` prints the 64-bit sum as 16 hex digits.
      std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", sum.value);
      EXPECT_EQ(sum.value, expected[m][f]) << meshes[m].name << ", " << set.name << ": " << text;
    }
  }
}

}  // namespace
}  // namespace zentu::test
