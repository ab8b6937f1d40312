// D3DXComputeBoundingSphere and D3DXComputeBoundingBox over vertex formats and edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zentu/d3dx_mesh.h"

namespace zentu::test {
namespace {

struct Bounds {
  D3DXVECTOR3 centre, lo, hi;
  float radius;
};

// Positions written into vertices of `fvf`, the rest of each vertex filled with a marker that would
// show as a far point if it were read as a position.
std::vector<BYTE> VerticesOf(const std::vector<D3DXVECTOR3>& points, DWORD fvf) {
  const UINT stride = D3DXGetFVFVertexSize(fvf);
  std::vector<BYTE> bytes(points.size() * stride, 0x7F);
  for (size_t i = 0; i < points.size(); ++i) std::memcpy(&bytes[i * stride], &points[i], sizeof points[i]);
  return bytes;
}

TEST(BoundingVolumes, SphereAndBoxOfPositions) {
  struct Case {
    const char* name;
    DWORD fvf;
    std::vector<D3DXVECTOR3> points;
    Bounds want;
  };
  const std::vector<Case> cases = {
      {"one point", D3DFVF_XYZ, {{2, 3, 4}}, {{2, 3, 4}, {2, 3, 4}, {2, 3, 4}, 0}},
      // The mean of a lopsided set is not the box centre: the radius reaches the far corner.
      {"mean centre",
       D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 0, 0}},
       {{1, 0, 0}, {0, 0, 0}, {4, 0, 0}, 3}},
      {"screen positions",
       D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
       {{-1, -2, 0}, {1, 2, 0}},
       {{0, 0, 0}, {-1, -2, 0}, {1, 2, 0}, 2.2360680f}},
      {"blend weights", D3DFVF_XYZB2, {{0, 0, -5}, {0, 0, 5}}, {{0, 0, 0}, {0, 0, -5}, {0, 0, 5}, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes = VerticesOf(c.points, c.fvf);
    const DWORD n = static_cast<DWORD>(c.points.size());
    Bounds got{};
    ASSERT_EQ(D3DXComputeBoundingSphere(bytes.data(), n, c.fvf, &got.centre, &got.radius), D3D_OK);
    ASSERT_EQ(D3DXComputeBoundingBox(bytes.data(), n, c.fvf, &got.lo, &got.hi), D3D_OK);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ((&got.centre.x)[k], (&c.want.centre.x)[k]);
      EXPECT_FLOAT_EQ((&got.lo.x)[k], (&c.want.lo.x)[k]);
      EXPECT_FLOAT_EQ((&got.hi.x)[k], (&c.want.hi.x)[k]);
    }
    EXPECT_FLOAT_EQ(got.radius, c.want.radius);
  }
}

TEST(BoundingVolumes, RefusesWhatItCannotRead) {
  D3DXVECTOR3 points[2] = {{0, 0, 0}, {1, 1, 1}};
  D3DXVECTOR3 centre, lo, hi;
  float radius = 0;
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 2, D3DFVF_XYZ, &centre, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(points, 2, D3DFVF_XYZ, nullptr, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(points, 2, D3DFVF_XYZ, &centre, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(points, 2, D3DFVF_NORMAL, &centre, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingBox(points, 2, D3DFVF_DIFFUSE, &lo, &hi), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingBox(points, 2, D3DFVF_XYZ, &lo, nullptr), D3DERR_INVALIDCALL);
  // No vertices: an empty volume at the origin.
  EXPECT_EQ(D3DXComputeBoundingSphere(points, 0, D3DFVF_XYZ, &centre, &radius), D3D_OK);
  EXPECT_EQ(radius, 0.0f);
  EXPECT_EQ(centre.x, 0.0f);
}

}  // namespace
}  // namespace zentu::test
