// Turns a shape's vertex and triangle lists into a mesh of D3DFVF_XYZ | D3DFVF_NORMAL and its
// adjacency (positions shared exactly count as one point, so seams and box edges join).
#include "d3dx/mesh/shape.h"

#include <cstring>

#include "d3dx/core/ref.h"

namespace zentu {

DWORD Shape::Add(float x, float y, float z, float nx, float ny, float nz) {
  vertices.push_back({x, y, z, nx, ny, nz});
  return DWORD(vertices.size() - 1);
}

// Every builder's normals point outward, so the winding follows from them rather than from each
// builder's own bookkeeping.
void Shape::Triangle(DWORD a, DWORD b, DWORD c) {
  const ShapeVertex& p = vertices[a];
  const ShapeVertex& q = vertices[b];
  const ShapeVertex& r = vertices[c];
  const float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
  const float vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
  const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const float along = cx * (p.nx + q.nx + r.nx) + cy * (p.ny + q.ny + r.ny) + cz * (p.nz + q.nz + r.nz);
  if (along < 0)
    indices.insert(indices.end(), {a, c, b});
  else
    indices.insert(indices.end(), {a, b, c});
}

void Shape::Quad(DWORD a, DWORD b, DWORD c, DWORD d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

HRESULT MakeShapeMesh(const Shape& shape, LPDIRECT3DDEVICE8 device, LPD3DXMESH* ppMesh,
                      LPD3DXBUFFER* ppAdjacency) {
  const DWORD faces = DWORD(shape.indices.size() / 3);
  const DWORD vertexCount = DWORD(shape.vertices.size());
  const bool wide = vertexCount >= 0xFFFF || faces >= 0xFFFF;
  const DWORD options = D3DXMESH_MANAGED | (wide ? D3DXMESH_32BIT : 0);
  Ref<ID3DXMesh> mesh;
  HRESULT hr = D3DXCreateMeshFVF(faces, vertexCount, options, D3DFVF_XYZ | D3DFVF_NORMAL, device, mesh.Put());
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  if (FAILED(hr = mesh->LockVertexBuffer(0, &data))) return hr;
  std::memcpy(data, shape.vertices.data(), shape.vertices.size() * sizeof(ShapeVertex));
  mesh->UnlockVertexBuffer();
  if (FAILED(hr = mesh->LockIndexBuffer(0, &data))) return hr;
  if (wide) {
    std::memcpy(data, shape.indices.data(), shape.indices.size() * sizeof(DWORD));
  } else {
    WORD* out = reinterpret_cast<WORD*>(data);
    for (size_t i = 0; i < shape.indices.size(); ++i) out[i] = WORD(shape.indices[i]);
  }
  mesh->UnlockIndexBuffer();
  if (ppAdjacency) {
    Ref<ID3DXBuffer> adjacency;
    if (FAILED(hr = D3DXCreateBuffer(faces * 12, adjacency.Put()))) return hr;
    if (FAILED(hr = mesh->GenerateAdjacency(0.0f, static_cast<DWORD*>(adjacency->GetBufferPointer()))))
      return hr;
    *ppAdjacency = adjacency.Detach();
  }
  *ppMesh = mesh.Detach();
  return D3D_OK;
}

}  // namespace zentu
