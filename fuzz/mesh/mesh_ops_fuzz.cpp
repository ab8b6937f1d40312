// Mesh operations on a small mesh whose faces the input draws from a fixed set of vertices (some
// sharing a position): adjacency, point representatives, normals, a clone, and OptimizeInplace with
// every flag combination. The triangles (as vertex data, with their ids) survive every operation,
// and the face and vertex remaps describe exactly how they moved.
//
// Input: byte 0 options (bit 0 32-bit indices, bits 1-2 the welding epsilon), byte 1 face count,
// then per face three vertex choices (12 = the unused marker) and an attribute id.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "d3dx/mesh/mesh_internal.h"
#include "fuzz/support/fuzz_bytes.h"
#include "fuzz/support/headless.h"
#include "fuzz/support/loaded_mesh_check.h"

namespace {

using zentu::fuzz::Check;

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;  // 28 bytes
constexpr UINT kStride = 28;
constexpr DWORD kVertices = 12;
constexpr DWORD kNone = 0xFFFFFFFF;

// Corners of a unit cube and four copies of the first corners with other colours.
const float kPositions[kVertices][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
                                        {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

struct Snapshot {
  DWORD numFaces = 0, numVertices = 0;
  std::vector<BYTE> vertices;
  std::vector<DWORD> indices;  // widened; the 16-bit marker becomes kNone
  std::vector<DWORD> attributes;

  const BYTE* Vertex(DWORD v) const { return vertices.data() + size_t(v) * kStride; }
  bool Used(DWORD f) const {
    return indices[3 * f] < numVertices && indices[3 * f + 1] < numVertices &&
           indices[3 * f + 2] < numVertices;
  }
  bool operator==(const Snapshot& o) const {
    return numFaces == o.numFaces && numVertices == o.numVertices && vertices == o.vertices &&
           indices == o.indices && attributes == o.attributes;
  }
};

Snapshot Take(ID3DXMesh* mesh) {
  Snapshot s;
  s.numFaces = mesh->GetNumFaces();
  s.numVertices = mesh->GetNumVertices();
  Check(mesh->GetFVF() == kFvf);
  BYTE* p = nullptr;
  Check(SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &p)));
  s.vertices.assign(p, p + size_t(s.numVertices) * kStride);
  mesh->UnlockVertexBuffer();
  const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
  Check(SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &p)));
  for (size_t i = 0; i < size_t(s.numFaces) * 3; ++i) {
    const DWORD x = wide ? reinterpret_cast<const DWORD*>(p)[i] : reinterpret_cast<const WORD*>(p)[i];
    s.indices.push_back(!wide && x == 0xFFFF ? kNone : x);
  }
  mesh->UnlockIndexBuffer();
  DWORD* a = nullptr;
  Check(SUCCEEDED(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &a)));
  s.attributes.assign(a, a + s.numFaces);
  mesh->UnlockAttributeBuffer();
  return s;
}

// The same used triangles, corner by corner, as positions: what normals and clones must keep.
void CheckSameTriangles(const Snapshot& a, const Snapshot& b) {
  Check(a.numFaces == b.numFaces && a.attributes == b.attributes);
  for (DWORD f = 0; f < a.numFaces; ++f) {
    Check(a.Used(f) == b.Used(f));
    if (!a.Used(f)) continue;
    for (int k = 0; k < 3; ++k)
      Check(std::memcmp(a.Vertex(a.indices[3 * f + k]), b.Vertex(b.indices[3 * f + k]), 12) == 0);
  }
}

