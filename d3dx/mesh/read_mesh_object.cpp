// ReadMeshObject: one Mesh object of a .x file into the builder's working records and then into a
// mesh. Polygons are triangulated as fans around their first corner; the children add texture
// coordinates, colours, per-corner normals, duplication rings, adjacency, materials and further
// vertex components. Every count is checked against the bytes the reader handed out.
#include <locale.h>

#include <clocale>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "d3dx/mesh/build_mesh.h"
#include "d3dx/mesh/load_x.h"
#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// A data object's member block; every read is bounds-checked.
struct Block {
  const BYTE* bytes = nullptr;
  size_t size = 0;

  bool Has(size_t offset, size_t count, size_t width) const {
    size_t n = 0, end = 0;
    return CheckedMul(count, width, n) && CheckedAdd(offset, n, end) && end <= size;
  }
  DWORD Dword(size_t offset) const {
    DWORD v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  }
  float Real(size_t offset) const {
    float v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  }
  const BYTE* end() const { return bytes + size; }
};

DWORD Load32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

// Whether `count` DWORDs lie between p and end.
bool DwordsFit(const BYTE* p, const BYTE* end, size_t count) {
  return size_t(end - p) / 4 >= count;
}

HRESULT BlockOf(IDirectXFileData* object, Block& block) {
  DWORD size = 0;
  void* data = nullptr;
  HRESULT hr = object->GetData(nullptr, &size, &data);
  if (FAILED(hr)) return hr;
  block.bytes = static_cast<const BYTE*>(data);
  block.size = data ? size : 0;
  return D3D_OK;
}

// The numeric locale is "C" while a mesh is read and restored afterwards, whatever the path out.
// Only the calling thread's locale changes: switching the process's would reach into every other
// thread, and costs a lock and a name copy per mesh.
class NumericLocaleC {
 public:
  NumericLocaleC() {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (cLocale) previous_ = uselocale(cLocale);
  }
  ~NumericLocaleC() {
    if (previous_) uselocale(previous_);
  }
  NumericLocaleC(const NumericLocaleC&) = delete;
  NumericLocaleC& operator=(const NumericLocaleC&) = delete;

 private:
  locale_t previous_ = locale_t{};
};

// A child of a data object as a data object: directly, or (when `followReferences`) through a
// resolved reference. `skip` is set for a child of another kind when references are not followed.
HRESULT ChildAsData(IDirectXFileObject* child, bool followReferences, Ref<IDirectXFileData>& out,
                    bool& skip) {
  skip = false;
  HRESULT hr = child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(out.Put()));
  if (SUCCEEDED(hr)) return hr;
  if (!followReferences) {
    skip = true;
    return D3D_OK;
  }
  Ref<IDirectXFileDataReference> reference;
  hr = child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(reference.Put()));
  if (FAILED(hr)) return hr;
  return reference->Resolve(out.Put());
}

// Calls `visit` with each child of `object` taken as data (see ChildAsData), in file order.
template <class Visit>
HRESULT ForEachChild(IDirectXFileData* object, bool followReferences, Visit&& visit) {
  for (;;) {
    Ref<IDirectXFileObject> child;
    HRESULT hr = object->GetNextObject(child.Put());
    if (hr == DXFILEERR_NOMOREOBJECTS) return D3D_OK;
    if (FAILED(hr)) return hr;
    Ref<IDirectXFileData> data;
    bool skip = false;
    hr = ChildAsData(child.Get(), followReferences, data, skip);
    if (FAILED(hr)) return hr;
    if (skip) continue;
    hr = visit(data.Get());
    if (FAILED(hr)) return hr;
  }
}

