// JPEG files through libjpeg-turbo: baseline, 4:2:0 colour (from the stored blue-green-red samples)
// or greyscale, at the quality asked for; alpha is not kept.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

#include "d3dx/tex/save_image.h"

namespace zentu {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
void IgnoreMessage(j_common_ptr) {}

// Owns the compressor and the library's output buffer for one call.
struct JpegEncoder {
  jpeg_compress_struct info = {};
  ErrorManager errors = {};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~JpegEncoder() {
    if (created) jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

// Only plain values live between the jump point and the end, so a jump back skips no destructor.
HRESULT Encode(JpegEncoder& e, const PixelRows& image, int quality) {
  e.info.err = jpeg_std_error(&e.errors.base);
  e.errors.base.error_exit = JumpBack;
  e.errors.base.output_message = IgnoreMessage;
  if (setjmp(e.errors.jump)) return e.errors.base.msg_code == JERR_OUT_OF_MEMORY ? E_OUTOFMEMORY : E_FAIL;
  jpeg_create_compress(&e.info);
  e.created = true;
  jpeg_mem_dest(&e.info, &e.buffer, &e.size);
  e.info.image_width = image.width;
  e.info.image_height = image.height;
  const bool grey = image.format == D3DFMT_L8;
  e.info.input_components = grey ? 1 : 3;
  e.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&e.info);
  jpeg_set_quality(&e.info, quality, TRUE);
  jpeg_start_compress(&e.info, TRUE);
  while (e.info.next_scanline < e.info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.bits + size_t(e.info.next_scanline) * image.rowPitch);
    jpeg_write_scanlines(&e.info, &row, 1);
  }
  jpeg_finish_compress(&e.info);
  return D3D_OK;
}

}  // namespace

HRESULT WriteJpeg(const PixelRows& image, int quality, std::vector<BYTE>& out) {
  if ((image.format != D3DFMT_L8 && image.format != D3DFMT_R8G8B8) || image.width == 0 || image.height == 0 ||
      image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION)
    return D3DERR_INVALIDCALL;
  JpegEncoder encoder;
  const HRESULT hr = Encode(encoder, image, quality);
  if (FAILED(hr)) return hr;
  out.insert(out.end(), encoder.buffer, encoder.buffer + encoder.size);
  return D3D_OK;
}

}  // namespace zentu
