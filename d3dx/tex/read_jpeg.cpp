// The JPEG reader: decodes a whole file held in memory through libjpeg's classic interface into an
// L8 image (grey files) or an X8R8G8B8 image (colour files), a scan line at a time straight into the
// final rows, which may be the caller's (JpegRows). The fast integer inverse DCT is used on
// processors without MMX.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>

#include "d3dx/core/checked_size.h"
#include "d3dx/math/services.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/jpeg_rows.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

struct JpegErrors {
  jpeg_error_mgr base;  // first: the library hands back a pointer to it
  jmp_buf jumpBack;
  Refusal refusal;
};

// Messages are never shown; an error jumps back to the reader.
void DiscardMessage(j_common_ptr) {}
[[noreturn]] void ExitToReader(j_common_ptr cinfo) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->output_message)(cinfo);
  longjmp(errors->jumpBack, 1);
}

struct MemorySource {
  jpeg_source_mgr base;
  const JOCTET* data;
  size_t size;
  bool handedOver;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Hands over the whole file on the first call. A second call means the decoder ran past the end:
// the reader fails there (handing the file over again could make it read the same markers forever).
boolean FillInput(j_decompress_ptr cinfo) {
  MemorySource* source = reinterpret_cast<MemorySource*>(cinfo->src);
  if (source->handedOver) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    errors->refusal = Refusal::Truncated;
    longjmp(errors->jumpBack, 1);
  }
  source->handedOver = true;
  source->base.next_input_byte = source->data;
  source->base.bytes_in_buffer = source->size;
  return TRUE;
}

// Never moves past the end of the data.
void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  const size_t skip = static_cast<size_t>(count) < source->bytes_in_buffer ? static_cast<size_t>(count)
                                                                           : source->bytes_in_buffer;
  source->next_input_byte += skip;
  source->bytes_in_buffer -= skip;
}

struct ScanLimit {
  jpeg_progress_mgr base;
};

// A progressive file is read whole before the first row comes out; each scan costs a pass over the
// coefficients, so the count of scans is capped while they are read.
void CheckScans(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
      reinterpret_cast<JpegErrors*>(cinfo->err)->refusal = Refusal::JpegTooManyScans;
      longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jumpBack, 1);
    }
  }
}

// The library fills the unused byte of its BGRX rows with 255; the image keeps it 0. Whole words,
// so the compiler can do many at a time.
void ClearUnusedBytes(BYTE* row, UINT width) {
  for (UINT x = 0; x < width; ++x) {
    uint32_t v;
    std::memcpy(&v, row + 4 * size_t(x), 4);
    v &= 0x00FFFFFFu;
    std::memcpy(row + 4 * size_t(x), &v, 4);
  }
}

}  // namespace

