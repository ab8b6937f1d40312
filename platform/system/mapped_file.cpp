// MappedFile on POSIX: open, fstat, mmap read-only, pages faulted in at once.
#include "platform/system/mapped_file.h"

#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/refusal.h"
#include "zentu/d3d8.h"
#include "zentu/d3dx_core.h"

namespace zentu {

HRESULT MappedFile::Open(const char* path) {
  Close();
  if (!path) return D3DERR_INVALIDCALL;
  RefusalSource source(path);
  file_ = ::open(path, O_RDONLY | O_CLOEXEC);
  if (file_ < 0) return Refuse(D3DXERR_INVALIDDATA, Refusal::FileUnreadable);
  struct stat info = {};
  // Only regular files have a size to map; an empty file has nothing to map.
  if (::fstat(file_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      static_cast<unsigned long long>(info.st_size) > SIZE_MAX) {
    Close();
    return Refuse(D3DXERR_INVALIDDATA, Refusal::FileUnreadable);
  }
  const size_t size = static_cast<size_t>(info.st_size);
  // The readers go through the whole file (or hand its pages to the device), so fault it in at once.
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file_, 0);
  if (view == MAP_FAILED) {
    Close();
    return Refuse(D3DXERR_INVALIDDATA, Refusal::FileUnreadable);
  }
  view_ = static_cast<BYTE*>(view);
  size_ = size;
  return D3D_OK;
}

void MappedFile::Close() {
  if (view_) ::munmap(view_, size_);
  view_ = nullptr;
  size_ = 0;
  if (file_ >= 0) ::close(file_);
  file_ = -1;
}

}  // namespace zentu
