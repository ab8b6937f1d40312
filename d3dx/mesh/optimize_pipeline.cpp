// The optimiser's common pipeline on a mesh whose index buffer is locked: plan the split,
// compaction and attribute sort, reorder each subset, move the faces once (numbering the vertices
// as the reordered faces first use them), rebuild the vertices and hand out how faces and vertices
// moved. A failure puts faces and indices back, so the mesh is left as it was.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "d3dx/math/services.h"
#include "d3dx/mesh/optimize_internal.h"

namespace zentu {
namespace {

constexpr DWORD kReorderFlags = D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER;

// Moves vertex i to newPos[i]: through a copy of the vertices when the memory is there (the copies
// are independent of each other), else in place along the cycles, `carry` holding two vertices.
void PermuteVertices(BYTE* data, UINT size, DWORD count, const DWORD* newPos, std::vector<bool>& done,
                     BYTE* carry) {
  std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[size_t(count) * size]);
  if (copy) {
    std::memcpy(copy.get(), data, size_t(count) * size);
    for (DWORD i = 0; i < count; ++i)
      std::memcpy(data + size_t(newPos[i]) * size, copy.get() + size_t(i) * size, size);
    return;
  }
  done.assign(count, false);
  BYTE* held = carry;
  BYTE* next = carry + size;
  for (DWORD start = 0; start < count; ++start) {
    if (done[start] || newPos[start] == start) continue;
    std::memcpy(held, data + size_t(start) * size, size);
    for (DWORD j = newPos[start]; j != start; j = newPos[j]) {
      std::memcpy(next, data + size_t(j) * size, size);
      std::memcpy(data + size_t(j) * size, held, size);
      done[j] = true;
      std::swap(held, next);
    }
    std::memcpy(data + size_t(start) * size, held, size);
    done[start] = true;
  }
}

// Vertex i of `data` from vertex from[i] of `source` (zeros for kNone); the sizes of the common
// formats are copied with a length known here, not through a call per vertex.
template <UINT kSize>
void GatherFixed(BYTE* data, const BYTE* source, UINT size, const DWORD* from, DWORD count) {
  const UINT n = kSize ? kSize : size;
  for (DWORD i = 0; i < count; ++i) {
    BYTE* to = data + size_t(i) * n;
    if (from[i] == kNone)
      std::memset(to, 0, n);
    else
      std::memcpy(to, source + size_t(from[i]) * n, n);
  }
}

void GatherVertices(BYTE* data, const BYTE* source, UINT size, const DWORD* from, DWORD count) {
  switch (size) {
    case 12:
      return GatherFixed<12>(data, source, size, from, count);
    case 16:
      return GatherFixed<16>(data, source, size, from, count);
    case 20:
      return GatherFixed<20>(data, source, size, from, count);
    case 24:
      return GatherFixed<24>(data, source, size, from, count);
    case 28:
      return GatherFixed<28>(data, source, size, from, count);
    case 32:
      return GatherFixed<32>(data, source, size, from, count);
    case 36:
      return GatherFixed<36>(data, source, size, from, count);
    case 40:
      return GatherFixed<40>(data, source, size, from, count);
    case 44:
      return GatherFixed<44>(data, source, size, from, count);
    case 48:
      return GatherFixed<48>(data, source, size, from, count);
    default:
      return GatherFixed<0>(data, source, size, from, count);
  }
}

template <class Index>
struct FaceValue {
  Index corner[3];
  DWORD attribute;
};

template <class Index>
class Pipeline {
 public:
  Pipeline(Mesh& mesh, const OptimizeRequest& request)
      : m_(mesh),
        req_(request),
        indices_(reinterpret_cast<Index*>(mesh.lockedIndices)),
        numFaces_(mesh.numFaces),
        numVertices_(mesh.numVertices) {}

  HRESULT Run();

