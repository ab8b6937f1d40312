// What the files of the optimiser share: the plan of the attribute sort, the in-place permutation,
// the face graph of the reordering and the vertex-cache simulation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#if !defined(ZENTU_NO_SIMD) && defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/unset_vector.h"

namespace zentu {

// How the faces and vertices of a mesh move in the first pass (split, compaction, attribute sort).
// Face and vertex maps are whole permutations: dropped faces and vertices go after the kept ones,
// in their old order, so the moves can be applied in place.
struct SortPlan {
  DWORD numFaces = 0;     // source faces
  DWORD numVertices = 0;  // source vertices
  DWORD slots = 0;        // source vertices plus the copies of the split
  DWORD keptFaces = 0;
  DWORD keptVertices = 0;
  std::vector<DWORD> copyOf;                       // slot - numVertices -> the vertex it copies
  std::vector<std::pair<DWORD, DWORD>> overrides;  // corner (3 face + k) -> copy slot, ascending
  UnsetVector<DWORD> faceNew;                      // source face -> new face
  bool vertexOrderWanted = true;                   // set false beforehand: vertexNew is not made
  UnsetVector<DWORD> vertexNew;                    // slot -> new slot; empty: the identity
  bool sorted = false;                             // `table` is the new attribute table
  std::vector<D3DXATTRIBUTERANGE> table;
  DWORD unplacedVertex = kNone;  // the vertex outside its subset's range (D3DXERR_CANNOTATTRSORT)

  DWORD SourceOf(DWORD slot) const { return slot < numVertices ? slot : copyOf[slot - numVertices]; }
};

// Attribute split, compaction and attribute sort over the locked indices. `table` is the mesh's
// valid attribute table or null. Touches nothing of the mesh.
template <class Index>
HRESULT PlanSort(const Index* indices, const DWORD* attributes, DWORD numFaces, DWORD numVertices,
                 const std::vector<D3DXATTRIBUTERANGE>* table, bool attrSort, bool ignoreVerts,
                 SortPlan& plan);

// Moves element i to newPos[i] for every i below count, cycle by cycle; `done` (one bit per
// element, capacity reserved beforehand so that nothing is allocated here) follows the cycles.
template <class Get, class Set>
void PermuteInPlace(DWORD count, const DWORD* newPos, std::vector<bool>& done, Get get, Set set) {
  done.assign(count, false);
  for (DWORD start = 0; start < count; ++start) {
    if (done[start] || newPos[start] == start) continue;
    auto carry = get(start);
    DWORD j = newPos[start];
    while (j != start) {
      auto next = get(j);
      set(j, carry);
      done[j] = true;
      carry = next;
      j = newPos[j];
    }
    set(start, carry);
    done[start] = true;
  }
}

// Faces of one subset with their counts of unvisited neighbours, kept in one stack per count so the
// least connected face is found in constant time (amortised). A face leaves its stack lazily: an
// entry whose face is visited or holds another count is dropped when it comes to the top, which
// keeps the order of linked lists (latest arrival first) without touching a face's list neighbours.
// Faces are numbered from 0 within the subset.
class FaceGraph {
 public:
  // Room for subsets of up to `numFaces` faces.
  void Reserve(DWORD numFaces);
  // Cleared counts of neighbours for `numFaces` faces, for the caller to raise as it links faces.
  uint8_t* ClearCounts(DWORD numFaces) {
    count_.resize(numFaces);
    std::fill(count_.begin(), count_.end(), uint8_t(0));
    return count_.data();
  }
  // `local`: three neighbours per face (kNone for none), symmetric, as ClearCounts' counts tell.
  void Reset(DWORD numFaces, const DWORD* local);
  // The latest arrival among the faces with the fewest unvisited neighbours (0, 1, 2, 3 in that
  // order); kNone when every face is visited.
  DWORD PickStart();
  // Marks the face visited and lowers the counts of its unvisited neighbours; `open` receives
  // Open(face, k) for each edge, which taking the face does not change.
  void Take(DWORD face, DWORD* open) {
    count_[face] |= kVisited;
    for (DWORD k = 0; k < 3; ++k) {
      DWORD g = open[k] = Open(face, k);
      if (g == kNone || Count(g) == 0) continue;
      --count_[g];
      Push(g);
    }
  }
  bool Visited(DWORD face) const { return (count_[face] & kVisited) != 0; }
  DWORD Count(DWORD face) const { return count_[face] & 3; }
  const DWORD* Neighbours(DWORD face) const { return local_ + 3 * size_t(face); }
  // The face across the neighbour's edge when it exists and is unvisited, else kNone.
  DWORD Open(DWORD face, DWORD edge) const {
    DWORD g = local_[3 * size_t(face) + edge];
    return g != kNone && !Visited(g) ? g : kNone;
  }

