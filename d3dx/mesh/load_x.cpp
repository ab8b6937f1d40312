// Loading a .x model into one mesh: the reader is found by module lookup and given the loader's
// templates; the file's objects are walked depth first, every Mesh object is read, moved by the
// frame transforms above it (innermost first) and merged into the result in file order.
#include <new>

#include "d3dx/mesh/build_mesh.h"
#include "d3dx/mesh/load_x.h"
#include "d3dx/mesh/mesh_internal.h"
#include "d3dx/mesh/x_templates.h"
#include "platform/system/module_lookup.h"
#include "platform/system/no_throw.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

using DirectXFileCreateFn = HRESULT (*)(IDirectXFile**);

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// A module-lookup failure as a result code that is always a failure.
HRESULT LastErrorResult() {
  DWORD error = GetLastError();
  if (LONG(error) > 0) return HRESULT(0x80070000u | (error & 0xFFFF));
  if (error == 0) return E_FAIL;
  return HRESULT(error);
}

HRESULT CreateReader(IDirectXFile** reader) {
  HMODULE module = GetModuleHandleA("d3dxof.dll");
  if (!module) module = LoadLibraryA("d3dxof.dll");
  if (!module) return LastErrorResult();
  FARPROC entry = GetProcAddress(module, "DirectXFileCreate");
  if (!entry) return LastErrorResult();
  return reinterpret_cast<DirectXFileCreateFn>(entry)(reader);
}

// Positions by the full transform, normals by its upper 3×3 and back to unit length.
HRESULT TransformVertices(ID3DXMesh* mesh, const D3DXMATRIX& matrix) {
  Ref<IDirect3DVertexBuffer8> buffer;
  HRESULT hr = mesh->GetVertexBuffer(buffer.Put());
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  hr = buffer->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) return hr;
  DWORD fvf = mesh->GetFVF();
  FvfLayout layout = FvfLayoutOf(fvf);
  bool hasNormal = (fvf & D3DFVF_NORMAL) != 0;
  DWORD count = mesh->GetNumVertices();
  for (DWORD i = 0; i < count; ++i) {
    BYTE* vertex = data + size_t(layout.size) * i;
    D3DXVECTOR3 v;
    std::memcpy(&v, vertex, sizeof v);
    D3DXVec3TransformCoord(&v, &v, &matrix);
    std::memcpy(vertex, &v, sizeof v);
    if (hasNormal) {
      std::memcpy(&v, vertex + layout.normalOffset, sizeof v);
      D3DXVec3TransformNormal(&v, &v, &matrix);
      D3DXVec3Normalize(&v, &v);
      std::memcpy(vertex + layout.normalOffset, &v, sizeof v);
    }
  }
  return buffer->Unlock();
}

// The meshes, adjacency and materials gathered so far, owned by the load until handed out.
struct Gathered {
  Ref<ID3DXMesh> mesh;
  Ref<ID3DXBuffer> adjacency;
  Ref<ID3DXBuffer> materials;
  DWORD numMaterials = 0;
};