 private:
  HRESULT Prepare();
  void Apply();
  HRESULT Reorder();
  void MoveReordered(BYTE* room, DWORD* firstUse);
  HRESULT WriteVertices();
  void Rollback();
  void Outputs();
  void PermuteFaces(const DWORD* newPos);
  void RewriteIndices(const DWORD* vertexMove);
  bool ReorderWanted() const { return (flags_ & kReorderFlags) != 0; }
  bool IgnoreVerts() const { return (flags_ & D3DXMESHOPT_IGNOREVERTS) != 0; }
  bool Shared() const { return (m_.state & MESHSTATE_SHARED_VB) != 0; }
  // The reorder numbers the vertices by first use as the faces move, not by the sort plan.
  bool RenumberByUse() const { return ReorderWanted() && !IgnoreVerts(); }

  Mesh& m_;
  const OptimizeRequest& req_;
  Index* indices_;
  const DWORD numFaces_, numVertices_;
  DWORD flags_ = 0;
  SortPlan plan_;
  UnsetVector<DWORD> faceOld_;    // current (or planned) face -> source face
  UnsetVector<DWORD> vertexNew_;  // slot -> current slot
  UnsetVector<DWORD> vertexOld_;  // current slot -> source vertex (kNone past the kept ones)
  bool moved_ = false;            // faces have left their source places
  std::vector<bool> done_;
  std::vector<BYTE> carry_;  // two vertices, for the in-place vertex permutation
  std::vector<D3DXATTRIBUTERANGE> savedTable_;
  DWORD savedState_ = 0;
  Ref<ID3DXBuffer> remap_;
};

template <class Index>
HRESULT Pipeline<Index>::Run() {
  flags_ = req_.flags;
  if (flags_ == 0 || (flags_ & 0x00FFEFFF) || (req_.adjacencyOut && !req_.adjacencyIn))
    return D3DERR_INVALIDCALL;
  flags_ |= D3DXMESHOPT_COMPACT;
  if (ReorderWanted()) {
    flags_ |= D3DXMESHOPT_ATTRSORT;
    if (!req_.adjacencyIn || (flags_ & kReorderFlags) == kReorderFlags) return D3DERR_INVALIDCALL;
  }
  if (Shared()) flags_ |= D3DXMESHOPT_IGNOREVERTS;
  if (numFaces_ && !indices_) return D3DERR_INVALIDCALL;

  HRESULT hr;
  try {
    hr = Prepare();
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) return hr;
  Apply();
  try {
    hr = ReorderWanted() ? Reorder() : D3D_OK;
    if (SUCCEEDED(hr)) hr = WriteVertices();
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    Rollback();
    return hr;
  }
  Outputs();
  return D3D_OK;
}

// Steps that may fail run before anything of the mesh changes; so does every allocation that the
// moves and a rollback need.
template <class Index>
HRESULT Pipeline<Index>::Prepare() {
  const std::vector<D3DXATTRIBUTERANGE>* table = m_.HasAttributeTable() ? &m_.attributeTable : nullptr;
  plan_.vertexOrderWanted = !RenumberByUse();
  HRESULT hr = PlanSort(indices_, m_.attributeBuffer.data(), numFaces_, numVertices_, table,
                        (flags_ & D3DXMESHOPT_ATTRSORT) != 0, IgnoreVerts(), plan_);
  if (hr == D3DXERR_CANNOTATTRSORT) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "ID3DXMeshOptimize: Cannot do AttributeSort because %d vertex needs to be moved and either "
                  "IgnoreVerts or ShareVB is set\n",
                  int(plan_.unplacedVertex));
    DebugOutputText(text);
  }
  if (FAILED(hr)) return hr;
  // A 16-bit index cannot name the marker's slot or beyond.
  if (plan_.slots < numVertices_ || (!m_.Wide() && plan_.slots >= 0xFFFF)) return D3DERR_INVALIDCALL;

  faceOld_.resize(numFaces_);
  for (DWORD f = 0; f < numFaces_; ++f) faceOld_[plan_.faceNew[f]] = f;
  if (!RenumberByUse()) {
    if (plan_.vertexNew.empty()) {
      vertexNew_.resize(plan_.slots);
      for (DWORD v = 0; v < plan_.slots; ++v) vertexNew_[v] = v;
    } else {
      vertexNew_.swap(plan_.vertexNew);
    }
    vertexOld_.resize(plan_.slots);
    for (DWORD v = 0; v < plan_.slots; ++v) {
      DWORD to = vertexNew_[v];
      vertexOld_[to] = to < plan_.keptVertices ? plan_.SourceOf(v) : kNone;
    }
  }
  done_.reserve(std::max(numFaces_, plan_.slots));
  carry_.resize(size_t(m_.vertexSize) * 2);
  savedTable_ = m_.attributeTable;
  savedState_ = m_.state;
  if (req_.vertexRemap) {
    uint64_t bytes;
    if (!CheckedMul(plan_.slots, 4, bytes) || !FitsIn<DWORD>(bytes)) return E_OUTOFMEMORY;
    if (FAILED(hr = D3DXCreateBuffer(DWORD(bytes), remap_.Put()))) return hr;
  }
  return D3D_OK;
}

