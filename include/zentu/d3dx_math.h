/* Vector, matrix, quaternion and plane types and operations.
 *
 * Matrices are 16 floats row by row; vectors are rows multiplied on the left (v' = v x M), so
 * transforms compose left to right and the translation sits in the fourth row. Angles are radians.
 * Every operation takes its output first and returns it (unless documented otherwise); the output may
 * be the same object as any input. The records are plain C layouts; the C++ conveniences add no data
 * and keep them trivial.
 *
 * Failure and ownership: the operations never fail, allocate or keep a pointer past the call; only
 * D3DXMatrixInverse and D3DXPlaneIntersectLine return NULL (each says when). Pointers are not checked:
 * a NULL pointer is a caller's error unless the declaration calls it optional. The normalising
 * operations (vectors, quaternions, planes) give all zeros for a length of nearly zero, and
 * D3DXQuaternionInverse gives all zeros for a quaternion of nearly zero length. */
#ifndef ZENTU_D3DX_MATH_H
#define ZENTU_D3DX_MATH_H

#include "zentu/d3dx_core.h"

#ifdef __cplusplus
#include <math.h>
#include <new>
#endif

/* Pi rounded to float precision, so results built from it are near but not exactly exact: the
   cosine of D3DX_PI / 2 comes out at about -4e-8, not 0. */
#define D3DX_PI ((FLOAT)3.141592654f)
/* The reciprocal of D3DX_PI, so multiplying by it divides by pi: 2 * D3DX_PI * D3DX_1BYPI comes
   out at about 2. */
#define D3DX_1BYPI ((FLOAT)0.318309886f)
/* The argument is parenthesised, so D3DXToRadian(a + b) converts the sum. The factor is a float,
   so an integer argument yields a float: D3DXToRadian(90) is 90 * 0.01745329, about 1.5708. */
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
/* The inverse conversion: D3DXToDegree(D3DX_PI / 2) gives about 90.0f. A value converted there and
   back may differ from the start in the last bit. */
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

/* D3DVECTOR, D3DMATRIX and D3DVIEWPORT8 come from the graphics-device API. */

#ifdef __cplusplus

struct D3DXVECTOR2 {
  /* The two coordinates are the only data members, x then y. The FLOAT* conversions and the C
     record further down rely on this layout. */
  FLOAT x, y;

  /* Defaulted, so the type stays trivial: a local declared as `D3DXVECTOR2 v;` holds indeterminate
     values, while `D3DXVECTOR2 v{};` is zeroed. */
  D3DXVECTOR2() = default;
  /* Reads pf[0] and pf[1], so pf must reach two floats. The constructor is not explicit, so a
     FLOAT* silently converts wherever a D3DXVECTOR2 is expected. */
  D3DXVECTOR2(const FLOAT* pf) : x(pf[0]), y(pf[1]) {}
  D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}

  /* Views the record as an array of two floats, x at index 0 and y at index 1. Through this
     conversion v[1] reads y, and the vector can be passed to a FLOAT* parameter. */
  operator FLOAT*() { return reinterpret_cast<FLOAT*>(this); }
  operator const FLOAT*() const { return reinterpret_cast<const FLOAT*>(this); }

  /* The comma operator applies the component updates left to right and yields *this. Each
     component reads only its partner, so v += v doubles v. */
  D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { return x += v.x, y += v.y, *this; }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { return x -= v.x, y -= v.y, *this; }
  D3DXVECTOR2& operator*=(FLOAT f) { return x *= f, y *= f, *this; }
  /* Divides by multiplying with the reciprocal, so there is one division instead of two. The
     result may differ from x / f in the last bit. An f of 0 gives infinities, and NaN for a zero
     component: (2, 0) / 0 becomes (inf, NaN). */
  D3DXVECTOR2& operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXVECTOR2 operator+() const { return *this; }
  /* Negation flips the sign of each component, so a zero becomes -0.0f, which still compares equal
     to 0.0f. */
  D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
  D3DXVECTOR2 operator*(FLOAT f) const { return D3DXVECTOR2(x * f, y * f); }
  D3DXVECTOR2 operator/(FLOAT f) const { return *this * (1.0f / f); }
  /* Lets the scalar stand on the left: 2.0f * v is the same as v * 2.0f. */
  friend D3DXVECTOR2 operator*(FLOAT f, const D3DXVECTOR2& v) { return v * f; }

  /* Exact float comparison with no tolerance. -0.0f equals 0.0f, and a vector with a NaN component
     is unequal to everything, itself included, so != is true for it. */
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

/* Adds no data to D3DVECTOR, since x, y and z come from the base. A D3DXVECTOR3 therefore passes
   wherever a D3DVECTOR is expected, and a D3DVECTOR converts back through the constructor below. */
struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  /* Brace-initialises the base with pf[0], pf[1] and pf[2] in the base's member order, so pf must
     reach three floats. */
  D3DXVECTOR3(const FLOAT* pf) : D3DVECTOR{pf[0], pf[1], pf[2]} {}
  /* Copies a plain D3DVECTOR. Being implicit, it lets D3DVECTOR values mix freely with the
     operators here. */
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) : D3DVECTOR{fx, fy, fz} {}

  /* Views x, y and z as three consecutive floats starting at x. */
  operator FLOAT*() { return reinterpret_cast<FLOAT*>(this); }
  operator const FLOAT*() const { return reinterpret_cast<const FLOAT*>(this); }

  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { return x += v.x, y += v.y, z += v.z, *this; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { return x -= v.x, y -= v.y, z -= v.z, *this; }
  D3DXVECTOR3& operator*=(FLOAT f) { return x *= f, y *= f, z *= f, *this; }
  /* Reciprocal division as in D3DXVECTOR2: dividing (3, 0, -3) by 0 gives (inf, NaN, -inf). */
  D3DXVECTOR3& operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
  D3DXVECTOR3 operator*(FLOAT f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3& v) { return v * f; }

  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

/* A separate record of four floats, not derived from a device type. The Vec2 and Vec3 Transform
   functions write their homogeneous results into it. */
struct D3DXVECTOR4 {
  FLOAT x, y, z, w;

  D3DXVECTOR4() = default;
  D3DXVECTOR4(const FLOAT* pf) : x(pf[0]), y(pf[1]), z(pf[2]), w(pf[3]) {}
  D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator FLOAT*() { return reinterpret_cast<FLOAT*>(this); }
  operator const FLOAT*() const { return reinterpret_cast<const FLOAT*>(this); }

  D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { return x += v.x, y += v.y, z += v.z, w += v.w, *this; }
  D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { return x -= v.x, y -= v.y, z -= v.z, w -= v.w, *this; }
  D3DXVECTOR4& operator*=(FLOAT f) { return x *= f, y *= f, z *= f, w *= f, *this; }
  /* Reciprocal division, with the same zero and rounding behaviour as the smaller vectors. */
  D3DXVECTOR4& operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXVECTOR4 operator+() const { return *this; }
  D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
  D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const {
    return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w);
  }
  D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const {
    return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w);
  }
  D3DXVECTOR4 operator*(FLOAT f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
  D3DXVECTOR4 operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXVECTOR4 operator*(FLOAT f, const D3DXVECTOR4& v) { return v * f; }

  bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

/* x, y and z are the vector part and w the scalar part. The identity further down is (0, 0, 0, 1),
   and the conjugate negates only x, y and z. */
struct D3DXQUATERNION {
  FLOAT x, y, z, w;

  D3DXQUATERNION() = default;
  D3DXQUATERNION(const FLOAT* pf) : x(pf[0]), y(pf[1]), z(pf[2]), w(pf[3]) {}
  D3DXQUATERNION(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator FLOAT*() { return reinterpret_cast<FLOAT*>(this); }
  operator const FLOAT*() const { return reinterpret_cast<const FLOAT*>(this); }

  D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) {
    return x += q.x, y += q.y, z += q.z, w += q.w, *this;
  }
  D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) {
    return x -= q.x, y -= q.y, z -= q.z, w -= q.w, *this;
  }
  /* Defined at the end of the header through D3DXQuaternionMultiply, with this as both the output
     and the first input. */
  D3DXQUATERNION& operator*=(const D3DXQUATERNION& q); /* the rotation *this followed by q */
  /* Scales all four components. Unless f is 1 or -1, the result is no longer of unit length and
     needs D3DXQuaternionNormalize before it stands for a rotation again. */
  D3DXQUATERNION& operator*=(FLOAT f) { return x *= f, y *= f, z *= f, w *= f, *this; }
  D3DXQUATERNION& operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXQUATERNION operator+() const { return *this; }
  D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
  D3DXQUATERNION operator+(const D3DXQUATERNION& q) const {
    return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w);
  }
  D3DXQUATERNION operator-(const D3DXQUATERNION& q) const {
    return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w);
  }
  /* Defined at the end through D3DXQuaternionMultiply. p * q is the rotation p followed by q,
     matching *=. */
  D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
  D3DXQUATERNION operator*(FLOAT f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
  D3DXQUATERNION operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXQUATERNION operator*(FLOAT f, const D3DXQUATERNION& q) { return q * f; }

  /* Componentwise and exact, so q and -q, which describe the same rotation, compare unequal. */
  bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

/* Coefficients of a x + b y + c z + d = 0. As the PlaneDot helpers show, (a, b, c) is the normal
   and d the offset; (0, 1, 0, -2) is the plane y = 2. */
struct D3DXPLANE {
  FLOAT a, b, c, d;

  D3DXPLANE() = default;
  D3DXPLANE(const FLOAT* pf) : a(pf[0]), b(pf[1]), c(pf[2]), d(pf[3]) {}
  D3DXPLANE(FLOAT fa, FLOAT fb, FLOAT fc, FLOAT fd) : a(fa), b(fb), c(fc), d(fd) {}

  operator FLOAT*() { return reinterpret_cast<FLOAT*>(this); }
  operator const FLOAT*() const { return reinterpret_cast<const FLOAT*>(this); }

  D3DXPLANE operator+() const { return *this; }
  /* Negating all four keeps the same set of points but turns the normal round. For (0, -1, 0, 2),
     D3DXPlaneDotCoord gives -1 for the point (5, 3, 0) instead of 1. */
  D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }

  /* Compares coefficients, not planes. (0, 1, 0, -2) and (0, 2, 0, -4) both describe y = 2, yet
     they compare unequal until both are normalised. */
  bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
  bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

/* Adds no data to D3DMATRIX. The code reaches its elements both as m[row][col] and as the named
   _11 to _44, with _41, _42 and _43 holding the translation. */
struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  /* Fills row by row: pf[i] goes to m[i / 4][i % 4]. So pf[6] lands in m[1][2], that is _23, and
     pf[12] to pf[14] become the translation. */
  D3DXMATRIX(const FLOAT* pf) {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = pf[i];
  }
  /* Copies a plain D3DMATRIX. Being implicit, it lets D3DMATRIX values take part in the operators
     below. */
  D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
  /* Arguments are named by row, then column; f41, f42 and f43 set the translation. */
  D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
             FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
    _11 = f11, _12 = f12, _13 = f13, _14 = f14;
    _21 = f21, _22 = f22, _23 = f23, _24 = f24;
    _31 = f31, _32 = f32, _33 = f33, _34 = f34;
    _41 = f41, _42 = f42, _43 = f43, _44 = f44;
  }

  /* No bounds check: row and col must each be 0 to 3. (3, 0) is _41, the x translation. */
  FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
  FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }

  /* The 16 floats in row order, so element (row, col) sits at index 4 * row + col. */
  operator FLOAT*() { return reinterpret_cast<FLOAT*>(this); }
  operator const FLOAT*() const { return reinterpret_cast<const FLOAT*>(this); }

  /* Defined at the end through D3DXMatrixMultiply, with this as both the output and the first
     input. */
  D3DXMATRIX& operator*=(const D3DXMATRIX& mat); /* *this := *this x mat */
  /* Elementwise. i / 4 and i % 4 walk the 16 elements in the same row order as the pointer
     constructor. */
  D3DXMATRIX& operator+=(const D3DXMATRIX& mat) {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] += mat.m[i / 4][i % 4];
    return *this;
  }
  D3DXMATRIX& operator-=(const D3DXMATRIX& mat) {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] -= mat.m[i / 4][i % 4];
    return *this;
  }
  /* Scales all 16 elements, including the fourth column and the translation row. Twice the
     identity maps the point (1, 0, 0, 1) to (2, 0, 0, 2), which is the same point after division
     by w, not a scaling. */
  D3DXMATRIX& operator*=(FLOAT f) {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] *= f;
    return *this;
  }
  /* Reciprocal multiplication, so dividing by zero turns every zero element into NaN. */
  D3DXMATRIX& operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXMATRIX operator+() const { return *this; }
  /* Built from the scalar product with -1, so it flips every element, including the 1 in _44. */
  D3DXMATRIX operator-() const { return *this * -1.0f; }
  /* Defined at the end. Applied to a row vector, A * B acts as A first, then B. */
  D3DXMATRIX operator*(const D3DXMATRIX& mat) const;
  /* Works on a copy of *this, so the left operand is left unchanged. */
  D3DXMATRIX operator+(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) += mat; }
  D3DXMATRIX operator-(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) -= mat; }
  D3DXMATRIX operator*(FLOAT f) const { return D3DXMATRIX(*this) *= f; }
  D3DXMATRIX operator/(FLOAT f) const { return D3DXMATRIX(*this) /= f; }
  friend D3DXMATRIX operator*(FLOAT f, const D3DXMATRIX& mat) { return mat * f; }

  /* Stops at the first differing element. The comparison is exact, so a NaN element makes a matrix
     unequal to itself. */
  bool operator==(const D3DXMATRIX& mat) const {
    for (int i = 0; i < 16; ++i)
      if (m[i / 4][i % 4] != mat.m[i / 4][i % 4]) return false;
    return true;
  }
  bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};

