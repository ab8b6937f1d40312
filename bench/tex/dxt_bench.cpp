// DXT encoders: Mpixels/s and RMSE of our DXT1, DXT3 and DXT5 block encoders beside stb_dxt (normal
// and high quality) and libsquish (range fit and cluster fit), on photographs from python3-skimage's
// data folder read at run time and on a synthetic gradient with an alpha ramp. Every result is
// decoded by libsquish's decoder, so all encoders are measured by the same reading. libsquish runs
// on one thread like the others.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <squish.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d3dx/pixel/dxt_block.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// Photos missing from here are left out of the run rather than failing it.
constexpr const char* kPhotoDir = "/usr/lib/python3/dist-packages/skimage/data/";

struct Picture {
  std::string name;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // w x h, both multiples of 4
};

// Forces four channels, then crops to whole 4×4 blocks by clearing the low two bits (a 1001-pixel
// width becomes 1000), copying each kept row from the source's own stride; on load failure rgba
// stays empty.
Picture LoadPhoto(const char* file) {
  Picture p;
  p.name = file;
  int w, h, n;
  uint8_t* data = stbi_load((std::string(kPhotoDir) + file).c_str(), &w, &h, &n, 4);
  if (!data) return p;
  p.w = w & ~3;
  p.h = h & ~3;
  p.rgba.resize(static_cast<size_t>(p.w) * p.h * 4);
  for (int y = 0; y < p.h; ++y)
    std::memcpy(&p.rgba[static_cast<size_t>(y) * p.w * 4], data + static_cast<size_t>(y) * w * 4, p.w * 4);
  stbi_image_free(data);
  return p;
}

// A diagonal colour gradient with an alpha ramp across it (a sawtooth where it passes 255).
Picture Gradient() {
  Picture p;
  p.name = "gradient+alpha ramp";
  p.w = p.h = 512;
  p.rgba.resize(512 * 512 * 4);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      uint8_t* q = &p.rgba[(static_cast<size_t>(y) * 512 + x) * 4];
      q[0] = static_cast<uint8_t>(x / 2);
      q[1] = static_cast<uint8_t>(y / 2);
      q[2] = static_cast<uint8_t>(255 - (x + y) / 4);
      // e.g. x = y = 100 gives 200, while x = y = 200 gives 400, stored as 144.
      q[3] = static_cast<uint8_t>((3 * x + 5 * y) / 4);  // a diagonal ramp, repeating every 256 levels
    }
  return p;
}

// Built once and never changed afterwards, so the Picture pointers handed to registered benchmarks
// stay valid; photos that fail to load are dropped and the gradient is always last.
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> v;
    for (const char* f : {"astronaut.png", "ihc.png", "hubble_deep_field.jpg", "retina.jpg"}) {
      Picture p = LoadPhoto(f);
      if (!p.rgba.empty()) v.push_back(std::move(p));
    }
    v.push_back(Gradient());
    return v;
  }();
  return pictures;
}

enum class Codec { kOurs, kStbNormal, kStbHigh, kSquishRange, kSquishCluster };
enum class Format { kDxt1, kDxt3, kDxt5 };

int SquishFlags(Format f) {
  return f == Format::kDxt1 ? squish::kDxt1 : (f == Format::kDxt3 ? squish::kDxt3 : squish::kDxt5);
}

// Bytes per 4×4 block: 8 for DXT1, 16 for DXT3 and DXT5.
size_t BlockBytes(Format f) {
  return f == Format::kDxt1 ? 8 : 16;
}

// Copies block (bx, by) into 64 bytes, four rows of four RGBA pixels; for width 512, bx 1 and by 2
// the first row starts at byte (8 · 512 + 4) · 4 = 16 400.
void Gather(const Picture& p, int bx, int by, uint8_t* block) {
  for (int r = 0; r < 4; ++r)
    std::memcpy(block + 16 * r, &p.rgba[((static_cast<size_t>(by) * 4 + r) * p.w + bx * 4) * 4], 16);
}

void Encode(const Picture& p, Codec codec, Format format, uint8_t* out) {
  const size_t bytes = BlockBytes(format);
  if (codec == Codec::kSquishRange || codec == Codec::kSquishCluster) {
    // libsquish takes the whole image in one call; the extra flag picks range fit or cluster fit.
    squish::CompressImage(p.rgba.data(), p.w, p.h, out,
                          SquishFlags(format) | (codec == Codec::kSquishRange ? squish::kColourRangeFit
                                                                              : squish::kColourClusterFit));
    return;
  }
  uint8_t block[64];
  if (codec == Codec::kOurs) {
    // A row of blocks at a time, as the block codec encodes them.
    const zentu::EncodeBlocksFn encode = zentu::DxtEncodeBlocks(
        format == Format::kDxt1 ? D3DFMT_DXT1 : (format == Format::kDxt3 ? D3DFMT_DXT3 : D3DFMT_DXT5));
    // One buffer for a row of blocks, reused for every row.
    std::vector<zentu::FloatPixel> row(static_cast<size_t>(p.w / 4) * 16);
    constexpr float k = 1.0f / 255.0f;
    // Each 4×4 block becomes 16 consecutive FloatPixels scaled to 0..1, and out moves on by one
    // row of blocks after each encode call.
    for (int by = 0; by < p.h / 4; ++by, out += bytes * (p.w / 4)) {
      for (int bx = 0; bx < p.w / 4; ++bx) {
        Gather(p, bx, by, block);
        zentu::FloatPixel* pixels = &row[static_cast<size_t>(bx) * 16];
        for (int i = 0; i < 16; ++i)
          pixels[i] = {block[4 * i] * k, block[4 * i + 1] * k, block[4 * i + 2] * k, block[4 * i + 3] * k};
      }
      encode(out, row.data(), static_cast<unsigned>(p.w / 4));
    }
    return;
  }
  for (int by = 0; by < p.h / 4; ++by)
    for (int bx = 0; bx < p.w / 4; ++bx, out += bytes) {
      Gather(p, bx, by, block);
      // stb_dxt writes a 16-byte DXT5 block when its alpha flag is set and an 8-byte DXT1 block
      // otherwise; no stb_dxt DXT3 entry is registered.
      stb_compress_dxt_block(out, block, format == Format::kDxt5,
                             codec == Codec::kStbHigh ? STB_DXT_HIGHQUAL : STB_DXT_NORMAL);
    }
}

