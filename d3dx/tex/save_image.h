// What the image-file writers share: the rows they encode, the format each file type stores a
// pixel format as, and the byte sink they append to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3dx/pixel/image_desc.h"
#include "zentu/d3dx_tex.h"

namespace zentu {

// One flat image in memory, top row first, in a format its writer takes (StoredFormat's answer).
struct PixelRows {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  const BYTE* bits = nullptr;
  UINT width = 0, height = 0;
  UINT rowPitch = 0;
  const PALETTEENTRY* palette = nullptr;  // 256 entries for D3DFMT_P8, else unused
};

// The format file type `type` stores pixels of `format` as: `format` itself when the type holds it,
// else the nearest it can hold; D3DFMT_UNKNOWN for a type this module does not write. `palette`
// (null: opaque white) decides whether a P8 image needs alpha.
D3DFORMAT StoredFormat(D3DXIMAGE_FILEFORMAT type, D3DFORMAT format, const PALETTEENTRY* palette);

// True when a palette entry is not fully opaque.
bool PaletteHasAlpha(const PALETTEENTRY* palette);

// The writers of flat images: each appends one whole file to `out`. D3D_OK, or D3DERR_INVALIDCALL for
// a format it does not take. Growing `out` may throw std::bad_alloc, which the saving doors turn
// into E_OUTOFMEMORY.
HRESULT WriteBmp(const PixelRows& image, bool fileHeader, std::vector<BYTE>& out);
HRESULT WriteTga(const PixelRows& image, std::vector<BYTE>& out);
HRESULT WritePng(const PixelRows& image, std::vector<BYTE>& out);
HRESULT WriteJpeg(const PixelRows& image, int quality, std::vector<BYTE>& out);
HRESULT WritePpm(const PixelRows& image, std::vector<BYTE>& out);

constexpr int kJpegQuality = 90;

// DDS: the format a file stores `format` as (itself whenever a DDS pixel-format row describes it).
D3DFORMAT DdsStoredFormat(D3DFORMAT format);
// The header of a DDS file of `levels` levels in `format` (a format DdsStoredFormat returns), with
// the palette after it for palette formats (null: opaque white). `type` says plain, cube or volume.
HRESULT WriteDdsHeader(std::vector<BYTE>& out, D3DFORMAT format, UINT width, UINT height, UINT depth,
                       UINT levels, D3DRESOURCETYPE type, const PALETTEENTRY* palette);
// Appends the region of `level` (every slice of it) in `format`: its bytes as stored when `format` is
// the level's own and the region starts on a DXT block or YUV pair, else converted by the blitter.
HRESULT WriteDdsLevel(std::vector<BYTE>& out, D3DFORMAT format, const ImageDesc& level);

// Saving into memory: the bytes of the file D3DXSaveSurfaceToFileA and D3DXSaveTextureToFileA write,
// with the same arguments and results. `out` is replaced; no reference is kept.
HRESULT SaveSurfaceToMemory(std::vector<BYTE>& out, D3DXIMAGE_FILEFORMAT type, IDirect3DSurface8* surface,
                            const PALETTEENTRY* palette, const RECT* rect);
HRESULT SaveTextureToMemory(std::vector<BYTE>& out, D3DXIMAGE_FILEFORMAT type, IDirect3DBaseTexture8* texture,
                            const PALETTEENTRY* palette);

// Writes `bytes` to `path` through a temporary file in the same folder renamed over it, so readers
// never see a partial file. D3D_OK, or E_FAIL (errno says why) with no file left behind.
HRESULT ReplaceFile(const char* path, const std::vector<BYTE>& bytes);

// Little-endian appenders for the headers.
inline void PutLe16(std::vector<BYTE>& out, uint32_t v) {
  out.push_back(BYTE(v));
  out.push_back(BYTE(v >> 8));
}
inline void PutLe32(std::vector<BYTE>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

}  // namespace zentu