/* A matrix whose storage is aligned to 16 bytes, on the stack and on the heap, for aligned vector
 * loads. */
struct alignas(16) D3DXMATRIXA16 : public D3DXMATRIX {
  /* The type adds only alignment. alignas(16) places stack, static and member objects on 16-byte
     boundaries, and the class operator new below covers the heap. */
  D3DXMATRIXA16() = default;
  D3DXMATRIXA16(const FLOAT* pf) : D3DXMATRIX(pf) {}
  D3DXMATRIXA16(const D3DMATRIX& mat) : D3DXMATRIX(mat) {}
  D3DXMATRIXA16(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44)
      : D3DXMATRIX(f11, f12, f13, f14, f21, f22, f23, f24, f31, f32, f33, f34, f41, f42, f43, f44) {}

  /* Assigns a plain D3DXMATRIX in place through the base's copy assignment, rather than first
     converting it into an aligned temporary. It returns the aligned type, so assignments chain. */
  D3DXMATRIXA16& operator=(const D3DXMATRIX& mat) {
    D3DXMATRIX::operator=(mat);
    return *this;
  }

  /* Requests 16-byte aligned storage with the C++17 aligned new, so a new D3DXMATRIXA16 honours
     the alignas even where the default new gives less. */
  static void* operator new(size_t size) { return ::operator new(size, std::align_val_t(16)); }
  static void* operator new[](size_t size) { return ::operator new[](size, std::align_val_t(16)); }
  /* Frees with the same alignment that operator new used. Aligned allocation and release must be
     paired, which is why the operators are declared together. */
  static void operator delete(void* p) { ::operator delete(p, std::align_val_t(16)); }
  static void operator delete[](void* p) { ::operator delete[](p, std::align_val_t(16)); }
};

/* A colour of four floats, red, green, blue and alpha, nominally 0 to 1 (not clamped). */
struct D3DXCOLOR {
  /* Memory order is r, g, b, a, the order of D3DCOLORVALUE that the conversions below rely on. The
     packed DWORD order is alpha, red, green, blue instead. */
  FLOAT r, g, b, a;

