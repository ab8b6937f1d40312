// PNG files through libpng: palette (with a tRNS chunk for palette alpha), grey, grey with alpha,
// RGB and RGBA at 8 bits per sample, and RGB and RGBA at 16 bits for the deeper formats.
#include <png.h>

#include <csetjmp>
#include <new>

#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/save_image.h"

namespace zentu {
namespace {

struct PngSink {
  std::vector<BYTE>* out;
  bool outOfMemory;
};

[[noreturn]] void JumpBack(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// No exception may cross the library's C frames: a failed append becomes a library error. The jump
// back is taken after the handler has ended: jumping out of it would never free the exception.
void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  try {
    sink->out->insert(sink->out->end(), data, data + count);
  } catch (...) {
    sink->outOfMemory = true;
  }
  if (sink->outOfMemory) png_error(png, "out of memory");
}
void FlushNothing(png_structp) {}

struct Layout {
  int colorType;
  int bitDepth;
  bool bgr;   // samples stored blue, green, red
  bool swap;  // 16-bit samples stored little-endian
};

bool LayoutOf(D3DFORMAT format, Layout* out) {
  switch (format) {
    case D3DFMT_P8:
      *out = {PNG_COLOR_TYPE_PALETTE, 8, false, false};
      return true;
    case D3DFMT_L8:
      *out = {PNG_COLOR_TYPE_GRAY, 8, false, false};
      return true;
    case D3DFMT_A8L8:
      *out = {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false};
      return true;
    case D3DFMT_R8G8B8:
      *out = {PNG_COLOR_TYPE_RGB, 8, true, false};
      return true;
    case D3DFMT_A8R8G8B8:
      *out = {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false};
      return true;
    default:
      if (format == FMT_R16G16B16) {
        *out = {PNG_COLOR_TYPE_RGB, 16, true, true};
        return true;
      }
      if (format == FMT_A16R16G16B16) {
        *out = {PNG_COLOR_TYPE_RGB_ALPHA, 16, true, true};
        return true;
      }
      return false;
  }
}

// Owns the library's structures for one call.
struct PngEncoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngEncoder() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Everything between the jump point and the end holds only plain values, so a jump back skips no
// destructor.
HRESULT Encode(PngEncoder& encoder, PngSink& sink, const PixelRows& image, const Layout& layout,
               png_bytepp rows) {
  png_structp png = encoder.png;
  png_infop info = encoder.info;
  if (setjmp(png_jmpbuf(png))) return sink.outOfMemory ? E_OUTOFMEMORY : E_FAIL;
  png_set_write_fn(png, &sink, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, image.width, image.height, layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color colors[256];
    png_byte alpha[256];
    int alphaCount = 0;
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY e = image.palette ? image.palette[i] : PALETTEENTRY{255, 255, 255, 255};
      colors[i] = {e.peRed, e.peGreen, e.peBlue};
      alpha[i] = e.peFlags;
      if (e.peFlags != 255) alphaCount = i + 1;  // trailing opaque entries need no tRNS value
    }
    png_set_PLTE(png, info, colors, 256);
    if (alphaCount > 0) png_set_tRNS(png, info, alpha, alphaCount, nullptr);
  }
  png_write_info(png, info);
  if (layout.bgr) png_set_bgr(png);
  if (layout.swap) png_set_swap(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  return D3D_OK;
}

}  // namespace

HRESULT WritePng(const PixelRows& image, std::vector<BYTE>& out) {
  Layout layout;
  if (!LayoutOf(image.format, &layout) || image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF ||
      image.height > 0x7FFFFFFF)
    return D3DERR_INVALIDCALL;
  std::vector<png_bytep> rows(image.height);
  for (UINT y = 0; y < image.height; ++y)
    rows[y] = const_cast<png_bytep>(image.bits + size_t(y) * image.rowPitch);
  PngEncoder encoder;
  encoder.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
  if (!encoder.png) return E_OUTOFMEMORY;
  encoder.info = png_create_info_struct(encoder.png);
  if (!encoder.info) return E_OUTOFMEMORY;
  PngSink sink = {&out, false};
  const size_t start = out.size();
  const HRESULT hr = Encode(encoder, sink, image, layout, rows.data());
  if (FAILED(hr)) out.resize(start);
  return hr;
}

}  // namespace zentu