// Everything one mesh read gathers before the build.
struct MeshRead {
  DWORD numFileVertices = 0;
  DWORD numFileFaces = 0;
  std::vector<DWORD> faceFirstTriangle;  // per file face, plus the total at the end
  std::vector<DWORD> faceCorners;        // offset of each face's index count in the Mesh block
  std::vector<LoadVertex> vertices;
  std::vector<LoadFace> faces;
  std::vector<LoadCorner> corners;
  FvfDataRecord fvfData;
  std::vector<DWORD> adjacency;
  std::vector<D3DXMATERIAL> materials;
  std::vector<std::string> textureNames;  // one per material
  std::vector<char> hasTextureName;
  bool hasFvfData = false, hasAdjacency = false, hasDuplication = false;
  bool hasNormals = false, hasColors = false, hasTexCoords = false;
};

// The Mesh block: vertices and polygons, triangulated in one pass that checks each polygon's count
// against the bytes left before reading it.
HRESULT ReadGeometry(const Block& b, MeshRead& m) {
  if (!b.Has(0, 1, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD nV = b.Dword(0);
  if (nV == 0) return D3DXERR_LOADEDMESHASNODATA;
  size_t at = 0;
  if (!b.Has(4, nV, 12) || !CheckedAdd(4, size_t(nV) * 12, at) || !b.Has(at, 1, 4))
    return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD nF = b.Dword(at);
  if (nF == 0) return D3DXERR_LOADEDMESHASNODATA;
  at += 4;
  if (!b.Has(at, nF, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);

  m.faceFirstTriangle.resize(size_t(nF) + 1);
  m.faceCorners.resize(nF);
  m.faces.reserve(nF);
  DWORD* firstTriangle = m.faceFirstTriangle.data();
  DWORD* cornersAt = m.faceCorners.data();
  std::vector<LoadFace>& faces = m.faces;
  const BYTE* p = b.bytes + at;
  const BYTE* end = b.end();
  for (DWORD f = 0; f < nF; ++f) {
    if (!DwordsFit(p, end, 1)) return Refuse(E_FAIL, Refusal::MeshTruncated);
    DWORD n = Load32(p);
    if (n < 3) return Refuse(E_FAIL, Refusal::MeshFaceUnderThreeCorners);
    if (!DwordsFit(p + 4, end, n)) return Refuse(E_FAIL, Refusal::MeshTruncated);
    cornersAt[f] = DWORD(p - b.bytes);
    firstTriangle[f] = DWORD(faces.size());
    const BYTE* index = p + 4;
    DWORD first = Load32(index), previous = Load32(index + 4);
    if (first >= nV || previous >= nV) return Refuse(E_FAIL, Refusal::MeshFaceIndexPastVertices);
    for (DWORD k = 2; k < n; ++k) {
      DWORD next = Load32(index + 4 * size_t(k));
      if (next >= nV) return Refuse(E_FAIL, Refusal::MeshFaceIndexPastVertices);
      LoadFace& face = faces.emplace_back();
      face.indices[0] = first, face.indices[1] = previous, face.indices[2] = next;
      previous = next;
    }
    p = index + 4 * size_t(n);
  }
  if (p != end) return Refuse(E_FAIL, Refusal::MeshTrailingData);
  if (faces.size() >= kNone) return Refuse(E_FAIL, Refusal::MeshTooManyTriangles);
  firstTriangle[nF] = DWORD(faces.size());
  m.numFileVertices = nV;
  m.numFileFaces = nF;
  m.vertices = MakeLoadVertices(nV, b.bytes + 4);
  return D3D_OK;
}

HRESULT ReadTexCoords(const Block& b, MeshRead& m) {
  if (!b.Has(0, 1, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD n = b.Dword(0);
  if (n != m.numFileVertices) return Refuse(E_FAIL, Refusal::MeshChildCountMismatch);
  if (!b.Has(4, n, 8)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  for (DWORD i = 0; i < n; ++i) std::memcpy(m.vertices[i].texCoord, b.bytes + 4 + size_t(i) * 8, 8);
  m.hasTexCoords = true;
  return D3D_OK;
}

// A colour component as the 8 bits the mesh will hold, kept as a float.
float Quantize(float c) {
  if (c >= 1) return 1;
  if (!(c > 0)) return 0;
  return float(int(c * 255 + 0.5f)) / 255;
}

HRESULT ReadColors(const Block& b, MeshRead& m) {
  if (!b.Has(0, 1, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD n = b.Dword(0);
  if (!b.Has(4, n, 20)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  for (DWORD i = 0; i < n; ++i) {
    size_t entry = 4 + size_t(i) * 20;
    DWORD index = b.Dword(entry);
    if (index >= m.numFileVertices) return Refuse(E_FAIL, Refusal::MeshColorIndexPastVertices);
    for (int c = 0; c < 4; ++c) m.vertices[index].color[c] = Quantize(b.Real(entry + 4 + 4 * size_t(c)));
  }
  m.hasColors = true;
  return D3D_OK;
}

// Fields are written in place: a record built aside and copied in costs a stalled copy per corner.
void AddCorner(std::vector<LoadCorner>& corners, DWORD vertex, DWORD triangle, const BYTE* normal) {
  LoadCorner& c = corners.emplace_back();
  c.vertex = vertex;
  c.face = triangle;
  std::memcpy(c.normal, normal, sizeof c.normal);
  c.flags = kCornerHasNormal;
}

HRESULT ReadNormals(const Block& b, const Block& mesh, MeshRead& m) {
  if (!b.Has(0, 1, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD nNormals = b.Dword(0);
  size_t at = 0;
  if (!b.Has(4, nNormals, 12) || !CheckedAdd(4, size_t(nNormals) * 12, at) || !b.Has(at, 1, 4))
    return Refuse(E_FAIL, Refusal::MeshTruncated);
  if (b.Dword(at) != m.numFileFaces) return Refuse(E_FAIL, Refusal::MeshChildCountMismatch);
  const BYTE* normals = b.bytes + 4;
  const BYTE* p = b.bytes + at + 4;
  const BYTE* end = b.end();
  // Every face must match its polygon, so there is one record per triangle corner.
  std::vector<LoadCorner> corners;
  corners.reserve(m.faces.size() * 3);
  const DWORD* cornersAt = m.faceCorners.data();
  const DWORD* firstTriangle = m.faceFirstTriangle.data();
  for (DWORD f = 0; f < m.numFileFaces; ++f) {
    if (!DwordsFit(p, end, 1)) return Refuse(E_FAIL, Refusal::MeshTruncated);
    DWORD n = Load32(p);
    const BYTE* meshFace = mesh.bytes + cornersAt[f];
    if (n < 3 || n != Load32(meshFace)) return Refuse(E_FAIL, Refusal::MeshNormalFaceMismatch);
    if (!DwordsFit(p + 4, end, n)) return Refuse(E_FAIL, Refusal::MeshTruncated);
    const BYTE* normalIndex = p + 4;
    const BYTE* vertexIndex = meshFace + 4;
    for (DWORD j = 0; j < n; ++j)
      if (Load32(normalIndex + 4 * size_t(j)) >= nNormals)
        return Refuse(E_FAIL, Refusal::MeshNormalIndexPastNormals);
    auto normalOf = [&](DWORD j) { return normals + size_t(Load32(normalIndex + 4 * size_t(j))) * 12; };
    // Fans around the first corner, as the polygon was triangulated.
    DWORD first = Load32(vertexIndex), triangle = firstTriangle[f];
    const BYTE* firstNormal = normalOf(0);
    for (DWORD k = 1; k + 1 < n; ++k, ++triangle) {
      AddCorner(corners, first, triangle, firstNormal);
      AddCorner(corners, Load32(vertexIndex + 4 * size_t(k)), triangle, normalOf(k));
      AddCorner(corners, Load32(vertexIndex + 4 * size_t(k) + 4), triangle, normalOf(k + 1));
    }
    p = normalIndex + 4 * size_t(n);
  }
  m.corners.swap(corners);
  m.hasNormals = true;
  return D3D_OK;
}

HRESULT ReadDuplication(const Block& b, MeshRead& m) {
  if (!b.Has(0, 2, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD nIndices = b.Dword(0), nOriginal = b.Dword(4);
  if (nIndices != m.numFileVertices || nOriginal > nIndices)
    return Refuse(D3DERR_INVALIDCALL, Refusal::MeshChildCountMismatch);
  if (!b.Has(8, nIndices, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  std::vector<LoadVertex>& v = m.vertices;
  // A later object replaces the rings of an earlier one.
  for (DWORD i = 0; i < nIndices; ++i) v[i].baseVertex = v[i].next = i;
  for (DWORD i = 0; i < nIndices; ++i) {
    DWORD base = b.Dword(8 + 4 * size_t(i));
    if (base >= nIndices) return Refuse(E_FAIL, Refusal::MeshDuplicateIndexPastVertices);
    v[i].baseVertex = base;
    if (base != i) {
      v[i].next = v[base].next;
      v[base].next = i;
    }
  }
  for (DWORD i = 0; i < nIndices; ++i)
    if (v[v[i].baseVertex].baseVertex != v[i].baseVertex)
      return Refuse(D3DERR_INVALIDCALL, Refusal::MeshDuplicateChain);
  m.hasDuplication = true;
  return D3D_OK;
}

HRESULT ReadAdjacency(const Block& b, MeshRead& m) {
  if (!b.Has(0, 1, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD n = b.Dword(0);
  if (size_t(n) != 3 * m.faces.size()) return Refuse(D3DERR_INVALIDCALL, Refusal::MeshChildCountMismatch);
  if (!b.Has(4, n, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  m.adjacency.resize(n);
  if (n) std::memcpy(m.adjacency.data(), b.bytes + 4, size_t(n) * 4);
  m.hasAdjacency = true;
  return D3D_OK;
}

HRESULT ReadFvfData(const Block& b, MeshRead& m) {
  if (!b.Has(0, 2, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD nDWords = b.Dword(4);
  if (!b.Has(8, nDWords, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  m.fvfData = FvfDataRecord();
  m.fvfData.fvf = b.Dword(0);
  m.fvfData.bytesPerVertex = UINT(size_t(nDWords) * 4 / m.numFileVertices);
  m.fvfData.data.resize(nDWords);
  if (nDWords) std::memcpy(m.fvfData.data.data(), b.bytes + 8, size_t(nDWords) * 4);
  m.hasFvfData = true;
  return D3D_OK;
}

constexpr size_t kMaterialBytes = 44;  // ColorRGBA, power, ColorRGB specular, ColorRGB emissive

// One material child: its colours and the name of its texture (a later name replaces an earlier one).
HRESULT ReadMaterial(IDirectXFileData* object, D3DXMATERIAL& material, std::string& textureName,
                     char& hasTextureName) {
  const GUID* type = nullptr;
  HRESULT hr = object->GetType(&type);
  if (FAILED(hr)) return hr;
  Block b;
  hr = BlockOf(object, b);
  if (FAILED(hr)) return hr;
  // A reference may name an object of any type; only a Material can be read as one.
  if (!type || *type != TID_D3DRMMaterial) return Refuse(E_FAIL, Refusal::MeshMaterialNotAMaterial);
  if (!b.Has(0, kMaterialBytes, 1)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  D3DMATERIAL8& mat = material.MatD3D;
  mat.Diffuse = {b.Real(0), b.Real(4), b.Real(8), b.Real(12)};
  mat.Power = b.Real(16);
  mat.Specular = {b.Real(20), b.Real(24), b.Real(28), 1};
  mat.Emissive = {b.Real(32), b.Real(36), b.Real(40), 1};
  mat.Ambient = {0, 0, 0, 1};
  return ForEachChild(object, true, [&](IDirectXFileData* child) -> HRESULT {
    const GUID* childType = nullptr;
    HRESULT childHr = child->GetType(&childType);
    if (FAILED(childHr)) return childHr;
    if (!childType || *childType != TID_D3DRMTextureFilename) return D3D_OK;
    Block name;
    childHr = BlockOf(child, name);
    if (FAILED(childHr)) return childHr;
    if (!name.Has(0, 1, sizeof(const char*))) return Refuse(E_FAIL, Refusal::MeshTruncated);
    const char* text = nullptr;
    std::memcpy(&text, name.bytes, sizeof text);
    hasTextureName = text != nullptr;
    textureName = text ? text : "";
    return D3D_OK;
  });
}

HRESULT ReadMaterialList(IDirectXFileData* object, const Block& b, MeshRead& m) {
  if (!b.Has(0, 2, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  DWORD nMaterials = b.Dword(0), nFaceIndexes = b.Dword(4);
  if (nMaterials == 0) return D3D_OK;
  // More face indexes than faces cannot be meant for this mesh.
  if (nFaceIndexes > m.numFileFaces)
    return Refuse(D3DXERR_INVALIDDATA, Refusal::MeshMaterialListTooManyFaces);
  if (!b.Has(8, nFaceIndexes, 4)) return Refuse(E_FAIL, Refusal::MeshTruncated);
  const BYTE* faceMaterial = b.bytes + 8;
  const DWORD* firstTriangle = m.faceFirstTriangle.data();
  LoadFace* faces = m.faces.data();
  // The attribute is set in the same pass: should the list's materials fail, the whole mesh does.
  for (DWORD f = 0; f < m.numFileFaces; ++f) {
    DWORD material = f < nFaceIndexes ? Load32(faceMaterial + 4 * size_t(f)) : 0;
    if (material >= nMaterials) return Refuse(E_FAIL, Refusal::MeshMaterialIndexPastMaterials);
    for (DWORD t = firstTriangle[f]; t < firstTriangle[f + 1]; ++t) {
      faces[t].materialIndex = faces[t].attribId = material;
      faces[t].flags |= kFaceHasMaterial;
    }
  }
  // Records grow with the children, so a count the file does not back is never allocated.
  std::vector<D3DXMATERIAL> materials;
  std::vector<std::string> names;
  std::vector<char> hasNames;
  HRESULT hr = ForEachChild(object, true, [&](IDirectXFileData* child) -> HRESULT {
    if (materials.size() == nMaterials) return Refuse(E_FAIL, Refusal::MeshMaterialCountMismatch);
    materials.push_back(D3DXMATERIAL());
    names.emplace_back();
    hasNames.push_back(0);
    return ReadMaterial(child, materials.back(), names.back(), hasNames.back());
  });
  if (FAILED(hr)) return hr;
  if (materials.size() != nMaterials) return Refuse(E_FAIL, Refusal::MeshMaterialCountMismatch);
  m.materials.swap(materials);
  m.textureNames.swap(names);
  m.hasTextureName.swap(hasNames);
  return D3D_OK;
}

HRESULT ReadChild(IDirectXFileData* child, const Block& mesh, MeshRead& m) {
  const GUID* type = nullptr;
  HRESULT hr = child->GetType(&type);
  if (FAILED(hr)) return hr;
  Block b;
  hr = BlockOf(child, b);
  if (FAILED(hr)) return hr;
  if (!type) return D3D_OK;
  if (*type == TID_D3DRMMeshTextureCoords) return ReadTexCoords(b, m);
  if (*type == TID_D3DRMMeshVertexColors) return ReadColors(b, m);
  if (*type == TID_D3DRMMeshNormals) return ReadNormals(b, mesh, m);
  if (*type == DXFILEOBJ_VertexDuplicationIndices) return ReadDuplication(b, m);
  if (*type == DXFILEOBJ_FaceAdjacency) return ReadAdjacency(b, m);
  if (*type == TID_D3DRMMeshMaterialList) return ReadMaterialList(child, b, m);
  if (*type == DXFILEOBJ_FVFData) return ReadFvfData(b, m);
  // Skinning headers and weights and progressive-mesh data matter only to loaders this library
  // does not offer; every other type is ignored too.
  return D3D_OK;
}

HRESULT VertexFormat(const MeshRead& m, DWORD& fvf) {
  fvf = m.hasFvfData ? m.fvfData.fvf : D3DFVF_XYZ;
  if (m.hasNormals) fvf |= D3DFVF_NORMAL;
  if (m.hasColors) fvf |= D3DFVF_DIFFUSE;
  if (m.hasTexCoords) {
    if (((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) >= 8)
      return Refuse(D3DERR_INVALIDCALL, Refusal::MeshTooManyTextureSets);
    // The file's coordinates become set 0; the sets of the format (with their sizes) move up one.
    fvf = ((fvf & 0xFFFF0000) << 2) | ((fvf & 0xFFFF) + 0x100);
  }
  return D3D_OK;
}

HRESULT ReadMesh(IDirectXFileData* object, DWORD options, IDirect3DDevice8* device, ID3DXBuffer** ppAdjacency,
                 ID3DXBuffer** ppMaterials, DWORD* pNumMaterials, ID3DXMesh** ppMesh) {
  Block mesh;
  HRESULT hr = BlockOf(object, mesh);
  if (FAILED(hr)) return hr;
  MeshRead m;
  hr = ReadGeometry(mesh, m);
  if (FAILED(hr)) return hr;
  hr = ForEachChild(object, false, [&](IDirectXFileData* child) { return ReadChild(child, mesh, m); });
  if (FAILED(hr)) return hr;
  if (!m.hasNormals)
    for (LoadFace& face : m.faces) {
      face.flags |= kFaceNeedsNormal;
      face.normalGroup = 1;
    }
  DWORD fvf = 0;
  hr = VertexFormat(m, fvf);
  if (FAILED(hr)) return hr;
  if (m.hasFvfData) m.fvfData.skipFirstTexSet = m.hasTexCoords;

  Ref<ID3DXMesh> built;
  Ref<ID3DXBuffer> adjacency;
  hr = BuildMesh(m.faces, m.vertices, m.corners, m.hasFvfData ? &m.fvfData : nullptr, m.hasDuplication,
                 m.hasAdjacency ? &m.adjacency : nullptr, options, fvf, device, built.Put(),
                 ppAdjacency ? adjacency.Put() : nullptr);
  if (FAILED(hr)) return hr;

  Ref<ID3DXBuffer> materials;
  if (ppMaterials && !m.materials.empty()) {
    for (size_t i = 0; i < m.materials.size(); ++i)
      m.materials[i].pTextureFilename = m.hasTextureName[i] ? &m.textureNames[i][0] : nullptr;
    hr = MakeMaterialsBuffer(m.materials.data(), DWORD(m.materials.size()), materials.Put());
    if (FAILED(hr)) return hr;
  }
  if (ppAdjacency) *ppAdjacency = adjacency.Detach();
  if (ppMaterials) *ppMaterials = materials.Detach();
  if (pNumMaterials) *pNumMaterials = DWORD(m.materials.size());
  *ppMesh = built.Detach();
  return D3D_OK;
}

}  // namespace

HRESULT ReadMeshObject(IDirectXFileData* object, DWORD options, IDirect3DDevice8* device,
                       ID3DXBuffer** ppAdjacency, ID3DXBuffer** ppMaterials, DWORD* pNumMaterials,
                       ID3DXMesh** ppMesh) {
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  if (pNumMaterials) *pNumMaterials = 0;
  if (!ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  if (!object) return D3DERR_INVALIDCALL;
  NumericLocaleC locale;
  try {
    return ReadMesh(object, options, device, ppAdjacency, ppMaterials, pNumMaterials, ppMesh);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace zentu