  D3DXCOLOR() = default;
  /* Unpacks each byte and scales it by 1/255: 0x80FF4000 gives a = 128/255 (about 0.502), r = 1, g
     = 64/255 (about 0.251) and b = 0. The constructor is implicit, so a DWORD converts wherever a
     colour is expected. */
  D3DXCOLOR(DWORD argb)
      : r(((argb >> 16) & 0xff) * (1.0f / 255.0f)),
        g(((argb >> 8) & 0xff) * (1.0f / 255.0f)),
        b((argb & 0xff) * (1.0f / 255.0f)),
        a(((argb >> 24) & 0xff) * (1.0f / 255.0f)) {}
  /* Reads four floats in r, g, b, a order, unlike the DWORD form. */
  D3DXCOLOR(const FLOAT* pf) : r(pf[0]), g(pf[1]), b(pf[2]), a(pf[3]) {}
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : r(fr), g(fg), b(fb), a(fa) {}

  /* Each component clamped to 0..1 and rounded to 8 bits, packed as alpha, red, green, blue. */
  operator DWORD() const { return (Byte(a) << 24) | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b); }
  /* The float view starts at r, so index 3 is alpha. */
  operator FLOAT*() { return reinterpret_cast<FLOAT*>(this); }
  operator const FLOAT*() const { return reinterpret_cast<const FLOAT*>(this); }
  /* Reinterprets the colour as a D3DCOLORVALUE, relying on both being four floats in r, g, b, a
     order. The pointer and reference forms let a D3DXCOLOR go straight to parameters of that type. */
  operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(this); }
  operator const D3DCOLORVALUE*() const { return reinterpret_cast<const D3DCOLORVALUE*>(this); }
  /* The non-const reference aliases this object, so writes through it change the colour itself. */
  operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(this); }
  operator const D3DCOLORVALUE&() const { return *reinterpret_cast<const D3DCOLORVALUE*>(this); }

  /* Colour arithmetic never clamps. Components may leave 0 to 1 and are clamped only when packed
     into a DWORD. */
  D3DXCOLOR& operator+=(const D3DXCOLOR& c) { return r += c.r, g += c.g, b += c.b, a += c.a, *this; }
  D3DXCOLOR& operator-=(const D3DXCOLOR& c) { return r -= c.r, g -= c.g, b -= c.b, a -= c.a, *this; }
  D3DXCOLOR& operator*=(FLOAT f) { return r *= f, g *= f, b *= f, a *= f, *this; }
  D3DXCOLOR& operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXCOLOR operator+() const { return *this; }
  D3DXCOLOR operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }
  D3DXCOLOR operator+(const D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
  D3DXCOLOR operator-(const D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
  /* Alpha is scaled along with red, green and blue. */
  D3DXCOLOR operator*(FLOAT f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
  D3DXCOLOR operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXCOLOR operator*(FLOAT f, const D3DXCOLOR& c) { return c * f; }

  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }

 private:
  /* Maps a component to 0 to 255, rounding half up: 0.5 gives 127.5 + 0.5 = 128, and 0.001 gives
     0. Anything from 1 up, infinity included, gives 255, and anything from 0 down gives 0. A byte
     unpacked and packed again is unchanged: 64 becomes 0.251 and then 64 again. */
  static DWORD Byte(FLOAT f) {
    return f >= 1.0f ? 0xffu : f > 0.0f ? static_cast<DWORD>(f * 255.0f + 0.5f) : 0u; /* NaN gives 0 */
  }
};

#else /* C: the plain records */

/* The C records repeat the C++ data members in the same order, so both languages share one layout. */
typedef struct D3DXVECTOR2 {
  FLOAT x, y;
} D3DXVECTOR2;
/* In C the three-component vector is the device API's D3DVECTOR itself. */
typedef D3DVECTOR D3DXVECTOR3;
typedef struct D3DXVECTOR4 {
  FLOAT x, y, z, w;
} D3DXVECTOR4;
typedef struct D3DXQUATERNION {
  FLOAT x, y, z, w;
} D3DXQUATERNION;
typedef struct D3DXPLANE {
  FLOAT a, b, c, d;
} D3DXPLANE;
/* Likewise the C matrix is the device's D3DMATRIX, without the operators or the element accessor. */
typedef D3DMATRIX D3DXMATRIX;
/* The aligned(16) attribute governs objects the compiler places. Memory from malloc gets only
   malloc's own alignment, unlike the C++ type with its operator new. */
typedef D3DMATRIX D3DXMATRIXA16 __attribute__((aligned(16)));
/* The C colour has no DWORD conversion, so packing is left to the caller. */
typedef struct D3DXCOLOR {
  FLOAT r, g, b, a;
} D3DXCOLOR;

#endif /* __cplusplus */

typedef D3DXVECTOR2* LPD3DXVECTOR2;
typedef D3DXVECTOR3* LPD3DXVECTOR3;
typedef D3DXVECTOR4* LPD3DXVECTOR4;
typedef D3DXQUATERNION* LPD3DXQUATERNION;
typedef D3DXPLANE* LPD3DXPLANE;
typedef D3DXMATRIX* LPD3DXMATRIX;
typedef D3DXMATRIXA16* LPD3DXMATRIXA16;
typedef D3DXCOLOR* LPD3DXCOLOR;

#ifdef __cplusplus

/* 2-component vectors */
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV);
/* Cubic Hermite curve from pV1 at s = 0 to pV2 at s = 1, leaving along the tangent pT1 and
   arriving along pT2. */
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1,
                             const D3DXVECTOR2* pV2, const D3DXVECTOR2* pT2, FLOAT s);