// Owns the decompressor for one file.
struct JpegRows::Decoder {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  ScanLimit scans;
  MemorySource* source = nullptr;
  bool created = false;
  bool colour = false;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

namespace {

// Everything that can jump back happens in the two steps below; no object with a destructor lives in
// their frames. The header and the output size and format:
HRESULT StartDecode(JpegRows::Decoder& d, const BYTE* data, size_t size, UINT& rowBytes) {
  if (setjmp(d.errors.jumpBack)) {
    if (d.errors.refusal == Refusal::None) d.errors.refusal = Refusal::JpegDecoderError;
    return E_FAIL;
  }
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  MemorySource* source = static_cast<MemorySource*>((*d.cinfo.mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
  source->data = data;
  source->size = size;
  source->handedOver = false;
  source->base.next_input_byte = nullptr;
  source->base.bytes_in_buffer = 0;
  source->base.init_source = InitSource;
  source->base.fill_input_buffer = FillInput;
  source->base.skip_input_data = SkipInput;
  source->base.resync_to_restart = jpeg_resync_to_restart;
  source->base.term_source = TermSource;
  d.cinfo.src = &source->base;
  d.source = source;
  d.scans.base.progress_monitor = CheckScans;
  d.cinfo.progress = &d.scans.base;

  jpeg_read_header(&d.cinfo, TRUE);
  const JDIMENSION w = d.cinfo.image_width, h = d.cinfo.image_height;
  if (FAILED(CheckImageSize(w, h, 1, 0))) return E_FAIL;  // noted there; the reason stays None here
  if (!MmxAvailable()) d.cinfo.dct_method = JDCT_IFAST;
  // Colour rows come out in the memory order of X8R8G8B8; the unused byte is cleared afterwards.
  d.colour = d.cinfo.out_color_space == JCS_RGB;
  if (d.cinfo.out_color_space != JCS_GRAYSCALE && !d.colour) {
    d.errors.refusal = Refusal::JpegComponents;
    return E_FAIL;
  }
  if (d.colour) d.cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&d.cinfo);
  const UINT width = d.cinfo.output_width, height = d.cinfo.output_height;
  const unsigned bytesPerPixel = d.colour ? 4 : 1;
  if (d.cinfo.output_components != static_cast<int>(bytesPerPixel)) {
    d.errors.refusal = Refusal::JpegComponents;
    return E_FAIL;
  }
  uint64_t rowPitch = 0, bytes = 0;
  if (!CheckedMul(width, bytesPerPixel, rowPitch) || !CheckedMul(rowPitch, height, bytes) ||
      !FitsIn<size_t>(bytes) || !FitsIn<UINT>(rowPitch)) {
    d.errors.refusal = Refusal::SizeOverflow;
    return E_FAIL;
  }
  rowBytes = static_cast<UINT>(rowPitch);
  return S_OK;
}

// Every row into `pixels`, `pitch` bytes apart.
HRESULT DecodeRows(JpegRows::Decoder& d, BYTE* pixels, size_t pitch) {
  if (setjmp(d.errors.jumpBack)) {
    if (d.errors.refusal == Refusal::None) d.errors.refusal = Refusal::JpegDecoderError;
    return E_FAIL;
  }
  const UINT width = d.cinfo.output_width, height = d.cinfo.output_height;
  while (d.cinfo.output_scanline < height) {
    JSAMPROW row = pixels + size_t(d.cinfo.output_scanline) * pitch;
    if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) {
      d.errors.refusal = Refusal::Truncated;
      return E_FAIL;
    }
    if (d.colour) ClearUnusedBytes(row, width);
  }
  jpeg_finish_decompress(&d.cinfo);
  return S_OK;
}

// A failure with a reason is noted where the decoder stopped reading.
HRESULT Outcome(const JpegRows::Decoder& d, HRESULT hr) {
  if (hr == E_FAIL && d.errors.refusal != Refusal::None) {
    const MemorySource* source = d.source;
    const uint64_t at =
        source && source->base.next_input_byte ? uint64_t(source->base.next_input_byte - source->data) : 0;
    return Refuse(E_FAIL, d.errors.refusal, RefusalAt::AtByte(at));
  }
  return hr;
}

}  // namespace

JpegRows::JpegRows() = default;
JpegRows::~JpegRows() = default;

HRESULT JpegRows::Start(const BYTE* data, size_t size) {
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return Refuse(E_FAIL, Refusal::JpegNoSignature);
  d_.reset(new (std::nothrow) Decoder);
  if (!d_) return E_OUTOFMEMORY;
  std::memset(&d_->cinfo, 0, sizeof d_->cinfo);
  std::memset(&d_->scans, 0, sizeof d_->scans);
  d_->cinfo.err = jpeg_std_error(&d_->errors.base);
  d_->errors.base.error_exit = ExitToReader;
  d_->errors.base.output_message = DiscardMessage;
  d_->errors.refusal = Refusal::None;
  return Outcome(*d_, StartDecode(*d_, data, size, rowBytes_));
}

D3DFORMAT JpegRows::Format() const {
  return d_->colour ? D3DFMT_X8R8G8B8 : D3DFMT_L8;
}
UINT JpegRows::Width() const {
  return d_->cinfo.output_width;
}
UINT JpegRows::Height() const {
  return d_->cinfo.output_height;
}

HRESULT JpegRows::Read(BYTE* pixels, size_t pitch) {
  return Outcome(*d_, DecodeRows(*d_, pixels, pitch));
}

HRESULT ReadJpeg(DecodedImage& image, const BYTE* data, size_t size) {
  JpegRows rows;
  HRESULT hr = rows.Start(data, size);
  if (FAILED(hr)) return hr;
  if (FAILED(AllocatePixels(image, uint64_t(rows.RowBytes()) * rows.Height(), false))) return E_OUTOFMEMORY;
  if (FAILED(hr = rows.Read(image.pixels, rows.RowBytes()))) return hr;
  image.format = rows.Format();
  image.width = rows.Width();
  image.height = rows.Height();
  image.depth = 1;
  image.rowPitch = rows.RowBytes();
  image.slicePitch = 0;
  return S_OK;
}

}  // namespace zentu
