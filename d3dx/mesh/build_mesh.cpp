// BuildMesh: the working records of one model-file mesh into a mesh. Vertices are split where their
// faces disagree about the normal (split copies stay in a ring with the vertex they copy and are
// shared among the faces that agree), normals are generated where the format asks for them and the
// file gives none, degenerate triangles are dropped, and adjacency comes from the file, from the
// duplication rings, or from the positions.
#include <algorithm>

#include "d3dx/mesh/build_mesh.h"
#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/refusal.h"

namespace zentu {

std::vector<LoadVertex> MakeLoadVertices(uint32_t count, const void* positions) {
  std::vector<LoadVertex> vertices;
  vertices.reserve(count);
  const BYTE* position = static_cast<const BYTE*>(positions);
  for (uint32_t i = 0; i < count; ++i) {
    LoadVertex& v = vertices.emplace_back();
    // Each record starts as its own base and a ring of one, because next points at itself; split
    // copies keep fileIndex, so they still read the same FVFData row.
    v.baseVertex = v.next = v.fileIndex = i;
    // Three floats (12 bytes) per vertex; without positions every vertex stays at the origin.
    if (position) std::memcpy(v.position, position + size_t(i) * 12, 12);
  }
  return vertices;
}

namespace {

bool Dropped(const LoadFace& face) {
  return face.indices[0] == kNone && face.indices[1] == kNone && face.indices[2] == kNone;
}

// Exact float comparison, so normals that differ only by rounding still count as different, and a
// NaN never equals anything.
bool SameVec(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Appends a copy of vertex `of` linked into its ring right after the base vertex; returns its index.
uint32_t AppendCopy(std::vector<LoadVertex>& vertices, LoadVertex copy) {
  uint32_t index = uint32_t(vertices.size());
  // The ring links are written before push_back, because push_back may reallocate and leave the
  // reference to the base dangling.
  LoadVertex& base = vertices[copy.baseVertex];
  // The copy keeps its source's baseVertex and is spliced in right after the base: a ring 5→9→5
  // that gains copy 12 becomes 5→12→9→5.
  copy.next = base.next;
  base.next = index;
  vertices.push_back(copy);
  return index;
}

// The first member of `v`'s ring that `fits`, or kNone. Bounded by the vertex count, so a broken
// ring cannot loop.
template <class Fits>
uint32_t FindInRing(const std::vector<LoadVertex>& vertices, uint32_t v, Fits&& fits) {
  // The search starts with v itself, so v wins when it fits.
  uint32_t m = v;
  for (size_t steps = 0; steps < vertices.size(); ++steps) {
    if (fits(vertices[m])) return m;
    m = vertices[m].next;
    if (m == v) break;
  }
  return kNone;
}

DWORD PackColor(const float* c) {
  auto byte = [](float v) -> DWORD {
    // A value that is not above 0, NaN included, gives 0, and values above 1 give 255; 0.5 gives
    // 127.5 + 0.5, truncated to 128.
    if (!(v > 0)) return 0;
    if (v > 1) return 255;
    return DWORD(v * 255 + 0.5f);
  };
  // Alpha (c[3]) goes in the top byte, then red, green and blue.
  return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

// DWORDs per vertex that an FVFData block of format `fvf` holds (no position, no point size).
size_t FvfDataDwords(DWORD fvf) {
  FvfLayout layout = FvfLayoutOf(fvf);
  size_t n = layout.numBlendWeights;
  if (fvf & D3DFVF_NORMAL) n += 3;
  if (fvf & D3DFVF_DIFFUSE) n += 1;
  if (fvf & D3DFVF_SPECULAR) n += 1;
  // Texture set sizes are in bytes, so dividing by 4 gives DWORDs: a set of two floats adds 2.
  for (UINT i = 0; i < layout.numTexSets; ++i) n += FvfTexSetSize(fvf, i) / 4;
  return n;
}

HRESULT CheckRecords(const std::vector<LoadFace>& faces, const std::vector<LoadVertex>& vertices,
                     const std::vector<LoadCorner>& corners, const FvfDataRecord* fvfData,
                     const std::vector<DWORD>* fileAdjacency) {
  size_t count = vertices.size(), faceCount = faces.size();
  // Every corner may split once: the grown vertex count must still fit the index type.
  if (count + 3 * faceCount >= kNone) return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshTooManyTriangles);
  // Ring links must be in range before FindInRing and AppendCopy follow them.
  for (const LoadVertex& v : vertices)
    if (v.baseVertex >= count || v.next >= count)
      return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshRecordsInconsistent);
  // Dropped faces hold kNone in every slot, so they are exempt from the range check.
  for (const LoadFace& f : faces)
    if (!Dropped(f) && (f.indices[0] >= count || f.indices[1] >= count || f.indices[2] >= count))
      return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshRecordsInconsistent);
  for (const LoadCorner& c : corners)
    if (c.vertex >= count || c.face >= faceCount)
      return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshRecordsInconsistent);
  if (fvfData) {
    // WriteVertex has no step for a point size in the data, so formats that include one are
    // refused.
    if (!FvfHasPosition(fvfData->fvf) || (fvfData->fvf & D3DFVF_PSIZE))
      return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshFvfDataFormat);
    // The last row starts at stride × last DWORDs and needs `need` DWORDs: with stride 5, need 4
    // and last file index 9, the data must hold 49 DWORDs.
    size_t need = FvfDataDwords(fvfData->fvf), stride = fvfData->bytesPerVertex / 4, last = 0;
    for (const LoadVertex& v : vertices) last = std::max<size_t>(last, v.fileIndex);
    if (stride < need || stride * last + need > fvfData->data.size())
      return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshFvfDataShort);
  }
  if (fileAdjacency) {
    if (fileAdjacency->size() != 3 * faceCount)
      return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshChildCountMismatch);
    for (DWORD neighbour : *fileAdjacency)
      if (neighbour != kNone && neighbour >= faceCount)
        return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshAdjacencyPastFaces);
  }
  return D3D_OK;
}