/* Catmull-Rom curve through pV1 at s = 0 and pV2 at s = 1, with pV0 and pV3 shaping the tangents. */
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1,
                                const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, FLOAT s);
/* pV1 + f (pV2 - pV1) + g (pV3 - pV1): f = g = 0 gives pV1, f = 1 with g = 0 gives pV2, and g = 1
   with f = 0 gives pV3. */
D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                                 const D3DXVECTOR2* pV3, FLOAT f, FLOAT g);
/* Treats the vector as the point (x, y, 0, 1) and returns all four results without dividing by w.
   The output is a 4-vector, so it cannot share storage with pV. */
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);
/* Transforms (x, y, 0, 1) and divides by the resulting w. With a translation of (5, 0, 0) in the
   fourth row, (1, 2) becomes (6, 2). */
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);
/* Transforms (x, y, 0, 0), so the translation row is ignored: the same matrix leaves (1, 2) at (1,
   2). */
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);

/* 3-component vectors */
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1,
                             const D3DXVECTOR3* pV2, const D3DXVECTOR3* pT2, FLOAT s);
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1,
                                const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, FLOAT s);
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                                 const D3DXVECTOR3* pV3, FLOAT f, FLOAT g);
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
/* The Vec3 forms follow the Vec2 ones with z kept. Transform returns the 4-vector, TransformCoord
   divides by w, and TransformNormal ignores the fourth row. */
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
/* pViewport, pProjection, pView and pWorld may each be NULL (skipped). */
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT8* pViewport,
                             const D3DXMATRIX* pProjection, const D3DXMATRIX* pView,
                             const D3DXMATRIX* pWorld);
/* The reverse of D3DXVec3Project: it maps viewport coordinates back through the inverse of world,
   view and projection. */
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT8* pViewport,
                               const D3DXMATRIX* pProjection, const D3DXMATRIX* pView,
                               const D3DXMATRIX* pWorld);

/* 4-component vectors */
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                           const D3DXVECTOR4* pV3);
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV);
D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1,
                             const D3DXVECTOR4* pV2, const D3DXVECTOR4* pT2, FLOAT s);
D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1,
                                const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, FLOAT s);
D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                                 const D3DXVECTOR4* pV3, FLOAT f, FLOAT g);
/* The full row-vector product v x M on all four components, with no division. */
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM);

/* 4 x 4 matrices */
FLOAT D3DXMatrixfDeterminant(const D3DXMATRIX* pM);
/* Result is M1 x M2, applied to a row vector as M1, then M2. With S = D3DXMatrixScaling(2, 2, 2)
   and T = D3DXMatrixTranslation(5, 0, 0), S x T moves (1, 0, 0) to (7, 0, 0), while T x S moves it
   to (12, 0, 0). */
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
/* Swaps rows and columns, so the translation row becomes the fourth column. */
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM);
/* Returns NULL (pOut unchanged) when pM is singular or not finite; stores the determinant through
 * pDeterminant (may be NULL) in every case. */
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz);
/* The identity with x, y and z in the fourth row. Only points with w = 1 move; directions with w =
   0 do not. */
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z);
/* Angles are in radians about one axis. D3DXMatrixRotationZ(D3DX_PI / 2) turns (1, 0, 0) to about
   (0, 1, 0), with x off by the small rounding error of D3DX_PI. */
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT angle);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT angle);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ);
/* Applies roll about z first, then pitch about x, then yaw about y. */
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll);
/* Every pointer argument after pOut may be NULL (an identity part). */
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                     const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                     const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                     const D3DXVECTOR3* pTranslation);
/* pRotationCenter, pRotation and pTranslation may be NULL. */
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* pOut, FLOAT scaling,
                                           const D3DXVECTOR3* pRotationCenter,
                                           const D3DXQUATERNION* pRotation, const D3DXVECTOR3* pTranslation);
/* fovY is the vertical field of view in radians, and aspect is width over height. zn and zf are
   the near and far distances. */
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovY, FLOAT aspect, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane);
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane);

/* Quaternions */
/* pAxis and pAngle may be NULL. */
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, FLOAT* pAngle);
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM);
/* The half angle goes into sine and cosine, so the unit axis (0, 0, 1) with angle D3DX_PI gives
   about (0, 0, 1, 0). */
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT angle);
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll);
/* As the inline operators at the end show, the product is the rotation pQ1 followed by pQ2. */
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2);
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
/* For a unit quaternion this equals D3DXQuaternionConjugate, since the squared length is 1. */
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
/* t = 0 gives pQ1 and t = 1 gives pQ2, turning at a constant angular rate in between. */
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, FLOAT t);
/* Interpolates from pQ1 at t = 0 to pC at t = 1. pA, pB and pC are the points written by
   D3DXQuaternionSquadSetup. */
D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pA,
                                    const D3DXQUATERNION* pB, const D3DXQUATERNION* pC, FLOAT t);
/* Writes the three control points A, B and C for D3DXQuaternionSquad; returns nothing. */
void D3DXQuaternionSquadSetup(D3DXQUATERNION* pAOut, D3DXQUATERNION* pBOut, D3DXQUATERNION* pCOut,
                              const D3DXQUATERNION* pQ0, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                              const D3DXQUATERNION* pQ3);
