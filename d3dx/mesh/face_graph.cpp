// The face graph of one subset and the strip order over it: start at a least connected face, then
// step to the unvisited neighbour with the fewest unvisited neighbours of its own, so runs of
// neighbouring faces grow long and few faces are left stranded.
#include <algorithm>

#include "d3dx/mesh/optimize_internal.h"

namespace zentu {

void FaceGraph::Reserve(DWORD numFaces) {
  count_.reserve(numFaces);
}

void FaceGraph::Reset(DWORD numFaces, const DWORD* local) {
  local_ = local;
  DWORD sizes[4] = {};
  for (DWORD f = 0; f < numFaces; ++f) ++sizes[count_[f]];
  DWORD* top[4];
  for (DWORD c = 0; c < 4; ++c) {
    stack_[c].clear();
    stack_[c].resize(sizes[c]);
    top[c] = stack_[c].data();
  }
  // From the last face down, so each stack's top is its first face; every stack is sized to fit.
  for (DWORD f = numFaces; f-- > 0;) *top[count_[f]]++ = f;
}

void FaceGraph::MakeRoom(DWORD c) {
  UnsetVector<DWORD>& s = stack_[c];
  s.erase(std::remove_if(s.begin(), s.end(), [&](DWORD f) { return !Current(f, c); }), s.end());
  if (s.size() > s.capacity() / 2) s.reserve(2 * s.capacity() + 64);
}

DWORD FaceGraph::PickStart() {
  for (DWORD c = 0; c < 4; ++c) {
    UnsetVector<DWORD>& s = stack_[c];
    // A face never comes back to a count it left, so a stale entry can go for good.
    while (!s.empty() && !Current(s.back(), c)) s.pop_back();
    if (!s.empty()) return s.back();
  }
  return kNone;
}

template <class Index>
void StripOrder(FaceGraph& graph, const SubsetFaces<Index>& faces, DWORD* order) {
  DWORD taken = 0;
  for (DWORD face = graph.PickStart(); face != kNone; face = graph.PickStart()) {
    while (face != kNone) {
      DWORD open[3];
      graph.Take(face, open);
      order[taken++] = faces.Source(face);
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

template void StripOrder<WORD>(FaceGraph&, const SubsetFaces<WORD>&, DWORD*);
template void StripOrder<DWORD>(FaceGraph&, const SubsetFaces<DWORD>&, DWORD*);

}  // namespace zentu