// Normals for triangles that need one: each vertex takes the sum of the unit normals of its faces of
// one normal group, split into copies per group. A triangle without area gives no normal.
void GenerateNormals(std::vector<LoadFace>& faces, std::vector<LoadVertex>& vertices) {
  for (LoadFace& face : faces) {
    if (!(face.flags & kFaceNeedsNormal) || Dropped(face)) continue;
    const float* p0 = vertices[face.indices[0]].position;
    const float* p1 = vertices[face.indices[1]].position;
    const float* p2 = vertices[face.indices[2]].position;
    Vec3 e1(p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]);
    Vec3 e2(p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]);
    // The cross product of e1 = p0 − p1 and e2 = p0 − p2.
    Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    // A zero length or a NaN skips the face, so its corners keep whatever normals they already
    // have.
    if (!(n.x * n.x + n.y * n.y + n.z * n.z > 0)) continue;
    n = Normalize(n);
    const float normal[3] = {n.x, n.y, n.z};
    uint16_t group = face.normalGroup;
    for (uint32_t& corner : face.indices) {
      uint32_t v = corner;
      // A vertex that has no normal yet takes this face's normal in place, with no split.
      if (vertices[v].normalCount == 0) {
        std::copy(normal, normal + 3, vertices[v].normal);
        vertices[v].normalCount = 1;
        vertices[v].normalGroup = group;
        continue;
      }
      uint32_t member = FindInRing(vertices, v, [&](const LoadVertex& m) {
        // In a nonzero group, any member of the same group is shared and its normal is summed for
        // smoothing; in group 0, a member is shared only when its normal is exactly this one.
        return group != 0 ? m.normalGroup == group : m.normalGroup == 0 && SameVec(m.normal, normal, 3);
      });
      if (member != kNone) {
        LoadVertex& m = vertices[member];
        // A group-0 match already holds the identical normal, so nothing is summed; normalCount
        // saturates at 0xFFFF.
        if (group != 0) {
          for (int i = 0; i < 3; ++i) m.normal[i] += normal[i];
          if (m.normalCount < 0xFFFF) ++m.normalCount;
        }
        corner = member;
        continue;
      }
      // When no member fits, a copy carrying this face's normal joins the ring and the corner is
      // moved to it.
      LoadVertex copy = vertices[v];
      std::copy(normal, normal + 3, copy.normal);
      copy.normalCount = 1;
      copy.normalGroup = group;
      corner = AppendCopy(vertices, copy);
    }
  }
  for (LoadVertex& v : vertices) {
    // Counts of 0 or 1 already hold a unit vector or nothing; only summed group normals are
    // normalized again.
    if (v.normalCount <= 1) continue;
    Vec3 n(v.normal[0], v.normal[1], v.normal[2]);
    n = Normalize(n);
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
  }
}