// DXT1 keeps no alpha beyond a cut-out: it is measured on the picture made opaque.
const Picture& Opaque(const Picture& p) {
  static std::vector<std::unique_ptr<Picture>> copies;
  for (const auto& c : copies)
    if (c->name == p.name) return *c;
  copies.push_back(std::make_unique<Picture>(p));
  for (size_t i = 3; i < copies.back()->rgba.size(); i += 4) copies.back()->rgba[i] = 255;
  return *copies.back();
}

void Measure(benchmark::State& state, const Picture* picture, Codec codec, Format format) {
  const Picture* p = format == Format::kDxt1 ? &Opaque(*picture) : picture;
  std::vector<uint8_t> blocks(static_cast<size_t>(p->w / 4) * (p->h / 4) * BlockBytes(format));
  for (auto _ : state) {
    Encode(*p, codec, format, blocks.data());
    benchmark::DoNotOptimize(blocks.data());
    // Makes the block writes count as observed so the encode cannot be dropped.
    benchmark::ClobberMemory();
  }
  // Quality is read from the last timed result, decoded by libsquish: RGB error is averaged over
  // three channels per pixel, alpha over one, and alpha is reported only for DXT3 and DXT5 since
  // DXT1 input is opaque.
  std::vector<uint8_t> back(p->rgba.size());
  squish::DecompressImage(back.data(), p->w, p->h, blocks.data(), SquishFlags(format));
  double rgb = 0, alpha = 0;
  for (size_t i = 0; i < back.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const double d = static_cast<double>(back[i + c]) - p->rgba[i + c];
      rgb += d * d;
    }
    const double d = static_cast<double>(back[i + 3]) - p->rgba[i + 3];
    alpha += d * d;
  }
  const double pixels = static_cast<double>(p->w) * p->h;
  // A rate counter: pixels times iterations divided by elapsed time, e.g. 0.262 Mpix per iteration
  // for 512×512.
  state.counters["Mpix/s"] =
      benchmark::Counter(pixels * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["RMSE_rgb"] = std::sqrt(rgb / (3 * pixels));
  if (format != Format::kDxt1) state.counters["RMSE_a"] = std::sqrt(alpha / pixels);
}

int Register() {
  // libsquish spreads an image over threads; ours and stb_dxt run on one.
  omp_set_num_threads(1);
  struct Entry {
    const char* name;
    Codec codec;
    Format format;
  };
  const Entry entries[] = {
      {"ours DXT1", Codec::kOurs, Format::kDxt1},
      {"ours DXT3", Codec::kOurs, Format::kDxt3},
      {"ours DXT5", Codec::kOurs, Format::kDxt5},
      {"stb_dxt normal DXT1", Codec::kStbNormal, Format::kDxt1},
      {"stb_dxt high DXT1", Codec::kStbHigh, Format::kDxt1},
      {"stb_dxt normal DXT5", Codec::kStbNormal, Format::kDxt5},
      {"stb_dxt high DXT5", Codec::kStbHigh, Format::kDxt5},
      {"squish range DXT1", Codec::kSquishRange, Format::kDxt1},
      {"squish cluster DXT1", Codec::kSquishCluster, Format::kDxt1},
      {"squish range DXT3", Codec::kSquishRange, Format::kDxt3},
      {"squish cluster DXT3", Codec::kSquishCluster, Format::kDxt3},
      {"squish range DXT5", Codec::kSquishRange, Format::kDxt5},
      {"squish cluster DXT5", Codec::kSquishCluster, Format::kDxt5},
  };
  // One benchmark per picture and entry, up to 5 × 13 = 65, named like "gradient+alpha ramp
  // 512x512/ours DXT1"; the extra arguments are passed to Measure on each run.
  for (const Picture& p : Pictures())
    for (const Entry& e : entries)
      benchmark::RegisterBenchmark(
          (p.name + " " + std::to_string(p.w) + "x" + std::to_string(p.h) + "/" + e.name).c_str(), Measure,
          &p, e.codec, e.format)
          ->Unit(benchmark::kMillisecond);
  return 0;
}

// Initialising this constant runs Register during static initialisation, before BENCHMARK_MAIN's
// main lists or runs anything, which also loads the pictures then.
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
