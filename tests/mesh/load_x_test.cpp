// Loading .x models: triangulation, vertex splitting by normals, materials and texture names,
// merging, frame transforms, the per-vertex children, the failure codes, the same files in every
// encoding, and every prefix of a small file failing cleanly.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/module_lookup.h"
#include "platform/system/refusal.h"
#include "platform/xfile/xfile_internal.h"
#include "tests/mesh/mesh_fixture.h"
#include "tests/platform/xfile/scene_fixture.h"
#include "tests/platform/xfile/xfile_writer.h"

namespace zentu::test {
namespace {

// Prepends the text-format header so each body below is a complete file on its own.
std::string x(const std::string& body) {
  return "xof 0303txt 0032\n" + body;
}

// A unit square of 4 vertices as 2 triangles, with `children` inside the Mesh object.
std::string square(const std::string& children = "", const std::string& name = "") {
  // An empty `name` gives an anonymous Mesh; `children` are inserted just before the closing
  // brace, so they become child objects of this mesh.
  return "Mesh " + name +
         " {\n"
         " 4;\n"
         " 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;\n"
         " 2;\n"
         " 3;0,1,2;, 3;0,2,3;;\n" +
         children + "}\n";
}

// The scale sits on the diagonal and the translation in the fourth row; %.1f prints one decimal,
// so arguments must be exact at one decimal to round-trip.
std::string matrix(float m41, float m42, float m43, float scale = 1) {
  char text[256];
  std::snprintf(
      text, sizeof text,
      "FrameTransformMatrix { %.1f,0.0,0.0,0.0, 0.0,%.1f,0.0,0.0, 0.0,0.0,%.1f,0.0, %.1f,%.1f,%.1f,1.0;; }\n",
      scale, scale, scale, m41, m42, m43);
  return text;
}

// Named so material lists can refer to it as { Red }; in the file the texture name holds a single
// backslash, which the loader must keep as written.
const char kRed[] =
    "Material Red { 1.0;0.0;0.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { "
    "\"maps\\ship.bmp\"; } }\n";
const char kGreen[] =
    "Material Green { 0.0;1.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.5;0.0;; TextureFilename { \"green.png\"; } "
    "}\n";

// A quad and a pentagon over 7 vertices, which triangulate to 2 + 3 = 5 triangles.
const std::string kQuadPentagon =
    x("Mesh {\n"
      " 7;\n"
      " 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, 2.0;0.0;0.0;, 3.0;0.0;0.0;, 3.0;1.0;0.0;;\n"
      " 2;\n"
      " 4;0,1,2,3;, 5;0,4,5,6,2;;\n"
      "}\n");

// Eight shared corners but one normal per face, so every face corner needs its own vertex: 6 faces
// of 4 corners give 24 vertices and 12 triangles.
const std::string kCube =
    x("Mesh Cube {\n"
      " 8;\n"
      " 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;,\n"
      " 0.0;0.0;1.0;, 1.0;0.0;1.0;, 1.0;1.0;1.0;, 0.0;1.0;1.0;;\n"
      " 6;\n"
      " 4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;3,7,6,2;, 4;0,4,7,3;, 4;1,2,6,5;;\n"
      " MeshNormals {\n"
      "  6;\n"
      "  0.0;0.0;-1.0;, 0.0;0.0;1.0;, 0.0;-1.0;0.0;, 0.0;1.0;0.0;, -1.0;0.0;0.0;, 1.0;0.0;0.0;;\n"
      "  6;\n"
      "  4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;;\n"
      " }\n"
      "}\n");

// Face 0 takes material 1 and face 1 material 0; material 0 is a reference to the top-level Red,
// material 1 the inline Green.
const std::string kMaterials = x(std::string(kRed) + square(" MeshMaterialList { 2; 2; 1, 0;;\n"
                                                            "  { Red }\n  " +
                                                            std::string(kGreen) + " }\n"));

// The first mesh with 2 materials, the second (moved by 5 along x) with 1.
const std::string kTwoMeshes =
    x(std::string(kRed) + square(" MeshMaterialList { 2; 2; 0, 1;; { Red } " + std::string(kGreen) + " }\n") +
      "Frame Moved {\n" + matrix(5, 0, 0) + square(" MeshMaterialList { 1; 2; 0, 0;; { Red } }\n") + "}\n");

// Outer translates by (1, 0, 0); Inner scales by 2 and translates by (0, 2, 0) around the first
// square; the second square stands in Outer, and a third transform follows it.
const std::string kNestedFrames =
    x("Frame Outer {\n" + matrix(1, 0, 0) + " Frame Inner {\n" + matrix(0, 2, 0, 2) + square() + " }\n" +
      square() + matrix(7, 7, 7) + "}\n");

// One colour entry, for vertex 1; vertices 0, 2 and 3 have none.
const std::string kColors = x(square(" MeshVertexColors { 1; 1; 0.5;0.25;1.0;0.0;;; }\n"));

// Two triangles that share an edge only through the duplication indices (vertices 3 and 4 copy 2
// and 1 at other positions).
const std::string kDuplication =
    x("Mesh {\n"
      " 6;\n"
      " 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 5.0;5.0;0.0;, 6.0;5.0;0.0;, 0.0;9.0;0.0;;\n"
      " 2;\n"
      " 3;0,1,2;, 3;3,4,5;;\n"
      " VertexDuplicationIndices { 6; 3; 0, 1, 2, 2, 1, 5; }\n"
      "}\n");

// Six entries, three per face: face 0's first edge meets face 1 and face 1's last edge meets face
// 0; the 4294967295 entries come back as N.
const std::string kFaceAdjacency =
    x(square(" FaceAdjacency { 6; 1, 4294967295, 4294967295, 4294967295, 4294967295, 0; }\n"));

// Texture set 0 from the coordinates, set 1 and a diffuse colour from the vertex-format data.
const std::string kFvfData = x(square(
    " MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }\n"
    " FVFData { 322; 12; 1, 1065353216, 0, 2, 0, 1065353216, 3, 1056964608, 1056964608, 4, 0, 0; }\n"));

// The frame holds the named mesh Box and then a reference { Box } to it; the mesh must be counted
// once, not twice.
const std::string kReferenceLast = x("Frame F {\n" + square("", "Box") + " { Box }\n}\n");

// A mesh with nothing drawable before one that is: the first is skipped.
const std::string kEmptyThenSquare =
    x("Mesh { 0; ; 0; ; }\n"
      "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 2; 3;1,1,2;, 3;0,1,2;; }\n");

// One material as the test compares it, the texture name copied so it outlives the loaded buffer.
struct Material {
  D3DMATERIAL8 mat;
  // "-" stands for a null filename, so an empty name "" stays distinguishable from none.
  std::string texture;  // "-" for none
};

// Everything a loaded mesh holds, for exact comparison.
struct Snapshot {
  DWORD fvf = 0, options = 0, numFaces = 0, numVertices = 0;
  std::vector<BYTE> vertices;
  std::vector<DWORD> indices, attributes, adjacency;
  std::vector<Material> materials;

