// The view and projection builders: each projection maps the corners of its view volume to the
// corners of the clip cube, coincides with D3DXMatrixPerspectiveFovLH where it should, and every
// look-at, degenerate up vector included, is a rigid transform taking the eye to the origin.
#include <gtest/gtest.h>

#include <cmath>

#include "zentu/d3dx_math.h"

namespace {

// Applies the full 4x4 matrix to (x, y, z, 1) and divides by w, giving clip-cube coordinates; the
// divide is what brings a perspective far corner, scaled up with depth, back to a cube corner.
D3DXVECTOR3 Project(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, &p, &m);
  return D3DXVECTOR3(h.x / h.w, h.y / h.w, h.z / h.w);
}

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* name, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol) << name;
  EXPECT_NEAR(got.y, want.y, tol) << name;
  EXPECT_NEAR(got.z, want.z, tol) << name;
}

void ExpectMatrixNear(const D3DXMATRIX& got, const D3DXMATRIX& want, const char* name) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(got(i / 4, i % 4), want(i / 4, i % 4), 1e-5f) << name << " entry " << i;
}

TEST(ViewProjection, ProjectionsMapTheirVolumeToTheClipCube) {
  // Near and far planes with zf = 20 times zn. A perspective volume widens with depth, so a
  // far-plane corner lies on the ray through the matching near corner scaled by zf / zn: for the
  // off-centre cases the far bottom-left is (-1 * 20, -2 * 20, 10) = (-20, -40, 10).
  const float l = -1, r = 3, b = -2, t = 1, zn = 0.5f, zf = 10;
  const float w = 4, h = 3;  // centred: from -w/2 to w/2, -h/2 to h/2
  const float far = zf / zn;
  // Scratch output for every builder; each builder's result is dereferenced and copied into its
  // Case as the array is built, so later builders writing m leave earlier entries as they were.
  D3DXMATRIX m;
  struct Case {
    const char* name;
    D3DXMATRIX matrix;
    // The right-handed builders look down -z, so their points take -zn and -zf.
    D3DXVECTOR3 nearTopRight;   // goes to (1, 1, 0)
    D3DXVECTOR3 farBottomLeft;  // goes to (-1, -1, 1)
  };
  const Case cases[] = {
      {"PerspectiveLH",
       *D3DXMatrixPerspectiveLH(&m, w, h, zn, zf),
       {w / 2, h / 2, zn},
       {-w / 2 * far, -h / 2 * far, zf}},
      {"PerspectiveRH",
       *D3DXMatrixPerspectiveRH(&m, w, h, zn, zf),
       {w / 2, h / 2, -zn},
       {-w / 2 * far, -h / 2 * far, -zf}},
      {"PerspectiveOffCenterLH",
       *D3DXMatrixPerspectiveOffCenterLH(&m, l, r, b, t, zn, zf),
       {r, t, zn},
       {l * far, b * far, zf}},
      {"PerspectiveOffCenterRH",
       *D3DXMatrixPerspectiveOffCenterRH(&m, l, r, b, t, zn, zf),
       {r, t, -zn},
       {l * far, b * far, -zf}},
      {"OrthoLH", *D3DXMatrixOrthoLH(&m, w, h, zn, zf), {w / 2, h / 2, zn}, {-w / 2, -h / 2, zf}},
      {"OrthoRH", *D3DXMatrixOrthoRH(&m, w, h, zn, zf), {w / 2, h / 2, -zn}, {-w / 2, -h / 2, -zf}},
      {"OrthoOffCenterLH", *D3DXMatrixOrthoOffCenterLH(&m, l, r, b, t, zn, zf), {r, t, zn}, {l, b, zf}},
      {"OrthoOffCenterRH", *D3DXMatrixOrthoOffCenterRH(&m, l, r, b, t, zn, zf), {r, t, -zn}, {l, b, -zf}},
  };
  // Two opposite corners per builder pin down the x and y scale and offset as well as the depth
  // mapping of near to 0 and far to 1.
  for (const auto& c : cases) {
    ExpectNear(Project(c.matrix, c.nearTopRight), D3DXVECTOR3(1, 1, 0), c.name);
    ExpectNear(Project(c.matrix, c.farBottomLeft), D3DXVECTOR3(-1, -1, 1), c.name);
  }
}

