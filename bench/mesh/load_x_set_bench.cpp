// Loading a set of small and large .x files into a mesh, each with D3DXLoadMeshFromX and with
// assimp's importer: the demo's models, files that assimp's exporter wrote (when its command-line
// tool is installed), generated grids in every encoding, and a one-triangle file whose load time is
// the loader's fixed cost per call.
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/headless.h"
#include "bench/support/x_grid_model.h"
#include "zentu/d3dx_mesh.h"

namespace {

// Every generated file goes under this directory; files() creates it, and each run overwrites
// files of the same name.
const std::string kDir = "/tmp/zentu_load_x_set";

// Writes the bytes to kDir/name in binary mode and returns the path. A failed open or write is not
// checked, so the load of that path is where an error shows up.
std::string write(const std::string& name, const void* bytes, size_t size) {
  std::string path = kDir + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(bytes), std::streamsize(size));
  return path;
}
std::string write(const std::string& name, const std::string& text) {
  return write(name, text.data(), text.size());
}
std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
  return write(name, bytes.data(), bytes.size());
}

// The device is fetched once, outside the timed loop. The path is copied into a writable,
// NUL-terminated buffer that is passed as the file name.
void loadZentu(benchmark::State& state, const std::string& path) {
  IDirect3DDevice8* device = zentu::bench::HeadlessDevice();
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  for (auto _ : state) {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    // On failure the benchmark is marked skipped and the loop is left, with nothing to release
    // because the mesh and materials stay null.
    if (FAILED(
            D3DXLoadMeshFromX(name.data(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, &count, &mesh))) {
      state.SkipWithError("load failed");
      break;
    }
    // The face count becomes a counter, so the two loaders' results can be compared per file.
    state.counters["faces"] = mesh->GetNumFaces();
    mesh->Release();
    materials->Release();
  }
}

// Each iteration builds a new Importer, so its setup is timed and the scene is freed with it.
// Flags 0 ask for no post-processing steps.
void loadAssimp(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    // A scene with no meshes counts as a failure, because the loop body reads mMeshes[0].
    if (!scene || scene->mNumMeshes == 0) {
      state.SkipWithError(importer.GetErrorString());
      break;
    }
    benchmark::DoNotOptimize(scene->mMeshes[0]->mNumFaces);
  }
}

// A textured cube with one normal per face, as OBJ for assimp to convert.
const char kCubeObj[] =
    "mtllib cube.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
    "usemtl skin\n"
    "f 1/1/1 4/4/1 3/3/1 2/2/1\nf 5/1/2 6/2/2 7/3/2 8/4/2\nf 1/1/3 2/2/3 6/3/3 5/4/3\n"
    "f 4/1/4 8/2/4 7/3/4 3/4/4\nf 1/1/5 5/2/5 8/3/5 4/4/5\nf 2/1/6 3/2/6 7/3/6 6/4/6\n";

// `from` converted by assimp's exporter, or "" when the tool is missing or fails.
std::string assimpExport(const std::string& from, const std::string& name) {
  // Both paths are single-quoted for the shell and all output is discarded. Any nonzero exit
  // status, including a missing tool, yields "".
  std::string to = kDir + "/" + name;
  std::string command = "assimp export '" + from + "' '" + to + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? to : "";
}

struct File {
  std::string label;
  std::string path;
};

std::vector<File> files() {
  // If the directory can't be made, the set is empty and main registers no benchmarks.
  if (std::system(("mkdir -p " + kDir).c_str()) != 0) return {};
  std::vector<File> set;
  set.push_back({"triangle_text",
                 write("triangle.x", std::string("xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, "
                                                 "0.0;1.0;0.0;; 1; 3;0,1,2;; }\n"))});
  // The same binary bytes feed grid8_bin and the compressed file, so both hold one model in two
  // encodings.
  std::vector<uint8_t> smallBinary = zentu::bench::gridModelBinary(2);
  set.push_back({"grid8_text", write("grid8.x", zentu::bench::gridModelText(2))});
  set.push_back({"grid8_bin", write("grid8_bin.x", smallBinary)});
  set.push_back({"grid8_bzip", write("grid8_bzip.x", zentu::bench::compressedX(smallBinary))});
  // Demo models are read in place from ZENTU_ASSET_DIR and are not copied.
  for (const char* model : {"starbkg", "star2", "subject_logo", "ship", "megademo_logo", "presents_logo"})
    set.push_back({std::string("demo_") + model, std::string(ZENTU_ASSET_DIR) + "/" + model + ".x"});
  // cube.mtl must sit beside cube.obj, because the OBJ's mtllib line names it. The texture it
  // names is never written.
  write("cube.obj", kCubeObj);
  write("cube.mtl", std::string("newmtl skin\nKd 0.8 0.6 0.4\nNs 12\nmap_Kd skin.png\n"));
  std::string cube = assimpExport(kDir + "/cube.obj", "assimp_cube.x");
  if (!cube.empty()) set.push_back({"assimp_cube", cube});
  std::string ship = assimpExport(std::string(ZENTU_ASSET_DIR) + "/ship.x", "assimp_ship.x");
  if (!ship.empty()) set.push_back({"assimp_ship", ship});
  // The default-size grid gets the same three encodings as the small one: text, binary and
  // compressed binary.
  std::vector<uint8_t> bigBinary = zentu::bench::gridModelBinary();
  set.push_back({"grid200k_text", write("grid200k.x", zentu::bench::gridModelText())});
  set.push_back({"grid200k_bin", write("grid200k_bin.x", bigBinary)});
  set.push_back({"grid200k_bzip", write("grid200k_bzip.x", zentu::bench::compressedX(bigBinary))});
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  for (const File& f : files()) {
    // Opening at the end makes tellg the file size in bytes, which goes into the benchmark name. A
    // file that fails to open gives -1.
    std::ifstream in(f.path, std::ios::binary | std::ios::ate);
    std::string size = std::to_string(static_cast<long long>(in.tellg()));
    // Each file is registered once per loader, as zentu/label/sizeB and assimp/label/sizeB, with
    // f.path bound as the extra argument.
    benchmark::RegisterBenchmark(("zentu/" + f.label + "/" + size + "B").c_str(), loadZentu, f.path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("assimp/" + f.label + "/" + size + "B").c_str(), loadAssimp, f.path)
        ->Unit(benchmark::kMicrosecond);
  }
  // Registration comes before Initialize, so the filter flags in argv apply to these benchmarks.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
