// Texture creation from image files against bare decoding: a 2048 × 2048 photograph as PNG, JPEG,
// 24-bit BMP and DXT5 DDS with mips, each made into a texture with a full mip chain on the default
// device profile; in the same run libpng, libjpeg-turbo and stb_image decoding the same files, and a
// memcpy of the DDS bytes.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "d3dx/tex/decoded_image.h"
#include "platform/d3d8/device_control.h"
#include "tests/support/present_parameters.h"
#include "zentu/d3d8.h"
#include "zentu/d3dx_tex.h"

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
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// Generated files are kept here and reused by later runs.
const char* const kDir = "/tmp/zentu-bench-tex";

using Bytes = std::vector<unsigned char>;

// A missing file yields an empty vector, which Files treats as failure.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files, made once per machine from a photograph that python3-skimage ships (scaled up), or a
// synthetic picture when it is not installed.
struct Files {
  Bytes png, jpg, bmp, dds;
  bool ok = false;
  Files() {
    const std::string dir = kDir;
    const std::string photo = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
    // Falls back to ImageMagick's plasma fractal with a fixed seed, so the synthetic picture is
    // the same each time.
    const std::string source = std::ifstream(photo).good() ? photo : "plasma:fractal -seed 7";
    // One shell command, run only when photo.dds is missing or empty: the source is stretched to
    // exactly 2048×2048 (the "!"), saved as PNG without ancillary chunks, then as JPEG at quality
    // 90, 24-bit BMP and DXT5 DDS with mipmaps; since only the DDS is tested, a run stopped early
    // is rebuilt in full.
    const std::string make =
        "mkdir -p " + dir + " && cd " + dir + " && ( [ -s photo.dds ] || ( convert " + source +
        " -resize 2048x2048! -define png:exclude-chunk=all photo.png && convert photo.png -quality 90 "
        "photo.jpg && "
        "convert photo.png BMP3:photo.bmp && convert photo.png -alpha set -define dds:compression=dxt5 "
        "-define dds:mipmaps=11 photo.dds ) )";
    // A failed command leaves ok false, and the creation benchmarks then skip.
    if (std::system(make.c_str()) != 0) return;
    png = ReadAll(dir + "/photo.png");
    jpg = ReadAll(dir + "/photo.jpg");
    bmp = ReadAll(dir + "/photo.bmp");
    dds = ReadAll(dir + "/photo.dds");
    ok = !png.empty() && !jpg.empty() && !bmp.empty() && !dds.empty();
  }
};

// Built on first call, outside any timed loop, and shared by all benchmarks.
const Files& TheFiles() {
  static Files files;
  return files;
}

// Made once per benchmark run, not per iteration; the device profile is in force only while the
// constructor runs, and a failed creation leaves device null.
struct Device {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  Device() {
    zentu::ScopedDeviceProfile profile("default");
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return;
    D3DPRESENT_PARAMETERS p = zentu::test::headlessPresentParameters();
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device)))
      device = nullptr;
  }
  ~Device() {
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
};

// which is a pointer to member choosing one of the four files, so one body serves each format.
void CreateFrom(benchmark::State& state, const Bytes Files::*which) {
  const Files& files = TheFiles();
  Device dev;
  if (!files.ok || !dev.device) {
    state.SkipWithError("no files or no device");
    return;
  }
  const Bytes& bytes = files.*which;
  for (auto _ : state) {
    IDirect3DTexture8* texture = nullptr;
    // Each iteration creates the texture from the bytes in memory and releases it, so the whole
    // creation, full mip chain included, is timed every time.
    if (D3DXCreateTextureFromFileInMemory(dev.device, bytes.data(), UINT(bytes.size()), &texture) != D3D_OK) {
      state.SkipWithError("creation failed");
      return;
    }
    // A 2048-pixel texture has 12 levels, 2048 down to 1.
    if (texture->GetLevelCount() != 12) state.SkipWithError("not a full chain");
    texture->Release();
  }
  // Bytes processed are those of the input file, so formats compare per input byte.
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void BM_CreateTexturePng(benchmark::State& s) {
  CreateFrom(s, &Files::png);
}
void BM_CreateTextureJpeg(benchmark::State& s) {
  CreateFrom(s, &Files::jpg);
}
void BM_CreateTextureBmp24(benchmark::State& s) {
  CreateFrom(s, &Files::bmp);
}
void BM_CreateTextureDds(benchmark::State& s) {
  CreateFrom(s, &Files::dds);
}

// The same file by name (mapping included), for the PNG.
void BM_CreateTexturePngFromFile(benchmark::State& state) {
  Device dev;
  if (!TheFiles().ok || !dev.device) {
    state.SkipWithError("no files or no device");
    return;
  }
  const std::string path = std::string(kDir) + "/photo.png";
  for (auto _ : state) {
    IDirect3DTexture8* texture = nullptr;
    if (D3DXCreateTextureFromFileA(dev.device, path.c_str(), &texture) != D3D_OK) {
      state.SkipWithError("creation failed");
      return;
    }
    texture->Release();
  }
}

// Read cursor for the libpng callback: the file and the offset reached.
struct PngMemory {
  const Bytes* bytes;
  size_t at;
};

// libpng on its own: the whole picture into a new buffer (as any decoder hands out), four bytes per
// pixel (the filler our reader asks for).
void BM_BareLibpng(benchmark::State& state) {
  const Bytes& bytes = TheFiles().png;
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    std::unique_ptr<unsigned char[]> pixels;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngMemory source = {&bytes, 0};
    // libpng reports errors by longjmp back here, which skips the run and frees the read structs.
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      png_destroy_read_struct(&png, &info, nullptr);
      return;
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
      PngMemory* m = static_cast<PngMemory*>(png_get_io_ptr(p));
      std::memcpy(out, m->bytes->data() + m->at, n);
      m->at += n;
    });
    png_read_info(png, info);
    // BGR order plus a 0xFF filler after each pixel gives 4 bytes per pixel; png_read_update_info
    // makes rowbytes reflect that, 8 192 for a 2048-pixel row.
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    pixels.reset(new unsigned char[rowBytes * height]);
    // rows lives outside the loop, so only the first iteration grows it.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.get() + y * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  }
}

