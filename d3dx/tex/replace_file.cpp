// Writing a whole file so that no reader ever sees part of it: a temporary file beside the target,
// written and renamed over it; on any failure the temporary file is removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "d3dx/tex/save_image.h"

namespace zentu {
namespace {

bool WriteAll(int fd, const BYTE* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The mode a newly created file gets (0666 less the umask), as open() would give the target.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

HRESULT ReplaceFile(const char* path, const std::vector<BYTE>& bytes) {
  std::string temp;
  try {
    temp = std::string(path) + ".XXXXXX";
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  const int fd = mkstemp(temp.data());
  if (fd < 0) return E_FAIL;
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fchmod(fd, CreationMode()) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(temp.c_str(), path) == 0;
  if (!ok) {
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return E_FAIL;
  }
  return D3D_OK;
}

}  // namespace zentu