// Normals given per face corner: a vertex is split exactly where its faces disagree, and copies
// are shared among faces that agree.
void AssignCornerNormals(std::vector<LoadFace>& faces, std::vector<LoadVertex>& vertices,
                         const std::vector<LoadCorner>& corners) {
  LoadFace* faceAt = faces.data();
  // faces never grows here, so faceAt stays valid throughout.
  LoadVertex* vertexAt = vertices.data();  // taken again whenever a copy is appended
  for (const LoadCorner& record : corners) {
    LoadFace& face = faceAt[record.face];
    if (!(record.flags & kCornerHasNormal) || Dropped(face)) continue;
    // Corners are matched by base vertex, so a face whose index already names a split copy is
    // still found.
    uint32_t base = vertexAt[record.vertex].baseVertex;
    int c = vertexAt[face.indices[0]].baseVertex == base   ? 0
            : vertexAt[face.indices[1]].baseVertex == base ? 1
            : vertexAt[face.indices[2]].baseVertex == base ? 2
                                                           : 3;
    // The record names a vertex that this face does not use, so it is ignored.
    if (c == 3) continue;
    uint32_t v = face.indices[c];
    LoadVertex& vertex = vertexAt[v];
    // The first per-corner normal overwrites the vertex in place, including any normal that
    // GenerateNormals gave it.
    if (!vertex.assigned) {
      std::memcpy(vertex.normal, record.normal, sizeof vertex.normal);
      vertex.assigned = 1;
      continue;
    }
    if (SameVec(vertex.normal, record.normal, 3)) continue;
    LoadVertex candidate = vertex;
    std::memcpy(candidate.normal, record.normal, sizeof candidate.normal);
    // A new copy is made only when no assigned ring member already has this color, texture
    // coordinate and normal.
    uint32_t member = FindInRing(vertices, v, [&](const LoadVertex& m) {
      return m.assigned && SameVec(m.color, candidate.color, 4) &&
             SameVec(m.texCoord, candidate.texCoord, 2) && SameVec(m.normal, candidate.normal, 3);
    });
    if (member == kNone) {
      candidate.assigned = 1;
      member = AppendCopy(vertices, candidate);
      // push_back may have moved the vertices, so the pointer is refreshed; `vertex` is not used
      // after this point.
      vertexAt = vertices.data();
    }
    face.indices[c] = member;
  }
}

