// D3DXLoadSurfaceFromMemory with everything chosen by the input: source and destination formats
// (block-compressed, YUV and palette formats included), sizes, rectangles, pitch, filter word,
// colour key, palettes and source bytes. The destination bytes outside its rectangle (rounded out
// to whole blocks) are guards that must stay untouched; a failed call writes nothing at all.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"
#include "fuzz/support/headless.h"
#include "platform/d3d8/format_layout.h"
#include "zentu/d3dx_tex.h"

namespace {

using zentu::fuzz::Check;
using zentu::fuzz::FuzzBytes;

const D3DFORMAT kFormats[] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,     D3DFMT_R5G6B5,    D3DFMT_X1R5G5B5,
    D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,    D3DFMT_R3G3B2,       D3DFMT_A8,        D3DFMT_A8R3G3B2,
    D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10, D3DFMT_G16R16,       D3DFMT_A8P8,      D3DFMT_P8,
    D3DFMT_L8,       D3DFMT_A8L8,        D3DFMT_A4L4,         D3DFMT_V8U8,      D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8,    D3DFMT_V16U16,       D3DFMT_W11V11U10, D3DFMT_A2W10V10U10,
    D3DFMT_UYVY,     D3DFMT_YUY2,        D3DFMT_DXT1,         D3DFMT_DXT2,      D3DFMT_DXT3,
    D3DFMT_DXT4,     D3DFMT_DXT5,        D3DFMT_D16_LOCKABLE, D3DFMT_D24S8,     D3DFMT_UNKNOWN,
};

D3DFORMAT PickFormat(FuzzBytes& in) {
  return kFormats[in.Byte() % (sizeof kFormats / sizeof kFormats[0])];
}

// A rectangle inside a width × height image, sometimes empty or inverted.
RECT PickRect(FuzzBytes& in, UINT width, UINT height) {
  RECT r;
  r.left = LONG(in.Byte() % width);
  r.top = LONG(in.Byte() % height);
  r.right = LONG(in.Byte() % (width + 1));
  r.bottom = LONG(in.Byte() % (height + 1));
  if (!(in.Byte() & 0x0F)) return r;  // as drawn: may be empty or inverted
  if (r.right <= r.left) r.right = LONG(width);
  if (r.bottom <= r.top) r.bottom = LONG(height);
  return r;
}

// A destination rectangle, now and then reaching past the surface (which must be refused).
RECT PickDestRect(FuzzBytes& in, UINT width, UINT height) {
  if (in.Byte() & 0x07) return PickRect(in, width, height);
  return {LONG(in.Byte() % (width + 3)) - 1, LONG(in.Byte() % (height + 3)) - 1,
          LONG(in.Byte() % (width + 4)), LONG(in.Byte() % (height + 4))};
}

DWORD PickFilter(FuzzBytes& in) {
  const uint8_t b = in.Byte();
  if (b == 0xFF) return D3DX_DEFAULT;
  if (b == 0xFE) return in.Word();  // any word: unknown bits must be refused
  return DWORD(1 + b % 5) | DWORD((b >> 3) & 0x0F) << 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirect3DDevice8* device = zentu::fuzz::HeadlessDevice("default");
  Check(device != nullptr);
  FuzzBytes in(data, size);
  const D3DFORMAT sourceFormat = PickFormat(in), destFormat = PickFormat(in);
  const UINT sw = 1 + in.Byte() % 24, sh = 1 + in.Byte() % 24, dw = 1 + in.Byte() % 24,
             dh = 1 + in.Byte() % 24;
  const RECT sourceRect = PickRect(in, sw, sh), destRect = PickDestRect(in, dw, dh);
  const DWORD filter = PickFilter(in);
  const D3DCOLOR key = (in.Byte() & 1) ? in.Word() : 0;
  const uint8_t paletteChoice = in.Byte();
  PALETTEENTRY sourcePalette[256], destPalette[256];
  for (auto& e : sourcePalette) e = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  for (auto& e : destPalette) e = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};

  // The source: whole blocks of its format, rows `pitch` apart, filled from the input.
  const zentu::FormatLayout* sl = zentu::findFormatLayout(sourceFormat);
  const UINT blocksWide = sl ? (sw + sl->blockWidth - 1) / sl->blockWidth : sw;
  const UINT blockRows = sl ? (sh + sl->blockHeight - 1) / sl->blockHeight : sh;
  const UINT pitch = blocksWide * (sl ? sl->bytesPerBlock : 8) + in.Byte() % 8;
  std::vector<uint8_t> source(size_t(pitch) * blockRows);
  for (auto& b : source) b = in.Byte();

  IDirect3DSurface8* surface = nullptr;
  if (FAILED(device->CreateImageSurface(dw, dh, destFormat, &surface))) return 0;
  D3DLOCKED_RECT locked;
  Check(SUCCEEDED(surface->LockRect(&locked, nullptr, 0)));
  const zentu::FormatLayout* dl = zentu::findFormatLayout(destFormat);
  Check(dl != nullptr);
  const UINT destRows = (dh + dl->blockHeight - 1) / dl->blockHeight;
  const size_t destBytes = size_t(locked.Pitch) * destRows;
  for (size_t i = 0; i < destBytes; ++i) static_cast<BYTE*>(locked.pBits)[i] = BYTE(0xA5 ^ i);
  std::vector<BYTE> before(static_cast<BYTE*>(locked.pBits), static_cast<BYTE*>(locked.pBits) + destBytes);
  surface->UnlockRect();

  const HRESULT hr = D3DXLoadSurfaceFromMemory(
      surface, (paletteChoice & 1) ? destPalette : nullptr, (paletteChoice & 2) ? &destRect : nullptr,
      source.empty() ? nullptr : source.data(), sourceFormat, pitch,
      (paletteChoice & 4) ? sourcePalette : nullptr, &sourceRect, filter, key);

  Check(SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
  const BYTE* after = static_cast<const BYTE*>(locked.pBits);
  // The written area in whole blocks; everything else is guard.
  RECT written = (paletteChoice & 2) ? destRect : RECT{0, 0, LONG(dw), LONG(dh)};
  const size_t left = size_t(written.left) / dl->blockWidth * dl->bytesPerBlock;
  const size_t right = (size_t(written.right) + dl->blockWidth - 1) / dl->blockWidth * dl->bytesPerBlock;
  const size_t top = size_t(written.top) / dl->blockHeight;
  const size_t bottom = (size_t(written.bottom) + dl->blockHeight - 1) / dl->blockHeight;
  for (size_t row = 0; row < destRows; ++row)
    for (size_t x = 0; x < size_t(locked.Pitch); ++x) {
      const size_t i = row * size_t(locked.Pitch) + x;
      const bool inside = SUCCEEDED(hr) && row >= top && row < bottom && x >= left && x < right;
      if (!inside) Check(after[i] == before[i]);
    }
  surface->UnlockRect();
  surface->Release();
  return 0;
}