 private:
  static constexpr uint8_t kVisited = 0x80;
  bool Current(DWORD face, DWORD c) const { return count_[face] == c; }
  // A full stack drops its stale entries, and grows only when that frees less than half of it,
  // so its size stays near its live faces and each entry is looked at a few times at most.
  void Push(DWORD face) {
    UnsetVector<DWORD>& s = stack_[count_[face]];
    if (s.size() == s.capacity()) MakeRoom(count_[face]);
    s.push_back(face);
  }
  [[gnu::noinline, gnu::cold]] void MakeRoom(DWORD c);
  const DWORD* local_ = nullptr;
  UnsetVector<uint8_t> count_;
  UnsetVector<DWORD> stack_[4];  // faces in order of arrival at each count, stale entries included
};

// The faces of one subset as the orders see them: local face i is the mesh's face `Source(i)`.
template <class Index>
struct SubsetFaces {
  const Index* indices = nullptr;
  const DWORD* source = nullptr;  // null: the subset's faces lie in order from `first`
  DWORD first = 0;
  DWORD Source(DWORD face) const { return source ? source[face] : first + face; }
};

// The strip order: `order` receives the mesh's faces (`Source`) in the order they are taken.
template <class Index>
void StripOrder(FaceGraph& graph, const SubsetFaces<Index>& faces, DWORD* order);

// A FIFO vertex cache: a vertex anywhere in it is a hit; a miss replaces the oldest entry.
class CacheSimulator {
 public:
  void Reset(DWORD size);
  // True on a hit. The entries are padded with kNone to a multiple of eight and compared eight at a
  // time.
  bool Lookup(DWORD vertex) {
    const DWORD* entry = fifo_.data();
#if !defined(ZENTU_NO_SIMD) && defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(int(vertex));
    for (size_t block = 0; block < fifo_.size(); block += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + block));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + block + 4));
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(a, v), _mm_cmpeq_epi32(b, v)))) return true;
    }
#else
    for (size_t block = 0; block < fifo_.size(); block += 8) {
      DWORD hit = 0;
      for (size_t i = 0; i < 8; ++i) hit |= DWORD(entry[block + i] == vertex);
      if (hit) return true;
    }
#endif
    if (size_) {
      fifo_[oldest_] = vertex;
      oldest_ = oldest_ + 1 == size_ ? 0 : oldest_ + 1;
    }
    return false;
  }

 private:
  std::vector<DWORD> fifo_;
  DWORD size_ = 0;
  DWORD oldest_ = 0;
};

// The same FIFO kept as the miss count at which each vertex last came in: a vertex is cached while
// fewer than `size` misses followed it, so a lookup costs one comparison however large the cache.
// Vertices are numbered below `numVertices`; misses of other vertices never change whether a vertex
// hits, so no reset is needed between subsets that share no vertex.
class MissClock {
 public:
  // `stamps`: room for numVertices entries, cleared here.
  void Reset(DWORD* stamps, DWORD numVertices, DWORD size) {
    // A cache that holds every vertex never evicts, so it is as large as it needs to be; the clock
    // then stays below numVertices plus the number of lookups.
    size_ = size < numVertices ? size : numVertices;
    clock_ = size_;
    stamp_ = stamps;
    std::fill(stamps, stamps + numVertices, 0);
  }
  bool Lookup(DWORD vertex) {
    if (clock_ - stamp_[vertex] < size_) return true;
    stamp_[vertex] = ++clock_;
    return false;
  }

 private:
  DWORD* stamp_ = nullptr;
  DWORD size_ = 0;
  DWORD clock_ = 0;
};

// The vertex-cache order of one subset, into `order` as StripOrder. `misses` runs on across subsets.
template <class Index>
void VertexCacheOrder(FaceGraph& graph, DWORD numFaces, const SubsetFaces<Index>& faces, MissClock& cache,
                      int64_t budget, DWORD& misses, DWORD* order);

// Misses of a FIFO cache of `size` entries over a triangle list, for tests and benchmarks.
template <class Index>
size_t CountFifoMisses(const Index* indices, size_t numIndices, DWORD size);

// The reorder of every subset before any face moves: `faceOld` (sorted place -> source face) turns
// into the reordered place -> source face, subset by subset. `faceNew` is its inverse as it comes
// in; `indices` are the faces at their source places; `adjacency` is the source adjacency.
struct ReorderInput {
  const DWORD* adjacency = nullptr;
  DWORD sourceFaces = 0;
  const DWORD* faceNew = nullptr;
  DWORD slots = 0;          // vertices the indices may name
  DWORD* local = nullptr;   // room for three entries per face of the largest subset
  DWORD* stamps = nullptr;  // room for `slots` entries, for the vertex cache
  const std::vector<D3DXATTRIBUTERANGE>* table = nullptr;
  bool vertexCache = false;
  DWORD cacheSize = 0;
  DWORD cacheMagic = 0;
};
DWORD LargestSubset(const std::vector<D3DXATTRIBUTERANGE>& table);
template <class Index>
void ReorderSubsets(const Index* indices, const ReorderInput& in, DWORD& misses, DWORD* faceOld);

// The pipeline both entries run on a mesh whose index buffer is locked (`lockedIndices`).
// `vertexSource`/`sourceFvf`: where the vertices come from; `ownVertices`: the mesh's own buffer.
struct OptimizeRequest {
  DWORD flags = 0;
  const DWORD* adjacencyIn = nullptr;
  DWORD* adjacencyOut = nullptr;
  DWORD* faceRemap = nullptr;
  LPD3DXBUFFER* vertexRemap = nullptr;
  IDirect3DVertexBuffer8* vertexSource = nullptr;
  DWORD sourceFvf = 0;
  bool ownVertices = false;
};
HRESULT RunOptimize(Mesh& mesh, const OptimizeRequest& request);

}  // namespace zentu
