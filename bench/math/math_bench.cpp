// ns per call of the hot math operations through their public entry points, with the dispatch table
// switched to the base, SSE and SSE2 sets in turn (as the dispatch installs them on this processor,
// with the AVX forms of the matrix products where it has AVX), next to GLM's mat4 multiply, inverse
// and vec4 x mat4 transform with the divide by w. The products are also timed with the SSE2 set's own
// 128-bit kernels.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "d3dx/math/math_internal.h"
#include "platform/system/processor.h"

namespace {

constexpr int kCount = 64;  // inputs cycled through so no call sees constant arguments

struct Data {
  std::array<D3DXMATRIX, kCount> m;
  std::array<D3DXVECTOR3, kCount> v;
  std::array<D3DXQUATERNION, kCount> q;
  std::array<float, kCount> angle;
  std::array<glm::mat4, kCount> gm;
  std::array<glm::vec4, kCount> gv;
};

const Data& data() {
  static const Data d = [] {
    Data d;
    for (int i = 0; i < kCount; ++i) {
      float a = 0.1f * static_cast<float>(i + 1);
      D3DXMATRIX r, t;
      zentu::base::MatrixRotationYawPitchRoll(&r, a, 0.5f * a, -a);
      zentu::base::MatrixTranslation(&t, a, -2 * a, 3);
      zentu::base::MatrixMultiply(&d.m[i], &r, &t);
      d.m[i]._14 = 0.01f * a;
      d.v[i] = D3DXVECTOR3(a, 1 - a, 2 * a + 0.5f);
      zentu::base::QuaternionRotationYawPitchRoll(&d.q[i], a, -a, 0.3f * a);
      d.angle[i] = a;
      for (int k = 0; k < 16; ++k) d.gm[i][k / 4][k % 4] = d.m[i].m[k / 4][k % 4];
      d.gv[i] = glm::vec4(d.v[i].x, d.v[i].y, d.v[i].z, 1.0f);
    }
    return d;
  }();
  return d;
}

struct SetChoice {
  const char* name;
  void (*apply)(zentu::MathTable&);
};

void noVariants(zentu::MathTable&) {}
void sseAsDispatched(zentu::MathTable& t) {
  zentu::ApplySseSet(t);
  if (zentu::processorHasAvx()) zentu::ApplyAvxForms(t);
}
void sse2AsDispatched(zentu::MathTable& t) {
  zentu::ApplySse2Set(t);
  if (zentu::processorHasAvx()) zentu::ApplyAvxForms(t);
}

void useSet(const SetChoice& set) {
  zentu::MathTable t;
  zentu::FillBaseSet(t);
  set.apply(t);
  zentu::SetMathTableForTesting(t, 0);
}

void matrixMultiply(benchmark::State& state) {
  const Data& d = data();
  D3DXMATRIX out;
  int i = 0;
  for (auto _ : state) {
    D3DXMatrixMultiply(&out, &d.m[i], &d.m[(i + 1) & (kCount - 1)]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) & (kCount - 1);
  }
}
void matrixInverse(benchmark::State& state) {
  const Data& d = data();
  D3DXMATRIX out;
  float det;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(D3DXMatrixInverse(&out, &det, &d.m[i]));
    benchmark::DoNotOptimize(out);
    i = (i + 1) & (kCount - 1);
  }
}
void vec3TransformCoord(benchmark::State& state) {
  const Data& d = data();
  D3DXVECTOR3 out;
  int i = 0;
  for (auto _ : state) {
    D3DXVec3TransformCoord(&out, &d.v[i], &d.m[(i + 7) & (kCount - 1)]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) & (kCount - 1);
  }
}
void vec3Normalize(benchmark::State& state) {
  const Data& d = data();
  D3DXVECTOR3 out;
  int i = 0;
  for (auto _ : state) {
    D3DXVec3Normalize(&out, &d.v[i]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) & (kCount - 1);
  }
}
void matrixRotationYawPitchRoll(benchmark::State& state) {
  const Data& d = data();
  D3DXMATRIX out;
  int i = 0;
  for (auto _ : state) {
    D3DXMatrixRotationYawPitchRoll(&out, d.angle[i], d.angle[(i + 3) & (kCount - 1)],
                                   d.angle[(i + 5) & (kCount - 1)]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) & (kCount - 1);
  }
}
void quaternionSlerp(benchmark::State& state) {
  const Data& d = data();
  D3DXQUATERNION out;
  int i = 0;
  for (auto _ : state) {
    D3DXQuaternionSlerp(&out, &d.q[i], &d.q[(i + 1) & (kCount - 1)], 0.3f);
    benchmark::DoNotOptimize(out);
    i = (i + 1) & (kCount - 1);
  }
}

void glmMultiply(benchmark::State& state) {
  const Data& d = data();
  int i = 0;
  for (auto _ : state) {
    // Row-vector order: the D3DX product A x B is B * A in GLM's column-vector terms.
    glm::mat4 r = d.gm[(i + 1) & (kCount - 1)] * d.gm[i];
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kCount - 1);
  }
}
void glmInverse(benchmark::State& state) {
  const Data& d = data();
  int i = 0;
  for (auto _ : state) {
    glm::mat4 r = glm::inverse(d.gm[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kCount - 1);
  }
}
void glmTransformDivide(benchmark::State& state) {
  const Data& d = data();
  int i = 0;
  for (auto _ : state) {
    glm::vec4 r = d.gv[i] * d.gm[(i + 7) & (kCount - 1)];
    glm::vec3 p = glm::vec3(r) / r.w;
    benchmark::DoNotOptimize(p);
    i = (i + 1) & (kCount - 1);
  }
}

// On a shared machine other work only ever slows a repetition down, so the fastest repetition is the
// steadiest figure of a few-nanosecond call; it is reported beside the median.
void withMinimum(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min",
                       [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const SetChoice sets[] = {{"base", noVariants},
                                   {"SSE", sseAsDispatched},
                                   {"SSE2", sse2AsDispatched},
                                   {"SSE2 128-bit kernels", zentu::ApplySse2Set}};
  struct Op {
    const char* name;
    void (*run)(benchmark::State&);
  };
  auto timesKernels = [](const SetChoice& set, const Op& op) {
    return set.apply != zentu::ApplySse2Set || std::string(op.name) == "D3DXMatrixMultiply";
  };
  const Op ops[] = {{"D3DXMatrixMultiply", matrixMultiply},
                    {"D3DXMatrixInverse", matrixInverse},
                    {"D3DXVec3TransformCoord", vec3TransformCoord},
                    {"D3DXVec3Normalize", vec3Normalize},
                    {"D3DXMatrixRotationYawPitchRoll", matrixRotationYawPitchRoll},
                    {"D3DXQuaternionSlerp", quaternionSlerp}};
  for (const Op& op : ops) {
    for (const SetChoice& set : sets) {
      if (!timesKernels(set, op)) continue;
      auto run = op.run;
      const SetChoice* chosen = &set;
      withMinimum(benchmark::RegisterBenchmark((std::string(op.name) + "/" + set.name).c_str(),
                                               [run, chosen](benchmark::State& state) {
                                                 useSet(*chosen);
                                                 run(state);
                                                 zentu::ResetMathDispatchForTesting();
                                               }));
    }
  }
  withMinimum(benchmark::RegisterBenchmark("glm::mat4 multiply", glmMultiply));
  withMinimum(benchmark::RegisterBenchmark("glm::inverse", glmInverse));
  withMinimum(benchmark::RegisterBenchmark("glm vec4*mat4 with divide", glmTransformDivide));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
