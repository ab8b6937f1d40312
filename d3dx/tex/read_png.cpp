// The PNG reader: decodes a whole file held in memory through libpng into the Direct3D layout of
// its colour type (samples blue, green, red, alpha; 16-bit samples little-endian), with palette,
// transparency and the file's gamma applied for a 2.2 screen.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "d3dx/core/checked_size.h"
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// The display gamma used with a file's gAMA value.
constexpr double kScreenGamma = 2.2;

// The read cursor over the file in memory: the next byte and the count of bytes left.
struct PngSource {
  const BYTE* next;
  size_t left;
};

// The library's error path: back to the reader's jump point, nothing printed.
[[noreturn]] void JumpBack(png_structp png, png_const_charp) {
  // Control returns to the setjmp in SetUp or ReadRows; the message is dropped.
  png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // Asking for more bytes than remain raises the library error, so a short file ends as
  // PngDecoderError at the offset reached.
  if (count > source->left) png_error(png, "read error");
  std::memcpy(out, source->next, count);
  source->next += count;
  source->left -= count;
}

// Owns the library's structures for one call.
struct PngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngSource source = {};
  const BYTE* sourceStart = nullptr;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  png_uint_32 width = 0, height = 0;
  png_size_t rowBytes = 0;
  // fileGamma is only recorded together with screenGamma, so BuildPalette corrects the palette
  // only when the pixels are corrected too.
  double fileGamma = 0, screenGamma = 0;  // screenGamma stays 0 unless a gamma transform is asked for
  Refusal refusal = Refusal::None;

  // Frees the read structure, and the info structure when it was made.
  ~PngDecoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The 16-bit counterparts of the four direct colour layouts. Palette images have none, so they are
// refused at 16 bits.
D3DFORMAT SixteenBitForm(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_R8G8B8:
      return FMT_R16G16B16;
    case D3DFMT_A8R8G8B8:
      return FMT_A16R16G16B16;
    case D3DFMT_L8:
      return FMT_L16;
    case D3DFMT_A8L8:
      return FMT_A16L16;
    default:
      return D3DFMT_UNKNOWN;
  }
}

// After expansion, a tRNS chunk on grey or RGB data adds an alpha channel.
D3DFORMAT WithAlpha(D3DFORMAT f) {
  if (f == D3DFMT_R8G8B8) return D3DFMT_A8R8G8B8;
  if (f == D3DFMT_L8) return D3DFMT_A8L8;
  if (f == FMT_L16) return FMT_A16L16;
  if (f == FMT_R16G16B16) return FMT_A16R16G16B16;
  return f;
}

// The channel count each final format needs. It is checked against the library's count after its
// transforms.
png_byte ChannelsOf(D3DFORMAT f) {
  if (f == FMT_R16G16B16) return 3;
  if (f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == FMT_A16R16G16B16) return 4;
  if (f == D3DFMT_A8L8 || f == FMT_A16L16) return 2;
  return 1;
}

// Header, limits and transforms. No object with a destructor may live in this frame or below it
// while the library can jump back.
bool SetUp(PngDecoder& d) {
  if (setjmp(png_jmpbuf(d.png))) {
    d.refusal = Refusal::PngDecoderError;
    return false;
  }
  png_set_read_fn(d.png, &d.source, ReadFromMemory);
  png_read_info(d.png, d.info);
  int bitDepth = 0, colorType = 0;
  png_get_IHDR(d.png, d.info, &d.width, &d.height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  // The offset passed is how many bytes the header read consumed.
  if (FAILED(CheckImageSize(d.width, d.height, 1, d.source.next - d.sourceStart))) return false;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      d.format = D3DFMT_L8;
      break;
    case PNG_COLOR_TYPE_RGB:
      d.format = D3DFMT_R8G8B8;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      d.format = D3DFMT_P8;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      d.format = D3DFMT_A8L8;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      d.format = D3DFMT_A8R8G8B8;
      break;
    default:
      d.refusal = Refusal::PngUnsupportedLayout;
      return false;
  }
  if (bitDepth == 16) {
    // 16-bit samples are big-endian in the file; swapping makes them little-endian as Direct3D
    // expects.
    png_set_swap(d.png);
    d.format = SixteenBitForm(d.format);
    if (d.format == D3DFMT_UNKNOWN) {
      d.refusal = Refusal::PngUnsupportedLayout;
      return false;
    }
  }
  if (bitDepth < 8) {
    // Each sample below 8 bits gets its own byte. Grey values are also scaled up to 8 bits, while
    // palette indices keep their values.
    png_set_packing(d.png);
    if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand(d.png);
  }
  int srgbIntent = 0;
  double fileGamma = 0;
  // An sRGB chunk takes precedence: gamma is only corrected when a file has gAMA and no sRGB.
  if (!png_get_sRGB(d.png, d.info, &srgbIntent) && png_get_gAMA(d.png, d.info, &fileGamma)) {
    png_set_gamma(d.png, kScreenGamma, fileGamma);
    d.fileGamma = fileGamma;
    d.screenGamma = kScreenGamma;
  }
  // Palette transparency is not expanded here; BuildPalette puts it into the palette's alpha.
  if (colorType != PNG_COLOR_TYPE_PALETTE && png_get_valid(d.png, d.info, PNG_INFO_tRNS)) {
    png_set_expand(d.png);
    d.format = WithAlpha(d.format);
  }
  if (d.format == D3DFMT_R8G8B8 || d.format == FMT_R16G16B16 || d.format == D3DFMT_A8R8G8B8 ||
      d.format == FMT_A16R16G16B16)
    png_set_bgr(d.png);
  // 8-bit RGB is padded with 0xFF to four bytes, giving X8R8G8B8. 16-bit RGB stays at three
  // channels.
  if (d.format == D3DFMT_R8G8B8) {
    png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    d.format = D3DFMT_X8R8G8B8;
  }
  // Interlaced files are read whole by png_read_image; the library wants to know before the update.
  png_set_interlace_handling(d.png);
  // After this call, the channel count and row bytes reflect every transform requested above.
  png_read_update_info(d.png, d.info);
  if (png_get_channels(d.png, d.info) != ChannelsOf(d.format)) {
    d.refusal = Refusal::PngUnsupportedLayout;
    return false;
  }
  d.rowBytes = png_get_rowbytes(d.png, d.info);
  return true;
}

