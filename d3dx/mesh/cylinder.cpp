// The cylinder (a cone when the radii differ) along z: Stacks + 1 rings of Slices side vertices, and
// a fan at each end whose rim repeats the end ring's positions with the cap's normal.
#include <vector>

#include "d3dx/mesh/shape.h"
#include "platform/system/no_throw.h"

using namespace zentu;

HRESULT D3DXCreateCylinder(LPDIRECT3DDEVICE8 pDevice, FLOAT Radius1, FLOAT Radius2, FLOAT Length, UINT Slices,
                           UINT Stacks, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) try {
  if (!pDevice || !ppMesh || !ValidSize(Radius1) || !ValidSize(Radius2) || !ValidSize(Length) || Slices < 2 ||
      Stacks < 1)
    return D3DERR_INVALIDCALL;
  return BuildShape(pDevice, ppMesh, ppAdjacency, [&](Shape& shape) {
    std::vector<float> cosines(Slices), sines(Slices);
    for (UINT j = 0; j < Slices; ++j) {
      const float phi = 2 * kShapePi * float(j) / float(Slices);
      cosines[j] = std::cos(phi);
      sines[j] = std::sin(phi);
    }
    // The side's normal leans towards the narrower end; a flat disc (no length) keeps it radial.
    float radial = Length, lean = Radius1 - Radius2;
    const float norm = std::sqrt(radial * radial + lean * lean);
    if (norm > 0) {
      radial /= norm;
      lean /= norm;
    } else {
      radial = 1;
      lean = 0;
    }
    auto ringRadius = [&](UINT i) { return Radius1 + (Radius2 - Radius1) * float(i) / float(Stacks); };
    auto ringZ = [&](UINT i) { return -Length / 2 + Length * float(i) / float(Stacks); };
    for (UINT i = 0; i <= Stacks; ++i)
      for (UINT j = 0; j < Slices; ++j) {
        const float r = ringRadius(i);
        shape.Add(r * cosines[j], r * sines[j], ringZ(i), radial * cosines[j], radial * sines[j], lean);
      }
    for (UINT i = 0; i < Stacks; ++i)
      for (UINT j = 0; j < Slices; ++j) {
        const UINT k = (j + 1) % Slices;
        shape.Quad(i * Slices + j, i * Slices + k, (i + 1) * Slices + k, (i + 1) * Slices + j);
      }
    for (UINT end = 0; end < 2; ++end) {
      const UINT ring = end == 0 ? 0 : Stacks;
      const float r = ringRadius(ring), z = ringZ(ring), nz = end == 0 ? -1.0f : 1.0f;
      const DWORD centre = shape.Add(0, 0, z, 0, 0, nz);
      for (UINT j = 0; j < Slices; ++j) shape.Add(r * cosines[j], r * sines[j], z, 0, 0, nz);
      for (UINT j = 0; j < Slices; ++j) shape.Triangle(centre, centre + 1 + j, centre + 1 + (j + 1) % Slices);
    }
  });
} catch (...) {
  return zentu::ResultOfException();
}
