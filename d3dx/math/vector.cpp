// Portable vector operations: normalisation, transforms, splines, barycentric blends, the 4-D cross
// product, projection and unprojection. Each reads all of its input before writing its output.
#include <cmath>
#include <initializer_list>

#include "d3dx/math/math_internal.h"

namespace zentu {

// Approximates 1/sqrt(q) from a table: 9 bits of q's representation pick a segment, that segment's
// line is evaluated on a value rebuilt from q's low 24 bits, and the result is multiplied by a
// scale that keeps only the sign and exponent field of a value derived from q's bits. The table
// covers normal floats only, which is why Vec3Normalize sends tiny squares to zero before calling
// this.
float FastRsqrt(float q) {
  uint32_t bits = FloatBits(q);
  const RsqrtSegment& seg = kRsqrtTable[(bits >> 15) & 511];
  float m = BitsFloat((bits & 0x00FFFFFFu) | 0x3F000000u);
  float scale = BitsFloat(((0xBEFFFFFFu - bits) >> 1) & 0xFF800000u);
  return (m * seg.slope + seg.intercept) * scale;
}

namespace base {

namespace {
// Hermite and Catmull-Rom weights for parameter s.
struct Weights {
  // w0..w3 multiply the first to fourth input of Blend4, in that order.
  float w0, w1, w2, w3;
};
// Weights for (v1, t1, v2, t2). At s=0 they are {1,0,0,0} and at s=1 {0,0,1,0}, so the curve
// starts at v1 and ends at v2. At s=0.5 they are {0.5, 0.125, 0.5, -0.125}.
Weights HermiteWeights(float s) {
  float s2 = s * s, s3 = s2 * s;
  return {2 * s3 - 3 * s2 + 1, s3 - 2 * s2 + s, -2 * s3 + 3 * s2, s3 - s2};
}
// Weights for (v0, v1, v2, v3). At s=0 they are {0,1,0,0} and at s=1 {0,0,1,0}, so the curve runs
// from v1 to v2. They sum to 1 for any s; at s=0.5 they are {-0.0625, 0.5625, 0.5625, -0.0625}.
Weights CatmullRomWeights(float s) {
  float s2 = s * s, s3 = s2 * s;
  return {0.5f * (-s3 + 2 * s2 - s), 0.5f * (3 * s3 - 5 * s2 + 2), 0.5f * (-3 * s3 + 4 * s2 + s),
          0.5f * (s3 - s2)};
}

template <int N>
void Blend4(float* out, const float* a, const float* b, const float* c, const float* d, const Weights& w) {
  // Results go to a local array first because out may be the same object as one of the inputs,
  // which a direct write would change before it is read.
  float r[N];
  for (int i = 0; i < N; ++i) r[i] = w.w0 * a[i] + w.w1 * b[i] + w.w2 * c[i] + w.w3 * d[i];
  for (int i = 0; i < N; ++i) out[i] = r[i];
}
template <int N>
void Barycentric(float* out, const float* a, const float* b, const float* c, float f, float g) {
  float r[N];
  // f and g weight b and c relative to a. f=g=0 gives a, f=1,g=0 gives b and f=0,g=1 gives c. With
  // f=0.25 and g=0.5 the result is 0.25a + 0.25b + 0.5c.
  for (int i = 0; i < N; ++i) r[i] = a[i] + f * (b[i] - a[i]) + g * (c[i] - a[i]);
  for (int i = 0; i < N; ++i) out[i] = r[i];
}
// Normalises N components: near one copies, tiny gives zero, else scales by 1/sqrt(q).
template <int N>
void Normalize(float* out, const float* v) {
  float q = 0;
  for (int i = 0; i < N; ++i) q += v[i] * v[i];
  float r[N];
  // The near-one test comes first, so a vector already of unit length is returned bit for bit
  // unchanged instead of being rescaled by a rounded factor.
  if (NearOne(q)) {
    for (int i = 0; i < N; ++i) r[i] = v[i];
  } else if (TinySquare(q)) {
    for (int i = 0; i < N; ++i) r[i] = 0;
  } else {
    float k = 1.0f / std::sqrt(q);
    for (int i = 0; i < N; ++i) r[i] = v[i] * k;
  }
  for (int i = 0; i < N; ++i) out[i] = r[i];
}
// (v, 0..., 1) x M for an N-component v; returns all four components.
template <int N>
void TransformPoint(float* r, const float* v, const D3DXMATRIX* m) {
  for (int j = 0; j < 4; ++j) {
    // The sum starts from row 3 because the implied last component is 1. Rows N to 2 are skipped
    // because their components are 0. For N=2: r[j] = x*m[0][j] + y*m[1][j] + m[3][j].
    float s = m->m[3][j];
    for (int i = 0; i < N; ++i) s += v[i] * m->m[i][j];
    r[j] = s;
  }
}
}  // namespace

D3DXVECTOR2* Vec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV) {
  Normalize<2>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV));
  return pOut;
}