void WriteVertex(const LoadVertex& v, const FvfLayout& out, const FvfDataRecord* fvfData,
                 const FvfLayout& dataLayout, BYTE* dst) {
  DWORD fvf = out.fvf;
  std::memcpy(dst, v.position, 12);
  if (fvf & D3DFVF_NORMAL) std::memcpy(dst + out.normalOffset, v.normal, 12);
  if (fvf & D3DFVF_DIFFUSE) {
    DWORD color = PackColor(v.color);
    std::memcpy(dst + out.diffuseOffset, &color, 4);
  }
  // At most two floats are copied, fewer when set 0 of the output is smaller.
  if (out.numTexSets > 0)
    std::memcpy(dst + out.texOffset[0], v.texCoord, std::min<UINT>(8, FvfTexSetSize(fvf, 0)));
  if (!fvfData) return;
  // The row is chosen by fileIndex, so split copies read the same values as their file vertex.
  const DWORD* src = fvfData->data.data() + size_t(fvfData->bytesPerVertex / 4) * v.fileIndex;
  // Blend weights follow the position at byte 12; weights the output has no room for are skipped
  // by still advancing src.
  for (UINT w = 0; w < dataLayout.numBlendWeights; ++w, ++src)
    if (w < out.numBlendWeights) std::memcpy(dst + 12 + 4 * w, src, 4);
  DWORD dataFvf = fvfData->fvf;
  // A normal from FVFData replaces the one that was loaded or generated.
  if (dataFvf & D3DFVF_NORMAL) {
    if (fvf & D3DFVF_NORMAL) std::memcpy(dst + out.normalOffset, src, 12);
    src += 3;
  }
  if (dataFvf & D3DFVF_DIFFUSE) {
    if (fvf & D3DFVF_DIFFUSE) std::memcpy(dst + out.diffuseOffset, src, 4);
    ++src;
  }
  if (dataFvf & D3DFVF_SPECULAR) {
    if (fvf & D3DFVF_SPECULAR) std::memcpy(dst + out.specularOffset, src, 4);
    ++src;
  }
  // When set 0 came from the file's texture coordinates, data set s fills output set s + 1.
  UINT first = fvfData->skipFirstTexSet ? 1 : 0;
  for (UINT s = 0; s < dataLayout.numTexSets; ++s) {
    UINT size = FvfTexSetSize(dataFvf, s), set = s + first;
    if (set < out.numTexSets)
      std::memcpy(dst + out.texOffset[set], src, std::min(size, FvfTexSetSize(fvf, set)));
    src += size / 4;
  }
}

HRESULT FillMesh(ID3DXMesh* mesh, const std::vector<LoadFace>& faces, const std::vector<LoadVertex>& vertices,
                 const FvfDataRecord* fvfData) {
  FvfLayout out = FvfLayoutOf(mesh->GetFVF());
  FvfLayout dataLayout = fvfData ? FvfLayoutOf(fvfData->fvf) : FvfLayout{};
  BYTE* vb = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(0, &vb);
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < vertices.size(); ++i)
    WriteVertex(vertices[i], out, fvfData, dataLayout, vb + i * out.size);
  BYTE* ib = nullptr;
  DWORD* attributes = nullptr;
  // The locks are nested so that each unlock matches a lock that succeeded; hr carries the first
  // failure out.
  if (SUCCEEDED(hr = mesh->LockIndexBuffer(0, &ib))) {
    if (SUCCEEDED(hr = mesh->LockAttributeBuffer(0, &attributes))) {
      bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
      size_t kept = 0;
      for (const LoadFace& face : faces) {
        if (Dropped(face)) continue;
        // A face without a material goes to attribute 0.
        attributes[kept] = (face.flags & kFaceHasMaterial) ? face.attribId : 0;
        for (int k = 0; k < 3; ++k) {
          if (wide)
            reinterpret_cast<DWORD*>(ib)[3 * kept + k] = face.indices[k];
          else
            reinterpret_cast<WORD*>(ib)[3 * kept + k] = WORD(face.indices[k]);
        }
        ++kept;
      }
      mesh->UnlockAttributeBuffer();
    }
    mesh->UnlockIndexBuffer();
  }
  mesh->UnlockVertexBuffer();
  return hr;
}

}  // namespace