// After a successful OptimizeInplace: the used faces, each once, moved as the face remap says,
// with the same vertex data; the vertex remap names each vertex's source; the adjacency renumbered.
void CheckMoves(const Snapshot& before, const Snapshot& after, const std::vector<DWORD>& faceRemap,
                const std::vector<DWORD>& vertexRemap, const std::vector<DWORD>& adjacencyIn,
                const std::vector<DWORD>& adjacencyOut, DWORD flags) {
  DWORD used = 0;
  for (DWORD f = 0; f < before.numFaces; ++f) used += before.Used(f);
  Check(after.numFaces == used);
  std::vector<DWORD> resultOf(before.numFaces, kNone);
  for (DWORD i = 0; i < after.numFaces; ++i) {
    const DWORD src = faceRemap[i];
    Check(src < before.numFaces && before.Used(src) && resultOf[src] == kNone);
    resultOf[src] = i;
    Check(after.attributes[i] == before.attributes[src]);
    for (int k = 0; k < 3; ++k) {
      const DWORD a = after.indices[3 * i + k], b = before.indices[3 * src + k];
      Check(a < after.numVertices);
      Check(std::memcmp(after.Vertex(a), before.Vertex(b), kStride) == 0);
      if (flags & D3DXMESHOPT_IGNOREVERTS) Check(a == b);
    }
  }
  Check(vertexRemap.size() >= after.numVertices);
  for (DWORD i = 0; i < vertexRemap.size(); ++i) {
    if (i >= after.numVertices) {
      Check(vertexRemap[i] == kNone);
      continue;
    }
    Check(vertexRemap[i] < before.numVertices);
    Check(std::memcmp(after.Vertex(i), before.Vertex(vertexRemap[i]), kStride) == 0);
  }
  for (DWORD i = 0; i < after.numFaces; ++i)
    for (int k = 0; k < 3; ++k) {
      const DWORD in = adjacencyIn[3 * size_t(faceRemap[i]) + k];
      Check(adjacencyOut[3 * size_t(i) + k] == (in < before.numFaces ? resultOf[in] : kNone));
    }
}

