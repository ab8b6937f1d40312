// The box: six flat faces of four vertices each, every face two triangles.
#include "d3dx/mesh/shape.h"
#include "platform/system/no_throw.h"

using namespace zentu;

HRESULT D3DXCreateBox(LPDIRECT3DDEVICE8 pDevice, FLOAT Width, FLOAT Height, FLOAT Depth, LPD3DXMESH* ppMesh,
                      LPD3DXBUFFER* ppAdjacency) try {
  if (!pDevice || !ppMesh || !ValidSize(Width) || !ValidSize(Height) || !ValidSize(Depth))
    return D3DERR_INVALIDCALL;
  // Each of the three axes gives two faces, at minus and plus half the size along it, so the box
  // has 24 vertices; corners are not shared between faces, so each keeps its own face's flat
  // normal.
  return BuildShape(pDevice, ppMesh, ppAdjacency, [&](Shape& shape) {
    const float half[3] = {Width / 2, Height / 2, Depth / 2};
    for (int axis = 0; axis < 3; ++axis)
      for (float side : {-1.0f, 1.0f}) {
        // u and v are the other two axes in cyclic order: for axis 0 they are 1 and 2, and for
        // axis 2 they are 0 and 1.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        DWORD corner[4];
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
          float p[3], n[3] = {0, 0, 0};
          p[axis] = side * half[axis];
          p[u] = signs[k][0] * half[u];
          p[v] = signs[k][1] * half[v];
          n[axis] = side;
          corner[k] = shape.Add(p[0], p[1], p[2], n[0], n[1], n[2]);
        }
        shape.Quad(corner[0], corner[1], corner[2], corner[3]);
      }
  });
} catch (...) {
  return zentu::ResultOfException();
}
