// Loading a generated 200 000-triangle model (normals, texture coordinates, two materials) from a
// file into a mesh, as text and as binary with 32-bit floats, with assimp's importer on the same
// files as the anchor, and the time to read the file's bytes as the floor.
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/headless.h"
#include "bench/support/x_grid_model.h"
#include "zentu/d3dx_mesh.h"

namespace {

// The two files, written once per run.
const std::string& modelFile(bool text) {
  // Index 1 holds the text file and 0 the binary one; an empty path means that file is not written
  // yet.
  static std::string paths[2];
  std::string& path = paths[text];
  if (!path.empty()) return path;
  path = text ? "/tmp/zentu_load_x_bench_text.x" : "/tmp/zentu_load_x_bench_bin.x";
  // The stream is flushed and closed when the function returns, so the file is complete before any
  // benchmark opens it.
  std::ofstream out(path, std::ios::binary);
  if (text) {
    std::string bytes = zentu::bench::gridModelText();
    out.write(bytes.data(), std::streamsize(bytes.size()));
  } else {
    std::vector<uint8_t> bytes = zentu::bench::gridModelBinary();
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  return path;
}

// `withAdjacency` asks for the adjacency too, which the loader only builds when asked.
void loadZentu(benchmark::State& state, bool text, bool withAdjacency = false) {
  // The path and the device are fetched before the timing loop, so only the load is measured.
  std::string path = modelFile(text);
  IDirect3DDevice8* device = zentu::bench::HeadlessDevice();
  for (auto _ : state) {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    DWORD count = 0;
    // The path goes in as a non-const char pointer, which the loader's parameter takes.
    if (FAILED(D3DXLoadMeshFromX(path.data(), D3DXMESH_SYSTEMMEM, device,
                                 withAdjacency ? &adjacency : nullptr, &materials, &count, &mesh))) {
      // A failed load leaves nothing to release, so the benchmark stops at once.
      state.SkipWithError("load failed");
      break;
    }
    // A wrong face count, or a material count other than two, marks the run as failed; this
    // iteration still releases its buffers, and the loop ends at its next check.
    if (mesh->GetNumFaces() != zentu::bench::kGridModelTriangles || count != 2)
      state.SkipWithError("unexpected mesh");
    mesh->Release();
    materials->Release();
    // The adjacency buffer exists only when it was asked for.
    if (adjacency) adjacency->Release();
  }
}

void loadAssimp(benchmark::State& state, bool text) {
  std::string path = modelFile(text);
  for (auto _ : state) {
    // A fresh importer in each iteration times its set-up and tear-down with every load, just as
    // each load above is timed alone; flags 0 ask for no post-processing.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || scene->mNumMeshes == 0) {
      state.SkipWithError(importer.GetErrorString());
      break;
    }
    benchmark::DoNotOptimize(scene->mMeshes[0]->mNumFaces);
  }
}

void readBytes(benchmark::State& state, bool text) {
  std::string path = modelFile(text);
  size_t size = 0;
  for (auto _ : state) {
    // Opening at the end lets tellg give the file size, which sizes the buffer before the seek
    // back to the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  // The size of the last read is reported in megabytes of 1e6 bytes.
  state.counters["file_MB"] = double(size) / 1e6;
}

void BM_LoadText(benchmark::State& state) {
  loadZentu(state, true);
}
void BM_LoadBinary(benchmark::State& state) {
  loadZentu(state, false);
}
void BM_LoadTextWithAdjacency(benchmark::State& state) {
  loadZentu(state, true, true);
}
void BM_LoadBinaryWithAdjacency(benchmark::State& state) {
  loadZentu(state, false, true);
}
void BM_AssimpText(benchmark::State& state) {
  loadAssimp(state, true);
}
void BM_AssimpBinary(benchmark::State& state) {
  loadAssimp(state, false);
}
void BM_ReadBytesText(benchmark::State& state) {
  readBytes(state, true);
}
void BM_ReadBytesBinary(benchmark::State& state) {
  readBytes(state, false);
}

// The registration order is the report order: the text files, then the binary files, then the two
// adjacency loads.
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextWithAdjacency)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryWithAdjacency)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
