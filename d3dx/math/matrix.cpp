// Portable 4 x 4 matrix operations: products, transpose, determinant and inverse (cofactors from 2 x 2
// minors), the builders for scaling, translation, rotations, transformations, shadow and reflection,
// and the left-handed perspective projection.
#include <cmath>

#include "d3dx/math/math_internal.h"

namespace zentu {
namespace base {

namespace {
// i % 5 == 0 picks the flat indexes 0, 5, 10 and 15, which form the diagonal; every other element
// is written 0, so the whole matrix is overwritten.
void SetIdentity(D3DXMATRIX* m) {
  for (int i = 0; i < 16; ++i) m->m[i / 4][i % 4] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The adjugate (transposed cofactor matrix) of a, each 2 x 2 minor rounded to float.
void AdjugateOf(const D3DXMATRIX& a, float adj[4][4]) {
  // s0 to s5 are the 2 x 2 minors of rows 0 and 1 and c0 to c5 those of rows 2 and 3, each over a
  // pair of columns: s3 uses columns 1 and 2, c5 columns 2 and 3. Each cofactor below is a
  // three-term expansion over one of these sets.
  const float(&m)[4][4] = a.m;
  float s0 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  float s1 = m[0][0] * m[1][2] - m[0][2] * m[1][0];
  float s2 = m[0][0] * m[1][3] - m[0][3] * m[1][0];
  float s3 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  float s4 = m[0][1] * m[1][3] - m[0][3] * m[1][1];
  float s5 = m[0][2] * m[1][3] - m[0][3] * m[1][2];
  float c0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
  float c1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
  float c2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
  float c3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
  float c4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
  float c5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
  // adj[i][j] holds the cofactor of element (j, i), with signs alternating as (-1)^(i+j), so adj
  // times the matrix gives the determinant times the identity.
  adj[0][0] = m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3;
  adj[0][1] = -(m[0][1] * c5 - m[0][2] * c4 + m[0][3] * c3);
  adj[0][2] = m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3;
  adj[0][3] = -(m[2][1] * s5 - m[2][2] * s4 + m[2][3] * s3);
  adj[1][0] = -(m[1][0] * c5 - m[1][2] * c2 + m[1][3] * c1);
  adj[1][1] = m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1;
  adj[1][2] = -(m[3][0] * s5 - m[3][2] * s2 + m[3][3] * s1);
  adj[1][3] = m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1;
  adj[2][0] = m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0;
  adj[2][1] = -(m[0][0] * c4 - m[0][1] * c2 + m[0][3] * c0);
  adj[2][2] = m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0;
  adj[2][3] = -(m[2][0] * s4 - m[2][1] * s2 + m[2][3] * s0);
  adj[3][0] = -(m[1][0] * c3 - m[1][1] * c1 + m[1][2] * c0);
  adj[3][1] = m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0;
  adj[3][2] = -(m[3][0] * s3 - m[3][1] * s1 + m[3][2] * s0);
  adj[3][3] = m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0;
}

// Expansion along the first column: the cofactors of column 0 are the adjugate's first row.
float FirstColumnDeterminant(const D3DXMATRIX& a, const float adj[4][4]) {
  // Reuses the adjugate's first row instead of a separate expansion, so the determinant and the
  // inverse come from the same minors and agree exactly.
  return a.m[0][0] * adj[0][0] + a.m[1][0] * adj[0][1] + a.m[2][0] * adj[0][2] + a.m[3][0] * adj[0][3];
}
}  // namespace

// Builds the product in a local first, so pOut may be pM1 or pM2; MatrixTransformation calls the
// public form with pOut equal to pM1.
D3DXMATRIX* MatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] + pM1->m[i][2] * pM2->m[2][j] +
                  pM1->m[i][3] * pM2->m[3][j];
  *pOut = r;
  return pOut;
}

// The same sums as MatrixMultiply, stored at r.m[j][i], give the transpose of M1 times M2 in one
// pass.
D3DXMATRIX* MatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[j][i] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] + pM1->m[i][2] * pM2->m[2][j] +
                  pM1->m[i][3] * pM2->m[3][j];
  *pOut = r;
  return pOut;
}

// The local copy lets pOut and pM be the same matrix.
D3DXMATRIX* MatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}

FLOAT MatrixDeterminant(const D3DXMATRIX* pM) {
  float adj[4][4];
  AdjugateOf(*pM, adj);
  return FirstColumnDeterminant(*pM, adj);
}

// The determinant is stored before the finiteness check, so the caller gets it even when the
// inverse fails. A zero determinant makes r infinite, and the function returns nullptr with pOut
// untouched. The adjugate is complete before pOut is written, so pOut may be pM.
D3DXMATRIX* MatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  float adj[4][4];
  AdjugateOf(*pM, adj);
  float det = FirstColumnDeterminant(*pM, adj);
  if (pDeterminant != nullptr) *pDeterminant = det;
  float r = 1.0f / det;
  // An infinite determinant gives r = 0, which would hand out a zero "inverse": refuse it as well.
  if (!std::isfinite(r) || !std::isfinite(det)) return nullptr;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = adj[i][j] * r;
  return pOut;
}

