// The shape builders: counts, closed and consistently wound surfaces, outward unit normals,
// volumes against their formulas, adjacency, and the refusals of bad arguments.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "tests/mesh/mesh_fixture.h"

namespace zentu::test {
namespace {

// Builds each D3DX shape through a table of cases and reads its vertex and index buffers back into
// plain arrays. It then checks vertex and face counts, unit normals, a per-shape direction test,
// the winding of every face, whether the surface is closed, its signed volume, and that the
// adjacency the builder returns equals what GenerateAdjacency computes. Read is the bridge: it
// turns either index width into DWORDs so the loops never look at the mesh options again. The
// remaining tests cover polygon side lengths, box and cylinder extents, rejection of bad arguments
// with D3DERR_INVALIDCALL and a null mesh, and the switch to 32-bit indices for a large sphere.
struct ShapeVertex {
  float x, y, z, nx, ny, nz;
};

struct Geometry {
  std::vector<ShapeVertex> vertices;
  std::vector<DWORD> indices;
};

// Copies positions and normals as raw ShapeVertex records, so the FVF check beforehand is what
// makes the six-float layout hold. Indices are widened one by one into DWORDs, and either index
// width comes out the same.
Geometry Read(ID3DXMesh* mesh) {
  Geometry g;
  g.vertices.resize(mesh->GetNumVertices());
  // Three indices per triangle face.
  g.indices.resize(3 * size_t(mesh->GetNumFaces()));
  BYTE* data = nullptr;
  EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
  EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  std::memcpy(g.vertices.data(), data, g.vertices.size() * sizeof(ShapeVertex));
  mesh->UnlockVertexBuffer();
  EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  // The index buffer holds DWORDs when D3DXMESH_32BIT is set and WORDs otherwise.
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  for (size_t i = 0; i < g.indices.size(); ++i)
    g.indices[i] = wide ? reinterpret_cast<DWORD*>(data)[i] : reinterpret_cast<WORD*>(data)[i];
  mesh->UnlockIndexBuffer();
  return g;
}

using Builder = std::function<HRESULT(IDirect3DDevice8*, ID3DXMesh**, ID3DXBuffer**)>;
// True when the vertex's normal points away from where the shape's surface is centred.
using Outward = std::function<bool(const ShapeVertex&)>;

// One builder call with what it must produce. A null outward test skips the direction check, and
// closed decides whether unpaired edges must be absent or present.
struct ShapeCase {
  const char* name;
  Builder build;
  DWORD vertices, faces;  // 0: not fixed by the arguments
  bool closed;
  double volume;  // of the closed surface, 0 when not checked
  Outward outward;
};

// Fits shapes centred on the origin, where each normal has a positive component along its
// position. On the box's +x face, for example, the dot product is (0.5)(1) = 0.5 > 0.
bool AwayFromCentre(const ShapeVertex& v) {
  return v.x * v.nx + v.y * v.ny + v.z * v.nz > 0;
}

// Expected counts follow from the arguments. A sphere of 7 slices and 5 stacks has 2 poles plus 7
// × 4 ring vertices = 30 vertices and 56 faces. The cone has 8 × 4 side vertices plus two caps of
// 9, giving 50 vertices and 48 + 16 = 64 faces. A 5-sided polygon is a centre plus 5 rim vertices.
const ShapeCase kShapes[] = {
    {"box", [](auto d, auto m, auto a) { return D3DXCreateBox(d, 1, 2, 3, m, a); }, 24, 12, true, 6.0,
     AwayFromCentre},
    {"sphere", [](auto d, auto m, auto a) { return D3DXCreateSphere(d, 2, 7, 5, m, a); }, 2 + 7 * 4,
     2 * 7 * 4, true, 0,
     [](const ShapeVertex& v) {
       // For radius 2 the unit normal must equal the position halved, i.e. the exact radial
       // direction.
       return std::fabs(v.x / 2 - v.nx) < 1e-5f && std::fabs(v.y / 2 - v.ny) < 1e-5f &&
              std::fabs(v.z / 2 - v.nz) < 1e-5f;
     }},
    {"fine sphere", [](auto d, auto m, auto a) { return D3DXCreateSphere(d, 1, 64, 32, m, a); }, 2 + 64 * 31,
     2 * 64 * 31, true, 4.0 / 3.0 * M_PI, AwayFromCentre},
    {"cone", [](auto d, auto m, auto a) { return D3DXCreateCylinder(d, 1, 0.5f, 3, 8, 3, m, a); },
     8 * 4 + 2 * 9, 2 * 8 * 3 + 2 * 8, true, 0,
     [](const ShapeVertex& v) {
       // Caps face their own end; the side faces away from the axis and leans to the narrow +z end.
       if (std::fabs(v.nz) == 1) return v.nz * v.z > 0 && std::fabs(std::fabs(v.z) - 1.5f) < 1e-6f;
       // The cap test also pins caps to z = ±1.5, half of the length 3.
       return v.x * v.nx + v.y * v.ny > 0 && v.nz > 0;
     }},
    {"fine cylinder", [](auto d, auto m, auto a) { return D3DXCreateCylinder(d, 1, 1, 2, 96, 1, m, a); },
     96 * 2 + 2 * 97, 2 * 96 + 2 * 96, true, 2 * M_PI, nullptr},
    {"torus", [](auto d, auto m, auto a) { return D3DXCreateTorus(d, 0.5f, 2, 6, 10, m, a); }, 60, 120, true,
     0,
     [](const ShapeVertex& v) {
       // Distance from the z axis; the tube's centre circle lies at radius 2 in the same
       // direction.
       const float r = std::sqrt(v.x * v.x + v.y * v.y);
       const float cx = 2 * v.x / r, cy = 2 * v.y / r;  // the tube's centre beside the vertex
       // The normal must be the offset from the tube centre divided by the tube radius 0.5. A
       // vertex at (2.5, 0, 0) has centre (2, 0, 0) and normal (1, 0, 0).
       return std::fabs((v.x - cx) / 0.5f - v.nx) < 1e-5f && std::fabs((v.y - cy) / 0.5f - v.ny) < 1e-5f &&
              std::fabs(v.z / 0.5f - v.nz) < 1e-5f;
     }},
    {"fine torus", [](auto d, auto m, auto a) { return D3DXCreateTorus(d, 0.5f, 2, 48, 96, m, a); }, 48 * 96,
     2 * 48 * 96, true, 2 * M_PI* M_PI * 2 * 0.25, nullptr},
    {"polygon", [](auto d, auto m, auto a) { return D3DXCreatePolygon(d, 1, 5, m, a); }, 6, 5, false, 0,
     [](const ShapeVertex& v) { return v.z == 0 && v.nx == 0 && v.ny == 0 && v.nz == 1; }},
    {"teapot", [](auto d, auto m, auto a) { return D3DXCreateTeapot(d, m, a); }, 0, 0, true, 0, nullptr},
};

using Point = std::tuple<float, float, float>;

// The MeshTest fixture supplies the `device` the builders are given.
class Shapes : public MeshTest {};

TEST_F(Shapes, CountsSurfacesNormalsAndAdjacency) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    // The adjacency buffer is requested here so it can be compared against GenerateAdjacency
    // further down.
    ASSERT_EQ(c.build(device, &mesh, &adjacency), D3D_OK);
    ASSERT_NE(adjacency, nullptr);
    // Teapot rows leave the counts at 0, so only shapes with counts fixed by their arguments are
    // checked.
    if (c.vertices != 0) {
      EXPECT_EQ(mesh->GetNumVertices(), c.vertices);
      EXPECT_EQ(mesh->GetNumFaces(), c.faces);
    }
    const Geometry g = Read(mesh);
    for (const ShapeVertex& v : g.vertices) {
      EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-5f);
      if (c.outward) {
        // The position is printed so a failing vertex can be located.
        EXPECT_TRUE(c.outward(v)) << v.x << " " << v.y << " " << v.z;
      }
    }
    // Faces seen from outside are clockwise: (b - a) × (c - a) along the corners' normals. Directed
    // edges between positions (duplicated vertices counted as one) then each occur once, and in a
    // closed surface each also occurs reversed.
    std::map<std::pair<Point, Point>, int> edges;
    // Sum of signed tetrahedra from the origin: v0 · (u × w) / 6 per face. This is positive only
    // when the faces wind with their cross products outward. The fine sphere, for example, should
    // sum to about 4.18879.
    double volume = 0;
    for (size_t f = 0; f < g.indices.size(); f += 3) {
      const ShapeVertex* v[3] = {&g.vertices[g.indices[f]], &g.vertices[g.indices[f + 1]],
                                 &g.vertices[g.indices[f + 2]]};
      const double ux = v[1]->x - v[0]->x, uy = v[1]->y - v[0]->y, uz = v[1]->z - v[0]->z;
      const double wx = v[2]->x - v[0]->x, wy = v[2]->y - v[0]->y, wz = v[2]->z - v[0]->z;
      const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
      // Every corner's normal must agree in direction with the face's cross product.
      for (const ShapeVertex* p : v) EXPECT_GT(cx * p->nx + cy * p->ny + cz * p->nz, 0) << "face " << f / 3;
      volume += (v[0]->x * cx + v[0]->y * cy + v[0]->z * cz) / 6;
      for (int k = 0; k < 3; ++k) {
        const ShapeVertex* a = v[k];
        const ShapeVertex* b = v[(k + 1) % 3];
        // Edges are keyed by exact float positions rather than indices, so split vertices at one
        // point, such as box corners with different normals, join the same edge.
        ++edges[{{a->x, a->y, a->z}, {b->x, b->y, b->z}}];
      }
    }
    size_t open = 0;
    for (const auto& [edge, count] : edges) {
      // A directed edge seen twice would mean two faces crossing it in the same direction, i.e. a
      // winding mismatch, or a duplicated face.
      EXPECT_EQ(count, 1);
      // Counts edges whose opposite direction never occurs, meaning they lie on a border.
      if (!edges.count({edge.second, edge.first})) ++open;
    }
    // The polygon is a flat disc, so its rim edges have no partner.
    if (c.closed)
      EXPECT_EQ(open, 0u);
    else
      EXPECT_GT(open, 0u);
    if (c.volume != 0) {
      // The tolerance is 1% of the formula value, which absorbs the facets' shortfall. The fine
      // torus, for instance, must land near 2π² × 2 × 0.25 = π².
      EXPECT_NEAR(volume, c.volume, c.volume * 0.01);
    }
    if (c.closed) {
      // Even without a formula, a positive total confirms the surface winds outward as a whole.
      EXPECT_GT(volume, 0);
    }
    // 12 bytes are three DWORD neighbour entries per face.
    ASSERT_EQ(adjacency->GetBufferSize(), 12 * mesh->GetNumFaces());
    const DWORD* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
    std::vector<DWORD> expected(3 * size_t(mesh->GetNumFaces()));
    ASSERT_EQ(mesh->GenerateAdjacency(0, expected.data()), D3D_OK);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), adj));
    if (c.closed) {
      EXPECT_EQ(std::count(adj, adj + expected.size(), N), 0);
    }
    // Both objects are released each iteration because the loop reuses the pointers.
    adjacency->Release();
    mesh->Release();
  }
}

