// The first pass of the optimiser: vertices shared by faces of several attribute ids are split
// into one copy per id, unused faces and vertices are dropped, and faces and vertices are grouped
// by attribute id (a stable counting sort) into the ranges of a new attribute table.
#include <algorithm>

#include "d3dx/mesh/optimize_internal.h"

namespace zentu {
namespace {

// Whether a face is used: every corner names a vertex. Most meshes use every face, which one scan
// tells, so the many passes below need not look at the corners again.
template <class Index>
class UsedFaces {
 public:
  UsedFaces(const Index* indices, DWORD numFaces, DWORD numVertices) : indices_(indices), n_(numVertices) {
    // The largest index, without an early exit, which compilers turn into vector code.
    Index largest = 0;
    for (size_t i = 0; i < size_t(numFaces) * 3; ++i) largest = indices[i] > largest ? indices[i] : largest;
    all_ = numFaces == 0 || largest < numVertices;
  }
  bool operator()(DWORD face) const { return all_ || Check(face); }

 private:
  bool Check(DWORD face) const {
    const Index* c = indices_ + 3 * size_t(face);
    return c[0] < n_ && c[1] < n_ && c[2] < n_;
  }
  const Index* indices_;
  DWORD n_;
  bool all_ = false;
};

// Visits the corners of the used faces in face order with their slots after the split.
template <class Index, class Visit>
void ForEachCorner(const Index* indices, DWORD numFaces, const UsedFaces<Index>& used, const SortPlan& plan,
                   Visit visit) {
  size_t next = 0;
  for (DWORD f = 0; f < numFaces; ++f) {
    if (!used(f)) continue;
    for (DWORD k = 0; k < 3; ++k) {
      size_t corner = 3 * size_t(f) + k;
      DWORD slot = indices[corner];
      if (next < plan.overrides.size() && plan.overrides[next].first == corner)
        slot = plan.overrides[next++].second;
      visit(f, slot);
    }
  }
}

// The copies of each vertex: up to kChained on a chain from the vertex, the rest (a vertex that many
// attribute ids share) in a map, so no lookup walks far and the common case allocates little.
class CopyTable {
 public:
  explicit CopyTable(DWORD numVertices) : base_(numVertices), first_(numVertices, kNone) {}

  // The attribute id of copy `c` (slot base + c).
  DWORD IdOf(DWORD c) const { return id_[c]; }
  // The slot of the copy of `v` for `id`; `made` when it is new (the next slot).
  DWORD Find(DWORD v, DWORD id, bool& made) {
    DWORD length = 0;
    for (DWORD c = first_[v]; c != kNone; c = next_[c], ++length)
      if (id_[c] == id) return base_ + c;
    const DWORD fresh = base_ + DWORD(id_.size());
    made = true;
    if (length < kChained) {
      next_.push_back(first_[v]);
      first_[v] = DWORD(id_.size());
      id_.push_back(id);
      return fresh;
    }
    auto found = rest_.try_emplace((uint64_t(v) << 32) | id, fresh);
    made = found.second;
    if (made) next_.push_back(kNone), id_.push_back(id);
    return found.first->second;
  }

