// A whole file mapped read-only into memory, the way texture creation reads an image file: the bytes
// stay valid until Close (or destruction), and nothing is copied.
#pragma once

#include <cstddef>

#include "zentu/wintypes.h"

namespace zentu {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the file at `path` (closing what was open). D3D_OK; D3DERR_INVALIDCALL for a null path;
  // D3DXERR_INVALIDDATA (reason FileUnreadable) when the file cannot be opened, sized or mapped,
  // an empty file included.
  HRESULT Open(const char* path);
  const BYTE* Data() const { return view_; }
  size_t Size() const { return size_; }
  // Unmaps the view and closes the file; nothing happens when nothing is open.
  void Close();

 private:
  int file_ = -1;
  BYTE* view_ = nullptr;
  size_t size_ = 0;
};

}  // namespace zentu
