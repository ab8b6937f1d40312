// What the shape builders share: the vertex and triangle lists a shape is built in, turned into a
// mesh of positions and normals (with its adjacency) by one call.
#pragma once

#include <cmath>
#include <vector>

#include "zentu/d3dx_mesh.h"

namespace zentu {

struct ShapeVertex {
  float x, y, z;
  float nx, ny, nz;
};

// Triangles are wound clockwise seen from outside ((b - a) × (c - a) along the normals), whatever
// order they are given in.
struct Shape {
  std::vector<ShapeVertex> vertices;
  std::vector<DWORD> indices;  // 3 per triangle
  DWORD Add(float x, float y, float z, float nx, float ny, float nz);
  void Triangle(DWORD a, DWORD b, DWORD c);
  void Quad(DWORD a, DWORD b, DWORD c, DWORD d);  // a b c d in the winding order
};

constexpr float kShapePi = 3.14159265358979f;

// Builds the mesh on pDevice (16-bit indices when they fit) and, when asked, its adjacency.
HRESULT MakeShapeMesh(const Shape& shape, LPDIRECT3DDEVICE8 device, LPD3DXMESH* ppMesh,
                      LPD3DXBUFFER* ppAdjacency);

// Builds with `build` inside a guard that turns allocation failure into E_OUTOFMEMORY.
template <class Build>
HRESULT BuildShape(LPDIRECT3DDEVICE8 device, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency, Build build) {
  if (ppMesh) *ppMesh = nullptr;
  if (ppAdjacency) *ppAdjacency = nullptr;
  try {
    Shape shape;
    build(shape);
    return MakeShapeMesh(shape, device, ppMesh, ppAdjacency);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// A size a shape accepts: finite and not negative.
inline bool ValidSize(float v) {
  return std::isfinite(v) && v >= 0;
}

}  // namespace zentu