HRESULT LoadMesh(IDirectXFileData* object, const D3DXMATRIX& matrix, DWORD options, IDirect3DDevice8* device,
                 ID3DXMesh** ppMesh, ID3DXBuffer** ppAdjacency, ID3DXBuffer** ppMaterials,
                 DWORD* pNumMaterials) {
  Gathered next;
  HRESULT hr = ReadMeshObject(object, options, device, ppAdjacency ? next.adjacency.Put() : nullptr,
                              next.materials.Put(), &next.numMaterials, next.mesh.Put());
  if (hr == D3DXERR_LOADEDMESHASNODATA) return D3D_OK;
  if (FAILED(hr)) return hr;
  hr = TransformVertices(next.mesh.Get(), matrix);
  if (FAILED(hr)) return hr;
  if (!*ppMesh) {
    *ppMesh = next.mesh.Detach();
    if (ppAdjacency) *ppAdjacency = next.adjacency.Detach();
    *ppMaterials = next.materials.Detach();
    *pNumMaterials = next.numMaterials;
    return D3D_OK;
  }
  auto dataOf = [](ID3DXBuffer* b) { return b ? static_cast<const DWORD*>(b->GetBufferPointer()) : nullptr; };
  Gathered merged;
  hr = MergeMeshes(*ppMesh, ppAdjacency ? dataOf(*ppAdjacency) : nullptr, *ppMaterials, *pNumMaterials,
                   next.mesh.Get(), dataOf(next.adjacency.Get()), next.materials.Get(), next.numMaterials,
                   device, merged.mesh.Put(), ppAdjacency ? merged.adjacency.Put() : nullptr,
                   merged.materials.Put(), &merged.numMaterials);
  if (FAILED(hr)) return hr;
  (*ppMesh)->Release();
  if (ppAdjacency && *ppAdjacency) (*ppAdjacency)->Release();
  if (*ppMaterials) (*ppMaterials)->Release();
  *ppMesh = merged.mesh.Detach();
  if (ppAdjacency) *ppAdjacency = merged.adjacency.Detach();
  *ppMaterials = merged.materials.Detach();
  *pNumMaterials = merged.numMaterials;
  return D3D_OK;
}

// Walks the top-level objects of an opened file into `result`. Without `wantAdjacency` no mesh
// builds adjacency: nobody would see it, and it costs about as much as reading the file.
HRESULT LoadObjects(IDirectXFileEnumObject* objects, DWORD options, IDirect3DDevice8* device,
                    bool wantAdjacency, Gathered& result) {
  for (;;) {
    Ref<IDirectXFileData> object;
    // Any failure ends the enumeration, its end as well as a broken object; but running out of
    // memory is no end of the file, and must not read as a file without meshes.
    HRESULT next = objects->GetNextDataObject(object.Put());
    if (next == DXFILEERR_BADALLOC || next == E_OUTOFMEMORY) return next;
    if (FAILED(next)) break;
    D3DXMATRIX matrix = Identity();
    ID3DXMesh* mesh = result.mesh.Detach();
    ID3DXBuffer* adjacency = result.adjacency.Detach();
    ID3DXBuffer* materials = result.materials.Detach();
    HRESULT hr = LoadNode(object.Get(), matrix, options, device, &mesh, wantAdjacency ? &adjacency : nullptr,
                          &materials, &result.numMaterials);
    result.mesh.Reset(mesh);
    result.adjacency.Reset(adjacency);
    result.materials.Reset(materials);
    if (FAILED(hr)) return hr;
  }
  if (!result.mesh.Get()) return Refuse(E_FAIL, Refusal::XNoMesh);
  if (result.numMaterials == 0) {
    D3DXMATERIAL standIn = {};
    standIn.MatD3D.Diffuse = {0.5f, 0.5f, 0.5f, 0};
    standIn.MatD3D.Specular = {0.5f, 0.5f, 0.5f, 0};
    HRESULT hr = MakeMaterialsBuffer(&standIn, 1, result.materials.Put());
    if (FAILED(hr)) return hr;
    result.numMaterials = 1;
  }
  return D3D_OK;
}

HRESULT LoadFrom(void* source, DXFILELOADOPTIONS from, DWORD options, IDirect3DDevice8* device,
                 ID3DXBuffer** ppAdjacency, ID3DXBuffer** ppMaterials, DWORD* pNumMaterials,
                 ID3DXMesh** ppMesh) {
  // The other places are written only when the load succeeds.
  *ppMesh = nullptr;
  Ref<IDirectXFile> reader;
  HRESULT hr = CreateReader(reader.Put());
  if (FAILED(hr)) return hr;
  if (!reader.Get()) return E_FAIL;
  hr = RegisterXTemplates(reader.Get());
  if (FAILED(hr)) return hr;
  Ref<IDirectXFileEnumObject> objects;
  hr = reader->CreateEnumObject(source, from, objects.Put());
  if (FAILED(hr)) return hr;
  // Everything stays with the load until it has succeeded: a failed load hands out nothing.
  Gathered result;
  try {
    hr = LoadObjects(objects.Get(), options, device, ppAdjacency != nullptr, result);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) return hr;
  if (ppAdjacency) *ppAdjacency = result.adjacency.Detach();
  if (ppMaterials) *ppMaterials = result.materials.Detach();
  if (pNumMaterials) *pNumMaterials = result.numMaterials;
  *ppMesh = result.mesh.Detach();
  return D3D_OK;
}

}  // namespace