D3DXMATRIX* MatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  SetIdentity(pOut);
  pOut->_11 = sx, pOut->_22 = sy, pOut->_33 = sz;
  return pOut;
}

// Row-vector convention: the translation sits in the fourth row, so a row vector (px, py, pz, 1)
// times this matrix gains (x, y, z).
D3DXMATRIX* MatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  SetIdentity(pOut);
  pOut->_41 = x, pOut->_42 = y, pOut->_43 = z;
  return pOut;
}

// For row vectors this turns +y toward +z: (0, 1, 0) becomes (0, c, s), so angle pi/2 maps y to z.
D3DXMATRIX* MatrixRotationX(D3DXMATRIX* pOut, FLOAT angle) {
  float s = std::sin(angle), c = std::cos(angle);
  SetIdentity(pOut);
  pOut->_22 = c, pOut->_23 = s;
  pOut->_32 = -s, pOut->_33 = c;
  return pOut;
}

// (1, 0, 0) becomes (c, 0, -s): angle pi/2 maps +x to -z and +z to +x.
D3DXMATRIX* MatrixRotationY(D3DXMATRIX* pOut, FLOAT angle) {
  float s = std::sin(angle), c = std::cos(angle);
  SetIdentity(pOut);
  pOut->_11 = c, pOut->_13 = -s;
  pOut->_31 = s, pOut->_33 = c;
  return pOut;
}

// (1, 0, 0) becomes (c, s, 0): angle pi/2 maps +x to +y.
D3DXMATRIX* MatrixRotationZ(D3DXMATRIX* pOut, FLOAT angle) {
  float s = std::sin(angle), c = std::cos(angle);
  SetIdentity(pOut);
  pOut->_11 = c, pOut->_12 = s;
  pOut->_21 = -s, pOut->_22 = c;
  return pOut;
}

// The axis is normalised through the dispatched D3DXVec3Normalize, so any nonzero length gives the
// same matrix; t = 1 - cos is the factor of the axis outer product.
D3DXMATRIX* MatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, pV);
  float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
  float x = v.x, y = v.y, z = v.z;
  SetIdentity(pOut);
  pOut->_11 = t * x * x + c, pOut->_12 = t * x * y + s * z, pOut->_13 = t * x * z - s * y;
  pOut->_21 = t * x * y - s * z, pOut->_22 = t * y * y + c, pOut->_23 = t * y * z + s * x;
  pOut->_31 = t * x * z + s * y, pOut->_32 = t * y * z - s * x, pOut->_33 = t * z * z + c;
  return pOut;
}

// The 1 - 2(...) diagonal gives a rotation only for a unit quaternion; the input is used as given,
// without normalising.
D3DXMATRIX* MatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
  float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
  SetIdentity(pOut);
  pOut->_11 = 1 - 2 * y * y - 2 * z * z, pOut->_12 = 2 * x * y + 2 * z * w, pOut->_13 = 2 * x * z - 2 * y * w;
  pOut->_21 = 2 * x * y - 2 * z * w, pOut->_22 = 1 - 2 * x * x - 2 * z * z, pOut->_23 = 2 * y * z + 2 * x * w;
  pOut->_31 = 2 * x * z + 2 * y * w, pOut->_32 = 2 * y * z - 2 * x * w, pOut->_33 = 1 - 2 * x * x - 2 * y * y;
  return pOut;
}

// Goes through a quaternion, using whichever forms of the two public functions the dispatch table
// holds.
D3DXMATRIX* MatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
  return D3DXMatrixRotationQuaternion(pOut, &q);
}

namespace {
// Adding to row 4 is the same as multiplying by a translation afterwards, because every matrix
// passed here keeps column 4 at (0, 0, 0, 1).
void AddToTranslation(D3DXMATRIX* m, float x, float y, float z) {
  m->_41 += x, m->_42 += y, m->_43 += z;
}
}  // namespace