D3DXVECTOR4* Vec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV) {
  Normalize<4>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV));
  return pOut;
}

D3DXVECTOR3* Vec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  // The components are read into locals so that pOut may equal pV.
  float x = pV->x, y = pV->y, z = pV->z;
  float q = x * x + y * y + z * z;
  // The table covers normal floats only: a subnormal square would come out as a wrong finite length,
  // so it counts as zero like an exact zero.
  if (q < kTinySquare) {
    pOut->x = pOut->y = pOut->z = 0.0f;
  } else if (std::fabs(q - 1.0f) <= kVec3NearOne) {
    *pOut = D3DXVECTOR3(x, y, z);
  } else {
    // The table-driven FastRsqrt replaces the 1.0f / std::sqrt used by the 2- and 4-component
    // versions.
    float k = FastRsqrt(q);
    *pOut = D3DXVECTOR3(k * x, k * y, k * z);
  }
  return pOut;
}

D3DXVECTOR4* Vec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  float r[4];
  // Vec2Transform and Vec3Transform return all four components, with no divide by w.
  TransformPoint<2>(r, reinterpret_cast<const float*>(pV), pM);
  *pOut = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
  return pOut;
}

D3DXVECTOR2* Vec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  float r[4];
  TransformPoint<2>(r, reinterpret_cast<const float*>(pV), pM);
  // The divide is skipped when w is near one. For example, w=2 halves x and y, while w=1 leaves
  // them as summed.
  if (!NearOne(r[3])) {
    float k = 1.0f / r[3];
    r[0] *= k, r[1] *= k;
  }
  *pOut = D3DXVECTOR2(r[0], r[1]);
  return pOut;
}

D3DXVECTOR2* Vec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  // Only the upper 2x2 block is used, so row 3 (the translation) has no effect. Copying into x and
  // y first lets pOut alias pV.
  float x = pV->x, y = pV->y;
  *pOut = D3DXVECTOR2(x * pM->_11 + y * pM->_21, x * pM->_12 + y * pM->_22);
  return pOut;
}

D3DXVECTOR4* Vec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  float r[4];
  TransformPoint<3>(r, reinterpret_cast<const float*>(pV), pM);
  *pOut = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
  return pOut;
}

D3DXVECTOR3* Vec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  float r[4];
  TransformPoint<3>(r, reinterpret_cast<const float*>(pV), pM);
  // The divide by w is skipped when w is near one, as in Vec2TransformCoord.
  if (!NearOne(r[3])) {
    float k = 1.0f / r[3];
    r[0] *= k, r[1] *= k, r[2] *= k;
  }
  *pOut = D3DXVECTOR3(r[0], r[1], r[2]);
  return pOut;
}

D3DXVECTOR3* Vec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  // Rows 0 to 2 and columns 0 to 2 only, so translation and the w column are ignored.
  float x = pV->x, y = pV->y, z = pV->z;
  *pOut = D3DXVECTOR3(x * pM->_11 + y * pM->_21 + z * pM->_31, x * pM->_12 + y * pM->_22 + z * pM->_32,
                      x * pM->_13 + y * pM->_23 + z * pM->_33);
  return pOut;
}

