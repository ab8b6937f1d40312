// The face graph of one subset and the strip order over it: start at a least connected face, then
// step to the unvisited neighbour with the fewest unvisited neighbours of its own, so runs of
// neighbouring faces grow long and few faces are left stranded.
#include "d3dx/mesh/optimize_internal.h"

namespace zentu {

void FaceGraph::Reserve(DWORD numFaces) {
  count_.reserve(numFaces);
  prev_.reserve(numFaces);
  next_.reserve(numFaces);
}

void FaceGraph::Reset(DWORD numFaces, const DWORD* local) {
  local_ = local;
  count_.assign(numFaces, 0);
  prev_.resize(numFaces);
  next_.resize(numFaces);
  for (DWORD& h : head_) h = kNone;
  // Pushed from the last face down, so each list starts in face order.
  for (DWORD f = numFaces; f-- > 0;) {
    const DWORD* n = Neighbours(f);
    count_[f] = uint8_t((n[0] != kNone) + (n[1] != kNone) + (n[2] != kNone));
    PushFront(f);
  }
}

void FaceGraph::Unlink(DWORD face) {
  DWORD c = Count(face);
  if (prev_[face] != kNone)
    next_[prev_[face]] = next_[face];
  else
    head_[c] = next_[face];
  if (next_[face] != kNone) prev_[next_[face]] = prev_[face];
}

void FaceGraph::PushFront(DWORD face) {
  DWORD c = Count(face);
  prev_[face] = kNone;
  next_[face] = head_[c];
  if (head_[c] != kNone) prev_[head_[c]] = face;
  head_[c] = face;
}

DWORD FaceGraph::PickStart() const {
  for (DWORD h : head_)
    if (h != kNone) return h;
  return kNone;
}

void FaceGraph::Take(DWORD face) {
  Unlink(face);
  count_[face] |= kVisited;
  for (DWORD k = 0; k < 3; ++k) {
    DWORD g = Open(face, k);
    if (g == kNone || Count(g) == 0) continue;
    Unlink(g);
    --count_[g];
    PushFront(g);
  }
}

void StripOrder(FaceGraph& graph, DWORD* position) {
  DWORD taken = 0;
  for (DWORD face = graph.PickStart(); face != kNone; face = graph.PickStart()) {
    while (face != kNone) {
      graph.Take(face);
      position[face] = taken++;
      // Fewest unvisited neighbours first, then the one whose least connected neighbour has the
      // fewest, then the lower edge.
      DWORD best = kNone, bestCount = 0, bestInner = 0;
      for (DWORD k = 0; k < 3; ++k) {
        DWORD g = graph.Open(face, k);
        if (g == kNone) continue;
        DWORD inner = kNone;
        for (DWORD j = 0; j < 3; ++j) {
          DWORD h = graph.Open(g, j);
          if (h != kNone && graph.Count(h) < inner) inner = graph.Count(h);
        }
        if (inner == kNone) inner = 0;
        if (best == kNone || graph.Count(g) < bestCount || (graph.Count(g) == bestCount && inner < bestInner))
          best = g, bestCount = graph.Count(g), bestInner = inner;
      }
      face = best;
    }
  }
}

}  // namespace zentu
