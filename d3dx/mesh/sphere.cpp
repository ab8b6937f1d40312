// The sphere: a vertex at each pole on the z axis and Stacks - 1 rings of Slices vertices between,
// fans at the poles and quads between rings.
#include "d3dx/mesh/shape.h"
#include "platform/system/no_throw.h"

using namespace zentu;

HRESULT D3DXCreateSphere(LPDIRECT3DDEVICE8 pDevice, FLOAT Radius, UINT Slices, UINT Stacks,
                         LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) try {
  // A Stacks of 2 gives a single ring, so only the two pole fans are built and no quads.
  if (!pDevice || !ppMesh || !ValidSize(Radius) || Slices < 2 || Stacks < 2) return D3DERR_INVALIDCALL;
  return BuildShape(pDevice, ppMesh, ppAdjacency, [&](Shape& shape) {
    // The shape starts empty, so the top pole is vertex 0 and the ring vertices start at 1.
    const DWORD top = shape.Add(0, 0, Radius, 0, 0, 1);
    for (UINT i = 1; i < Stacks; ++i) {
      // Theta runs strictly between the poles: with Stacks 4 it is pi/4, pi/2 and 3pi/4, which
      // gives three rings.
      const float theta = kShapePi * float(i) / float(Stacks);
      const float ring = std::sin(theta), z = std::cos(theta);
      for (UINT j = 0; j < Slices; ++j) {
        const float phi = 2 * kShapePi * float(j) / float(Slices);
        const float nx = ring * std::cos(phi), ny = ring * std::sin(phi);
        shape.Add(Radius * nx, Radius * ny, Radius * z, nx, ny, z);
      }
    }
    const DWORD bottom = shape.Add(0, 0, -Radius, 0, 0, -1);
    // The modulo sends slice Slices back to slice 0, closing each ring without a duplicated seam
    // vertex.
    auto at = [&](UINT ring, UINT slice) { return 1 + ring * Slices + slice % Slices; };
    for (UINT j = 0; j < Slices; ++j) shape.Triangle(top, at(0, j), at(0, j + 1));
    // Stacks - 1 rings leave Stacks - 2 bands of quads between them.
    for (UINT i = 0; i + 2 < Stacks; ++i)
      for (UINT j = 0; j < Slices; ++j) shape.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    for (UINT j = 0; j < Slices; ++j) shape.Triangle(bottom, at(Stacks - 2, j), at(Stacks - 2, j + 1));
  });
} catch (...) {
  return zentu::ResultOfException();
}