// Through a copy of the faces when the memory is there, as for the vertices; a move that changes
// nothing is skipped.
template <class Index>
void Pipeline<Index>::PermuteFaces(const DWORD* newPos) {
  Index* idx = indices_;
  DWORD* attr = m_.attributeBuffer.data();
  const DWORD count = numFaces_;
  DWORD first = 0;
  while (first < count && newPos[first] == first) ++first;
  if (first == count) return;
  std::unique_ptr<FaceValue<Index>[]> copy(new (std::nothrow) FaceValue<Index>[count - first]);
  if (copy) {
    for (DWORD i = first; i < count; ++i) {
      const Index* c = idx + 3 * size_t(i);
      copy[i - first] = FaceValue<Index>{{c[0], c[1], c[2]}, attr[i]};
    }
    for (DWORD i = first; i < count; ++i) {
      const FaceValue<Index>& v = copy[i - first];
      Index* c = idx + 3 * size_t(newPos[i]);
      c[0] = v.corner[0], c[1] = v.corner[1], c[2] = v.corner[2];
      attr[newPos[i]] = v.attribute;
    }
    return;
  }
  PermuteInPlace(
      numFaces_, newPos, done_,
      [&](DWORD i) {
        return FaceValue<Index>{{idx[3 * size_t(i)], idx[3 * size_t(i) + 1], idx[3 * size_t(i) + 2]},
                                attr[i]};
      },
      [&](DWORD i, const FaceValue<Index>& v) {
        std::copy(v.corner, v.corner + 3, idx + 3 * size_t(i));
        attr[i] = v.attribute;
      });
}

// Kept faces' indices through `vertexMove` (current slot -> new slot).
template <class Index>
void Pipeline<Index>::RewriteIndices(const DWORD* vertexMove) {
  size_t count = size_t(m_.numFaces) * 3;
  for (size_t i = 0; i < count; ++i) indices_[i] = Index(vertexMove[indices_[i]]);
}

// The split's copies take their slots in the indices; without a reorder the faces and vertices
// then move as planned, with one the faces stay until the reorder has placed them.
template <class Index>
void Pipeline<Index>::Apply() {
  for (const auto& o : plan_.overrides) indices_[o.first] = Index(o.second);
  std::vector<std::pair<DWORD, DWORD>>().swap(plan_.overrides);
  if (!ReorderWanted()) {
    // Kept faces are rewritten where they stand; dropped ones keep their indices, for a rollback.
    for (DWORD f = 0; f < numFaces_; ++f) {
      if (plan_.faceNew[f] >= plan_.keptFaces) continue;
      Index* c = indices_ + 3 * size_t(f);
      for (int k = 0; k < 3; ++k) c[k] = Index(vertexNew_[c[k]]);
    }
    // vertexOld_ says it all from here on (a rollback included); the room goes to the face move.
    UnsetVector<DWORD>().swap(vertexNew_);
    std::vector<DWORD>().swap(plan_.copyOf);
    PermuteFaces(plan_.faceNew.data());
    moved_ = true;
  }
  m_.numFaces = plan_.keptFaces;
  if (plan_.sorted) {
    m_.attributeTable.swap(plan_.table);
    m_.state |= MESHSTATE_ATTRIBUTE_TABLE;
  } else if (plan_.keptFaces != numFaces_ || plan_.keptVertices != numVertices_) {
    // Faces or vertices dropped: the old ranges no longer hold.
    m_.DropAttributeTable();
  }
}