TEST(ViewProjection, PerspectiveBuildersCoincideWithTheFieldOfViewOne) {
  const float fovY = D3DX_PI / 3, aspect = 1.6f, zn = 0.25f, zf = 50;
  D3DXMATRIX fovLH, got;
  D3DXMatrixPerspectiveFovLH(&fovLH, fovY, aspect, zn, zf);
  // Near-plane extent seen by the field-of-view builder: with fovY = pi / 3, h = 2 * 0.25 * tan(pi
  // / 6), about 0.289, and w = 1.6 * h, about 0.462, so the width and height builders given these
  // sizes must give the same matrix.
  const float h = 2 * zn * std::tan(fovY / 2), w = h * aspect;

  ExpectMatrixNear(*D3DXMatrixPerspectiveLH(&got, w, h, zn, zf), fovLH, "PerspectiveLH");
  ExpectMatrixNear(*D3DXMatrixPerspectiveOffCenterLH(&got, -w / 2, w / 2, -h / 2, h / 2, zn, zf), fovLH,
                   "PerspectiveOffCenterLH");

  // Right-handed: the same but looking down -z, so the z column changes sign.
  D3DXMATRIX fovRH = fovLH;
  // Only _33 and _34 differ between the hands: _33 flips sign and _34 becomes -1, so w takes -z
  // for a view down -z.
  fovRH._33 = -fovLH._33;
  fovRH._34 = -1;
  D3DXMatrixPerspectiveFovRH(&got, fovY, aspect, zn, zf);
  // Exact equality for the field-of-view pair, while the width/height and off-centre builders only
  // need to match within tolerance, since h and w pass through tan.
  EXPECT_EQ(got, fovRH);
  ExpectMatrixNear(*D3DXMatrixPerspectiveRH(&got, w, h, zn, zf), fovRH, "PerspectiveRH");
  ExpectMatrixNear(*D3DXMatrixPerspectiveOffCenterRH(&got, -w / 2, w / 2, -h / 2, h / 2, zn, zf), fovRH,
                   "PerspectiveOffCenterRH");
}

TEST(ViewProjection, LookAtIsARigidTransformFromTheEye) {
  struct Case {
    const char* name;
    bool rightHanded;
    D3DXVECTOR3 eye, at, up;
    bool upUsable;  // the up vector fixes the roll
  };
  // The cases with upUsable false have a zero up vector, one parallel to the view, or eye on at
  // with up along z; for them only rigidity and the eye and target positions are checked, not the
  // roll.
  const Case cases[] = {
      {"LH plain", false, {1, 2, 3}, {1, 2, 10}, {0, 1, 0}, true},
      {"RH plain", true, {1, 2, 3}, {1, 2, 10}, {0, 1, 0}, true},
      {"LH oblique with unnormalised up", false, {-4, 0.5f, 2}, {3, 1, -6}, {0.3f, 5, 0.2f}, true},
      {"RH oblique", true, {-4, 0.5f, 2}, {3, 1, -6}, {0.3f, 5, 0.2f}, true},
      {"LH up along the view", false, {0, 0, -5}, {0, 0, 5}, {0, 0, 1}, false},
      {"RH up against the view", true, {0, 3, 0}, {0, -3, 0}, {0, 1, 0}, false},
      {"LH zero up", false, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, false},
      {"LH eye on at", false, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}, true},
      {"RH eye on at with up along z", true, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}, false},
  };
  for (const auto& c : cases) {
    D3DXMATRIX m;
    if (c.rightHanded)
      D3DXMatrixLookAtRH(&m, &c.eye, &c.at, &c.up);
    else
      D3DXMatrixLookAtLH(&m, &c.eye, &c.at, &c.up);
    // Degenerate inputs must still yield finite numbers; ASSERT ends the test at the first NaN or
    // infinity, before the products below turn it into harder failures to read.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(m(i / 4, i % 4))) << c.name;
    // Orthonormal rotation with determinant +1 and a unit fourth column.
    D3DXMATRIX product;
    D3DXMATRIX rotation = m;
    // Clearing the translation row leaves the 3x3 block and the fourth column, so rotation times
    // its transpose is the identity only if the block is orthonormal and the fourth column is (0,
    // 0, 0, 1).
    rotation._41 = rotation._42 = rotation._43 = 0;
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &rotation);
    D3DXMatrixMultiply(&product, &rotation, &transposed);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(product, identity, c.name);
    // Determinant +1 rules out a mirrored basis, which the orthonormal check alone would accept;
    // with the fourth column (0, 0, 0, 1) the translation row does not change the determinant.
    EXPECT_NEAR(D3DXMatrixfDeterminant(&m), 1.0f, 1e-5f) << c.name;

    D3DXVECTOR3 got;
    D3DXVec3TransformCoord(&got, &c.eye, &m);
    // Looser tolerance, since eye coordinates of several units lose more precision through the
    // transform.
    ExpectNear(got, D3DXVECTOR3(0, 0, 0), c.name, 1e-4f);
    const D3DXVECTOR3 toAt = c.at - c.eye;
    const float distance = D3DXVec3Length(&toAt);
    D3DXVec3TransformCoord(&got, &c.at, &m);
    // The target lies on the view axis at its distance: for LH plain, eye (1, 2, 3) and at (1, 2,
    // 10) give (0, 0, 7), and RH plain gives (0, 0, -7); with eye on at both map to the origin.
    ExpectNear(got, D3DXVECTOR3(0, 0, c.rightHanded ? -distance : distance), c.name, 1e-4f);
    if (c.upUsable) {
      // A point one up vector above the eye must land in the x = 0 plane with positive y: the up
      // direction, less its part along the view, becomes the view's +y.
      const D3DXVECTOR3 above = c.eye + c.up;
      D3DXVec3TransformCoord(&got, &above, &m);
      EXPECT_NEAR(got.x, 0.0f, 1e-4f) << c.name;
      EXPECT_GT(got.y, 0.0f) << c.name;
    }
  }
}

}  // namespace
