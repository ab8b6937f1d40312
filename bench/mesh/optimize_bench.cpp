// OptimizeInplace (ATTRSORT, VERTEXCACHE, STRIPREORDER) on a 1 000 000-triangle grid, a loaded .x
// grid model and generated spheres, against meshoptimizer's meshopt_optimizeVertexCache and
// meshopt_optimizeVertexCacheFifo (cache 16) on the same indices. Each benchmark reports its time,
// its peak heap (also as a share of the mesh's own index and attribute bytes) and the average cache
// miss ratio of its result for FIFO caches of 12, 16 and 24 entries, all measured with
// meshopt_analyzeVertexCache.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/heap_counter.h"
#include "bench/support/x_grid_model.h"
#include "d3dx/mesh/mesh_internal.h"
#include "platform/d3d8/device_control.h"
#include "tests/support/present_parameters.h"

namespace {

using namespace zentu;

// The headless graphics device of the default profile (vertex cache 24, magic number 8).
IDirect3DDevice8* Device() {
  static IDirect3DDevice8* device = [] {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = zentu::test::headlessPresentParameters();
    IDirect3DDevice8* dev = nullptr;
    if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev)))
      std::abort();
    return dev;
  }();
  return device;
}

struct Geometry {
  std::vector<float> positions;  // x, y, z
  std::vector<DWORD> indices;
  std::vector<DWORD> attributes;
};

// n × n quads, rows in order, one attribute.
Geometry Grid(DWORD n) {
  Geometry g;
  for (DWORD y = 0; y <= n; ++y)
    for (DWORD x = 0; x <= n; ++x) g.positions.insert(g.positions.end(), {float(x), float(y), 0});
  for (DWORD y = 0; y < n; ++y)
    for (DWORD x = 0; x < n; ++x) {
      DWORD a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
      g.indices.insert(g.indices.end(), {a, b, c, a, c, d});
    }
  g.attributes.assign(g.indices.size() / 3, 0);
  return g;
}