  // Materials are compared byte for byte with memcmp, so every float in them must match exactly,
  // not only by value.
  bool operator==(const Snapshot& o) const {
    if (materials.size() != o.materials.size()) return false;
    for (size_t i = 0; i < materials.size(); ++i)
      if (std::memcmp(&materials[i].mat, &o.materials[i].mat, sizeof(D3DMATERIAL8)) != 0 ||
          materials[i].texture != o.materials[i].texture)
        return false;
    return fvf == o.fvf && options == o.options && numFaces == o.numFaces && numVertices == o.numVertices &&
           vertices == o.vertices && indices == o.indices && attributes == o.attributes &&
           adjacency == o.adjacency;
  }
  // Reads the first 12 bytes of vertex v, the XYZ position, which leads every format used here.
  Vec3 position(DWORD v) const {
    Vec3 p;
    std::memcpy(&p, &vertices[size_t(D3DXGetFVFVertexSize(fvf)) * v], 12);
    return p;
  }
  template <class T>
  T at(DWORD v, UINT offset) const {
    T value;
    std::memcpy(&value, &vertices[size_t(D3DXGetFVFVertexSize(fvf)) * v + offset], sizeof value);
    return value;
  }
};

// hr starts at E_FAIL so a result that was never set cannot pass as success; the Ref holders
// release whatever the load handed out.
struct Loaded {
  HRESULT hr = E_FAIL;
  Ref<ID3DXMesh> mesh;
  Ref<ID3DXBuffer> adjacency, materials;
  DWORD numMaterials = 0;
};

class LoadXTest : public MeshTest {
 protected:
  // After the base checks, every object the file reader created must have been released.
  void TearDown() override {
    MeshTest::TearDown();
    EXPECT_EQ(xfile::liveObjects(), 0);
  }

  // Loads a copy of `bytes` in a block of exactly their size, so any over-read is seen.
  void load(const std::vector<uint8_t>& bytes, Loaded& out, DWORD options = D3DXMESH_SYSTEMMEM) {
    // The copy's block has exactly the input's size; an empty input is passed as a null pointer
    // with size 0.
    std::vector<uint8_t> copy(bytes);
    out.hr = D3DXLoadMeshFromXInMemory(copy.empty() ? nullptr : copy.data(), DWORD(copy.size()), options,
                                       device, out.adjacency.Put(), out.materials.Put(), &out.numMaterials,
                                       out.mesh.Put());
  }
  void load(const std::string& text, Loaded& out, DWORD options = D3DXMESH_SYSTEMMEM) {
    load(bytesOf(text), out, options);
  }

  // A null mesh yields a default Snapshot, which compares unequal to any loaded one with faces.
  Snapshot snapshot(const Loaded& l) {
    Snapshot s;
    ID3DXMesh* mesh = l.mesh.Get();
    if (!mesh) return s;
    s.fvf = mesh->GetFVF();
    s.options = mesh->GetOptions();
    s.numFaces = mesh->GetNumFaces();
    s.numVertices = mesh->GetNumVertices();
    BYTE* data = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    // Bytes copied are vertex count times vertex size, as given by the mesh's own format.
    s.vertices.assign(data, data + size_t(s.numVertices) * D3DXGetFVFVertexSize(s.fvf));
    mesh->UnlockVertexBuffer();
    EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    // Widening 16-bit indices to DWORD lets meshes of either index width compare equal.
    for (size_t i = 0; i < size_t(s.numFaces) * 3; ++i) {
      if (s.options & D3DXMESH_32BIT) {
        s.indices.push_back(reinterpret_cast<const DWORD*>(data)[i]);
      } else {
        s.indices.push_back(reinterpret_cast<const WORD*>(data)[i]);
      }
    }
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    EXPECT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), D3D_OK);
    s.attributes.assign(attributes, attributes + s.numFaces);
    mesh->UnlockAttributeBuffer();
    if (l.adjacency.Get()) {
      // Adjacency must be exactly 3 DWORDs per face, 12 bytes each.
      EXPECT_EQ(l.adjacency->GetBufferSize(), 12 * s.numFaces);
      const DWORD* a = static_cast<const DWORD*>(l.adjacency->GetBufferPointer());
      s.adjacency.assign(a, a + 3 * s.numFaces);
    }
    if (l.materials.Get()) {
      // At least the array size: bytes after the array are allowed.
      EXPECT_GE(l.materials->GetBufferSize(), l.numMaterials * sizeof(D3DXMATERIAL));
      const D3DXMATERIAL* m = static_cast<const D3DXMATERIAL*>(l.materials->GetBufferPointer());
      for (DWORD i = 0; i < l.numMaterials; ++i)
        s.materials.push_back({m[i].MatD3D, m[i].pTextureFilename ? m[i].pTextureFilename : "-"});
    }
    return s;
  }

