// Shared helpers of the optimiser tests: meshes on the headless device from vertex, face and
// attribute lists, a snapshot of everything a mesh holds, and the checks that an optimised mesh is
// the source's triangles moved exactly as the remaps say.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "d3dx/mesh/optimize_internal.h"
#include "support/headless_device.h"

namespace zentu::test {

constexpr DWORD kOptFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;  // 16 bytes; the colour makes every vertex unique

struct MeshData {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<DWORD> indices;    // 3 per face; kNone (or 0xFFFF) marks an unused face
  std::vector<DWORD> attributes;
};

// Everything of a mesh that optimisation may change.
struct Snapshot {
  DWORD numFaces = 0, numVertices = 0;
  UINT vertexSize = 0;
  std::vector<BYTE> vertices;  // numVertices × vertexSize
  std::vector<DWORD> indices;  // widened; the 16-bit marker becomes kNone
  std::vector<DWORD> attributes;
  std::vector<D3DXATTRIBUTERANGE> table;

  const BYTE* Vertex(DWORD v) const { return vertices.data() + size_t(v) * vertexSize; }
  bool Used(DWORD f) const {
    return indices[3 * f] < numVertices && indices[3 * f + 1] < numVertices &&
           indices[3 * f + 2] < numVertices;
  }
  bool operator==(const Snapshot& o) const {
    auto same = [](const std::vector<D3DXATTRIBUTERANGE>& a, const std::vector<D3DXATTRIBUTERANGE>& b) {
      return a.size() == b.size() &&
             (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    return numFaces == o.numFaces && numVertices == o.numVertices && vertices == o.vertices &&
           indices == o.indices && attributes == o.attributes && same(table, o.table);
  }
};

// A grid of `columns` × `rows` quads in row order, two triangles each; the first triangle of every
// quad takes `firstId` and the second `secondId` (different ids split every shared vertex).
inline MeshData QuadGrid(DWORD columns, DWORD rows, DWORD firstId = 0, DWORD secondId = 0) {
  MeshData d;
  for (DWORD y = 0; y <= rows; ++y)
    for (DWORD x = 0; x <= columns; ++x) d.positions.insert(d.positions.end(), {float(x), float(y), 0});
  for (DWORD y = 0; y < rows; ++y)
    for (DWORD x = 0; x < columns; ++x) {
      DWORD a = y * (columns + 1) + x, b = a + 1, c = a + columns + 2, e = a + columns + 1;
      d.indices.insert(d.indices.end(), {a, b, c, a, c, e});
      d.attributes.insert(d.attributes.end(), {firstId, secondId});
    }
  return d;
}

inline ID3DXMesh* MakeMesh(IDirect3DDevice8* device, const MeshData& data,
                           DWORD options = D3DXMESH_SYSTEMMEM) {
  ID3DXMesh* mesh = nullptr;
  DWORD faces = DWORD(data.indices.size() / 3), vertices = DWORD(data.positions.size() / 3);
  EXPECT_EQ(D3DXCreateMeshFVF(faces, vertices, options, kOptFvf, device, &mesh), D3D_OK);
  if (!mesh) return nullptr;
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  for (DWORD i = 0; i < vertices; ++i) {
    std::memcpy(v + 16 * size_t(i), &data.positions[3 * size_t(i)], 12);
    DWORD colour = 0xFF000000 | i;
    std::memcpy(v + 16 * size_t(i) + 12, &colour, 4);
  }
  mesh->UnlockVertexBuffer();
  BYTE* ib = nullptr;
  mesh->LockIndexBuffer(0, &ib);
  for (size_t i = 0; i < data.indices.size(); ++i) {
    if (options & D3DXMESH_32BIT)
      reinterpret_cast<DWORD*>(ib)[i] = data.indices[i];
    else
      reinterpret_cast<WORD*>(ib)[i] = WORD(data.indices[i]);
  }
  mesh->UnlockIndexBuffer();
  DWORD* a = nullptr;
  mesh->LockAttributeBuffer(0, &a);
  for (size_t f = 0; f < data.attributes.size() && f < faces; ++f) a[f] = data.attributes[f];
  mesh->UnlockAttributeBuffer();
  return mesh;
}

inline Snapshot TakeSnapshot(ID3DXMesh* mesh) {
  Snapshot s;
  s.numFaces = mesh->GetNumFaces();
  s.numVertices = mesh->GetNumVertices();
  s.vertexSize = D3DXGetFVFVertexSize(mesh->GetFVF());
  BYTE* v = nullptr;
  if (s.numVertices && SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &v))) {
    s.vertices.assign(v, v + size_t(s.numVertices) * s.vertexSize);
    mesh->UnlockVertexBuffer();
  }
  BYTE* ib = nullptr;
  s.indices.resize(size_t(s.numFaces) * 3);
  if (s.numFaces && SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib))) {
    bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    for (size_t i = 0; i < s.indices.size(); ++i) {
      DWORD x = wide ? reinterpret_cast<DWORD*>(ib)[i] : reinterpret_cast<WORD*>(ib)[i];
      s.indices[i] = !wide && x == 0xFFFF ? kNone : x;
    }
    mesh->UnlockIndexBuffer();
  }
  DWORD* a = nullptr;
  mesh->LockAttributeBuffer(D3DLOCK_READONLY, &a);
  s.attributes.assign(a, a + s.numFaces);
  DWORD n = 0;
  mesh->GetAttributeTable(nullptr, &n);
  s.table.resize(n);
  mesh->GetAttributeTable(s.table.data(), &n);
  return s;
}

