// The vertex-cache order of one subset: walk strips of neighbouring faces through a simulated FIFO
// cache, remember one side branch, and jump to it when the run ahead would push the misses since
// the branch past the cache's budget, so the branch's vertices are still cached when it is drawn.
#include "d3dx/mesh/optimize_internal.h"

namespace zentu {

void CacheSimulator::Reset(DWORD size) {
  fifo_.assign((size_t(size) + 7) / 8 * 8, kNone);
  size_ = size;
  oldest_ = 0;
}

namespace {

// A face entered at one of its edges.
struct Position {
  DWORD face = kNone;
  DWORD edge = 0;
};

// `g`, the face across an edge of `from`, entered at its edge back to `from`; none for kNone.
Position Entered(const FaceGraph& graph, DWORD g, DWORD from) {
  if (g == kNone) return {};
  const DWORD* back = graph.Neighbours(g);
  for (DWORD j = 0; j < 3; ++j)
    if (back[j] == from) return {g, j};
  return {};
}

// The face across `face`'s edge (edge + offset) mod 3, entered at its edge back to `face`; none
// when that face is missing or visited.
Position Across(const FaceGraph& graph, Position p, DWORD offset) {
  return Entered(graph, graph.Open(p.face, (p.edge + offset) % 3), p.face);
}

}  // namespace

template <class Index>
void VertexCacheOrder(FaceGraph& graph, DWORD numFaces, const SubsetFaces<Index>& faces, MissClock& cache,
                      int64_t budget, DWORD& misses, DWORD* order) {
  enum class Step { Start, Check, Take };
  DWORD taken = 0;
  Position pos, branch;
  Step step = Step::Start;
  while (true) {
    if (step == Step::Start) {
      DWORD f = graph.PickStart();
      if (f == kNone) return;
      pos = {f, graph.Open(f, 0) != kNone ? 1u : graph.Open(f, 1) != kNone ? 2u : 0u};
      step = Step::Check;
    }
    if (step == Step::Check) {
      if (branch.face != kNone) {
        // The run ahead: this face and the unvisited faces straight on from it (a closed ring
        // counts once). Only whether it passes the budget matters, so the walk stops there.
        const int64_t limit = budget - int64_t(misses) + 1;
        int64_t run = 1;
        Position p = pos;
        for (DWORD steps = 0; steps < numFaces - taken && run <= limit; ++steps) {
          p = Across(graph, p, 2);
          if (p.face == kNone || p.face == pos.face) break;
          ++run;
        }
        if (run > limit) {
          if (!graph.Visited(branch.face)) pos = branch;
          branch = {};
        }
      }
    }
    DWORD open[3];
    graph.Take(pos.face, open);
    const DWORD source = faces.Source(pos.face);
    order[taken++] = source;
    const Index* c = faces.indices + 3 * size_t(source);
    for (DWORD k = 0; k < 3; ++k)
      if (!cache.Lookup(c[k])) ++misses;
    static constexpr DWORD kAhead[3] = {2, 0, 1}, kAside[3] = {1, 2, 0};  // (edge + 2) and (edge + 1) mod 3
    Position ahead = Entered(graph, open[kAhead[pos.edge]], pos.face);
    Position aside = Entered(graph, open[kAside[pos.edge]], pos.face);
    if (ahead.face != kNone) {
      if (aside.face != kNone && branch.face == kNone) branch = aside, misses = 0;
      pos = ahead;
      step = Step::Take;
    } else if (aside.face != kNone) {
      pos = aside;
      step = Step::Check;
    } else if (branch.face != kNone && !graph.Visited(branch.face)) {
      pos = branch;
      branch = {};
      step = Step::Take;
    } else {
      branch = {};
      step = Step::Start;
    }
  }
}

template <class Index>
size_t CountFifoMisses(const Index* indices, size_t numIndices, DWORD size) {
  CacheSimulator cache;
  cache.Reset(size);
  size_t misses = 0;
  for (size_t i = 0; i < numIndices; ++i)
    if (!cache.Lookup(indices[i])) ++misses;
  return misses;
}

template void VertexCacheOrder<WORD>(FaceGraph&, DWORD, const SubsetFaces<WORD>&, MissClock&, int64_t, DWORD&,
                                     DWORD*);
template void VertexCacheOrder<DWORD>(FaceGraph&, DWORD, const SubsetFaces<DWORD>&, MissClock&, int64_t,
                                      DWORD&, DWORD*);
template size_t CountFifoMisses<WORD>(const WORD*, size_t, DWORD);
template size_t CountFifoMisses<DWORD>(const DWORD*, size_t, DWORD);

}  // namespace zentu
