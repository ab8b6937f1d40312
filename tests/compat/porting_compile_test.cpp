// Written as a ported fixed-function program would be: only the public headers, every helper name
// such programs use, in the forms they use them. That it builds is most of the test; running it
// checks the frame it computes.
#include <zentu/d3dx.h>
#include <zentu/mmsystem.h>

#include <gtest/gtest.h>

namespace {

// The position floats must stay adjacent and in x, y, z order, because BuildFrame builds
// D3DXVECTOR3 values from a pointer to x and reads three floats from there.
struct Vertex {
  FLOAT x, y, z;
  D3DCOLOR diffuse;
};

// One frame's worth of transforms and colours, the way such programs set them up.
struct Frame {
  D3DXMATRIXA16 world, view, projection;
  D3DMATERIAL8 material;
  Vertex triangle[3];
  // The triangle's unit normal dotted with the unit direction from its first corner to the eye;
  // every later addition to it is zero by construction or multiplied by 0.0f.
  FLOAT facing;
};

// Fills frame from timeMs alone; tenths of a second become degrees and the angle repeats every
// 3600 ms.
void BuildFrame(Frame* frame, DWORD timeMs) {
  // Zeroing first makes material.Emissive all zero when it seeds tint below.
  ZeroMemory(frame, sizeof(Frame));
  // (900 % 3600) / 10 = 90 degrees, which D3DXToRadian turns into pi/2.
  const FLOAT angle = D3DXToRadian((timeMs % 3600) / 10.0f);
  D3DXMatrixIdentity(&frame->world);
  D3DXMATRIXA16 spin, lift;
  D3DXMatrixRotationY(&spin, angle);
  D3DXMatrixTranslation(&lift, 0.0f, 1.0f, 0.0f);
  // With row vectors, spin * lift rotates first and then lifts: the product's last row is (0, 1,
  // 0, 1), so _42 is 1, and _11 is cos(pi/2), about 0, at 900 ms.
  frame->world = spin * lift;

  D3DXVECTOR3 eye(0.0f, 3.0f, -5.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&frame->view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&frame->projection, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 100.0f);

  // Each call below overwrites other, so only the last result reaches the identity check; its _11
  // is 2/640, not 1, so the copy from world runs, and nothing in frame reads other.
  D3DXMATRIX other;
  D3DXMatrixLookAtRH(&other, &eye, &at, &up);
  D3DXMatrixPerspectiveLH(&other, 2, 1.5f, 1, 100);
  D3DXMatrixPerspectiveRH(&other, 2, 1.5f, 1, 100);
  D3DXMatrixPerspectiveFovRH(&other, D3DX_PI / 4, 1.0f, 1, 100);
  D3DXMatrixPerspectiveOffCenterLH(&other, -1, 1, -1, 1, 1, 100);
  D3DXMatrixPerspectiveOffCenterRH(&other, -1, 1, -1, 1, 1, 100);
  D3DXMatrixOrthoLH(&other, 640, 480, 0, 1);
  D3DXMatrixOrthoRH(&other, 640, 480, 0, 1);
  D3DXMatrixOrthoOffCenterLH(&other, 0, 640, 480, 0, 0, 1);
  D3DXMatrixOrthoOffCenterRH(&other, 0, 640, 480, 0, 0, 1);
  if (!D3DXMatrixIsIdentity(&other)) CopyMemory(&other, &frame->world, sizeof(D3DXMATRIX));

  // ambient unpacks 0xFF202020 to r = g = b = 0x20/255 with alpha 1.
  D3DXCOLOR diffuse(1.0f, 0.5f, 0.25f, 1.0f), ambient(0xFF202020), tint(frame->material.Emissive);
  // Modulate writes diffuse * ambient over tint, so tint's zero start is discarded; the chain's
  // result ends up only in Specular.
  D3DXColorModulate(&tint, &diffuse, &ambient);
  D3DXColorAdd(&tint, &tint, &ambient);
  D3DXColorSubtract(&tint, &tint, &ambient);
  D3DXColorScale(&tint, &tint, 0.5f);
  D3DXColorLerp(&tint, &tint, &diffuse, 0.5f);
  D3DXColorNegative(&tint, &tint);
  D3DXColorAdjustSaturation(&tint, &tint, 0.5f);
  D3DXColorAdjustContrast(&tint, &tint, 1.5f);
  frame->material.Diffuse = diffuse;
  frame->material.Ambient = ambient;
  frame->material.Specular = D3DXCOLOR(tint + diffuse * 0.5f - ambient / 2.0f);
  // D3DXCOLOR converts to a pointer to its floats and to a D3DCOLORVALUE pointer; channels[0] is
  // diffuse.r, so Power comes out as 1.0.
  const FLOAT* channels = diffuse;
  const D3DCOLORVALUE* value = tint;
  frame->material.Power = channels[0] + value->a * 0.0f;

  frame->triangle[0] = {-1.0f, 0.0f, 0.0f, D3DCOLOR_COLORVALUE(1.0f, 0.0f, 0.0f, 1.0f)};
  frame->triangle[1] = {0.0f, 1.0f, 0.0f, D3DCOLOR_XRGB(0, 255, 0)};
  // Packing diffuse (1, 0.5, 0.25, 1) with round-to-nearest gives 0xFFFF8040.
  frame->triangle[2] = {1.0f, 0.0f, 0.0f, (DWORD)diffuse};
  // FillMemory overwrites the DWORD's first byte; the test expects that to be the low (blue) byte,
  // as on a little-endian machine, leaving 0xFFFF807F.
  FillMemory(&frame->triangle[2].diffuse, 1, 0x7F);

  D3DXVECTOR3 edge1, edge2, normal;
  D3DXVECTOR3 p0(&frame->triangle[0].x), p1(&frame->triangle[1].x), p2(&frame->triangle[2].x);
  D3DXVec3Subtract(&edge1, &p1, &p0);
  D3DXVec3Subtract(&edge2, &p2, &p0);
  // From p0 = (-1, 0, 0), p1 = (0, 1, 0), p2 = (1, 0, 0): edge1 = (1, 1, 0), edge2 = (2, 0, 0),
  // cross (0, 0, -2), normalised to (0, 0, -1).
  D3DXVec3Cross(&normal, &edge1, &edge2);
  D3DXVec3Normalize(&normal, &normal);
  D3DXVECTOR3 toEye;
  // Subtract returns its output pointer, so it nests into an in-place Normalize: eye - p0 = (1, 3,
  // -5), length sqrt(35), giving a dot of 5/sqrt(35).
  D3DXVec3Normalize(&toEye, D3DXVec3Subtract(&toEye, &eye, &p0));
  frame->facing = D3DXVec3Dot(&normal, &toEye);

  D3DXVECTOR3 low, high, mid, sum;
  // low = (-1, 0, 0) and high = (0, 1, 0); the lerp at 0.5 and the halved sum both give (-0.5,
  // 0.5, 0), so the length difference adds zero.
  D3DXVec3Minimize(&low, &p0, &p1);
  D3DXVec3Maximize(&high, &p0, &p1);
  D3DXVec3Lerp(&mid, &low, &high, 0.5f);
  D3DXVec3Scale(&sum, D3DXVec3Add(&sum, &low, &high), 0.5f);
  frame->facing += (D3DXVec3Length(&mid) - D3DXVec3Length(&sum)) + D3DXVec3LengthSq(&mid) * 0.0f;

  // Every result multiplied by 0.0f from here on is finite, so each such term adds exactly zero to
  // facing.
  D3DXVECTOR2 a(1, 0), b(0, 1), c2;
  D3DXVec2Add(&c2, &a, &b);
  D3DXVec2Subtract(&c2, &c2, &b);
  D3DXVec2Minimize(&c2, &c2, &a);
  D3DXVec2Maximize(&c2, &c2, &b);
  D3DXVec2Scale(&c2, &c2, 2);
  D3DXVec2Lerp(&c2, &c2, &a, 0.5f);
  frame->facing +=
      0.0f * (D3DXVec2Length(&c2) + D3DXVec2LengthSq(&c2) + D3DXVec2Dot(&a, &b) + D3DXVec2CCW(&a, &b));

  D3DXVECTOR4 v4(1, 2, 3, 4), w4;
  D3DXVec4Add(&w4, &v4, &v4);
  D3DXVec4Subtract(&w4, &w4, &v4);
  D3DXVec4Minimize(&w4, &w4, &v4);
  D3DXVec4Maximize(&w4, &w4, &v4);
  D3DXVec4Scale(&w4, &w4, 1);
  D3DXVec4Lerp(&w4, &w4, &v4, 0.5f);
  frame->facing += 0.0f * (D3DXVec4Length(&w4) + D3DXVec4LengthSq(&w4) + D3DXVec4Dot(&w4, &v4));

  D3DXQUATERNION q, r;
  D3DXQuaternionIdentity(&q);
  D3DXQuaternionConjugate(&r, &q);
  if (D3DXQuaternionIsIdentity(&r))
    frame->facing +=
        0.0f * (D3DXQuaternionLength(&q) + D3DXQuaternionLengthSq(&q) + D3DXQuaternionDot(&q, &r));

  D3DXPLANE ground;
  D3DXPlaneFromPointNormal(&ground, &at, &up);
  frame->facing += 0.0f * (D3DXPlaneDot(&ground, &v4) + D3DXPlaneDotCoord(&ground, &eye) +
                           D3DXPlaneDotNormal(&ground, &up) + D3DX_1BYPI + D3DXToDegree(angle));

  // Each stack method runs once; the top never feeds frame, and Pop brings the stack back to one
  // entry before Release.
  LPD3DXMATRIXSTACK stack = NULL;
  if (SUCCEEDED(D3DXCreateMatrixStack(0, &stack))) {
    stack->LoadIdentity();
    stack->Push();
    stack->MultMatrix(&frame->world);
    stack->MultMatrixLocal(&frame->world);
    stack->RotateAxis(&up, angle);
    stack->RotateAxisLocal(&up, angle);
    stack->RotateYawPitchRoll(angle, 0, 0);
    stack->RotateYawPitchRollLocal(angle, 0, 0);
    stack->Scale(1, 1, 1);
    stack->ScaleLocal(1, 1, 1);
    stack->Translate(0, 0, 0);
    stack->TranslateLocal(0, 0, 0);
    stack->LoadMatrix(stack->GetTop());
    stack->Pop();
    stack->Release();
  }
}

TEST(PortingCompile, AProgramWrittenForTheDocumentedApiBuildsAndComputesItsFrame) {
  const DWORD start = timeGetTime();
  Frame frame;
  BuildFrame(&frame, 900);  // a quarter turn
  EXPECT_GE(timeGetTime() - start, 0u);

  EXPECT_NEAR(frame.world._11, 0.0f, 1e-6f);
  EXPECT_NEAR(frame.world._42, 1.0f, 1e-6f);
  // The normal (0, 0, -1) against (1, 3, -5)/sqrt(35), as traced in BuildFrame.
  EXPECT_FLOAT_EQ(frame.facing, 5.0f / std::sqrt(35.0f));  // the triangle faces -z, seen from (0, 3, -5)
  EXPECT_EQ(frame.triangle[0].diffuse, 0xFFFF0000u);
  EXPECT_EQ(frame.triangle[2].diffuse & 0xFFFFFF00u, 0xFFFF8000u);
  EXPECT_EQ(frame.triangle[2].diffuse & 0xFFu, 0x7Fu);
  EXPECT_FLOAT_EQ(frame.material.Diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(frame.material.Ambient.r, 0x20 / 255.0f);
  // The A16 member's alignment carries into the enclosing Frame on the stack.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&frame.world) % 16, 0u);
}

}  // namespace