// libjpeg-turbo on its own: default settings, RGB scan lines into a new buffer.
void BM_BareLibjpeg(benchmark::State& state) {
  const Bytes& bytes = TheFiles().jpg;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // With default settings a colour JPEG decodes to 3 components, 6 144 bytes for a 2048-pixel
    // row.
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[rowBytes * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
      // output_scanline counts the rows already read, so it indexes the next row's place in the
      // buffer.
      JSAMPROW row = pixels.get() + cinfo.output_scanline * rowBytes;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.get());
  }
}

void StbLoad(benchmark::State& state, const Bytes& bytes) {
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    // Asks for 4 channels, so the output is 4 bytes per pixel, as libpng's is above.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!pixels) {
      state.SkipWithError("stb_image failed");
      return;
    }
    benchmark::DoNotOptimize(pixels);
    // Freed inside the loop so the allocation is part of each timed decode.
    stbi_image_free(pixels);
  }
}
void BM_StbImagePng(benchmark::State& s) {
  StbLoad(s, TheFiles().png);
}
void BM_StbImageJpeg(benchmark::State& s) {
  StbLoad(s, TheFiles().jpg);
}

// Our readers alone, for where the creation time goes.
void ReadOnly(benchmark::State& state, const Bytes& bytes) {
  for (auto _ : state) {
    zentu::DecodedImage image;
    if (zentu::LoadImageFromMemory(image, bytes.data(), bytes.size(), nullptr) != S_OK) {
      state.SkipWithError("read failed");
      return;
    }
    // Keeps the decoded pixels alive; image is destroyed at the end of each iteration.
    benchmark::DoNotOptimize(image.pixels);
  }
}
void BM_ReadPng(benchmark::State& s) {
  ReadOnly(s, TheFiles().png);
}
void BM_ReadJpeg(benchmark::State& s) {
  ReadOnly(s, TheFiles().jpg);
}

// The full mip chain of a 2048 × 2048 X8R8G8B8 texture with the default (box) filter.
void BM_FilterTexture2048(benchmark::State& state) {
  Device dev;
  IDirect3DTexture8* texture = nullptr;
  if (!dev.device ||
      FAILED(dev.device->CreateTexture(2048, 2048, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture))) {
    state.SkipWithError("no texture");
    return;
  }
  for (auto _ : state) {
    if (D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT) != D3D_OK) state.SkipWithError("filter failed");
  }
  texture->Release();
}

void BM_MemcpyDdsBytes(benchmark::State& state) {
  const Bytes& bytes = TheFiles().dds;
  // The destination is allocated once, so only the copy is timed.
  std::vector<unsigned char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

}  // namespace

// Registration order is output order: each format's creation sits beside the bare decoders of that
// format.
BENCHMARK(BM_CreateTexturePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTexturePngFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImagePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTextureJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImageJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTextureBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTextureDds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTexture2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDdsBytes)->Unit(benchmark::kMillisecond);

// Supplies main, which runs the benchmarks registered above.
BENCHMARK_MAIN();