bool ReadRows(PngDecoder& d, png_bytepp rows) {
  if (setjmp(png_jmpbuf(d.png))) {
    d.refusal = Refusal::PngDecoderError;
    return false;
  }
  png_read_image(d.png, rows);
  return true;
}

HRESULT BuildPalette(DecodedImage& image, PngDecoder& d) {
  png_colorp colors = nullptr;
  int colorCount = 0;
  if (!png_get_PLTE(d.png, d.info, &colors, &colorCount)) colorCount = 0;
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  if (!png_get_tRNS(d.png, d.info, &alphas, &alphaCount, nullptr)) alphaCount = 0;
  BYTE table[256];
  // Palette colours are corrected here with exponent 1 / (screen × file gamma). A file gamma of
  // 0.45455 gives a product near 1, so the table stays close to identity.
  const bool corrected = d.fileGamma > 1e-6 && d.screenGamma > 1e-6;
  for (int i = 0; i < 256; ++i) {
    table[i] =
        corrected
            ? static_cast<BYTE>(std::pow(i * (1.0 / 255), 1.0 / (d.screenGamma * d.fileGamma)) * 255 + 0.5)
            : static_cast<BYTE>(i);
  }
  if (FAILED(AllocatePalette(image))) return E_OUTOFMEMORY;  // all entries opaque white
  // Entries past the file's colour count keep the values AllocatePalette gave them, and colours
  // past the tRNS count are opaque.
  for (int i = 0; i < colorCount && i < 256; ++i) {
    image.palette[i] = {table[colors[i].red], table[colors[i].green], table[colors[i].blue],
                        static_cast<BYTE>(i < alphaCount ? alphas[i] : 255)};
  }
  return S_OK;
}

}  // namespace

HRESULT ReadPng(DecodedImage& image, const BYTE* data, size_t size) {
  // A file shorter than 8 bytes passes if its bytes match the start of the signature; the header
  // read then fails when the data runs out.
  const size_t signatureBytes = size < 8 ? size : 8;
  if (png_sig_cmp(data, 0, signatureBytes) != 0) return Refuse(E_FAIL, Refusal::PngNoSignature);
  PngDecoder d;
  d.source = {data, size};
  d.sourceStart = data;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
  if (!d.png) return E_OUTOFMEMORY;
  d.info = png_create_info_struct(d.png);
  if (!d.info) return E_OUTOFMEMORY;
  if (!SetUp(d)) {
    if (d.refusal == Refusal::None) return E_FAIL;  // the size check noted its reason
    // The offset is the count of bytes the library had consumed when it stopped.
    return Refuse(E_FAIL, d.refusal, RefusalAt::AtByte(size - d.source.left));
  }

  uint64_t bytes = 0;
  // The row bytes must also fit the image's UINT pitch.
  if (!CheckedMul(d.rowBytes, d.height, bytes) || !FitsIn<UINT>(d.rowBytes) || !FitsIn<size_t>(bytes))
    return Refuse(E_FAIL, Refusal::SizeOverflow);
  // The vector lives in this frame, above ReadRows, so the jump taken inside ReadRows never skips
  // its destructor.
  std::vector<png_bytep> rows;
  try {
    rows.resize(d.height);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (FAILED(AllocatePixels(image, bytes, false))) return E_OUTOFMEMORY;
  // Rows are contiguous in the final buffer, rowBytes apart, and the library writes them in place.
  for (png_uint_32 y = 0; y < d.height; ++y) rows[y] = image.pixels + size_t(y) * d.rowBytes;
  if (!ReadRows(d, rows.data())) return Refuse(E_FAIL, d.refusal, RefusalAt::AtByte(size - d.source.left));

  image.format = d.format;
  image.width = d.width;
  image.height = d.height;
  image.depth = 1;
  image.rowPitch = static_cast<UINT>(d.rowBytes);
  image.slicePitch = 0;
  // The palette is built after the pixels, because the library reads the tRNS chunk during
  // png_read_info.
  if (d.format == D3DFMT_P8) return BuildPalette(image, d);
  return S_OK;
}

}  // namespace zentu
