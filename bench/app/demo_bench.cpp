// The demo's frames on its own assets, on the scripted clock of an offscreen run (30 frames per
// demo second from demo time 0, so 3 000 frames cover the whole timeline and two ship cycles).
//
// DemoCpu is the demo's own work per frame: the director, the starfield, the scene objects, the
// matrix work and the device's bookkeeping of every call, with the renderer replaced by the null
// one so no GL work is counted. OffscreenFrame is a whole frame as the program runs it headless
// (Clear, BeginScene, RenderFrame, EndScene, Present) on Mesa's llvmpipe, in wall time.
// "allocs/frame" counts heap allocations made during the measured frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/demo_director.h"
#include "bench/support/heap_counter.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/gl/renderer.h"
#include "platform/media/media_control.h"
#include "platform/window/window.h"
#include "tests/support/present_parameters.h"

namespace {

using namespace zentu;

constexpr double kFrameStep = 1.0 / 30;
constexpr double kOffscreenStep = 0.2;

// A windowless device with the demo's present parameters, the assets as the working directory,
// silent music and the virtual clock.
class DemoRun {
 public:
  DemoRun() {
    requestHeadless();
    setAudioMode(AudioMode::kSilent);
    std::filesystem::current_path(ZENTU_ASSETS_DIR);
    useVirtualClock(1.0);
    direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = zentu::test::headlessPresentParameters();
    direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                           &p, &device);
    director = std::make_unique<DemoDirector>(device);
  }
  ~DemoRun() {
    director.reset();
    device->Release();
    direct3D->Release();
    useRealClock();
  }

  IDirect3D8* direct3D = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::unique_ptr<DemoDirector> director;
};

void DemoCpu(benchmark::State& bench) {
  setRendererFactory(&makeNullRenderer);
  {
    DemoRun run;
    uint64_t before = 0;
    bool first = true;
    for (auto _ : bench) {
      if (first) {
        before = zentu::bench::HeapAllocations();
        first = false;
      }
      run.director->RenderFrame();
      advanceVirtualClock(kFrameStep);
    }
    bench.counters["allocs/frame"] = static_cast<double>(zentu::bench::HeapAllocations() - before) /
                                     static_cast<double>(bench.iterations());
    bench.counters["final state"] = run.director->state;
  }
  setRendererFactory(nullptr);
}
BENCHMARK(DemoCpu)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void OffscreenFrame(benchmark::State& bench) {
  DemoRun run;
  IDirect3DDevice8* device = run.device;
  uint64_t before = 0;
  bool first = true;
  for (auto _ : bench) {
    if (first) {
      before = zentu::bench::HeapAllocations();
      first = false;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device->BeginScene();
    run.director->RenderFrame();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    advanceVirtualClock(kOffscreenStep);
  }
  bench.counters["allocs/frame"] =
      static_cast<double>(zentu::bench::HeapAllocations() - before) / static_cast<double>(bench.iterations());
}
// 300 frames 0.2 demo seconds apart: the timeline's first 60 seconds, every state up to 8.
BENCHMARK(OffscreenFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