 private:
  static constexpr DWORD kChained = 8;
  DWORD base_;
  std::vector<DWORD> first_;  // vertex -> its latest chained copy
  std::vector<DWORD> next_;   // copy -> the copy chained before it
  std::vector<DWORD> id_;     // copy -> its attribute id
  std::unordered_map<uint64_t, DWORD> rest_;
};

// Each vertex belongs to the first attribute id that reaches it; other ids get a copy each.
// Returns false (with the vertex) when a copy is needed but vertices may not move. When the faces
// hold more than one id, `slotId` receives the id of every slot (kNone for an unused vertex): the id
// of the first kept face to use it.
template <class Index>
bool Split(const Index* indices, const DWORD* attributes, const UsedFaces<Index>& used, bool ignoreVerts,
           SortPlan& plan, std::vector<DWORD>& slotId) {
  const DWORD n = plan.numVertices;
  DWORD f0 = 0;
  while (f0 < plan.numFaces && !used(f0)) ++f0;
  if (f0 == plan.numFaces || std::all_of(attributes + f0, attributes + plan.numFaces,
                                         [&](DWORD id) { return id == attributes[f0]; }))
    return true;  // one id: nothing to split
  // Owners first, which counts the corners that need a copy, so the overrides are sized once, and
  // marks them, so that only they are visited again.
  std::vector<DWORD> owner(n, kNone);
  std::vector<uint64_t> marked((3 * size_t(plan.numFaces) + 63) / 64, 0);
  size_t foreign = 0;
  for (DWORD f = f0; f < plan.numFaces; ++f) {
    if (!used(f)) continue;
    DWORD id = attributes[f];
    for (DWORD k = 0; k < 3; ++k) {
      DWORD v = indices[3 * size_t(f) + k];
      if (owner[v] == kNone) owner[v] = id;
      if (owner[v] == id) continue;
      if (ignoreVerts) {
        plan.unplacedVertex = v;
        return false;
      }
      const size_t corner = 3 * size_t(f) + k;
      marked[corner / 64] |= uint64_t(1) << (corner % 64);
      ++foreign;
    }
  }
  if (foreign == 0) {
    slotId.swap(owner);
    return true;
  }
  plan.overrides.resize(foreign);
  CopyTable copies(n);
  size_t at = 0;
  for (size_t word = 0; word < marked.size(); ++word)
    for (uint64_t bits = marked[word]; bits; bits &= bits - 1) {
      const DWORD corner = DWORD(64 * word + DWORD(__builtin_ctzll(bits)));
      const DWORD v = indices[corner];
      bool made = false;
      DWORD slot = copies.Find(v, attributes[corner / 3], made);
      if (made) plan.copyOf.push_back(v);
      plan.overrides[at++] = {corner, slot};
    }
  std::vector<uint64_t>().swap(marked);
  owner.resize(n + plan.copyOf.size());
  for (size_t c = 0; c < plan.copyOf.size(); ++c) owner[n + c] = copies.IdOf(DWORD(c));
  slotId.swap(owner);
  return true;
}

// The subset ids: the old table's first (vertices staying put keep its ranges), then the others
// ascending.
std::vector<DWORD> SubsetIds(const std::vector<DWORD>& keptIds,
                             const std::vector<D3DXATTRIBUTERANGE>* table) {
  std::vector<DWORD> ids;
  if (table)
    for (const D3DXATTRIBUTERANGE& r : *table)
      if (std::find(ids.begin(), ids.end(), r.AttribId) == ids.end()) ids.push_back(r.AttribId);
  size_t fromTable = ids.size();
  for (DWORD id : keptIds)
    if (std::find(ids.begin(), ids.begin() + fromTable, id) == ids.begin() + fromTable) ids.push_back(id);
  return ids;
}

}  // namespace

template <class Index>
HRESULT PlanSort(const Index* indices, const DWORD* attributes, DWORD numFaces, DWORD numVertices,
                 const std::vector<D3DXATTRIBUTERANGE>* table, bool attrSort, bool ignoreVerts,
                 SortPlan& plan) {
  plan.numFaces = numFaces;
  plan.numVertices = numVertices;
  const UsedFaces<Index> used(indices, numFaces, numVertices);
  std::vector<DWORD> slotId;
  if (attrSort && !Split(indices, attributes, used, ignoreVerts, plan, slotId)) return D3DXERR_CANNOTATTRSORT;
  plan.slots = numVertices + DWORD(plan.copyOf.size());

  // Subsets (one when not sorting) and the subset of each vertex: the first kept face to use it.
  std::vector<DWORD> ids;
  std::vector<std::pair<DWORD, DWORD>> subsetOfId;  // (id, subset), by id
  std::vector<DWORD> subsetOfSmallId;               // id -> subset, when every id is small
  DWORD lastId = 0, lastSubset = 0;
  bool cached = false;
  auto subsetOfIdValue = [&](DWORD id) {
    if (!subsetOfSmallId.empty()) return subsetOfSmallId[id];
    if (!cached || id != lastId) {
      auto at = std::lower_bound(subsetOfId.begin(), subsetOfId.end(), std::make_pair(id, DWORD(0)));
      lastId = id, lastSubset = at->second, cached = true;
    }
    return lastSubset;
  };
  auto subsetOf = [&](DWORD face) { return attrSort ? subsetOfIdValue(attributes[face]) : DWORD(0); };
  constexpr DWORD kSmallIds = 4096;
  std::vector<DWORD> facesOfSmallId(attrSort ? kSmallIds : 0, 0);
  bool smallIdsOnly = true;
  if (attrSort) {
    // Runs of one id count once, and the list is boiled down whenever it doubles, so ids that
    // alternate face by face do not pile up.
    std::vector<DWORD> keptIds;
    auto boilDown = [&] {
      std::sort(keptIds.begin(), keptIds.end());
      keptIds.erase(std::unique(keptIds.begin(), keptIds.end()), keptIds.end());
    };
    // An id already listed is mostly caught by a small table of the latest id per low bits; each
    // slot starts with an id that cannot map to it. Faces of small ids are counted on the way.
    DWORD recent[64];
    for (DWORD i = 0; i < 64; ++i) recent[i] = i + 1;
    size_t limit = 64;
    for (DWORD f = 0; f < numFaces; ++f) {
      if (!used(f)) continue;
      if (attributes[f] < kSmallIds)
        ++facesOfSmallId[attributes[f]];
      else
        smallIdsOnly = false;
      DWORD& last = recent[attributes[f] & 63];
      if (last == attributes[f]) continue;
      last = attributes[f];
      keptIds.push_back(attributes[f]);
      if (keptIds.size() >= limit) boilDown(), limit = 2 * keptIds.size() + 64;
    }
    boilDown();
    ids = SubsetIds(keptIds, ignoreVerts ? table : nullptr);
    for (DWORD s = 0; s < ids.size(); ++s) subsetOfId.emplace_back(ids[s], s);
    std::sort(subsetOfId.begin(), subsetOfId.end());
    if (!subsetOfId.empty() && subsetOfId.back().first < kSmallIds) {
      subsetOfSmallId.assign(subsetOfId.back().first + 1, kNone);
      for (const auto& e : subsetOfId) subsetOfSmallId[e.first] = e.second;
    }
  } else {
    ids.push_back(0);
  }
  size_t numSubsets = ids.size();
  std::vector<DWORD> faceCount(numSubsets, 0), vertexCount(numSubsets, 0);
  if (attrSort && smallIdsOnly) {
    for (size_t s = 0; s < numSubsets; ++s) faceCount[s] = ids[s] < kSmallIds ? facesOfSmallId[ids[s]] : 0;
  } else {
    for (DWORD f = 0; f < numFaces; ++f)
      if (used(f)) ++faceCount[subsetOf(f)];
  }
  std::vector<DWORD> vertexSubset;
  if (!slotId.empty()) {
    // The split knows each slot's id already.
    vertexSubset.swap(slotId);
    for (DWORD& s : vertexSubset)
      if (s != kNone) s = subsetOfIdValue(s), ++vertexCount[s];
  } else {
    vertexSubset.assign(plan.slots, kNone);
    ForEachCorner(indices, numFaces, used, plan, [&](DWORD f, DWORD slot) {
      if (vertexSubset[slot] != kNone) return;
      vertexSubset[slot] = subsetOf(f);
      ++vertexCount[vertexSubset[slot]];
    });
  }

  // Ranges: running sums, or the old table's vertex ranges when vertices stay put.
  std::vector<DWORD> faceStart(numSubsets), vertexStart(numSubsets);
  DWORD faces = 0, vertices = 0;
  for (size_t s = 0; s < numSubsets; ++s) {
    faceStart[s] = faces;
    vertexStart[s] = vertices;
    faces += faceCount[s];
    vertices += vertexCount[s];
  }
  plan.keptFaces = faces;
  plan.keptVertices = ignoreVerts ? numVertices : vertices;
  if (attrSort) {
    plan.sorted = true;
    plan.table.resize(numSubsets);
    for (size_t s = 0; s < numSubsets; ++s) {
      D3DXATTRIBUTERANGE& r = plan.table[s];
      r = {ids[s], faceStart[s], faceCount[s], vertexStart[s], vertexCount[s]};
      if (ignoreVerts && table)
        for (const D3DXATTRIBUTERANGE& old : *table)
          if (old.AttribId == ids[s]) {
            r.VertexStart = old.VertexStart, r.VertexCount = old.VertexCount;
            break;
          }
    }
  }

  // Faces: kept ones to their subset's range in their old order, dropped ones after them.
  plan.faceNew.resize(numFaces);
  std::vector<DWORD> cursor(faceStart);
  DWORD dropped = faces;
  for (DWORD f = 0; f < numFaces; ++f) plan.faceNew[f] = used(f) ? cursor[subsetOf(f)]++ : dropped++;

  // Vertices: identity when they may not move, as long as each lies in its subset's range.
  if (ignoreVerts) {
    if (attrSort)
      for (DWORD v = 0; v < plan.slots; ++v) {
        DWORD s = vertexSubset[v];
        if (s == kNone) continue;
        const D3DXATTRIBUTERANGE& r = plan.table[s];
        if (v < r.VertexStart || v - r.VertexStart >= r.VertexCount) {
          plan.unplacedVertex = v;
          return D3DXERR_CANNOTATTRSORT;
        }
      }
    return D3D_OK;
  }
  if (!plan.vertexOrderWanted) return D3D_OK;
  plan.vertexNew.resize(plan.slots);
  cursor = vertexStart;
  dropped = vertices;
  for (DWORD v = 0; v < plan.slots; ++v)
    plan.vertexNew[v] = vertexSubset[v] == kNone ? dropped++ : cursor[vertexSubset[v]]++;
  return D3D_OK;
}

template HRESULT PlanSort<WORD>(const WORD*, const DWORD*, DWORD, DWORD,
                                const std::vector<D3DXATTRIBUTERANGE>*, bool, bool, SortPlan&);
template HRESULT PlanSort<DWORD>(const DWORD*, const DWORD*, DWORD, DWORD,
                                 const std::vector<D3DXATTRIBUTERANGE>*, bool, bool, SortPlan&);

}  // namespace zentu