// Vertex 0 is skipped, and each rim vertex is paired with the next, wrapping back to 1. For 7
// sides the vertices run 1..7, and 7 pairs with 1.
TEST_F(Shapes, PolygonSidesHaveTheGivenLength) {
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreatePolygon(device, 2.5f, 7, &mesh, nullptr), D3D_OK);
  const Geometry g = Read(mesh);
  for (size_t i = 1; i < g.vertices.size(); ++i) {
    const ShapeVertex& a = g.vertices[i];
    const ShapeVertex& b = g.vertices[i + 1 < g.vertices.size() ? i + 1 : 1];
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 2.5f, 1e-5f);
  }
  mesh->Release();
}

// A 1 × 2 × 3 box puts every vertex exactly at the half extents ±0.5, ±1 and ±1.5.
TEST_F(Shapes, BoxAndCylinderSpanTheirAxes) {
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateBox(device, 1, 2, 3, &mesh, nullptr), D3D_OK);
  Geometry g = Read(mesh);
  for (const ShapeVertex& v : g.vertices) {
    EXPECT_EQ(std::fabs(v.x), 0.5f);
    EXPECT_EQ(std::fabs(v.y), 1.0f);
    EXPECT_EQ(std::fabs(v.z), 1.5f);
  }
  mesh->Release();
  // The cylinder of length 4 spans z = -2 to 2, with radius 1 at the -z end and 0.25 at +z. r == 0
  // admits each cap's centre vertex.
  ASSERT_EQ(D3DXCreateCylinder(device, 1, 0.25f, 4, 6, 2, &mesh, nullptr), D3D_OK);
  g = Read(mesh);
  for (const ShapeVertex& v : g.vertices) {
    const float r = std::hypot(v.x, v.y);
    if (v.z == -2) {
      EXPECT_TRUE(r == 0 || std::fabs(r - 1) < 1e-6f);
    }
    if (v.z == 2) {
      EXPECT_TRUE(r == 0 || std::fabs(r - 0.25f) < 1e-6f);
    }
    EXPECT_LE(std::fabs(v.z), 2);
  }
  mesh->Release();
}