  // Expects success and returns the snapshot; on failure the snapshot is default.
  Snapshot loadSnapshot(const std::string& text, DWORD options = D3DXMESH_SYSTEMMEM) {
    Loaded l;
    load(text, l, options);
    EXPECT_EQ(l.hr, D3D_OK);
    return snapshot(l);
  }
};

// Exact float equality: these colours must arrive unrounded.
void expectColor(const D3DCOLORVALUE& c, float r, float g, float b, float a) {
  EXPECT_EQ(c.r, r);
  EXPECT_EQ(c.g, g);
  EXPECT_EQ(c.b, b);
  EXPECT_EQ(c.a, a);
}

TEST_F(LoadXTest, QuadsAndPentagonsBecomeFans) {
  Snapshot s = loadSnapshot(kQuadPentagon);
  EXPECT_EQ(s.fvf, DWORD(D3DFVF_XYZ));
  EXPECT_EQ(s.numVertices, 7u);
  EXPECT_EQ(s.options & D3DXMESH_32BIT, 0u);
  // Each polygon becomes a fan from its first corner: quad 0,1,2,3 gives (0,1,2),(0,2,3) and
  // pentagon 0,4,5,6,2 gives (0,4,5),(0,5,6),(0,6,2); 7 vertices keep 16-bit indices.
  EXPECT_EQ(s.indices, (std::vector<DWORD>{0, 1, 2, 0, 2, 3, 0, 4, 5, 0, 5, 6, 0, 6, 2}));
  EXPECT_EQ(s.attributes, std::vector<DWORD>(5, 0));
  // 5 faces times 3 edges.
  EXPECT_EQ(s.adjacency.size(), 15u);
}

// The first mesh has no vertices and is skipped; in the second, face (1,1,2) repeats a corner and
// is dropped, leaving (0,1,2) with no neighbour on any edge.
TEST_F(LoadXTest, DegenerateTrianglesAreDroppedAndEmptyMeshesSkipped) {
  Snapshot s = loadSnapshot(kEmptyThenSquare);
  EXPECT_EQ(s.numFaces, 1u);
  EXPECT_EQ(s.indices, (std::vector<DWORD>{0, 1, 2}));
  EXPECT_EQ(s.adjacency, (std::vector<DWORD>{N, N, N}));
}