// A UV sphere of `rings` × `segments` quads (poles included as degenerate-free fans of quads),
// with four materials in bands of longitude; `shuffle` puts the faces in random order.
Geometry Sphere(DWORD rings, DWORD segments, bool shuffle) {
  Geometry g;
  for (DWORD r = 0; r <= rings; ++r)
    for (DWORD s = 0; s <= segments; ++s) {
      float theta = 3.14159265f * float(r) / float(rings), phi = 6.2831853f * float(s) / float(segments);
      g.positions.insert(g.positions.end(),
                         {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
    }
  std::vector<std::array<DWORD, 4>> faces;
  for (DWORD r = 0; r < rings; ++r)
    for (DWORD s = 0; s < segments; ++s) {
      DWORD a = r * (segments + 1) + s, b = a + 1, c = a + segments + 2, d = a + segments + 1;
      DWORD id = 4 * s / segments;
      if (r > 0) faces.push_back({a, b, c, id});
      if (r + 1 < rings) faces.push_back({a, c, d, id});
    }
  if (shuffle) std::shuffle(faces.begin(), faces.end(), std::mt19937(7));
  for (const auto& f : faces) {
    g.indices.insert(g.indices.end(), {f[0], f[1], f[2]});
    g.attributes.push_back(f[3]);
  }
  return g;
}

// A source mesh, its adjacency and its indices as meshoptimizer takes them.
struct Model {
  ID3DXMesh* mesh = nullptr;
  std::vector<DWORD> adjacency;
  std::vector<unsigned> indices;
  DWORD vertices = 0;
};

Model FromGeometry(const Geometry& g) {
  Model m;
  DWORD faces = DWORD(g.indices.size() / 3), vertices = DWORD(g.positions.size() / 3);
  D3DXCreateMeshFVF(faces, vertices, D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, D3DFVF_XYZ | D3DFVF_NORMAL,
                    Device(), &m.mesh);
  BYTE* v = nullptr;
  m.mesh->LockVertexBuffer(0, &v);
  for (DWORD i = 0; i < vertices; ++i) std::memcpy(v + 24 * size_t(i), &g.positions[3 * size_t(i)], 12);
  m.mesh->UnlockVertexBuffer();
  BYTE* ib = nullptr;
  m.mesh->LockIndexBuffer(0, &ib);
  std::memcpy(ib, g.indices.data(), g.indices.size() * 4);
  m.mesh->UnlockIndexBuffer();
  DWORD* a = nullptr;
  m.mesh->LockAttributeBuffer(0, &a);
  std::copy(g.attributes.begin(), g.attributes.end(), a);
  m.mesh->UnlockAttributeBuffer();
  return m;
}

void Finish(Model& m) {
  m.adjacency.resize(size_t(m.mesh->GetNumFaces()) * 3);
  m.mesh->GenerateAdjacency(0, m.adjacency.data());
  m.vertices = m.mesh->GetNumVertices();
  m.indices.resize(size_t(m.mesh->GetNumFaces()) * 3);
  BYTE* ib = nullptr;
  m.mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib);
  if (m.mesh->GetOptions() & D3DXMESH_32BIT)
    std::memcpy(m.indices.data(), ib, m.indices.size() * 4);
  else
    for (size_t i = 0; i < m.indices.size(); ++i) m.indices[i] = reinterpret_cast<WORD*>(ib)[i];
  m.mesh->UnlockIndexBuffer();
}

enum Which { kGrid1M, kXModel, kSphere, kSphereShuffled };

Model& Get(int which) {
  static std::unique_ptr<Model> models[4];
  if (!models[which]) {
    Model m;
    if (which == kGrid1M) m = FromGeometry(Grid(708));  // 1 002 528 triangles
    if (which == kSphere) m = FromGeometry(Sphere(256, 384, false));
    if (which == kSphereShuffled) m = FromGeometry(Sphere(256, 384, true));
    if (which == kXModel) {
      std::string text = bench::gridModelText();
      D3DXLoadMeshFromXInMemory(text.data(), DWORD(text.size()), D3DXMESH_SYSTEMMEM, Device(), nullptr,
                                nullptr, nullptr, &m.mesh);
    }
    Finish(m);
    models[which] = std::make_unique<Model>(std::move(m));
  }
  return *models[which];
}

const char* kNames[] = {"grid 1M", "x model 200k", "sphere 196k", "sphere 196k shuffled"};

void Acmr(benchmark::State& state, const unsigned* indices, size_t count, size_t vertices) {
  for (unsigned size : {12u, 16u, 24u})
    state.counters["acmr" + std::to_string(size)] =
        meshopt_analyzeVertexCache(indices, count, vertices, size, 0, 0).acmr;
}

// The peak of a call's allocations, and what it left held (a mesh's grown buffers).
struct Heap {
  size_t peak = 0;
  size_t kept = 0;
};

// "work/own": the peak above what the call leaves held, which is the call's working memory plus
// any old buffer alive beside its replacement.
void Report(benchmark::State& state, const Model& m, Heap heap) {
  double faces = double(m.indices.size() / 3);
  double own = faces * (3 * ((m.mesh->GetOptions() & D3DXMESH_32BIT) ? 4 : 2) + 4);
  state.counters["Mtri"] = faces / 1e6;
  state.counters["heapB/tri"] = double(heap.peak) / faces;
  state.counters["heap/own"] = double(heap.peak) / own;
  state.counters["work/own"] = double(heap.peak - std::min(heap.peak, heap.kept)) / own;
  state.SetLabel(kNames[state.range(0)]);
}

// Processor time of this thread: the machine is shared, so wall time would count others' work.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Times `op` alone (thread processor time); `prepare` runs before each call, untimed.
template <class Prepare, class Op>
Heap Measure(benchmark::State& state, Prepare prepare, Op op) {
  Heap heap;
  for (auto _ : state) {
    prepare();
    size_t base = zentu::bench::HeapMarkPeak();
    double start = ThreadSeconds();
    op();
    state.SetIterationTime(ThreadSeconds() - start);
    size_t peak = zentu::bench::HeapPeak() - base, now = zentu::bench::HeapBytesNow();
    if (peak >= heap.peak) heap = {peak, now > base ? now - base : 0};
  }
  return heap;
}

void Source(benchmark::State& state) {
  Model& m = Get(int(state.range(0)));
  Heap peak = Measure(
      state, [] {},
      [&] {
        benchmark::DoNotOptimize(
            meshopt_analyzeVertexCache(m.indices.data(), m.indices.size(), m.vertices, 16, 0, 0));
      });
  Report(state, m, peak);
  Acmr(state, m.indices.data(), m.indices.size(), m.vertices);
}

// OptimizeInplace on a fresh copy of the source; `cacheSize`/`magic` 0: the device's (24, 8).
void Inplace(benchmark::State& state, DWORD flags, DWORD cacheSize = 0, DWORD magic = 0) {
  Model& m = Get(int(state.range(0)));
  ID3DXMesh* copy = nullptr;
  Heap peak = Measure(
      state,
      [&] {
        if (copy) copy->Release();
        m.mesh->CloneMeshFVF(m.mesh->GetOptions(), m.mesh->GetFVF(), Device(), &copy);
        if (cacheSize) AsMesh(copy)->vertexCacheSize = cacheSize, AsMesh(copy)->vertexCacheMagic = magic;
      },
      [&] {
        if (FAILED(copy->OptimizeInplace(flags, m.adjacency.data(), nullptr, nullptr, nullptr)))
          state.SkipWithError("OptimizeInplace failed");
      });
  Report(state, m, peak);
  Model result;
  result.mesh = copy;
  Finish(result);
  Acmr(state, result.indices.data(), result.indices.size(), result.vertices);
  copy->Release();
}

void AttrSort(benchmark::State& state) {
  Inplace(state, D3DXMESHOPT_ATTRSORT);
}
void VertexCache(benchmark::State& state) {
  Inplace(state, D3DXMESHOPT_VERTEXCACHE);
}
void VertexCache12(benchmark::State& state) {
  Inplace(state, D3DXMESHOPT_VERTEXCACHE, 12, 7);
}
void StripReorder(benchmark::State& state) {
  Inplace(state, D3DXMESHOPT_STRIPREORDER);
}

template <bool kFifo>
void Meshopt(benchmark::State& state) {
  Model& m = Get(int(state.range(0)));
  std::vector<unsigned> out(m.indices.size());
  Heap peak = Measure(
      state, [] {},
      [&] {
        if (kFifo)
          meshopt_optimizeVertexCacheFifo(out.data(), m.indices.data(), m.indices.size(), m.vertices, 16);
        else
          meshopt_optimizeVertexCache(out.data(), m.indices.data(), m.indices.size(), m.vertices);
      });
  Report(state, m, peak);
  Acmr(state, out.data(), out.size(), m.vertices);
}

// Argument: the model (0 grid 1M, 1 x model, 2 sphere, 3 shuffled sphere).
#define OPT_BENCH(fn) \
  BENCHMARK(fn)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5)
OPT_BENCH(Source);
OPT_BENCH(AttrSort);
OPT_BENCH(VertexCache);
OPT_BENCH(VertexCache12);
OPT_BENCH(StripReorder);
OPT_BENCH(Meshopt<false>);
OPT_BENCH(Meshopt<true>);

}  // namespace

BENCHMARK_MAIN();