D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                          const D3DXQUATERNION* pQ2, const D3DXQUATERNION* pQ3, FLOAT f,
                                          FLOAT g);

/* Planes */
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP);
/* Returns NULL (pOut unchanged) when the line is parallel to the plane or meets it at no finite point. */
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2);
/* d is the negated dot product of point and normal. The point (0, 2, 0) with the normal (0, 1, 0)
   gives (0, 1, 0, -2), the plane y = 2. */
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal);
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3);
/* Multiplies (a, b, c, d) as a row vector by pM. To carry a plane along with a transform, pass the
   inverse transpose of that transform. */
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM);

/* View and projection builders (matrices for row vectors; LH looks along +z, RH along -z). */
/* When the up vector is zero or parallel to the view direction, another up is chosen: the world
 * axis least parallel to the view; when eye and at coincide the view direction is +z (LH) or -z
 * (RH). The result is always a rigid transform. */
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
/* w and h are the width and height of the view volume at the near plane; zn and zf are the near
   and far distances. */
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovY, FLOAT aspect, FLOAT zn, FLOAT zf);
/* l, r, b and t bound the view volume at the near plane. */
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf);
/* Orthographic: w and h size the box, and zn and zf map to depths 0 and 1. */
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf);

/* Colours: red, green and blue move between the grey of the same luminance (saturation s) or
 * 50% grey (contrast c) and the colour; 1 keeps it, above 1 strengthens. Alpha is kept. */
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s);
/* By the blend described above, contrast 2 turns red 0.75 into 0.5 + 2 × 0.25 = 1.0, and contrast
   0 turns any red into 0.5. */
D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT c);

/* The small inline helpers. */
inline FLOAT D3DXVec2Length(const D3DXVECTOR2* pV) {
  /* The square root of D3DXVec2LengthSq's sum: (3, 4) gives 5. */
  return sqrtf(pV->x * pV->x + pV->y * pV->y);
}
/* Skips the square root. Squared lengths order vectors the same way as lengths: (3, 4) gives 25. */
inline FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* pV) {
  return pV->x * pV->x + pV->y * pV->y;
}
/* Zero for perpendicular vectors. For unit vectors it is the cosine of the angle between them. */
inline FLOAT D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y;
}
/* The z component of the 3-D cross product: positive when pV2 lies counter-clockwise of pV1. */
inline FLOAT D3DXVec2CCW(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  /* (1, 0) with (0, 1) gives 1, swapped they give -1, and parallel vectors give 0. The magnitude
     is the area of the parallelogram the two vectors span. */
  return pV1->x * pV2->y - pV1->y * pV2->x;
}
/* Each output component reads only the matching input components, so pOut may be pV1 or pV2. */
inline D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  pOut->x = pV1->x + pV2->x;
  pOut->y = pV1->y + pV2->y;
  return pOut;
}
inline D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  pOut->x = pV1->x - pV2->x;
  pOut->y = pV1->y - pV2->y;
  return pOut;
}
inline D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  /* When the comparison is false, NaN included, pV2's value is taken. If pV1->x is NaN the result
     is pV2->x; if pV2->x is NaN the result is NaN. */
  pOut->x = pV1->x < pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y < pV2->y ? pV1->y : pV2->y;
  return pOut;
}
inline D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  /* Same rule with >: a NaN in pV1 yields pV2's component. */
  pOut->x = pV1->x > pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y > pV2->y ? pV1->y : pV2->y;
  return pOut;
}
inline D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, FLOAT s) {
  pOut->x = pV->x * s;
  pOut->y = pV->y * s;
  return pOut;
}
/* pV1 + s (pV2 - pV1) */
inline D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, FLOAT s) {
  /* s outside 0 to 1 extrapolates. s = 0.25 from (0, 0) to (4, 8) gives (1, 2). At s = 1, rounding
     in pV2 - pV1 may leave the result a last bit away from pV2. */
  pOut->x = pV1->x + s * (pV2->x - pV1->x);
  pOut->y = pV1->y + s * (pV2->y - pV1->y);
  return pOut;
}

inline FLOAT D3DXVec3Length(const D3DXVECTOR3* pV) {
  return sqrtf(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z);
}
inline FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* pV) {
  return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z;
}
inline FLOAT D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}
/* All three results go to locals before any store, so pOut may be pV1 or pV2. Storing pOut->x
   first would change an input that the y and z terms still read. */
inline D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  const FLOAT x = pV1->y * pV2->z - pV1->z * pV2->y;
  const FLOAT y = pV1->z * pV2->x - pV1->x * pV2->z;
  /* (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1); swapping the inputs negates the result. */
  const FLOAT z = pV1->x * pV2->y - pV1->y * pV2->x;
  pOut->x = x, pOut->y = y, pOut->z = z;
  return pOut;
}
inline D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  pOut->x = pV1->x + pV2->x;
  pOut->y = pV1->y + pV2->y;
  pOut->z = pV1->z + pV2->z;
  return pOut;
}
inline D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  pOut->x = pV1->x - pV2->x;
  pOut->y = pV1->y - pV2->y;
  pOut->z = pV1->z - pV2->z;
  return pOut;
}
inline D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  /* Same NaN rule as the 2-D form: a false comparison takes pV2's component. */
  pOut->x = pV1->x < pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y < pV2->y ? pV1->y : pV2->y;
  pOut->z = pV1->z < pV2->z ? pV1->z : pV2->z;
  return pOut;
}
inline D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  pOut->x = pV1->x > pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y > pV2->y ? pV1->y : pV2->y;
  pOut->z = pV1->z > pV2->z ? pV1->z : pV2->z;
  return pOut;
}
inline D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, FLOAT s) {
  pOut->x = pV->x * s;
  pOut->y = pV->y * s;
  pOut->z = pV->z * s;
  return pOut;
}
inline D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, FLOAT s) {
  /* Same extrapolation and rounding at s = 1 as the 2-D interpolation. */
  pOut->x = pV1->x + s * (pV2->x - pV1->x);
  pOut->y = pV1->y + s * (pV2->y - pV1->y);
  pOut->z = pV1->z + s * (pV2->z - pV1->z);
  return pOut;
}