// Each case must fail and must also leave the output mesh null.
TEST_F(Shapes, BadArgumentsAreRefused) {
  const float nan = std::nanf("");
  const struct {
    const char* name;
    std::function<HRESULT(IDirect3DDevice8*, ID3DXMesh**)> build;
  } cases[] = {
      {"box without device", [](auto, auto m) { return D3DXCreateBox(nullptr, 1, 1, 1, m, nullptr); }},
      {"box of negative depth", [](auto d, auto m) { return D3DXCreateBox(d, 1, 1, -1, m, nullptr); }},
      {"box of no-number width", [&](auto d, auto m) { return D3DXCreateBox(d, nan, 1, 1, m, nullptr); }},
      {"sphere of one slice", [](auto d, auto m) { return D3DXCreateSphere(d, 1, 1, 4, m, nullptr); }},
      {"sphere of one stack", [](auto d, auto m) { return D3DXCreateSphere(d, 1, 4, 1, m, nullptr); }},
      {"sphere of negative radius", [](auto d, auto m) { return D3DXCreateSphere(d, -1, 4, 4, m, nullptr); }},
      {"cylinder of one slice",
       [](auto d, auto m) { return D3DXCreateCylinder(d, 1, 1, 1, 1, 1, m, nullptr); }},
      {"cylinder of no stack",
       [](auto d, auto m) { return D3DXCreateCylinder(d, 1, 1, 1, 4, 0, m, nullptr); }},
      {"cylinder of negative length",
       [](auto d, auto m) { return D3DXCreateCylinder(d, 1, 1, -1, 4, 1, m, nullptr); }},
      {"cylinder of negative radius",
       [](auto d, auto m) { return D3DXCreateCylinder(d, 1, -1, 1, 4, 1, m, nullptr); }},
      {"torus of two sides", [](auto d, auto m) { return D3DXCreateTorus(d, 0.5f, 1, 2, 8, m, nullptr); }},
      {"torus of two rings", [](auto d, auto m) { return D3DXCreateTorus(d, 0.5f, 1, 8, 2, m, nullptr); }},
      {"torus of negative tube",
       [](auto d, auto m) { return D3DXCreateTorus(d, -0.5f, 1, 8, 8, m, nullptr); }},
      {"polygon of two sides", [](auto d, auto m) { return D3DXCreatePolygon(d, 1, 2, m, nullptr); }},
      {"polygon of negative side", [](auto d, auto m) { return D3DXCreatePolygon(d, -1, 5, m, nullptr); }},
      {"teapot without device", [](auto, auto m) { return D3DXCreateTeapot(nullptr, m, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(c.build(device, &mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh, nullptr);
  }
  // A null output mesh pointer is refused too.
  EXPECT_EQ(D3DXCreateSphere(device, 1, 4, 4, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTeapot(device, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(Shapes, LargeCountsUseWideIndices) {
  ID3DXMesh* mesh = nullptr;
  // 2 + 400 × 199 = 79602 vertices is more than 16-bit indices can address, so the mesh must come
  // back with D3DXMESH_32BIT.
  ASSERT_EQ(D3DXCreateSphere(device, 1, 400, 200, &mesh, nullptr), D3D_OK);
  EXPECT_EQ(mesh->GetNumVertices(), 2u + 400u * 199u);
  EXPECT_NE(mesh->GetOptions() & D3DXMESH_32BIT, 0u);
  mesh->Release();
}

}  // namespace
}  // namespace zentu::test