template <class Index>
HRESULT Pipeline<Index>::Reorder() {
  ReorderInput in;
  in.adjacency = req_.adjacencyIn;
  in.sourceFaces = numFaces_;
  in.faceNew = plan_.faceNew.data();
  in.slots = plan_.slots;
  in.table = &m_.attributeTable;
  in.cacheSize = m_.vertexCacheSize;
  in.cacheMagic = m_.vertexCacheMagic;
  in.vertexCache = (flags_ & D3DXMESHOPT_VERTEXCACHE) && in.cacheSize != 0;
  // One room serves the local adjacency and then the copy the faces move from, and one the cache's
  // miss times and then the first-use numbers, so fewer fresh pages are touched. Without the
  // memory for the copy the faces move along cycles.
  const size_t localBytes = size_t(LargestSubset(m_.attributeTable)) * 3 * sizeof(DWORD);
  const size_t moveBytes =
      size_t(numFaces_ - plan_.keptFaces) * sizeof(DWORD) + size_t(numFaces_) * 3 * sizeof(Index);
  std::unique_ptr<BYTE[]> room(new (std::nothrow) BYTE[std::max(localBytes, moveBytes)]);
  const bool moveFits = room != nullptr;
  if (!room) room.reset(new BYTE[localBytes]);
  UnsetVector<DWORD> slotRoom;
  if (in.vertexCache || RenumberByUse()) slotRoom.resize(plan_.slots);
  in.local = reinterpret_cast<DWORD*>(room.get());
  in.stamps = slotRoom.data();
  DWORD misses = 0;
  ReorderSubsets<Index>(indices_, in, misses, faceOld_.data());
  if (RenumberByUse()) {
    vertexOld_.resize(plan_.slots);
    std::fill(slotRoom.begin(), slotRoom.end(), kNone);
  }
  MoveReordered(moveFits ? room.get() : nullptr, RenumberByUse() ? slotRoom.data() : nullptr);
  return D3D_OK;
}

// Every face to its reordered place, its indices gathered from a copy in `room` (or, without
// room, along the cycles of the permutation) and its attribute id from its range of the new table;
// with `firstUse` (slot -> new slot, kNone throughout) the kept faces' vertices are numbered as the
// faces first use them and the unused slots follow in their order. `faceNew` becomes the inverse
// of `faceOld_` on the way. Allocates nothing that may throw.
template <class Index>
void Pipeline<Index>::MoveReordered(BYTE* room, DWORD* firstUse) {
  const bool renumber = firstUse != nullptr;
  DWORD next = 0;
  auto numbered = [&](Index slot) {
    DWORD& to = firstUse[slot];
    if (to == kNone) {
      to = next;
      vertexOld_[next++] = plan_.SourceOf(slot);
    }
    return Index(to);
  };
  const DWORD kept = plan_.keptFaces;
  Index* idx = indices_;
  DWORD* attr = m_.attributeBuffer.data();
  if (room) {
    DWORD* droppedIds = reinterpret_cast<DWORD*>(room);
    Index* copy = reinterpret_cast<Index*>(room + size_t(numFaces_ - kept) * sizeof(DWORD));
    std::memcpy(copy, idx, size_t(numFaces_) * 3 * sizeof(Index));
    for (DWORD p = kept; p < numFaces_; ++p) droppedIds[p - kept] = attr[faceOld_[p]];
    for (const D3DXATTRIBUTERANGE& r : m_.attributeTable)
      std::fill(attr + r.FaceStart, attr + r.FaceStart + r.FaceCount, r.AttribId);
    for (DWORD p = 0; p < numFaces_; ++p) {
      const DWORD source = faceOld_[p];
      plan_.faceNew[source] = p;
      const Index* from = copy + 3 * size_t(source);
      Index* c = idx + 3 * size_t(p);
      if (renumber && p < kept) {
        c[0] = numbered(from[0]), c[1] = numbered(from[1]), c[2] = numbered(from[2]);
      } else {
        c[0] = from[0], c[1] = from[1], c[2] = from[2];
      }
      if (p >= kept) attr[p] = droppedIds[p - kept];
    }
  } else {
    for (DWORD p = 0; p < numFaces_; ++p) plan_.faceNew[faceOld_[p]] = p;
    PermuteFaces(plan_.faceNew.data());
    if (renumber)
      for (size_t i = 0; i < size_t(kept) * 3; ++i) idx[i] = numbered(idx[i]);
  }
  moved_ = true;
  if (!renumber) return;
  for (DWORD v = 0; v < plan_.slots; ++v)
    if (firstUse[v] == kNone) vertexOld_[next++] = kNone;
  std::vector<DWORD>().swap(plan_.copyOf);
}