void OptimizeEveryWay(ID3DXMesh* mesh, IDirect3DDevice8* device, const std::vector<DWORD>& adjacency) {
  const DWORD kBits[] = {D3DXMESHOPT_COMPACT, D3DXMESHOPT_ATTRSORT, D3DXMESHOPT_VERTEXCACHE,
                         D3DXMESHOPT_STRIPREORDER, D3DXMESHOPT_IGNOREVERTS};
  for (DWORD combination = 0; combination < 32; ++combination) {
    DWORD flags = 0;
    for (int b = 0; b < 5; ++b)
      if (combination & (1u << b)) flags |= kBits[b];
    ID3DXMesh* copy = nullptr;
    Check(SUCCEEDED(mesh->CloneMeshFVF(mesh->GetOptions(), kFvf, device, &copy)));
    const Snapshot before = Take(copy);
    std::vector<DWORD> faceRemap(before.numFaces, 0xCDCDCDCD), adjacencyOut(adjacency.size(), 0xCDCDCDCD);
    ID3DXBuffer* remap = nullptr;
    const HRESULT hr =
        copy->OptimizeInplace(flags, adjacency.data(), adjacencyOut.data(), faceRemap.data(), &remap);
    if (SUCCEEDED(hr)) {
      Check(remap != nullptr && flags != 0);
      const DWORD* r = static_cast<const DWORD*>(remap->GetBufferPointer());
      const std::vector<DWORD> vertexRemap(r, r + remap->GetBufferSize() / 4);
      CheckMoves(before, Take(copy), faceRemap, vertexRemap, adjacency, adjacencyOut, flags);
      remap->Release();
      copy->DrawSubset(0);
    } else {
      // Refused before it started: the mesh is as it was.
      Check(remap == nullptr);
      Check(Take(copy) == before);
    }
    copy->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zentu::fuzz::FuzzBytes in(data, size);
  const uint8_t options = in.Byte();
  const DWORD faces = 1 + in.Byte() % 24;
  const bool wide = options & 1;
  const float kEpsilons[] = {0.0f, 0.001f, 0.25f, -1.0f};
  const float epsilon = kEpsilons[(options >> 1) & 3];
  IDirect3DDevice8* device = zentu::fuzz::HeadlessDevice();
  if (!device) return 0;
  const size_t deviceObjects = zentu::fuzz::LiveDeviceObjects();
  ID3DXMesh* mesh = nullptr;
  Check(SUCCEEDED(D3DXCreateMeshFVF(faces, kVertices, D3DXMESH_SYSTEMMEM | (wide ? D3DXMESH_32BIT : 0), kFvf,
                                    device, &mesh)));
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  for (DWORD i = 0; i < kVertices; ++i) {
    const float normal[3] = {0, 0, 0};
    const DWORD colour = 0xFF000000 | i;
    std::memcpy(v + i * kStride, kPositions[i], 12);
    std::memcpy(v + i * kStride + 12, normal, 12);
    std::memcpy(v + i * kStride + 24, &colour, 4);
  }
  mesh->UnlockVertexBuffer();
  BYTE* ib = nullptr;
  mesh->LockIndexBuffer(0, &ib);
  for (DWORD i = 0; i < 3 * faces; ++i) {
    const DWORD choice = in.Byte() % (kVertices + 1);
    const DWORD index = choice == kVertices ? (wide ? kNone : 0xFFFF) : choice;
    if (wide)
      reinterpret_cast<DWORD*>(ib)[i] = index;
    else
      reinterpret_cast<WORD*>(ib)[i] = WORD(index);
  }
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  for (DWORD f = 0; f < faces; ++f) attributes[f] = in.Byte() % 4;
  mesh->UnlockAttributeBuffer();
  const Snapshot original = Take(mesh);

  std::vector<DWORD> adjacency(size_t(faces) * 3), reps(kVertices);
  if (SUCCEEDED(mesh->GenerateAdjacency(epsilon, adjacency.data()))) {
    zentu::fuzz::CheckAdjacency(adjacency.data(), faces);
    if (SUCCEEDED(mesh->ConvertAdjacencyToPointReps(adjacency.data(), reps.data()))) {
      // A representative is a vertex at the same point. Where two faces meet along two edges the
      // walk picks the mirrored edge by index and position, which a non-manifold fan can still
      // mislead: such meshes are only held to the range.
      bool twoEdges = false;
      for (DWORD f = 0; f < faces; ++f) {
        const DWORD* a = &adjacency[3 * size_t(f)];
        twoEdges |= (a[0] != kNone && (a[0] == a[1] || a[0] == a[2])) || (a[1] != kNone && a[1] == a[2]);
      }
      for (DWORD i = 0; i < kVertices; ++i)
        Check(reps[i] < kVertices && (twoEdges || std::memcmp(kPositions[reps[i]], kPositions[i], 12) == 0));
    }
  } else {
    for (DWORD& a : adjacency) a = kNone;
  }
  if (SUCCEEDED(D3DXComputeNormals(mesh, adjacency.data()))) {
    const Snapshot s = Take(mesh);
    CheckSameTriangles(original, s);
    for (DWORD i = 0; i < kVertices; ++i) {
      float n[3];
      std::memcpy(n, s.Vertex(i) + 12, 12);
      const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      Check(std::isfinite(length) && (length < 1e-6f || std::fabs(length - 1.0f) < 1e-3f));
    }
  }
  ID3DXMesh* clone = nullptr;
  if (SUCCEEDED(mesh->CloneMeshFVF(mesh->GetOptions() ^ D3DXMESH_32BIT, kFvf, device, &clone))) {
    CheckSameTriangles(Take(mesh), Take(clone));
    clone->Release();
  }
  OptimizeEveryWay(mesh, device, adjacency);
  mesh->Release();
  Check(zentu::LiveObjects(zentu::TalliedKind::Mesh) == 0 &&
        zentu::LiveObjects(zentu::TalliedKind::Buffer) == 0);
  zentu::fuzz::CheckDeviceObjectsBackTo(device, deviceObjects);
  return 0;
}
