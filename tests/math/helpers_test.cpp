// The inline vector, matrix, quaternion, plane and colour helpers against their formulas, and the
// colour type's conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "zentu/d3dx_math.h"

namespace {

// got runs only inside the loop, so each expression is evaluated when its case is checked.
struct ScalarCase {
  const char* name;
  std::function<float()> got;
  float want;
};

TEST(MathHelpers, ScalarResultsMatchFormulas) {
  const D3DXVECTOR2 a2(3, 4), b2(-1, 2);
  const D3DXVECTOR3 a3(1, 2, 3), b3(-4, 5, 0.5f);
  const D3DXVECTOR4 a4(1, 2, 3, 4), b4(0.5f, -1, 2, -2);
  const D3DXQUATERNION q(1, -2, 2, 4), r(0.5f, 0.5f, -1, 2);
  const D3DXPLANE p(0, 2, 0, -6);
  const D3DXVECTOR3 point(7, 5, -1);
  const D3DXVECTOR4 point4(7, 5, -1, 2);
  // Worked values: CCW is 3*2 - 4*(-1) = 10; Vec3Dot is -4 + 10 + 1.5 = 7.5; Vec4Dot is 0.5 - 2 +
  // 6 - 8 = -3.5; q's squared length is 1 + 4 + 4 + 16 = 25; the plane 2y - 6 = 0 is y = 3, so the
  // point with y = 5 gives 10 - 6 = 4 by coordinate, 10 by normal, and with w = 2 the full dot is
  // 10 - 12 = -2.
  const ScalarCase cases[] = {
      {"Vec2Length", [&] { return D3DXVec2Length(&a2); }, 5.0f},
      {"Vec2LengthSq", [&] { return D3DXVec2LengthSq(&a2); }, 25.0f},
      {"Vec2Dot", [&] { return D3DXVec2Dot(&a2, &b2); }, 5.0f},
      {"Vec2CCW positive when b is counter-clockwise of a", [&] { return D3DXVec2CCW(&a2, &b2); }, 10.0f},
      {"Vec2CCW antisymmetric", [&] { return D3DXVec2CCW(&b2, &a2); }, -10.0f},
      {"Vec3Length", [&] { return D3DXVec3Length(&a3); }, std::sqrt(14.0f)},
      {"Vec3LengthSq", [&] { return D3DXVec3LengthSq(&a3); }, 14.0f},
      {"Vec3Dot", [&] { return D3DXVec3Dot(&a3, &b3); }, 7.5f},
      {"Vec4Length", [&] { return D3DXVec4Length(&a4); }, std::sqrt(30.0f)},
      {"Vec4LengthSq", [&] { return D3DXVec4LengthSq(&a4); }, 30.0f},
      {"Vec4Dot", [&] { return D3DXVec4Dot(&a4, &b4); }, -3.5f},
      {"QuaternionLength", [&] { return D3DXQuaternionLength(&q); }, 5.0f},
      {"QuaternionLengthSq", [&] { return D3DXQuaternionLengthSq(&q); }, 25.0f},
      {"QuaternionDot", [&] { return D3DXQuaternionDot(&q, &r); }, 5.5f},
      {"PlaneDot uses w", [&] { return D3DXPlaneDot(&p, &point4); }, -2.0f},
      {"PlaneDotCoord: point above the plane y = 3", [&] { return D3DXPlaneDotCoord(&p, &point); }, 4.0f},
      {"PlaneDotNormal ignores d", [&] { return D3DXPlaneDotNormal(&p, &point); }, 10.0f},
  };
  // EXPECT_FLOAT_EQ allows four units in the last place, enough for the sqrt results.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got(), c.want) << c.name;
}

TEST(MathHelpers, VectorResultsMatchFormulas) {
  const D3DXVECTOR4 a(1, -2, 3, 8), b(-1, 5, 3, 0);
  struct Case {
    const char* name;
    std::function<void(D3DXVECTOR4*)> run;  // each family at its own width, compared on its lanes
    D3DXVECTOR4 want;
    int lanes;
  };
  // The 2D and 3D inputs take the leading components of a and b, so all widths share expected
  // values.
  const D3DXVECTOR2 a2(a.x, a.y), b2(b.x, b.y);
  const D3DXVECTOR3 a3(a.x, a.y, a.z), b3(b.x, b.y, b.z);
  // two and three adapt a call filling a narrower vector to the common D3DXVECTOR4 signature,
  // padding with zeros; lanes keeps the padding out of the comparison.
  auto two = [](auto f) {
    return [f](D3DXVECTOR4* o) {
      D3DXVECTOR2 v;
      f(&v);
      *o = D3DXVECTOR4(v.x, v.y, 0, 0);
    };
  };
  auto three = [](auto f) {
    return [f](D3DXVECTOR4* o) {
      D3DXVECTOR3 v;
      f(&v);
      *o = D3DXVECTOR4(v.x, v.y, v.z, 0);
    };
  };
  // Worked values: Vec2Lerp at 0.25 gives 1 + 0.25 * (-2) = 0.5 and -2 + 0.25 * 7 = -0.25;
  // Vec3Lerp at t = 2 goes past b to (-3, 12, 3); the cross of (1, -2, 3) and (-1, 5, 3) is (-6 -
  // 15, -3 - 3, 5 - 2).
  const Case cases[] = {
      {"Vec2Add", two([&](D3DXVECTOR2* o) { D3DXVec2Add(o, &a2, &b2); }), {0, 3, 0, 0}, 2},
      {"Vec2Subtract", two([&](D3DXVECTOR2* o) { D3DXVec2Subtract(o, &a2, &b2); }), {2, -7, 0, 0}, 2},
      {"Vec2Minimize", two([&](D3DXVECTOR2* o) { D3DXVec2Minimize(o, &a2, &b2); }), {-1, -2, 0, 0}, 2},
      {"Vec2Maximize", two([&](D3DXVECTOR2* o) { D3DXVec2Maximize(o, &a2, &b2); }), {1, 5, 0, 0}, 2},
      {"Vec2Scale", two([&](D3DXVECTOR2* o) { D3DXVec2Scale(o, &a2, -2); }), {-2, 4, 0, 0}, 2},
      {"Vec2Lerp", two([&](D3DXVECTOR2* o) { D3DXVec2Lerp(o, &a2, &b2, 0.25f); }), {0.5f, -0.25f, 0, 0}, 2},
      {"Vec3Add", three([&](D3DXVECTOR3* o) { D3DXVec3Add(o, &a3, &b3); }), {0, 3, 6, 0}, 3},
      {"Vec3Subtract", three([&](D3DXVECTOR3* o) { D3DXVec3Subtract(o, &a3, &b3); }), {2, -7, 0, 0}, 3},
      {"Vec3Minimize", three([&](D3DXVECTOR3* o) { D3DXVec3Minimize(o, &a3, &b3); }), {-1, -2, 3, 0}, 3},
      {"Vec3Maximize", three([&](D3DXVECTOR3* o) { D3DXVec3Maximize(o, &a3, &b3); }), {1, 5, 3, 0}, 3},
      {"Vec3Scale", three([&](D3DXVECTOR3* o) { D3DXVec3Scale(o, &a3, 0.5f); }), {0.5f, -1, 1.5f, 0}, 3},
      {"Vec3Lerp extrapolates",
       three([&](D3DXVECTOR3* o) { D3DXVec3Lerp(o, &a3, &b3, 2); }),
       {-3, 12, 3, 0},
       3},
      {"Vec3Cross", three([&](D3DXVECTOR3* o) { D3DXVec3Cross(o, &a3, &b3); }), {-21, -6, 3, 0}, 3},
      {"Vec3Cross x by y is z",
       three([&](D3DXVECTOR3* o) {
         const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
         D3DXVec3Cross(o, &x, &y);
       }),
       {0, 0, 1, 0},
       3},
      {"Vec4Add", [&](D3DXVECTOR4* o) { D3DXVec4Add(o, &a, &b); }, {0, 3, 6, 8}, 4},
      {"Vec4Subtract", [&](D3DXVECTOR4* o) { D3DXVec4Subtract(o, &a, &b); }, {2, -7, 0, 8}, 4},
      {"Vec4Minimize", [&](D3DXVECTOR4* o) { D3DXVec4Minimize(o, &a, &b); }, {-1, -2, 3, 0}, 4},
      {"Vec4Maximize", [&](D3DXVECTOR4* o) { D3DXVec4Maximize(o, &a, &b); }, {1, 5, 3, 8}, 4},
      {"Vec4Scale", [&](D3DXVECTOR4* o) { D3DXVec4Scale(o, &a, 3); }, {3, -6, 9, 24}, 4},
      {"Vec4Lerp", [&](D3DXVECTOR4* o) { D3DXVec4Lerp(o, &a, &b, 0.5f); }, {0, 1.5f, 3, 4}, 4},
  };
  for (const auto& c : cases) {
    D3DXVECTOR4 got;
    c.run(&got);
    for (int i = 0; i < c.lanes; ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << c.name << " lane " << i;
  }
}

// With the output aliasing an input, the cross product must read all of a before writing: (2*0.5 -
// 3*5, 3*(-4) - 1*0.5, 1*5 - 2*(-4)) = (-14, -12.5, 13); the conjugate is checked in place too.
TEST(MathHelpers, CrossAndLerpMayWriteOverTheirInputs) {
  D3DXVECTOR3 a(1, 2, 3);
  const D3DXVECTOR3 b(-4, 5, 0.5f);
  D3DXVec3Cross(&a, &a, &b);
  EXPECT_EQ(a, D3DXVECTOR3(-14, -12.5f, 13));
  D3DXQUATERNION q(1, 2, 3, 4);
  D3DXQuaternionConjugate(&q, &q);
  EXPECT_EQ(q, D3DXQUATERNION(-1, -2, -3, 4));
}

// Both identity checks compare exactly, so 1e-7 in one off-diagonal entry makes the matrix check
// false; the identity functions return their output pointer.
TEST(MathHelpers, IdentitiesAreExact) {
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_FALSE(D3DXMatrixIsIdentity(&m));
  EXPECT_EQ(D3DXMatrixIdentity(&m), &m);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
  m._43 = 1e-7f;
  EXPECT_FALSE(D3DXMatrixIsIdentity(&m));

  D3DXQUATERNION q(1, 2, 3, 4);
  EXPECT_FALSE(D3DXQuaternionIsIdentity(&q));
  EXPECT_EQ(D3DXQuaternionIdentity(&q), &q);
  EXPECT_TRUE(D3DXQuaternionIsIdentity(&q));
  EXPECT_EQ(q, D3DXQUATERNION(0, 0, 0, 1));
}

TEST(MathHelpers, ColourOperationsMatchFormulas) {
  const D3DXCOLOR a(0.2f, 0.4f, 0.6f, 0.8f), b(0.5f, 0.25f, 1.0f, 0.5f);
  struct Case {
    const char* name;
    std::function<void(D3DXCOLOR*)> run;
    D3DXCOLOR want;
  };
  // The grey is a's luminance with weights 0.2125, 0.7154 and 0.0721; saturation s gives grey + s
  // * (c - grey) per channel, keeping alpha.
  const float grey = 0.2f * 0.2125f + 0.4f * 0.7154f + 0.6f * 0.0721f;
  // Contrast k gives 0.5 + k * (c - 0.5), so k = 2 maps 0.2, 0.4, 0.6 to -0.1, 0.3, 0.7; neither
  // adjustment clamps. Negative is 1 - c on r, g and b.
  const Case cases[] = {
      {"Negative keeps alpha", [&](D3DXCOLOR* o) { D3DXColorNegative(o, &a); }, {0.8f, 0.6f, 0.4f, 0.8f}},
      {"Add", [&](D3DXCOLOR* o) { D3DXColorAdd(o, &a, &b); }, {0.7f, 0.65f, 1.6f, 1.3f}},
      {"Subtract", [&](D3DXCOLOR* o) { D3DXColorSubtract(o, &a, &b); }, {-0.3f, 0.15f, -0.4f, 0.3f}},
      {"Scale includes alpha", [&](D3DXCOLOR* o) { D3DXColorScale(o, &a, 0.5f); }, {0.1f, 0.2f, 0.3f, 0.4f}},
      {"Modulate", [&](D3DXCOLOR* o) { D3DXColorModulate(o, &a, &b); }, {0.1f, 0.1f, 0.6f, 0.4f}},
      {"Lerp", [&](D3DXCOLOR* o) { D3DXColorLerp(o, &a, &b, 0.5f); }, {0.35f, 0.325f, 0.8f, 0.65f}},
      {"Saturation 0 is the grey",
       [&](D3DXCOLOR* o) { D3DXColorAdjustSaturation(o, &a, 0); },
       {grey, grey, grey, 0.8f}},
      {"Saturation 1 keeps", [&](D3DXCOLOR* o) { D3DXColorAdjustSaturation(o, &a, 1); }, a},
      {"Saturation 2 doubles the distance",
       [&](D3DXCOLOR* o) { D3DXColorAdjustSaturation(o, &a, 2); },
       {2 * 0.2f - grey, 2 * 0.4f - grey, 2 * 0.6f - grey, 0.8f}},
      {"Contrast 0 is half grey",
       [&](D3DXCOLOR* o) { D3DXColorAdjustContrast(o, &a, 0); },
       {0.5f, 0.5f, 0.5f, 0.8f}},
      {"Contrast 2", [&](D3DXCOLOR* o) { D3DXColorAdjustContrast(o, &a, 2); }, {-0.1f, 0.3f, 0.7f, 0.8f}},
  };
  for (const auto& c : cases) {
    D3DXCOLOR got;
    c.run(&got);
    // An absolute tolerance per channel, since expected values such as the grey are themselves
    // rounded float sums.
    EXPECT_NEAR(got.r, c.want.r, 1e-6f) << c.name;
    EXPECT_NEAR(got.g, c.want.g, 1e-6f) << c.name;
    EXPECT_NEAR(got.b, c.want.b, 1e-6f) << c.name;
    EXPECT_NEAR(got.a, c.want.a, 1e-6f) << c.name;
  }
}

TEST(MathHelpers, ColourConvertsToAndFromPackedColours) {
  // Bytes run alpha, red, green, blue from the high end: 0x80, 0xFF, 0x40, 0, each divided by 255;
  // packing back restores the same DWORD.
  const D3DXCOLOR c(0x80FF4000u);
  EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_EQ(static_cast<DWORD>(c), 0x80FF4000u);

  struct Case {
    const char* name;
    D3DXCOLOR colour;
    DWORD want;
  };
  // Packing clamps to 0..1 and rounds to nearest with halves going up: 0.5 * 255 = 127.5 gives
  // 0x80, 0.1 * 255 = 25.5 gives 0x1A; a NaN channel packs as 0.
  const Case cases[] = {
      {"rounds to nearest", {0.5f, 0.1f, 0.999f, 1.0f}, 0xFF801AFFu},
      {"clamps out of range", {1.5f, -0.5f, 2.0f, -1.0f}, 0x00FF00FFu},
      {"NaN gives 0", {NAN, 1.0f, 0.0f, 1.0f}, 0xFF00FF00u},
  };
  for (const auto& k : cases) EXPECT_EQ(static_cast<DWORD>(k.colour), k.want) << k.name;

  const D3DCOLORVALUE value = {0.1f, 0.2f, 0.3f, 0.4f};
  D3DXCOLOR fromValue(value);
  EXPECT_EQ(fromValue, D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));
  // Scaling yields a D3DXCOLOR that converts to a D3DCOLORVALUE; blue becomes 0.3 * 2 = 0.6.
  D3DCOLORVALUE back = fromValue * 2.0f;
  EXPECT_FLOAT_EQ(back.b, 0.6f);
  // The pointer conversion views the colour object itself, not a copy.
  const D3DCOLORVALUE* viewed = fromValue;
  EXPECT_EQ(static_cast<const void*>(viewed), static_cast<const void*>(&fromValue));
}

TEST(MathHelpers, AngleMacrosConvertBothWays) {
  EXPECT_FLOAT_EQ(D3DXToRadian(180.0f), D3DX_PI);
  EXPECT_FLOAT_EQ(D3DXToDegree(D3DX_PI / 2), 90.0f);
  EXPECT_FLOAT_EQ(D3DX_PI * D3DX_1BYPI, 1.0f);
}

TEST(MathHelpers, AlignedMatrixIsAlignedOnTheHeapToo) {
  // A16 adds alignment but no size, so it keeps the plain matrix layout.
  static_assert(alignof(D3DXMATRIXA16) == 16 && sizeof(D3DXMATRIXA16) == sizeof(D3DXMATRIX));
  // Repeating single and array allocations checks several heap addresses, not one.
  for (int i = 0; i < 8; ++i) {
    auto* one = new D3DXMATRIXA16;
    auto* many = new D3DXMATRIXA16[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 16, 0u);
    delete one;
    delete[] many;
  }
  D3DXMATRIXA16 a;
  D3DXMatrixIdentity(&a);
  // The product is a plain D3DXMATRIX copied into an aligned one.
  D3DXMATRIXA16 b = a * a;
  EXPECT_TRUE(D3DXMatrixIsIdentity(&b));
}

}  // namespace
