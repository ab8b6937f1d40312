// The reorder of each subset: its local adjacency (neighbours in the same subset that share the
// edge the other way round, both ways), then the strip or the vertex-cache order over it.
#include <algorithm>

#include "d3dx/mesh/optimize_internal.h"

namespace zentu {
namespace {

// How often `face` appears among the three neighbours `n`.
DWORD Mentions(const DWORD* n, DWORD face) {
  return (n[0] == face) + (n[1] == face) + (n[2] == face);
}

// Local neighbours of the faces first .. first + count - 1 of `faceOld`, numbered from `first`. A
// neighbour is kept only when the two faces name each other on exactly one edge each and their
// corners agree, which reads the same from either face, so each pair is decided once, by the face
// of the lower source number, for both. `linked` (cleared) receives each face's count of neighbours.
template <class Index>
void LocalAdjacency(const Index* indices, const ReorderInput& in, const DWORD* faceOld, DWORD first,
                    DWORD count, DWORD* local, uint8_t* linked) {
  static constexpr DWORD kNext[3] = {1, 2, 0};
  std::fill(local, local + 3 * size_t(count), kNone);
  for (DWORD i = 0; i < count; ++i) {
    DWORD src = faceOld[first + i];
    const DWORD* mine = in.adjacency + 3 * size_t(src);
    // A face naming one neighbour twice is rare; only then are its mentions counted.
    const bool distinct = mine[0] != mine[1] && mine[1] != mine[2] && mine[0] != mine[2];
    const Index* a = indices + 3 * size_t(src);
    for (DWORD k = 0; k < 3; ++k) {
      DWORD nb = mine[k];
      if (nb >= in.sourceFaces || nb <= src || (!distinct && Mentions(mine, nb) != 1)) continue;
      DWORD g = in.faceNew[nb];
      if (g < first || g - first >= count) continue;  // outside the subset
      const DWORD* theirs = in.adjacency + 3 * size_t(nb);
      // Which of their edges name this face: exactly one must.
      DWORD named = DWORD(theirs[0] == src) | DWORD(theirs[1] == src) << 1 | DWORD(theirs[2] == src) << 2;
      if (named == 0 || (named & (named - 1))) continue;
      DWORD j = named >> 1;
      const Index* b = indices + 3 * size_t(nb);
      if (a[k] == b[kNext[j]] && a[kNext[k]] == b[j]) {
        local[3 * size_t(i) + k] = g - first;
        local[3 * size_t(g - first) + j] = i;
        ++linked[i], ++linked[g - first];
      }
    }
  }
}

}  // namespace

DWORD LargestSubset(const std::vector<D3DXATTRIBUTERANGE>& table) {
  DWORD largest = 0;
  for (const D3DXATTRIBUTERANGE& r : table) largest = r.FaceCount > largest ? r.FaceCount : largest;
  return largest;
}

template <class Index>
void ReorderSubsets(const Index* indices, const ReorderInput& in, DWORD& misses, DWORD* faceOld) {
  DWORD* local = in.local;
  std::vector<DWORD> subsetOld;
  FaceGraph graph;
  MissClock cache;
  graph.Reserve(LargestSubset(*in.table));
  if (in.vertexCache) cache.Reset(in.stamps, in.slots, in.cacheSize);
  int64_t budget = int64_t(in.cacheSize) - int64_t(in.cacheMagic);
  for (const D3DXATTRIBUTERANGE& r : *in.table) {
    if (r.FaceCount == 0) continue;
    LocalAdjacency(indices, in, faceOld, r.FaceStart, r.FaceCount, local, graph.ClearCounts(r.FaceCount));
    graph.Reset(r.FaceCount, local);
    // The order is written over the subset's entries, so it reads them from a copy, unless the
    // subset's faces already lie in order (one attribute id, nothing dropped).
    DWORD* order = faceOld + r.FaceStart;
    SubsetFaces<Index> faces{indices, nullptr, r.FaceStart};
    for (DWORD i = 0; i < r.FaceCount; ++i)
      if (order[i] != r.FaceStart + i) {
        subsetOld.assign(order, order + r.FaceCount);
        faces.source = subsetOld.data();
        break;
      }
    if (in.vertexCache)
      VertexCacheOrder(graph, r.FaceCount, faces, cache, budget, misses, order);
    else
      StripOrder(graph, faces, order);
  }
}

template void ReorderSubsets<WORD>(const WORD*, const ReorderInput&, DWORD&, DWORD*);
template void ReorderSubsets<DWORD>(const DWORD*, const ReorderInput&, DWORD&, DWORD*);

}  // namespace zentu