D3DXVECTOR4* Vec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  // Copying into v first lets pOut be the same vector as pV.
  float v[4] = {pV->x, pV->y, pV->z, pV->w};
  float r[4];
  for (int j = 0; j < 4; ++j)
    r[j] = v[0] * pM->m[0][j] + v[1] * pM->m[1][j] + v[2] * pM->m[2][j] + v[3] * pM->m[3][j];
  *pOut = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
  return pOut;
}

D3DXVECTOR4* Vec4Cross(D3DXVECTOR4* pOut, const D3DXVECTOR4* pU, const D3DXVECTOR4* pV,
                       const D3DXVECTOR4* pW) {
  // a to f are the 2x2 minors of v and w. Each output component combines three of them with u,
  // which expands the 4x4 determinant, so the result is orthogonal to u, v and w. For example,
  // u=(1,0,0,0), v=(0,1,0,0) and w=(0,0,1,0) give only d=1, and the output is (0,0,0,-1).
  const D3DXVECTOR4 u = *pU, v = *pV, w = *pW;
  float a = v.x * w.y - v.y * w.x;
  float b = v.x * w.z - v.z * w.x;
  float c = v.x * w.w - v.w * w.x;
  float d = v.y * w.z - v.z * w.y;
  float e = v.y * w.w - v.w * w.y;
  float f = v.z * w.w - v.w * w.z;
  *pOut = D3DXVECTOR4(u.y * f - u.z * e + u.w * d, -(u.x * f - u.z * c + u.w * b),
                      u.x * e - u.y * c + u.w * a, -(u.x * d - u.y * b + u.z * a));
  return pOut;
}

D3DXVECTOR2* Vec2Hermite(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1,
                         const D3DXVECTOR2* pV2, const D3DXVECTOR2* pT2, FLOAT s) {
  Blend4<2>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV1),
            reinterpret_cast<const float*>(pT1), reinterpret_cast<const float*>(pV2),
            reinterpret_cast<const float*>(pT2), HermiteWeights(s));
  return pOut;
}
D3DXVECTOR3* Vec3Hermite(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1,
                         const D3DXVECTOR3* pV2, const D3DXVECTOR3* pT2, FLOAT s) {
  Blend4<3>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV1),
            reinterpret_cast<const float*>(pT1), reinterpret_cast<const float*>(pV2),
            reinterpret_cast<const float*>(pT2), HermiteWeights(s));
  return pOut;
}
D3DXVECTOR4* Vec4Hermite(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1,
                         const D3DXVECTOR4* pV2, const D3DXVECTOR4* pT2, FLOAT s) {
  Blend4<4>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV1),
            reinterpret_cast<const float*>(pT1), reinterpret_cast<const float*>(pV2),
            reinterpret_cast<const float*>(pT2), HermiteWeights(s));
  return pOut;
}

D3DXVECTOR2* Vec2CatmullRom(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1,
                            const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, FLOAT s) {
  Blend4<2>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV0),
            reinterpret_cast<const float*>(pV1), reinterpret_cast<const float*>(pV2),
            reinterpret_cast<const float*>(pV3), CatmullRomWeights(s));
  return pOut;
}
D3DXVECTOR3* Vec3CatmullRom(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1,
                            const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, FLOAT s) {
  Blend4<3>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV0),
            reinterpret_cast<const float*>(pV1), reinterpret_cast<const float*>(pV2),
            reinterpret_cast<const float*>(pV3), CatmullRomWeights(s));
  return pOut;
}
D3DXVECTOR4* Vec4CatmullRom(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1,
                            const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, FLOAT s) {
  Blend4<4>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV0),
            reinterpret_cast<const float*>(pV1), reinterpret_cast<const float*>(pV2),
            reinterpret_cast<const float*>(pV3), CatmullRomWeights(s));
  return pOut;
}