inline FLOAT D3DXVec4Length(const D3DXVECTOR4* pV) {
  return sqrtf(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w);
}
inline FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* pV) {
  return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w;
}
inline FLOAT D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}
inline D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  pOut->x = pV1->x + pV2->x;
  pOut->y = pV1->y + pV2->y;
  pOut->z = pV1->z + pV2->z;
  pOut->w = pV1->w + pV2->w;
  return pOut;
}
inline D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  pOut->x = pV1->x - pV2->x;
  pOut->y = pV1->y - pV2->y;
  pOut->z = pV1->z - pV2->z;
  pOut->w = pV1->w - pV2->w;
  return pOut;
}
inline D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  /* Same NaN rule as the smaller vectors. */
  pOut->x = pV1->x < pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y < pV2->y ? pV1->y : pV2->y;
  pOut->z = pV1->z < pV2->z ? pV1->z : pV2->z;
  pOut->w = pV1->w < pV2->w ? pV1->w : pV2->w;
  return pOut;
}
inline D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  pOut->x = pV1->x > pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y > pV2->y ? pV1->y : pV2->y;
  pOut->z = pV1->z > pV2->z ? pV1->z : pV2->z;
  pOut->w = pV1->w > pV2->w ? pV1->w : pV2->w;
  return pOut;
}
inline D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, FLOAT s) {
  pOut->x = pV->x * s;
  pOut->y = pV->y * s;
  pOut->z = pV->z * s;
  pOut->w = pV->w * s;
  return pOut;
}
inline D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, FLOAT s) {
  pOut->x = pV1->x + s * (pV2->x - pV1->x);
  pOut->y = pV1->y + s * (pV2->y - pV1->y);
  pOut->z = pV1->z + s * (pV2->z - pV1->z);
  pOut->w = pV1->w + s * (pV2->w - pV1->w);
  return pOut;
}

inline D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  /* i % 5 == 0 holds for i = 0, 5, 10 and 15, exactly the diagonal elements m[0][0], m[1][1],
     m[2][2] and m[3][3]. */
  for (int i = 0; i < 16; ++i) pOut->m[i / 4][i % 4] = (i % 5 == 0) ? 1.0f : 0.0f;
  return pOut;
}
/* Exact comparison. */
inline BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* pM) {
  /* Each element is compared exactly. -0.0f passes as 0.0f, but a matrix built by rotating through
     2 * D3DX_PI fails from rounding. */
  for (int i = 0; i < 16; ++i)
    if (pM->m[i / 4][i % 4] != ((i % 5 == 0) ? 1.0f : 0.0f)) return FALSE;
  return TRUE;
}

inline FLOAT D3DXQuaternionLength(const D3DXQUATERNION* pQ) {
  return sqrtf(pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z + pQ->w * pQ->w);
}
inline FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION* pQ) {
  return pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z + pQ->w * pQ->w;
}
/* q and -q are the same rotation, yet the dot of q with -q is minus its squared length. */
inline FLOAT D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
  return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}
inline D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut) {
  pOut->x = pOut->y = pOut->z = 0.0f;
  pOut->w = 1.0f;
  return pOut;
}
inline BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* pQ) {
  /* Exact: (0, 0, 0, -1) is the same rotation, but it returns FALSE. */
  return pQ->x == 0.0f && pQ->y == 0.0f && pQ->z == 0.0f && pQ->w == 1.0f;
}
/* (-x, -y, -z, w) */
inline D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  /* Each component reads only its own input component, so pOut may be pQ. For a unit quaternion
     the conjugate is the inverse rotation. */
  pOut->x = -pQ->x;
  pOut->y = -pQ->y;
  pOut->z = -pQ->z;
  pOut->w = pQ->w;
  return pOut;
}

/* a x + b y + c z + d w */
inline FLOAT D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV) {
  /* With w = 1 this equals D3DXPlaneDotCoord, and with w = 0 it equals D3DXPlaneDotNormal. */
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}
/* a x + b y + c z + d: the signed distance of a point times the normal's length */
inline FLOAT D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  /* (0, 1, 0, -2) and the point (5, 3, 0) give 1. The value is positive on the side the normal
     points to and zero on the plane; after D3DXPlaneNormalize it is the distance itself. */
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}
/* a x + b y + c z */
inline FLOAT D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  /* Ignores d. It is zero for a direction parallel to the plane, the case where
     D3DXPlaneIntersectLine returns NULL. */
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