template <class Index>
HRESULT Pipeline<Index>::WriteVertices() {
  if (Shared()) return D3D_OK;
  HRESULT hr;
  UINT size = m_.vertexSize;
  if (req_.ownVertices && plan_.slots == numVertices_) {  // no copies
    // Same slots, new places: permute in place.
    if (!m_.vertexBuffer || numVertices_ == 0) return D3D_OK;
    std::vector<DWORD> move(numVertices_, kNone);  // source vertex -> new slot; dropped ones last
    for (DWORD i = 0; i < plan_.keptVertices; ++i) move[vertexOld_[i]] = i;
    DWORD next = plan_.keptVertices;
    for (DWORD& to : move)
      if (to == kNone) to = next++;
    BYTE* data = nullptr;
    if (FAILED(hr = m_.LockVertexBuffer(0, &data))) return hr;
    PermuteVertices(data, size, numVertices_, move.data(), done_, carry_.data());
    m_.numVertices = plan_.keptVertices;
    return m_.UnlockVertexBuffer();
  }

  // New slots: each kept vertex from the source vertex it stands for.
  std::optional<VertexConverter> converter;
  if (req_.sourceFvf != m_.fvf) converter.emplace(req_.sourceFvf, m_.fvf);
  std::vector<BYTE> snapshot;
  BYTE* source = nullptr;
  UINT sourceSize = FvfLayoutOf(req_.sourceFvf).size;
  IDirect3DVertexBuffer8* sourceBuffer = nullptr;  // locked while the vertices are copied
  Ref<IDirect3DVertexBuffer8> replaced;            // the own buffer the resize replaces, read after it
  if (req_.ownVertices) {
    if (numVertices_ && m_.vertexBuffer && m_.vertexCapacity < plan_.slots) {
      m_.vertexBuffer->AddRef();
      replaced.Reset(m_.vertexBuffer);
    } else if (numVertices_ && m_.vertexBuffer) {
      snapshot.resize(size_t(numVertices_) * size);
      BYTE* data = nullptr;
      if (FAILED(hr = m_.LockVertexBuffer(D3DLOCK_READONLY, &data))) return hr;
      std::memcpy(snapshot.data(), data, snapshot.size());
      m_.UnlockVertexBuffer();
      source = snapshot.data();
    }
  } else {
    m_.numVertices = 0;  // the fresh buffer starts zeroed
  }
  // Every slot is written below, so a grown buffer need not start with anything; should that
  // writing fail, the own buffer it replaced comes back.
  const DWORD oldCapacity = m_.vertexCapacity, oldState = m_.state;
  auto restore = [&] {
    if (!replaced || m_.vertexBuffer == replaced.Get()) return;
    if (m_.vertexBuffer) m_.vertexBuffer->Release();
    m_.vertexBuffer = replaced.Detach();
    m_.vertexCapacity = oldCapacity;
    m_.state = oldState;
  };
  if (FAILED(hr = m_.Resize(m_.numFaces, plan_.slots, false))) {
    restore();
    return hr;
  }
  if (!m_.vertexBuffer || plan_.slots == 0) {
    m_.numVertices = plan_.keptVertices;
    return D3D_OK;
  }
  if (replaced || (!req_.ownVertices && req_.vertexSource && numVertices_)) {
    sourceBuffer = replaced ? replaced.Get() : req_.vertexSource;
    if (FAILED(hr = sourceBuffer->Lock(0, 0, &source, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK))) {
      restore();
      return hr;
    }
  }
  BYTE* data = nullptr;
  if (FAILED(hr = m_.LockVertexBuffer(0, &data))) {
    if (sourceBuffer) sourceBuffer->Unlock();
    restore();
    return hr;
  }
  if (source && !converter) {
    GatherVertices(data, source, size, vertexOld_.data(), plan_.slots);
  } else {
    for (DWORD i = 0; i < plan_.slots; ++i) {
      BYTE* to = data + size_t(i) * size;
      DWORD from = vertexOld_[i];
      if (from == kNone || !source)
        std::memset(to, 0, size);
      else
        converter->Convert(source + size_t(from) * sourceSize, to);
    }
  }
  m_.UnlockVertexBuffer();
  if (sourceBuffer) sourceBuffer->Unlock();
  m_.numVertices = plan_.keptVertices;
  return D3D_OK;
}