D3DXVECTOR2* Vec2BaryCentric(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                             const D3DXVECTOR2* pV3, FLOAT f, FLOAT g) {
  Barycentric<2>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV1),
                 reinterpret_cast<const float*>(pV2), reinterpret_cast<const float*>(pV3), f, g);
  return pOut;
}
D3DXVECTOR3* Vec3BaryCentric(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                             const D3DXVECTOR3* pV3, FLOAT f, FLOAT g) {
  Barycentric<3>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV1),
                 reinterpret_cast<const float*>(pV2), reinterpret_cast<const float*>(pV3), f, g);
  return pOut;
}
D3DXVECTOR4* Vec4BaryCentric(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                             const D3DXVECTOR4* pV3, FLOAT f, FLOAT g) {
  Barycentric<4>(reinterpret_cast<float*>(pOut), reinterpret_cast<const float*>(pV1),
                 reinterpret_cast<const float*>(pV2), reinterpret_cast<const float*>(pV3), f, g);
  return pOut;
}

namespace {
// world x view x projection, skipping absent matrices (identity when all are absent).
D3DXMATRIX Combined(const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  // Scaling by (1,1,1) produces the identity, which is returned only when all three pointers are
  // null.
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, 1, 1, 1);
  bool any = false;
  // The multiplication order is world, then view, then projection. With row vectors multiplied on
  // the left, the world matrix acts on a point first.
  for (const D3DXMATRIX* part : {pWorld, pView, pProjection}) {
    if (part == nullptr) continue;
    if (any)
      D3DXMatrixMultiply(&m, &m, part);
    else
      m = *part;
    any = true;
  }
  return m;
}
}  // namespace

D3DXVECTOR3* Vec3Project(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT8* pViewport,
                         const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  D3DXMATRIX m = Combined(pProjection, pView, pWorld);
  D3DXVECTOR3 v;
  // TransformCoord divides by the clip w unless it is near one, giving normalised device
  // coordinates before the viewport mapping.
  D3DXVec3TransformCoord(&v, pV, &m);
  if (pViewport != nullptr) {
    const D3DVIEWPORT8& vp = *pViewport;
    // Device x from -1 to 1 maps to X through X+Width, and y is flipped so that +1 lands at the
    // top edge Y. Device z from 0 to 1 maps to MinZ through MaxZ. For example, Width 640 and x=0
    // give X+320.
    v.x = static_cast<float>(vp.X) + (1.0f + v.x) * static_cast<float>(vp.Width) * 0.5f;
    v.y = static_cast<float>(vp.Y) + (1.0f - v.y) * static_cast<float>(vp.Height) * 0.5f;
    v.z = vp.MinZ + v.z * (vp.MaxZ - vp.MinZ);
  }
  *pOut = v;
  return pOut;
}

D3DXVECTOR3* Vec3Unproject(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT8* pViewport,
                           const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  D3DXMATRIX m = Combined(pProjection, pView, pWorld);
  D3DXMATRIX inverse = m;  // a singular product leaves the combined matrix in place
  D3DXMatrixInverse(&inverse, nullptr, &m);
  D3DXVECTOR3 v = *pV;
  if (pViewport != nullptr) {
    const D3DVIEWPORT8& vp = *pViewport;
    // These lines invert the mapping in Vec3Project. With X=0 and Width=640, a screen x of 480
    // gives 2*480/640 - 1 = 0.5. Without a viewport the input is taken as device coordinates
    // already.
    v.x = 2.0f * (v.x - static_cast<float>(vp.X)) / static_cast<float>(vp.Width) - 1.0f;
    v.y = 1.0f - 2.0f * (v.y - static_cast<float>(vp.Y)) / static_cast<float>(vp.Height);
    v.z = (v.z - vp.MinZ) / (vp.MaxZ - vp.MinZ);
  }
  // The result is written only here, after every read of pV, so pOut may equal pV.
  D3DXVec3TransformCoord(pOut, &v, &inverse);
  return pOut;
}

}  // namespace base
}  // namespace zentu
