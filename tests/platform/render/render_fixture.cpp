// The renderer tests' shared pieces: matrices, a small headless renderer, and comparison with the
// reference images under reference/ (tests/support/reference_image.h holds the tolerance).
#include "tests/platform/render/render_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zentu::test {

// Copies the float's IEEE bit pattern into a DWORD unchanged. Going through memcpy keeps this well
// defined where a pointer cast would break strict aliasing; 1.0f, for example, gives 0x3F800000.
DWORD floatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

D3DMATRIX identity() {
  D3DMATRIX m;
  // All sixteen entries are zeroed first, so only the diagonal needs setting.
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Row-vector convention: the offset sits in the fourth row, so (px, py, pz, 1) × m gives (px + x,
// py + y, pz + z, 1).
D3DMATRIX translation(float x, float y, float z) {
  D3DMATRIX m = identity();
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

// Entry (i, j) is row i of a dotted with column j of b, and r needs no initialising because every
// entry is written. With row vectors, v × (a × b) applies a first and then b.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

// A row vector times this matrix turns by yaw about y first and then by pitch about x. Zero angles
// give cos 1 and sin 0 everywhere, which is the identity.
D3DMATRIX rotationYX(float yaw, float pitch) {
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // Ry × Rx in the row-vector convention.
  D3DMATRIX m = identity();
  m._11 = cy;
  m._12 = sy * sp;
  m._13 = -sy * cp;
  m._22 = cp;
  m._23 = sp;
  m._31 = sy;
  m._32 = -cy * sp;
  m._33 = cy * cp;
  return m;
}

D3DMATRIX perspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  // ys is the cotangent of half the vertical field of view; fovY = π/2 gives ys = 1. xs narrows
  // that by the aspect ratio.
  const float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = xs;
  m._22 = ys;
  // Together with w = z from _34, depth zn maps to 0 and zf to 1 after the divide. At z = zn,
  // zn·zf − zn·zf gives 0; at z = zf, (zf² − zn·zf)/(zf − zn) / zf gives 1.
  m._33 = zf / (zf - zn);
  m._34 = 1.0f;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

void RenderTest::SetUp() {
  RendererConfig config;
  config.width = config.height = kImageSize;
  config.depthStencilFormat = D3DFMT_D24S8;
  renderer = makeGlRenderer(config);
  resetRenderState(state, kImageSize, kImageSize);
  // Colour, depth and stencil start as opaque black, depth 1 and stencil 0, and the pixel check
  // comes after this first clear.
  renderer->clear(state, 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f,
                  0);
  if (!renderer->hasPixels()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
}

Image RenderTest::capture() {
  Image image;
  image.width = image.height = kImageSize;
  // Zero-filled first, so a failed readback yields black pixels rather than stale data. The row
  // pitch is four bytes per pixel.
  image.pixels.assign(static_cast<size_t>(kImageSize) * kImageSize, 0);
  EXPECT_TRUE(renderer->readBackBuffer(image.pixels.data(), kImageSize * 4));
  return image;
}

void RenderTest::clear(D3DCOLOR color) {
  renderer->clear(state, 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.0f, 0);
}

void RenderTest::drawScreen(D3DPRIMITIVETYPE type, const std::vector<ScreenVertex>& vertices,
                            UINT primitives) {
  // The FVF is set on every call because other draws may leave a different format in state. The
  // primitives argument counts primitives, not vertices.
  state.fvf = kScreenFvf;
  renderer->drawPrimitiveUp(state, type, primitives, vertices.data(), sizeof(ScreenVertex));
}

void RenderTest::expectMatchesReference(const Image& image, const std::string& name) {
  expectMatchesReferenceImage(image, name);
}

void expectMatchesReferenceImage(const Image& image, const std::string& name) {
  ExpectMatchesReferenceFile(image, "reference/" + name + ".png", name);
}

void expectColorNear(uint32_t pixel, float r, float g, float b, int tolerance, const char* what) {
  // The order is blue, green, red so that index c matches channel(), where 0 is blue.
  const float want[3] = {b, g, r};
  for (int c = 0; c < 3; ++c) {
    // Each target is clamped to 0–1, scaled and rounded. For example, 0.5 becomes 127.5, which
    // rounds to 128.
    const int expected = static_cast<int>(std::lround(std::fmin(std::fmax(want[c], 0.0f), 1.0f) * 255.0f));
    EXPECT_NEAR(channel(pixel, c), expected, tolerance) << what << ", channel "
                                                        << "bgr"[c];
  }
}

}  // namespace zentu::test