// The steps apply in order to a row vector: scaling about a centre in a rotated frame, then
// rotation about a centre, then translation. Each null pointer skips its step; pScalingCenter and
// pScalingRotation matter only with pScaling, and pRotationCenter only with pRotation.
D3DXMATRIX* MatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                 const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                 const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                 const D3DXVECTOR3* pTranslation) {
  D3DXMATRIX m;
  SetIdentity(&m);
  if (pScaling != nullptr) {
    // Move the scaling centre to the origin, turn into the scaling frame, scale, turn back, move back.
    if (pScalingCenter != nullptr)
      AddToTranslation(&m, -pScalingCenter->x, -pScalingCenter->y, -pScalingCenter->z);
    D3DXMATRIX frame, frameInverse, scale;
    if (pScalingRotation != nullptr) {
      D3DXMatrixRotationQuaternion(&frame, pScalingRotation);
      // The transpose serves as the inverse rotation, which holds when pScalingRotation is a unit
      // quaternion.
      D3DXMatrixTranspose(&frameInverse, &frame);
      D3DXMatrixMultiply(&m, &m, &frameInverse);
    }
    D3DXMatrixScaling(&scale, pScaling->x, pScaling->y, pScaling->z);
    // Example with centre (1, 0, 0), scale 2 and no frame: the translation row of m becomes (-2,
    // 0, 0) here and (-1, 0, 0) after the add back, so x = 3 maps to 5, twice its distance of 2
    // from the centre.
    D3DXMatrixMultiply(&m, &m, &scale);
    if (pScalingRotation != nullptr) D3DXMatrixMultiply(&m, &m, &frame);
    if (pScalingCenter != nullptr)
      AddToTranslation(&m, pScalingCenter->x, pScalingCenter->y, pScalingCenter->z);
  }
  if (pRotation != nullptr) {
    if (pRotationCenter != nullptr)
      AddToTranslation(&m, -pRotationCenter->x, -pRotationCenter->y, -pRotationCenter->z);
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, pRotation);
    D3DXMatrixMultiply(&m, &m, &rotation);
    if (pRotationCenter != nullptr)
      AddToTranslation(&m, pRotationCenter->x, pRotationCenter->y, pRotationCenter->z);
  }
  if (pTranslation != nullptr) AddToTranslation(&m, pTranslation->x, pTranslation->y, pTranslation->z);
  *pOut = m;
  return pOut;
}

// Uniform scaling about the origin, then the optional rotation about its centre, then translation;
// unlike MatrixTransformation, the scale has no centre or frame.
D3DXMATRIX* MatrixAffineTransformation(D3DXMATRIX* pOut, FLOAT scaling, const D3DXVECTOR3* pRotationCenter,
                                       const D3DXQUATERNION* pRotation, const D3DXVECTOR3* pTranslation) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, scaling, scaling, scaling);
  if (pRotation != nullptr) {
    if (pRotationCenter != nullptr)
      AddToTranslation(&m, -pRotationCenter->x, -pRotationCenter->y, -pRotationCenter->z);
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, pRotation);
    D3DXMatrixMultiply(&m, &m, &rotation);
    if (pRotationCenter != nullptr)
      AddToTranslation(&m, pRotationCenter->x, pRotationCenter->y, pRotationCenter->z);
  }
  if (pTranslation != nullptr) AddToTranslation(&m, pTranslation->x, pTranslation->y, pTranslation->z);
  *pOut = m;
  return pOut;
}

// For a row vector p the result is d*p - (p.n)*l, with n the normalised plane. Example: plane y =
// 0, light (0, 10, 0, 1) and p = (1, 5, 0, 1) give (10, 0, 0, 5), which divides by w to (2, 0, 0),
// the point where the ray from the light through p meets the plane.
D3DXMATRIX* MatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, pPlane);
  const float l[4] = {pLight->x, pLight->y, pLight->z, pLight->w};
  const float n[4] = {p.a, p.b, p.c, p.d};
  float d = n[0] * l[0] + n[1] * l[1] + n[2] * l[2] + n[3] * l[3];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = (i == j ? d : 0.0f) - n[i] * l[j];
  return pOut;
}

// Rows 0 to 2 hold I - 2nn^T and row 3 holds -2d*n. Example: the plane (0, 1, 0, -2), which is y =
// 2, sends y = 5 to -5 + 4 = -1.
D3DXMATRIX* MatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, pPlane);
  const float n[3] = {p.a, p.b, p.c};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) pOut->m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * n[i] * n[j];
    pOut->m[i][3] = 0.0f;
    pOut->m[3][i] = -2.0f * p.d * n[i];
  }
  pOut->_44 = 1.0f;
  return pOut;
}

}  // namespace base
}  // namespace zentu

// Not dispatched: a plain function.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovY, FLOAT aspect, FLOAT zn, FLOAT zf) {
  // k is cos/sin of half the field of view, so fovY = pi/2 gives k = 1. After division by w = z,
  // depth z = zn maps to 0 and z = zf maps to 1, since _33*zf + _43 equals zf.
  float h = fovY * 0.5f;
  float s = std::sin(h), c = std::cos(h);
  float k = c / s;
  for (int i = 0; i < 16; ++i) pOut->m[i / 4][i % 4] = 0.0f;
  pOut->_11 = k / aspect;
  pOut->_22 = k;
  pOut->_33 = zf / (zf - zn);
  pOut->_34 = 1.0f;
  pOut->_43 = -zn * zf / (zf - zn);
  return pOut;
}
