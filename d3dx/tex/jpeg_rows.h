// A JPEG decode in two steps for a caller that brings its own rows (the top level of a texture):
// the header first, which tells the size and format, then the rows.
#pragma once

#include <memory>

#include "zentu/d3dx_tex.h"

namespace zentu {

class JpegRows {
 public:
  struct Decoder;
  JpegRows();
  ~JpegRows();
  JpegRows(const JpegRows&) = delete;
  JpegRows& operator=(const JpegRows&) = delete;

  // S_OK with the output known; otherwise what ReadJpeg returns for the file (reason noted).
  HRESULT Start(const BYTE* data, size_t size);
  // After Start: X8R8G8B8 (colour) or L8 (grey), and the bytes of one row.
  D3DFORMAT Format() const;
  UINT Width() const;
  UINT Height() const;
  UINT RowBytes() const { return rowBytes_; }
  // Once, after Start: every row into `pixels`, `pitch` bytes apart. S_OK or E_FAIL (reason noted).
  HRESULT Read(BYTE* pixels, size_t pitch);

 private:
  std::unique_ptr<Decoder> d_;
  UINT rowBytes_ = 0;
};

}  // namespace zentu