// What an optimisation handed out.
struct Outputs {
  std::vector<DWORD> faceRemap;
  std::vector<DWORD> adjacencyOut;
  std::vector<DWORD> vertexRemap;  // empty when not asked for
};

// Misses of a FIFO cache over the used faces in their order.
inline size_t FifoMisses(const Snapshot& s, DWORD cacheSize) {
  std::vector<DWORD> corners;
  for (DWORD f = 0; f < s.numFaces; ++f)
    if (s.Used(f)) corners.insert(corners.end(), &s.indices[3 * f], &s.indices[3 * f] + 3);
  return CountFifoMisses(corners.data(), corners.size(), cacheSize);
}

// The optimised mesh `after` holds exactly the used triangles of `before` (as vertex data, with
// their attributes), moved as the face remap says; the vertex remap names the source of each
// vertex; the attribute table covers every face once; the adjacency is the input renumbered.
inline void CheckMoves(const Snapshot& before, const Snapshot& after, const Outputs& out, DWORD flags,
                       const std::vector<DWORD>& adjacencyIn) {
  const bool ignoreVerts = (flags & D3DXMESHOPT_IGNOREVERTS) != 0;
  const bool sorted =
      (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0;
  DWORD used = 0;
  for (DWORD f = 0; f < before.numFaces; ++f) used += before.Used(f);
  ASSERT_EQ(after.numFaces, used);
  ASSERT_EQ(out.faceRemap.size(), size_t(after.numFaces));
  std::vector<DWORD> resultOf(before.numFaces, kNone);
  for (DWORD i = 0; i < after.numFaces; ++i) {
    DWORD src = out.faceRemap[i];
    ASSERT_LT(src, before.numFaces) << "face " << i;
    ASSERT_TRUE(before.Used(src)) << "face " << i;
    ASSERT_EQ(resultOf[src], kNone) << "source face " << src << " twice";
    resultOf[src] = i;
    EXPECT_EQ(after.attributes[i], before.attributes[src]) << "face " << i;
    for (int k = 0; k < 3; ++k) {
      DWORD a = after.indices[3 * i + k], b = before.indices[3 * src + k];
      ASSERT_LT(a, after.numVertices) << "face " << i;
      EXPECT_EQ(std::memcmp(after.Vertex(a), before.Vertex(b), before.vertexSize), 0)
          << "face " << i << " corner " << k;
      if (ignoreVerts) {
        EXPECT_EQ(a, b) << "face " << i;
      }
    }
  }
  if (ignoreVerts) {
    EXPECT_EQ(after.numVertices, before.numVertices);
  } else {
    std::vector<bool> touched(after.numVertices, false);
    for (DWORD i : after.indices) touched[i] = true;
    EXPECT_EQ(std::count(touched.begin(), touched.end(), false), 0) << "an unused vertex was kept";
  }
  if (!out.vertexRemap.empty()) {
    ASSERT_GE(out.vertexRemap.size(), size_t(after.numVertices));
    for (DWORD i = 0; i < out.vertexRemap.size(); ++i) {
      DWORD src = out.vertexRemap[i];
      if (i >= after.numVertices) {
        EXPECT_EQ(src, kNone) << "slot " << i;
        continue;
      }
      ASSERT_LT(src, before.numVertices) << "vertex " << i;
      EXPECT_EQ(std::memcmp(after.Vertex(i), before.Vertex(src), before.vertexSize), 0) << "vertex " << i;
    }
  }
  if (sorted) {
    DWORD face = 0, vertex = 0;
    for (size_t r = 0; r < after.table.size(); ++r) {
      const D3DXATTRIBUTERANGE& e = after.table[r];
      if (r) {
        EXPECT_LT(after.table[r - 1].AttribId, e.AttribId);
      }
      EXPECT_EQ(e.FaceStart, face);
      for (DWORD f = e.FaceStart; f < e.FaceStart + e.FaceCount && f < after.numFaces; ++f) {
        EXPECT_EQ(after.attributes[f], e.AttribId) << "face " << f;
        for (int k = 0; k < 3; ++k) {
          DWORD v = after.indices[3 * f + k];
          EXPECT_TRUE(v >= e.VertexStart && v < e.VertexStart + e.VertexCount)
              << "face " << f << " vertex " << v;
        }
      }
      face += e.FaceCount;
      if (!ignoreVerts) {
        EXPECT_EQ(e.VertexStart, vertex);
      }
      vertex += e.VertexCount;
    }
    EXPECT_EQ(face, after.numFaces);
    if (!ignoreVerts) {
      EXPECT_EQ(vertex, after.numVertices);
    }
  }
  if (!out.adjacencyOut.empty()) {
    for (DWORD i = 0; i < after.numFaces; ++i)
      for (int k = 0; k < 3; ++k) {
        DWORD in = adjacencyIn[3 * size_t(out.faceRemap[i]) + k];
        DWORD want = in < before.numFaces ? resultOf[in] : kNone;
        EXPECT_EQ(out.adjacencyOut[3 * size_t(i) + k], want) << "face " << i << " edge " << k;
      }
  }
}

}  // namespace zentu::test