HRESULT BuildMesh(std::vector<LoadFace>& faces, std::vector<LoadVertex>& vertices,
                  const std::vector<LoadCorner>& corners, const FvfDataRecord* fvfData,
                  bool hasDuplicationIndices, const std::vector<DWORD>* fileAdjacency, DWORD options,
                  DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** ppMesh, ID3DXBuffer** ppAdjacency) {
  if (!ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  // Outputs are cleared first, so every failure leaves them null.
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (!FvfHasPosition(fvf)) return D3DXERR_INVALIDDATA;
  // Every index is checked before any of the passes below uses it.
  HRESULT hr = CheckRecords(faces, vertices, corners, fvfData, fileAdjacency);
  if (FAILED(hr)) return hr;
  try {
    if (fvf & D3DFVF_NORMAL) {
      bool generate = std::any_of(faces.begin(), faces.end(),
                                  [](const LoadFace& f) { return f.flags & kFaceNeedsNormal; });
      if (generate) GenerateNormals(faces, vertices);
    }
    // The flag is cleared on every vertex, so the corner pass treats all of them, group copies
    // included, as not yet assigned.
    for (LoadVertex& v : vertices) v.assigned = 0;
    if (fvf & D3DFVF_NORMAL) AssignCornerNormals(faces, vertices, corners);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  size_t triangles = faces.size();
  // faces.size() counts faces that are already dropped, so 70000 vertices or 70000 triangles,
  // dropped or not, choose 32-bit indices.
  if (triangles >= 0xFFFF || vertices.size() >= 0xFFFF) options |= D3DXMESH_32BIT;
  std::vector<DWORD> newIndex;
  try {
    newIndex.assign(triangles, kNone);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  DWORD kept = 0;
  for (size_t t = 0; t < triangles; ++t) {
    LoadFace& face = faces[t];
    if (Dropped(face)) continue;
    const uint32_t* i = face.indices;
    // Degeneracy is judged by index equality alone: distinct split copies at the same position are
    // kept.
    if (i[0] == i[1] || i[1] == i[2] || i[2] == i[0]) {
      // The face is marked dropped so that FillMesh skips it.
      face.indices[0] = face.indices[1] = face.indices[2] = kNone;
      continue;
    }
    // newIndex maps each original triangle to its position among the kept ones and stays kNone for
    // dropped triangles.
    newIndex[t] = kept++;
  }
  if (kept == 0 || vertices.empty()) return D3DXERR_LOADEDMESHASNODATA;

  Ref<ID3DXMesh> mesh;
  // The mesh holds every vertex, split copies included, even ones that no kept face uses.
  if (FAILED(hr = D3DXCreateMeshFVF(kept, DWORD(vertices.size()), options, fvf, device, mesh.Put())))
    return hr;
  if (FAILED(hr = FillMesh(mesh.Get(), faces, vertices, fvfData))) return hr;

  if (ppAdjacency) {
    Ref<ID3DXBuffer> adjacency;
    // 12 bytes is 3 DWORDs per kept face.
    if (FAILED(hr = D3DXCreateBuffer(kept * 12, adjacency.Put()))) return hr;
    DWORD* out = static_cast<DWORD*>(adjacency->GetBufferPointer());
    if (fileAdjacency) {
      const std::vector<DWORD>& in = *fileAdjacency;
      for (size_t t = 0; t < triangles; ++t) {
        if (newIndex[t] == kNone) continue;
        for (int k = 0; k < 3; ++k) {
          DWORD n = in[3 * t + k];
          // A neighbour is an original triangle index; a dropped neighbour maps to kNone, so its
          // edge has no neighbour. With triangle 1 dropped, newIndex is {0, kNone, 1, 2}, and
          // neighbour 3 becomes 2.
          out[3 * size_t(newIndex[t]) + k] = n == kNone ? kNone : newIndex[n];
        }
      }
    } else if (hasDuplicationIndices) {
      std::vector<DWORD> reps;
      try {
        reps.resize(vertices.size());
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      // Each vertex is represented by its base, so faces on either side of a split edge stay
      // adjacent.
      for (size_t i = 0; i < vertices.size(); ++i) reps[i] = vertices[i].baseVertex;
      if (FAILED(hr = mesh->ConvertPointRepsToAdjacency(reps.data(), out))) return hr;
    } else if (FAILED(hr = mesh->GenerateAdjacency(0.0f, out))) {
      return hr;
    }
    *ppAdjacency = adjacency.Detach();
  }
  *ppMesh = mesh.Detach();
  // The Ref holders release the mesh and the buffer on every earlier return; ownership passes to
  // the caller only here.
  return D3D_OK;
}

}  // namespace zentu