TEST_F(LoadXTest, CubeWithFaceNormalsSplitsEveryCorner) {
  Snapshot s = loadSnapshot(kCube);
  ASSERT_EQ(s.fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
  EXPECT_EQ(s.numFaces, 12u);
  EXPECT_EQ(s.numVertices, 24u);
  const Vec3 faceNormal[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  // Each quad becomes two triangles in order, so triangle f belongs to file face f / 2; the normal
  // follows the 12-byte position.
  for (DWORD f = 0; f < 12; ++f)
    for (int c = 0; c < 3; ++c) {
      // The loader scales normals with the processor's D3DXVec3Normalize, whose estimate may leave a
      // unit normal one step below 1.
      Vec3 n = s.at<Vec3>(s.indices[3 * f + c], 12);
      const Vec3& want = faceNormal[f / 2];
      EXPECT_TRUE(std::fabs(n.x - want.x) <= 1e-6f && std::fabs(n.y - want.y) <= 1e-6f &&
                  std::fabs(n.z - want.z) <= 1e-6f)
          << "face " << f << " corner " << c;
    }
  // The split copies share positions, so the faces still meet across the cube's edges.
  for (DWORD entry : s.adjacency) EXPECT_NE(entry, N);
}

TEST_F(LoadXTest, MaterialsByIndexAndByReferenceWithTextureNamesAsWritten) {
  Snapshot s = loadSnapshot(kMaterials);
  ASSERT_EQ(s.materials.size(), 2u);
  // Taken in face order from the list's "1, 0".
  EXPECT_EQ(s.attributes, (std::vector<DWORD>{1, 0}));
  const D3DMATERIAL8& red = s.materials[0].mat;
  expectColor(red.Diffuse, 1, 0, 0, 1);
  // The file gives diffuse with alpha but specular and emissive as three components, and no
  // ambient at all; those colours come back with alpha 1 and ambient black.
  expectColor(red.Ambient, 0, 0, 0, 1);
  expectColor(red.Specular, 1, 1, 1, 1);
  expectColor(red.Emissive, 0, 0, 0, 1);
  EXPECT_EQ(red.Power, 10.0f);
  EXPECT_EQ(s.materials[0].texture, "maps\\ship.bmp");
  expectColor(s.materials[1].mat.Emissive, 0, 0.5f, 0, 1);
  EXPECT_EQ(s.materials[1].texture, "green.png");
}

// An empty name is kept as "", not turned into null, and of two TextureFilename children the
// second wins.
TEST_F(LoadXTest, AnEmptyTextureNameStaysEmptyAndTheLastNameCounts) {
  Snapshot s = loadSnapshot(
      x(square(" MeshMaterialList { 2; 2; 0, 1;;\n"
               "  Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"\"; } }\n"
               "  Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
               "   TextureFilename { \"a.png\"; } TextureFilename { \"b.png\"; } }\n"
               " }\n")));
  ASSERT_EQ(s.materials.size(), 2u);
  EXPECT_EQ(s.materials[0].texture, "");
  EXPECT_EQ(s.materials[1].texture, "b.png");
}

// The list has 2 indices for 4 faces, so faces 2 and 3 take material 0; all 3 listed materials are
// kept.
TEST_F(LoadXTest, FacesAfterTheListedOnesTakeMaterialZero) {
  Snapshot s =
      loadSnapshot(x("Mesh {\n"
                     " 5;\n"
                     " 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, -1.0;0.0;0.0;;\n"
                     " 4;\n"
                     " 3;0,1,2;, 3;0,2,3;, 3;0,3,4;, 3;0,4,1;;\n"
                     " MeshMaterialList { 3; 2; 2, 1;; " +
                     std::string(kRed) + kGreen + kRed + " }\n}\n"));
  EXPECT_EQ(s.materials.size(), 3u);
  EXPECT_EQ(s.attributes, (std::vector<DWORD>{2, 1, 0, 0}));
}

// No material list gives one grey default: diffuse and specular 0.5, alpha 0, no texture; the
// buffer is exactly one D3DXMATERIAL, with no bytes for a name.
TEST_F(LoadXTest, WithoutMaterialsOneDefaultMaterial) {
  Loaded l;
  load(kQuadPentagon, l);
  ASSERT_EQ(l.hr, D3D_OK);
  ASSERT_EQ(l.numMaterials, 1u);
  ASSERT_EQ(l.materials->GetBufferSize(), sizeof(D3DXMATERIAL));
  const D3DXMATERIAL& m = *static_cast<const D3DXMATERIAL*>(l.materials->GetBufferPointer());
  expectColor(m.MatD3D.Diffuse, 0.5f, 0.5f, 0.5f, 0);
  expectColor(m.MatD3D.Ambient, 0, 0, 0, 0);
  expectColor(m.MatD3D.Specular, 0.5f, 0.5f, 0.5f, 0);
  expectColor(m.MatD3D.Emissive, 0, 0, 0, 0);
  EXPECT_EQ(m.MatD3D.Power, 0.0f);
  EXPECT_EQ(m.pTextureFilename, nullptr);
}

// The second mesh's material Red is kept as a third entry, so its faces take attribute 2; its
// indices start at 4, and its faces 2 and 3 meet each other; the Moved frame shifts its x by 5, so
// vertex 6 at x 1 becomes 6.
TEST_F(LoadXTest, TwoMeshesMergeWithAttributeIndexAndAdjacencyOffsets) {
  Snapshot s = loadSnapshot(kTwoMeshes);
  ASSERT_EQ(s.materials.size(), 3u);
  EXPECT_EQ(s.materials[2].texture, "maps\\ship.bmp");
  EXPECT_EQ(s.numVertices, 8u);
  EXPECT_EQ(s.indices, (std::vector<DWORD>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(s.attributes, (std::vector<DWORD>{0, 1, 2, 2}));
  EXPECT_EQ(s.adjacency, (std::vector<DWORD>{N, N, 1, 0, N, N, N, N, 3, 2, N, N}));
  EXPECT_EQ(s.position(4).x, 5.0f);
  EXPECT_EQ(s.position(6).x, 6.0f);

  // Without a place for adjacency none is built, and the merged mesh is the same.
  std::vector<uint8_t> bytes = bytesOf(kTwoMeshes);
  Loaded bare;
  // Null adjacency output: the loader must still produce the same merged mesh.
  bare.hr = D3DXLoadMeshFromXInMemory(bytes.data(), DWORD(bytes.size()), D3DXMESH_SYSTEMMEM, device, nullptr,
                                      bare.materials.Put(), &bare.numMaterials, bare.mesh.Put());
  ASSERT_EQ(bare.hr, D3D_OK);
  Snapshot withoutAdjacency = snapshot(bare);
  // Copies the adjacency in so the comparison covers everything else.
  withoutAdjacency.adjacency = s.adjacency;
  EXPECT_TRUE(withoutAdjacency == s);
}

TEST_F(LoadXTest, FrameTransformsApplyInnermostFirstAndOnlyToWhatFollows) {
  Snapshot s = loadSnapshot(kNestedFrames);
  ASSERT_EQ(s.numVertices, 8u);
  // Inner: scale 2 then (0, 2, 0); outer: (1, 0, 0). The transform after the second mesh is unused.
  Vec3 p = s.position(1);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 2.0f);
  Vec3 q = s.position(5);
  EXPECT_EQ(q.x, 2.0f);
  EXPECT_EQ(q.y, 0.0f);
}

TEST_F(LoadXTest, VertexColorsQuantizedToBytes) {
  Snapshot s = loadSnapshot(kColors);
  ASSERT_EQ(s.fvf, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
  // Vertex 0 has no colour and gets 0x00FFFFFF; vertex 1's (0.5, 0.25, 1.0, 0.0) is one byte per
  // channel with alpha on top, so 0.5 gives 0x80 and 0.25 gives 0x40.
  EXPECT_EQ(s.at<DWORD>(0, 12), 0x00FFFFFFu);
  EXPECT_EQ(s.at<DWORD>(1, 12), 0x008040FFu);
}

TEST_F(LoadXTest, DuplicationIndicesGiveTheAdjacency) {
  Snapshot s = loadSnapshot(kDuplication);
  // Vertices 3 and 4 count as 2 and 1, so face 1's edge 3→4 is face 0's edge 1→2 reversed: face 0
  // edge 1 meets face 1 and face 1 edge 0 meets face 0.
  EXPECT_EQ(s.adjacency, (std::vector<DWORD>{N, 1, N, 0, N, N}));
}

TEST_F(LoadXTest, FaceAdjacencyFromTheFileIsKept) {
  Snapshot s = loadSnapshot(kFaceAdjacency);
  EXPECT_EQ(s.adjacency, (std::vector<DWORD>{1, N, N, N, N, 0}));
}

TEST_F(LoadXTest, FvfDataFillsTheSetsAfterTheFileCoordinates) {
  Snapshot s = loadSnapshot(kFvfData);
  // Layout: position at 0, diffuse DWORD at 12, set 0 at 16 and 20, set 1 at 24 and 28; vertex 2
  // shows set 0's (1, 1) from the coordinates.
  ASSERT_EQ(s.fvf, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2));
  // Per vertex: diffuse, then set 1 (two floats) from the data; set 0 from the coordinates.
  EXPECT_EQ(s.at<DWORD>(2, 12), 3u);
  EXPECT_EQ(s.at<float>(2, 16), 1.0f);
  EXPECT_EQ(s.at<float>(2, 20), 1.0f);
  EXPECT_EQ(s.at<float>(2, 24), 0.5f);
  EXPECT_EQ(s.at<float>(2, 28), 0.5f);
  EXPECT_EQ(s.at<float>(1, 24), 0.0f);
  EXPECT_EQ(s.at<float>(1, 28), 1.0f);
}

TEST_F(LoadXTest, SeventyThousandTrianglesInA16BitRequestGiveA32BitMesh) {
  // 1000 vertices on a grid 37 wide; their count fits 16-bit indices, so the 32-bit result comes
  // from the 70000 faces.
  std::string text = "Mesh {\n 1000;\n";
  char line[64];
  for (int i = 0; i < 1000; ++i) {
    // Every vertex ends in a comma except the last, whose ";;" closes the list.
    std::snprintf(line, sizeof line, "%d.0;%d.0;0.0;%s", i % 37, i / 37, i == 999 ? ";\n" : ",\n");
    text += line;
  }
  text += " 70000;\n";
  for (int i = 0; i < 70000; ++i) {
    // Three consecutive indices modulo 1000 are always distinct, so no face is dropped as
    // degenerate.
    std::snprintf(line, sizeof line, "3;%d,%d,%d;%s", i % 1000, (i + 1) % 1000, (i + 2) % 1000,
                  i == 69999 ? ";\n" : ",");
    text += line;
  }
  text += "}\n";
  Loaded l;
  load(x(text), l, D3DXMESH_SYSTEMMEM);
  ASSERT_EQ(l.hr, D3D_OK);
  EXPECT_EQ(l.mesh->GetNumFaces(), 70000u);
  EXPECT_NE(l.mesh->GetOptions() & D3DXMESH_32BIT, 0u);
  EXPECT_NE(AsMesh(l.mesh.Get()), nullptr);
  EXPECT_TRUE(AsMesh(l.mesh.Get())->Wide());
}

TEST_F(LoadXTest, AFrameEndingInAReferenceLoadsTheMeshOnce) {
  Snapshot s = loadSnapshot(kReferenceLast);
  EXPECT_EQ(s.numFaces, 2u);
  EXPECT_EQ(s.numVertices, 4u);
}

TEST_F(LoadXTest, LoadsFromAFileAndRestoresTheNumericLocale) {
  char path[] = "/tmp/zentu_load_x_XXXXXX";
  // mkstemp replaces the XXXXXX in place, so `path` then names the file it created.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(kCube.data(), 1, kCube.size(), f);
  std::fclose(f);
  // The locale may not exist; the checks below run only if setting it succeeded.
  bool haveLocale = std::setlocale(LC_NUMERIC, "C.UTF-8") != nullptr;
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  EXPECT_EQ(D3DXLoadMeshFromX(path, D3DXMESH_SYSTEMMEM, device, nullptr, &materials, &count, &mesh), D3D_OK);
  if (haveLocale) {
    // The loader must leave the caller's numeric locale as it found it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
  }
  std::remove(path);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumVertices(), 24u);
  EXPECT_EQ(count, 1u);
  mesh->Release();
  materials->Release();
  // The file is gone now, and the mesh output must be set back to null.
  EXPECT_EQ(D3DXLoadMeshFromX(path, D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr, &mesh),
            DXFILEERR_FILENOTFOUND);
  EXPECT_EQ(mesh, nullptr);
  if (haveLocale) {
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
  }
  // Restores the default so later tests parse numbers as before.
  std::setlocale(LC_NUMERIC, "C");
}

// A file that fails says why on the debug channel: its name and the reason, one line.
TEST_F(LoadXTest, ARefusedFileNamesItselfAndItsReason) {
  char path[] = "/tmp/zentu_bad_index_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  ASSERT_NE(f, nullptr);
  // Index 7 on a mesh of 3 vertices is past the vertex count.
  const std::string text = x("Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,7;; }\n");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::vector<std::string> lines;
  SetRefusalSink([&](const std::string& line) { lines.push_back(line); });
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(D3DXLoadMeshFromX(path, D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr, &mesh), E_FAIL);
  // The sink is reset before any assertion can leave the test, so later loads never write into
  // this local vector.
  SetRefusalSink(nullptr);
  std::remove(path);
  EXPECT_EQ(mesh, nullptr);
  ASSERT_FALSE(lines.empty());
  // Only the last line is checked; earlier lines are allowed.
  EXPECT_EQ(lines.back(), std::string(path) + ": face index past the vertex count");
}

TEST_F(LoadXTest, ArgumentsAndReaderLookup) {
  ID3DXMesh* mesh = nullptr;
  char name[] = "model.x";
  // A null filename, a null mesh output and null memory with a nonzero size are each refused.
  EXPECT_EQ(D3DXLoadMeshFromX(nullptr, 0, device, nullptr, nullptr, nullptr, &mesh), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadMeshFromX(name, 0, device, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadMeshFromXInMemory(nullptr, 4, 0, device, nullptr, nullptr, nullptr, &mesh),
            D3DERR_INVALIDCALL);
  // Making the reader module unavailable must fail the load with the Win32 code in HRESULT form;
  // it is made available again before any check.
  setModuleUnavailable("d3dxof.dll", true);
  Loaded l;
  load(kCube, l);
  setModuleUnavailable("d3dxof.dll", false);
  EXPECT_EQ(l.hr, HRESULT(0x80070000u | ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(l.mesh.Get(), nullptr);
}

struct FailureCase {
  const char* name;
  std::string text;
  HRESULT hr;
  // Refusal::None skips the reason check for this case.
  Refusal reason;  // Refusal::None: the reader's own, asserted in its tests
};

TEST_F(LoadXTest, FailureCodes) {
  // The four-vertex list of square, for cases that write their own faces.
  const std::string square3 = " 4;\n 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;\n";
  const FailureCase cases[] = {
      {"no mesh", x("Frame { }\n" + std::string(kRed)), E_FAIL, Refusal::XNoMesh},
      {"only an empty mesh", x("Mesh { 0; ; 0; ; }\n"), E_FAIL, Refusal::XNoMesh},
      {"only degenerate triangles", x("Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;1,1,2;; }\n"),
       E_FAIL, Refusal::XNoMesh},
      {"face of two corners", x("Mesh {" + square3 + " 2; 3;0,1,2;, 2;0,1;; }\n"), E_FAIL,
       Refusal::MeshFaceUnderThreeCorners},
      {"vertex index out of range", x("Mesh {" + square3 + " 1; 3;0,1,4;; }\n"), E_FAIL,
       Refusal::MeshFaceIndexPastVertices},
      {"texture coordinate count", x(square(" MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;; }\n")),
       E_FAIL, Refusal::MeshChildCountMismatch},
      {"colour index out of range", x(square(" MeshVertexColors { 1; 4; 0.5;0.25;1.0;0.0;;; }\n")), E_FAIL,
       Refusal::MeshColorIndexPastVertices},
      {"normal face count", x(square(" MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,0;; }\n")), E_FAIL,
       Refusal::MeshChildCountMismatch},
      {"normal face corners", x(square(" MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 4;0,0,0,0;; }\n")),
       E_FAIL, Refusal::MeshNormalFaceMismatch},
      {"normal index out of range", x(square(" MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,1,0;; }\n")),
       E_FAIL, Refusal::MeshNormalIndexPastNormals},
      {"material index out of range",
       x(square(" MeshMaterialList { 1; 2; 0, 1;; " + std::string(kRed) + "}\n")), E_FAIL,
       Refusal::MeshMaterialIndexPastMaterials},
      {"too few materials", x(square(" MeshMaterialList { 2; 2; 0, 1;; " + std::string(kRed) + "}\n")),
       E_FAIL, Refusal::MeshMaterialCountMismatch},
      {"too many materials",
       x(square(" MeshMaterialList { 1; 2; 0, 0;; " + std::string(kRed) + kGreen + "}\n")), E_FAIL,
       Refusal::MeshMaterialCountMismatch},
      {"reference to a non-material",
       x(square("", "Other") + square(" MeshMaterialList { 1; 2; 0, 0;; { Other } }\n")), E_FAIL,
       Refusal::MeshMaterialNotAMaterial},
      {"more face indexes than faces",
       x(square(" MeshMaterialList { 1; 3; 0, 0, 0;; " + std::string(kRed) + "}\n")), D3DXERR_INVALIDDATA,
       Refusal::MeshMaterialListTooManyFaces},
      {"duplication count", x(square(" VertexDuplicationIndices { 3; 3; 0, 1, 2; }\n")), D3DERR_INVALIDCALL,
       Refusal::MeshChildCountMismatch},
      {"duplication originals", x(square(" VertexDuplicationIndices { 4; 5; 0, 1, 2, 3; }\n")),
       D3DERR_INVALIDCALL, Refusal::MeshChildCountMismatch},
      {"duplication chain", x(square(" VertexDuplicationIndices { 4; 4; 0, 0, 1, 3; }\n")),
       D3DERR_INVALIDCALL, Refusal::MeshDuplicateChain},
      {"duplication out of range", x(square(" VertexDuplicationIndices { 4; 4; 0, 1, 2, 4; }\n")), E_FAIL,
       Refusal::MeshDuplicateIndexPastVertices},
      {"face adjacency count", x(square(" FaceAdjacency { 3; 1, 0, 0; }\n")), D3DERR_INVALIDCALL,
       Refusal::MeshChildCountMismatch},
      {"coordinates on eight sets",
       x(square(" MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }\n"
                " FVFData { 2050; 64; " +
                [] {
                  // Sixty-four zeros, comma-separated.
                  std::string zeros;
                  for (int i = 0; i < 64; ++i) zeros += i ? ",0" : "0";
                  return zeros;
                }() +
                "; }\n")),
       D3DERR_INVALIDCALL, Refusal::MeshTooManyTextureSets},
      {"vertex-format data too short", x(square(" FVFData { 66; 3; 1, 2, 3; }\n")), D3DXERR_INVALIDDATA,
       Refusal::MeshFvfDataShort},
      {"parse error", x("Mesh { 3; 0.0;0.0 }\n"), DXFILEERR_PARSEERROR, Refusal::None},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l;
    // Cleared so a refusal left by an earlier case cannot match this one.
    ClearLastRefusal();
    load(c.text, l);
    // The codes differ by case: most are E_FAIL, some D3DXERR_INVALIDDATA, D3DERR_INVALIDCALL or
    // the reader's parse error.
    EXPECT_EQ(l.hr, c.hr);
    if (c.reason != Refusal::None) {
      EXPECT_STREQ(RefusalName(LastRefusal()), RefusalName(c.reason));
    }
    // On every failure nothing is handed out and the material count stays 0.
    EXPECT_EQ(l.mesh.Get(), nullptr);
    EXPECT_EQ(l.materials.Get(), nullptr);
    EXPECT_EQ(l.adjacency.Get(), nullptr);
    EXPECT_EQ(l.numMaterials, 0u);
  }
}

TEST_F(LoadXTest, FailureOfALaterMeshHandsOutNothing) {
  Loaded l;
  // The first square is valid; the second mesh's index 3 on 3 vertices fails the whole load, so
  // the first mesh's results must not be handed out.
  load(x(square() + "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,3;; }\n"), l);
  EXPECT_EQ(l.hr, E_FAIL);
  EXPECT_EQ(l.mesh.Get(), nullptr);
  EXPECT_EQ(l.adjacency.Get(), nullptr);
  EXPECT_EQ(l.materials.Get(), nullptr);
}

struct EncodingCase {
  const char* name;
  const std::string* text;
};

TEST_F(LoadXTest, BinaryAndCompressedFilesLoadToIdenticalMeshes) {
  // A local copy so its address can stand in the table beside the others.
  const std::string scene = kSceneText;
  const EncodingCase cases[] = {
      {"quad and pentagon", &kQuadPentagon},
      {"cube", &kCube},
      {"materials", &kMaterials},
      {"two meshes", &kTwoMeshes},
      {"nested frames", &kNestedFrames},
      {"colours", &kColors},
      {"duplication", &kDuplication},
      {"face adjacency", &kFaceAdjacency},
      {"vertex-format data", &kFvfData},
      {"reference last", &kReferenceLast},
      {"scene", &scene},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshot text = loadSnapshot(*c.text);
    // A text load with faces makes the identity checks below meaningful.
    ASSERT_NE(text.numFaces, 0u);
    std::vector<uint8_t> bin32 = textToBinary(*c.text, 32), bin64 = textToBinary(*c.text, 64);
    const std::pair<const char*, std::vector<uint8_t>> encodings[] = {
        {"binary 32", bin32},
        {"binary 64", bin64},
        {"text compressed", compressX(bytesOf(*c.text), 64)},
        {"binary compressed", compressX(bin32)},
    };
    for (const auto& [encoding, bytes] : encodings) {
      SCOPED_TRACE(encoding);
      Loaded l;
      load(bytes, l);
      ASSERT_EQ(l.hr, D3D_OK);
      // The same snapshot as the text load, down to vertex bytes, indices and materials.
      EXPECT_TRUE(snapshot(l) == text);
    }
  }
}

// Every prefix of a small file fails with nothing handed out, or loads.
TEST_F(LoadXTest, EveryPrefixFailsCleanly) {
  // One file with a reference, normals and texture coordinates, so the prefixes cut through every
  // kind of child.
  const std::string small =
      x(std::string(kRed) + square(" MeshMaterialList { 1; 2; 0, 0;; { Red } }\n"
                                   " MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; }\n"
                                   " MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }\n"));
  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"text", bytesOf(small)},
      {"binary", textToBinary(small, 32)},
  };
  for (const auto& [name, file] : files) {
    // n runs from 0, an empty block passed as null, to one byte short of the whole file.
    for (size_t n = 0; n < file.size(); ++n) {
      SCOPED_TRACE(std::string(name) + " prefix " + std::to_string(n));
      Loaded l;
      load(std::vector<uint8_t>(file.begin(), file.begin() + n), l);
      // A failure must hand out nothing; a success must hand out a mesh.
      if (FAILED(l.hr)) {
        EXPECT_EQ(l.mesh.Get(), nullptr);
        EXPECT_EQ(l.materials.Get(), nullptr);
        EXPECT_EQ(l.adjacency.Get(), nullptr);
      } else {
        EXPECT_NE(l.mesh.Get(), nullptr);
      }
    }
  }
}

// Files of later exporters: objects of templates the reader does not know, wherever they stand, load
// as if they were not there, in every encoding.
TEST_F(LoadXTest, UnknownDataObjectsLoadAsIfAbsent) {
  // substr(17, size - 17 - 2) drops the 17-byte header and the closing "}\n" of kCube, so the two
  // added objects land inside the Cube mesh before its brace.
  const std::string cubeWith =
      x("AnimTicksPerSecond { 4800; }\n" + kCube.substr(17, kCube.size() - 17 - 2) +
        " DeclData { 1; 2; 0; 3; 0;; 4; 1, 2, 3, 4;; }\n"
        " EffectInstance { \"fx\"; EffectParamFloats { \"Scale\"; 2; 1.0, 2.0;; } }\n"
        "}\n");
  struct Case {
    const char* name;
    std::string with, without;
  };
  const Case cases[] = {
      {"cube", cubeWith, kCube},
      {"scene", unknownObjectsScene(true), unknownObjectsScene(false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two texts must differ, or the test would compare a file with itself.
    ASSERT_NE(c.with, c.without);
    Snapshot expected = loadSnapshot(c.without);
    ASSERT_NE(expected.numFaces, 0u);
    std::vector<uint8_t> bin32 = textToBinary(c.with, 32), bin64 = textToBinary(c.with, 64);
    const std::pair<const char*, std::vector<uint8_t>> encodings[] = {
        {"text", bytesOf(c.with)},
        {"binary 32", bin32},
        {"binary 64", bin64},
        {"text compressed", compressX(bytesOf(c.with), 64)},
        {"binary 32 compressed", compressX(bin32)},
        {"binary 64 compressed", compressX(bin64, 100)},
    };
    for (const auto& [encoding, bytes] : encodings) {
      SCOPED_TRACE(encoding);
      Loaded l;
      load(bytes, l);
      ASSERT_EQ(l.hr, D3D_OK);
      EXPECT_TRUE(snapshot(l) == expected);
    }
  }
}

TEST_F(LoadXTest, TextureFileNameInAnotherCaseKeepsTheTexture) {
  // The child is spelled TextureFileName, not TextureFilename, and its name must still reach the
  // material.
  Snapshot s =
      loadSnapshot(x("Material Skin { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFileName { "
                     "\"skin.png\"; } }\n" +
                     square(" MeshMaterialList { 1; 2; 0, 0;; { Skin } }\n")));
  ASSERT_EQ(s.materials.size(), 1u);
  EXPECT_EQ(s.materials[0].texture, "skin.png");
}

// Broken unknown objects fail as any broken object does, with the reader's code and reason.
TEST_F(LoadXTest, BrokenUnknownObjectsFailTheLoad) {
  struct Case {
    const char* name;
    std::string text;
    HRESULT expected;
    Refusal reason;
  };
  const Case cases[] = {
      {"unbalanced inside a mesh", x(square(" DeclData { 1; 2; 0; 3; 0;; 4; 1, 2, 3, 4;;\n")),
       DXFILEERR_PARSEERROR, Refusal::XUnexpectedEnd},
      {"a stray brace after one", x("AnimTicksPerSecond { 4800; } }\n" + square()), DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedToken},
      {"a known object inside with a short body", x("Wrapper { Vector { 1.0; } }\n" + square()),
       DXFILEERR_PARSEERROR, Refusal::XUnexpectedToken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& bytes :
         {bytesOf(c.text), textToBinary(c.text, 64), compressX(textToBinary(c.text, 32))}) {
      Loaded l;
      ClearLastRefusal();
      load(bytes, l);
      EXPECT_EQ(l.hr, c.expected);
      // The exact refusal, printed by name when it differs.
      EXPECT_EQ(LastRefusal(), c.reason) << RefusalName(LastRefusal());
      EXPECT_EQ(l.mesh.Get(), nullptr);
    }
  }
}

// The refusal line of a file loaded by name names the file.
TEST_F(LoadXTest, ARefusedFileIsNamedInTheDebugLine) {
  std::string path = ::testing::TempDir() + "load_x_refused.x";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n",
               f);
    std::fclose(f);
  }
  std::vector<std::string> lines;
  SetRefusalSink([&lines](const std::string& line) { lines.push_back(line); });
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(D3DXLoadMeshFromX(path.data(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr, &mesh),
            DXFILEERR_PARSEERROR);
  // An empty sink, as nullptr is above.
  SetRefusalSink({});
  std::remove(path.c_str());
  EXPECT_EQ(mesh, nullptr);
  // Exactly one line for this failure.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], path + ": the data end inside an object or a template (line 7)");
}

// A file written by another program: assimp's exporter (Debian's assimp-utils), given a textured
// cube with per-face normals as OBJ, writes it as text .x with its templates declared in the file.
TEST_F(LoadXTest, AFileWrittenByAssimpLoads) {
  // Skips rather than fails where the exporter tool is absent.
  if (std::system("command -v assimp >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the assimp command-line tool (assimp-utils) is not installed";
  std::string dir = ::testing::TempDir() + "load_x_assimp";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  {
    FILE* f = std::fopen((dir + "/cube.obj").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "mtllib cube.mtl\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
        "usemtl skin\n"
        "f 1/1/1 4/4/1 3/3/1 2/2/1\nf 5/1/2 6/2/2 7/3/2 8/4/2\nf 1/1/3 2/2/3 6/3/3 5/4/3\n"
        "f 4/1/4 8/2/4 7/3/4 3/4/4\nf 1/1/5 5/2/5 8/3/5 4/4/5\nf 2/1/6 3/2/6 7/3/6 6/4/6\n",
        f);
    std::fclose(f);
    f = std::fopen((dir + "/cube.mtl").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("newmtl skin\nKd 0.8 0.6 0.4\nNs 12\nmap_Kd skin.png\n", f);
    std::fclose(f);
  }
  std::string out = dir + "/cube.x";
  // The exporter converts the OBJ and its material file to text .x; its output is discarded.
  ASSERT_EQ(std::system(("assimp export '" + dir + "/cube.obj' '" + out + "' >/dev/null 2>&1").c_str()), 0);
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  ASSERT_EQ(D3DXLoadMeshFromX(out.data(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, &count, &mesh),
            D3D_OK);
  // Per-face normals split the 8 corners into 24 vertices over 12 triangles, and the texture
  // coordinates add one set.
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  EXPECT_EQ(mesh->GetNumVertices(), 24u);
  EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  ASSERT_EQ(count, 1u);
  const auto* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  ASSERT_NE(m[0].pTextureFilename, nullptr);
  EXPECT_STREQ(m[0].pTextureFilename, "skin.png");
  mesh->Release();
  materials->Release();
  // Removes the whole working directory, inputs and output.
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
}  // namespace zentu::test
