// Box halving of a 2048x2048 image in its stored format: the integer routines (the chosen 32-bit
// variant and the portable one), the generic float path of the blitter, and memcpy of the same
// source bytes as the bandwidth anchor. Bytes per second count source bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "d3dx/blt/blit.h"
#include "d3dx/blt/box_fast_path.h"
#include "d3dx/blt/box_halve.h"

namespace {

constexpr UINT kSize = 2048;

struct Halving {
  Halving(D3DFORMAT format, UINT bytes)
      : bytes(bytes), source(size_t{kSize} * kSize * bytes), dest(source.size() / 4) {
    uint32_t s = 777;
    for (auto& b : source) {
      s = s * 1103515245u + 12345u;
      b = static_cast<uint8_t>(s >> 16);
    }
    src.Bits = source.data();
    src.Format = format;
    src.RowPitch = kSize * bytes;
    src.Extent = src.Region = {0, 0, kSize, kSize, 0, 1};
    dst = src;
    dst.Bits = dest.data();
    dst.RowPitch = kSize / 2 * bytes;
    dst.Extent = dst.Region = {0, 0, kSize / 2, kSize / 2, 0, 1};
  }
  UINT bytes;
  std::vector<BYTE> source, dest;
  zentu::ImageDesc src, dst;
};

void Finish(benchmark::State& state, const Halving& h) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(h.source.size()));
}

void FastPath(benchmark::State& state, D3DFORMAT format, UINT bytes) {
  Halving h(format, bytes);
  for (auto _ : state) {
    zentu::BoxHalveFastPath(format, h.dest.data(), h.source.data(), kSize, kSize, kSize * bytes,
                            kSize / 2 * bytes);
    benchmark::ClobberMemory();
  }
  Finish(state, h);
}

void Portable(benchmark::State& state, D3DFORMAT format, UINT bytes) {
  Halving h(format, bytes);
  const zentu::BoxHalveFn routine = zentu::PortableBoxHalve(format);
  for (auto _ : state) {
    routine(h.dest.data(), h.source.data(), kSize, kSize, kSize * bytes, kSize / 2 * bytes);
    benchmark::ClobberMemory();
  }
  Finish(state, h);
}

// The float path, kept from the integer routines by a colour key that only matches transparent
// black (which it maps to itself).
void Generic(benchmark::State& state, D3DFORMAT format, UINT bytes) {
  Halving h(format, bytes);
  for (auto _ : state) {
    zentu::Blitter b;
    b.filter = zentu::kFilterBox;
    b.src = zentu::CreateCodec(h.src);
    b.dst = zentu::CreateCodec(h.dst);
    b.src->ColorKeyRaw = 1;
    b.ResampleBox2D();
    benchmark::ClobberMemory();
  }
  Finish(state, h);
}

void Memcpy(benchmark::State& state, D3DFORMAT format, UINT bytes) {
  Halving h(format, bytes);
  std::vector<BYTE> copy(h.source.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), h.source.data(), h.source.size());
    benchmark::ClobberMemory();
  }
  Finish(state, h);
}

BENCHMARK_CAPTURE(FastPath, A8R8G8B8_chosen, D3DFMT_A8R8G8B8, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Portable, A8R8G8B8_portable, D3DFMT_A8R8G8B8, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generic, A8R8G8B8_generic, D3DFMT_A8R8G8B8, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, A8R8G8B8_memcpy, D3DFMT_A8R8G8B8, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastPath, R5G6B5_fast, D3DFMT_R5G6B5, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generic, R5G6B5_generic, D3DFMT_R5G6B5, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, R5G6B5_memcpy, D3DFMT_R5G6B5, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