HRESULT LoadNode(IDirectXFileData* object, D3DXMATRIX& matrix, DWORD options, IDirect3DDevice8* device,
                 ID3DXMesh** ppMesh, ID3DXBuffer** ppAdjacency, ID3DXBuffer** ppMaterials,
                 DWORD* pNumMaterials) {
  const GUID* type = nullptr;
  HRESULT hr = object->GetType(&type);
  if (FAILED(hr)) return hr;
  if (!type) return D3D_OK;
  if (*type == TID_D3DRMMesh)
    return LoadMesh(object, matrix, options, device, ppMesh, ppAdjacency, ppMaterials, pNumMaterials);
  if (*type == TID_D3DRMFrameTransformMatrix) {
    DWORD size = 0;
    void* data = nullptr;
    hr = object->GetData(nullptr, &size, &data);
    if (FAILED(hr)) return hr;
    if (!data || size < sizeof(D3DXMATRIX)) return Refuse(E_FAIL, Refusal::MeshTruncated);
    D3DXMATRIX m;
    std::memcpy(&m, data, sizeof m);
    D3DXMatrixMultiply(&matrix, &m, &matrix);
    return D3D_OK;
  }
  if (*type != TID_D3DRMFrame) return D3D_OK;
  D3DXMATRIX local = matrix;
  for (;;) {
    Ref<IDirectXFileObject> child;
    hr = object->GetNextObject(child.Put());
    if (hr == DXFILEERR_NOMOREOBJECTS) return D3D_OK;
    if (FAILED(hr)) return hr;
    Ref<IDirectXFileData> data;
    // References (meshes named from a frame) and binary objects are not loaded.
    if (FAILED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(data.Put())))) continue;
    hr = LoadNode(data.Get(), local, options, device, ppMesh, ppAdjacency, ppMaterials, pNumMaterials);
    if (FAILED(hr)) return hr;
  }
}

}  // namespace zentu

HRESULT D3DXLoadMeshFromX(LPSTR pFilename, DWORD Options, LPDIRECT3DDEVICE8 pDevice,
                          LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials, PDWORD pNumMaterials,
                          LPD3DXMESH* ppMesh) try {
  if (!ppMesh || !pFilename) return D3DERR_INVALIDCALL;
  const zentu::RefusalSource source(pFilename);
  return zentu::LoadFrom(pFilename, DXFILELOAD_FROMFILE, Options, pDevice, ppAdjacency, ppMaterials,
                         pNumMaterials, ppMesh);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXLoadMeshFromXInMemory(LPCVOID Memory, DWORD SizeOfMemory, DWORD Options,
                                  LPDIRECT3DDEVICE8 pDevice, LPD3DXBUFFER* ppAdjacency,
                                  LPD3DXBUFFER* ppMaterials, PDWORD pNumMaterials, LPD3DXMESH* ppMesh) try {
  if (!ppMesh || !Memory) return D3DERR_INVALIDCALL;
  // The reader copies the block and never writes through it.
  DXFILELOADMEMORY source{const_cast<void*>(Memory), SizeOfMemory};
  return zentu::LoadFrom(&source, DXFILELOAD_FROMMEMORY, Options, pDevice, ppAdjacency, ppMaterials,
                         pNumMaterials, ppMesh);
} catch (...) {
  return zentu::ResultOfException();
}
