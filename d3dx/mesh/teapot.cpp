// A teapot of our own: body and lid lathed around y from one profile, the spout and the handle
// capped circles swept along curves in the z = 0 plane, each piece a closed surface.
#include <vector>

#include "d3dx/mesh/shape.h"
#include "platform/system/no_throw.h"

using namespace zentu;

namespace {

constexpr UINT kAround = 24;  // segments around the lathe and around each tube

struct Point2 {
  float x, y;
};

// Bottom pole to knob tip, (radius, height).
constexpr Point2 kProfile[] = {
    {0, -0.75f},    {0.3f, -0.75f}, {0.55f, -0.74f}, {0.75f, -0.69f}, {0.9f, -0.57f}, {0.99f, -0.4f},
    {1.03f, -0.2f}, {1.02f, 0.0f},  {0.96f, 0.18f},  {0.87f, 0.32f},  {0.77f, 0.42f}, {0.72f, 0.46f},
    {0.66f, 0.5f},  {0.52f, 0.58f}, {0.34f, 0.64f},  {0.16f, 0.68f},  {0.1f, 0.72f},  {0.12f, 0.78f},
    {0.17f, 0.83f}, {0.13f, 0.88f}, {0, 0.9f}};

void Lathe(Shape& shape) {
  const UINT count = sizeof kProfile / sizeof kProfile[0];
  const DWORD bottom = shape.Add(0, kProfile[0].y, 0, 0, -1, 0);
  for (UINT i = 1; i + 1 < count; ++i) {
    // Profile normal from the neighbours' chord: outward and across the tangent.
    float nr = kProfile[i + 1].y - kProfile[i - 1].y, ny = -(kProfile[i + 1].x - kProfile[i - 1].x);
    const float length = std::sqrt(nr * nr + ny * ny);
    nr /= length;
    ny /= length;
    for (UINT j = 0; j < kAround; ++j) {
      const float a = 2 * kShapePi * float(j) / float(kAround);
      const float c = std::cos(a), s = std::sin(a);
      shape.Add(kProfile[i].x * c, kProfile[i].y, kProfile[i].x * s, nr * c, ny, nr * s);
    }
  }
  const DWORD top = shape.Add(0, kProfile[count - 1].y, 0, 0, 1, 0);
  const UINT rings = count - 2;
  auto at = [&](UINT ring, UINT j) { return bottom + 1 + ring * kAround + j % kAround; };
  for (UINT j = 0; j < kAround; ++j) shape.Triangle(bottom, at(0, j), at(0, j + 1));
  for (UINT i = 0; i + 1 < rings; ++i)
    for (UINT j = 0; j < kAround; ++j) shape.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
  for (UINT j = 0; j < kAround; ++j) shape.Triangle(top, at(rings - 1, j), at(rings - 1, j + 1));
}

// A tube of circles around `path` (radius per point), closed by a flat cap at each end.
void Tube(Shape& shape, const std::vector<Point2>& path, const std::vector<float>& radius) {
  const UINT count = UINT(path.size());
  auto tangent = [&](UINT i) {
    const Point2 a = path[i == 0 ? 0 : i - 1], b = path[i + 1 == count ? i : i + 1];
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    return Point2{dx / length, dy / length};
  };
  auto circle = [&](UINT i, float j) {
    const Point2 t = tangent(i);
    const Point2 n = {t.y, -t.x};  // in the plane, across the path; the other axis is z
    const float a = 2 * kShapePi * j / float(kAround);
    const float c = std::cos(a), s = std::sin(a);
    return ShapeVertex{
        path[i].x + radius[i] * c * n.x, path[i].y + radius[i] * c * n.y, radius[i] * s, c * n.x, c * n.y, s};
  };
  const DWORD first = DWORD(shape.vertices.size());
  for (UINT i = 0; i < count; ++i)
    for (UINT j = 0; j < kAround; ++j) {
      const ShapeVertex v = circle(i, float(j));
      shape.Add(v.x, v.y, v.z, v.nx, v.ny, v.nz);
    }
  auto at = [&](UINT ring, UINT j) { return first + ring * kAround + j % kAround; };
  for (UINT i = 0; i + 1 < count; ++i)
    for (UINT j = 0; j < kAround; ++j) shape.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
  // Flat caps: the end circles again, with the cap's normal, fanned from the path's end.
  for (UINT end = 0; end < 2; ++end) {
    const UINT i = end == 0 ? 0 : count - 1;
    const Point2 t = tangent(i);
    const float sign = end == 0 ? -1.0f : 1.0f;
    const DWORD centre = shape.Add(path[i].x, path[i].y, 0, sign * t.x, sign * t.y, 0);
    for (UINT j = 0; j < kAround; ++j) {
      const ShapeVertex v = circle(i, float(j));
      shape.Add(v.x, v.y, v.z, sign * t.x, sign * t.y, 0);
    }
    for (UINT j = 0; j < kAround; ++j) shape.Triangle(centre, centre + 1 + j, centre + 1 + (j + 1) % kAround);
  }
}

// The spout rises from inside the body along a quadratic curve, narrowing to its tip.
void Spout(Shape& shape) {
  const Point2 p0 = {0.7f, -0.35f}, p1 = {1.4f, -0.3f}, p2 = {1.65f, 0.5f};
  std::vector<Point2> path;
  std::vector<float> radius;
  const UINT steps = 12;
  for (UINT i = 0; i <= steps; ++i) {
    const float t = float(i) / float(steps), u = 1 - t;
    path.push_back(
        {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    radius.push_back(0.2f - 0.11f * t);
  }
  Tube(shape, path, radius);
}

// The handle: half an ellipse behind the body, both ends buried in it.
void Handle(Shape& shape) {
  std::vector<Point2> path;
  std::vector<float> radius;
  const UINT steps = 16;
  for (UINT i = 0; i <= steps; ++i) {
    const float a = kShapePi * (float(i) / float(steps) - 0.5f);
    path.push_back({-0.85f - 0.55f * std::cos(a), -0.05f + 0.4f * std::sin(a)});
    radius.push_back(0.08f);
  }
  Tube(shape, path, radius);
}

}  // namespace

HRESULT D3DXCreateTeapot(LPDIRECT3DDEVICE8 pDevice, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) try {
  if (!pDevice || !ppMesh) return D3DERR_INVALIDCALL;
  return BuildShape(pDevice, ppMesh, ppAdjacency, [](Shape& shape) {
    Lathe(shape);
    Spout(shape);
    Handle(shape);
  });
} catch (...) {
  return zentu::ResultOfException();
}
