// Point representatives from adjacency: every vertex gets the representative shared by all vertices
// that meet at one point of a connected surface, found by walking the fan of faces around it,
// forwards and, at an open edge, backwards. Where two faces meet along more than one edge (a face
// and its reverse, as double-sided models have), the walk re-enters by the edge that mirrors the one
// it left through, so a representative always sits at its vertex's point.
#include <algorithm>

#include "d3dx/mesh/mesh_internal.h"

namespace zentu {

HRESULT PointRepsFromAdjacency(const FaceList& faces, const FaceOrder& order, const DWORD* adjacency,
                               const Positions* positions, DWORD* reps) {
  DWORD numFaces = faces.numFaces, numVertices = faces.numVertices;
  std::fill(reps, reps + numVertices, kNone);
  auto neighbour = [&](DWORD f, DWORD edge) {
    DWORD g = adjacency[3 * f + edge];
    return g < numFaces && faces.Used(g) ? g : kNone;
  };
  auto samePoint = [&](DWORD a, DWORD b) {
    if (a == b) return true;
    if (!positions) return false;
    Vec3 p = positions->at(a), q = positions->at(b);
    return p.x == q.x && p.y == q.y && p.z == q.z;
  };
  // The edge of `g` that leads back to `from`, or kNone. Of several, the one that runs opposite to
  // `from`'s edge `left` (same points, other direction); else the first.
  auto edgeBack = [&](DWORD g, DWORD from, DWORD left) {
    DWORD first = kNone, candidates = 0;
    for (DWORD e = 0; e < 3; ++e)
      if (adjacency[3 * g + e] == from && candidates++ == 0) first = e;
    if (candidates < 2) return first;
    const DWORD* a = faces.Face(from);
    const DWORD* b = faces.Face(g);
    DWORD start = a[left], end = a[(left + 1) % 3];
    for (DWORD e = 0; e < 3; ++e)
      if (adjacency[3 * g + e] == from && b[e] == end && b[(e + 1) % 3] == start) return e;
    for (DWORD e = 0; e < 3; ++e)
      if (adjacency[3 * g + e] == from && samePoint(b[e], end) && samePoint(b[(e + 1) % 3], start)) return e;
    return first;
  };

  HRESULT hr = D3D_OK;
  order.ForEach(numFaces, [&](DWORD start) {
    if (FAILED(hr) || !faces.Used(start)) return;
    for (DWORD corner = 0; corner < 3; ++corner) {
      DWORD v = faces.Face(start)[corner];
      if (reps[v] != kNone) continue;
      reps[v] = v;
      DWORD walked = 1;
      bool closed = false;
      // Forwards: leave by the edge that starts at v's corner; v is at the end of the way back.
      for (DWORD face = start, at = corner;;) {
        DWORD g = neighbour(face, at);
        if (g == kNone) break;
        if (g == start) {
          closed = true;
          break;
        }
        DWORD back = edgeBack(g, face, at);
        if (back == kNone) break;
        if (++walked > kMaxFanWalk) {
          hr = D3DXERR_INVALIDMESH;
          return;
        }
        at = (back + 1) % 3;
        reps[faces.Face(g)[at]] = v;
        face = g;
      }
      if (closed) continue;
      // Backwards: leave by the edge that ends at v's corner; v is at the start of the way back.
      for (DWORD face = start, at = corner;;) {
        DWORD g = neighbour(face, (at + 2) % 3);
        if (g == kNone || g == start) break;
        DWORD back = edgeBack(g, face, (at + 2) % 3);
        if (back == kNone) break;
        if (++walked > kMaxFanWalk) {
          hr = D3DXERR_INVALIDMESH;
          return;
        }
        at = back;
        reps[faces.Face(g)[at]] = v;
        face = g;
      }
    }
  });
  if (FAILED(hr)) return hr;
  for (DWORD i = 0; i < numVertices; ++i)
    if (reps[i] == kNone) reps[i] = i;
  return D3D_OK;
}

}  // namespace zentu