// Indices back to the source vertices and faces back to their source places; the vertex data
// has not been touched (a grown buffer has been put back).
template <class Index>
void Pipeline<Index>::Rollback() {
  if (moved_) {
    RewriteIndices(vertexOld_.data());
    PermuteFaces(faceOld_.data());
  } else {
    // Only the split's copies have changed indices, all of them in kept faces.
    for (DWORD f = 0; f < numFaces_; ++f) {
      if (plan_.faceNew[f] >= plan_.keptFaces) continue;
      Index* c = indices_ + 3 * size_t(f);
      for (int k = 0; k < 3; ++k) c[k] = Index(plan_.SourceOf(c[k]));
    }
  }
  m_.numFaces = numFaces_;
  m_.numVertices = numVertices_;
  m_.attributeTable.swap(savedTable_);
  m_.state = (m_.state & ~MESHSTATE_ATTRIBUTE_TABLE) | (savedState_ & MESHSTATE_ATTRIBUTE_TABLE);
}

template <class Index>
void Pipeline<Index>::Outputs() {
  const DWORD kept = plan_.keptFaces;
  const UnsetVector<DWORD>& faceNew = plan_.faceNew;
  if (req_.faceRemap) std::copy(faceOld_.begin(), faceOld_.begin() + kept, req_.faceRemap);
  if (req_.adjacencyOut) {
    auto translate = [&](DWORD x) { return x < numFaces_ && faceNew[x] < kept ? faceNew[x] : kNone; };
    DWORD* out = req_.adjacencyOut;
    if (out == req_.adjacencyIn) {
      for (size_t i = 0; i < size_t(numFaces_) * 3; ++i) out[i] = translate(out[i]);
      struct Triple {
        DWORD n[3];
      };
      PermuteInPlace(
          numFaces_, faceNew.data(), done_,
          [&](DWORD i) {
            return Triple{{out[3 * i], out[3 * i + 1], out[3 * i + 2]}};
          },
          [&](DWORD i, const Triple& t) { std::copy(t.n, t.n + 3, out + 3 * size_t(i)); });
    } else {
      for (DWORD i = 0; i < kept; ++i)
        for (DWORD k = 0; k < 3; ++k)
          out[3 * size_t(i) + k] = translate(req_.adjacencyIn[3 * size_t(faceOld_[i]) + k]);
    }
  }
  if (remap_) {
    std::copy(vertexOld_.begin(), vertexOld_.end(), static_cast<DWORD*>(remap_->GetBufferPointer()));
    *req_.vertexRemap = remap_.Detach();
  }
}

}  // namespace

HRESULT RunOptimize(Mesh& mesh, const OptimizeRequest& request) {
  if (mesh.Wide()) return Pipeline<DWORD>(mesh, request).Run();
  return Pipeline<WORD>(mesh, request).Run();
}

}  // namespace zentu