/* 1 - r, 1 - g, 1 - b; alpha kept */
inline D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* pOut, const D3DXCOLOR* pC) {
  /* Not clamped: red 1.5 becomes -0.5. */
  pOut->r = 1.0f - pC->r;
  pOut->g = 1.0f - pC->g;
  pOut->b = 1.0f - pC->b;
  pOut->a = pC->a;
  return pOut;
}
inline D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  /* Sums are not clamped: red 0.8 plus 0.5 gives 1.3, which the DWORD conversion later packs as
     255. */
  pOut->r = pC1->r + pC2->r;
  pOut->g = pC1->g + pC2->g;
  pOut->b = pC1->b + pC2->b;
  pOut->a = pC1->a + pC2->a;
  return pOut;
}
inline D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  pOut->r = pC1->r - pC2->r;
  pOut->g = pC1->g - pC2->g;
  pOut->b = pC1->b - pC2->b;
  pOut->a = pC1->a - pC2->a;
  return pOut;
}
inline D3DXCOLOR* D3DXColorScale(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s) {
  /* Alpha is scaled too, so halving a colour also halves its opacity. */
  pOut->r = pC->r * s;
  pOut->g = pC->g * s;
  pOut->b = pC->b * s;
  pOut->a = pC->a * s;
  return pOut;
}
/* Component by component, alpha included. */
inline D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  pOut->r = pC1->r * pC2->r;
  pOut->g = pC1->g * pC2->g;
  pOut->b = pC1->b * pC2->b;
  pOut->a = pC1->a * pC2->a;
  return pOut;
}
inline D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2, FLOAT s) {
  /* Alpha is interpolated along with red, green and blue; s = 0.5 gives the mean of the two
     colours. */
  pOut->r = pC1->r + s * (pC2->r - pC1->r);
  pOut->g = pC1->g + s * (pC2->g - pC1->g);
  pOut->b = pC1->b + s * (pC2->b - pC1->b);
  pOut->a = pC1->a + s * (pC2->a - pC1->a);
  return pOut;
}

/* A stack of matrices for walking a hierarchy, made by D3DXCreateMatrixStack with the identity as
 * its one entry. The plain operations multiply the top on the right (top := top x M, the new
 * transform applied after the old one); the ...Local forms on the left (top := M x top). Pop on
 * the last entry fails with D3DERR_INVALIDCALL and leaves the stack as it was; Push answers
 * E_OUTOFMEMORY when memory runs out. Null pointers give D3DERR_INVALIDCALL. */
/* {C7885BA7-F990-4FE7-922D-8515E477DD85} */
inline constexpr GUID IID_ID3DXMatrixStack = {
    0xC7885BA7, 0xF990, 0x4FE7, {0x92, 0x2D, 0x85, 0x15, 0xE4, 0x77, 0xDD, 0x85}};

/* A COM-style interface. The order of the virtual methods fixes the table layout that callers and
   the implementation share, so methods must not be inserted or reordered. */
struct ID3DXMatrixStack : public IUnknown {
  virtual HRESULT Pop() = 0;
  virtual HRESULT Push() = 0;
  virtual HRESULT LoadIdentity() = 0;
  virtual HRESULT LoadMatrix(const D3DXMATRIX* pM) = 0;
  /* With the top a translation by (5, 0, 0), MultMatrix with a scaling by 2 sends the origin to
     (10, 0, 0). MultMatrixLocal with the same scaling leaves the origin at (5, 0, 0). */
  virtual HRESULT MultMatrix(const D3DXMATRIX* pM) = 0;
  virtual HRESULT MultMatrixLocal(const D3DXMATRIX* pM) = 0;
  virtual HRESULT RotateAxis(const D3DXVECTOR3* pV, FLOAT angle) = 0;
  virtual HRESULT RotateAxisLocal(const D3DXVECTOR3* pV, FLOAT angle) = 0;
  virtual HRESULT RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) = 0;
  virtual HRESULT RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) = 0;
  virtual HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) = 0;
  virtual HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
  /* With the top a scaling by 2, Translate(5, 0, 0) sends (1, 0, 0) to (7, 0, 0), while
     TranslateLocal sends it to (12, 0, 0). */
  virtual HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) = 0;
  virtual HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
  /* The top entry, valid until the next Push, Pop or the last Release. */
  virtual D3DXMATRIX* GetTop() = 0;
};
typedef ID3DXMatrixStack* LPD3DXMATRIXSTACK;

/* Flags is unused (pass 0). D3D_OK and *ppStack receives a new stack with one reference, which the
 * caller owns and releases; D3DERR_INVALIDCALL when ppStack is NULL; E_OUTOFMEMORY (*ppStack NULL). */
HRESULT D3DXCreateMatrixStack(DWORD Flags, LPD3DXMATRIXSTACK* ppStack);

inline D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
  /* Passes this as both the output and the first input, relying on the header's rule that the
     output may alias an input. */
  D3DXQuaternionMultiply(this, this, &q);
  return *this;
}
inline D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
  /* out starts indeterminate and is fully written by D3DXQuaternionMultiply. */
  D3DXQUATERNION out;
  D3DXQuaternionMultiply(&out, this, &q);
  return out;
}
inline D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
  /* The same aliasing as the quaternion form: *this becomes *this x mat. */
  D3DXMatrixMultiply(this, this, &mat);
  return *this;
}
inline D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
  /* v x (A x B) equals (v x A) x B, so A * B applies A first. */
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, this, &mat);
  return out;
}

#endif /* __cplusplus */

#endif /* ZENTU_D3DX_MATH_H */
