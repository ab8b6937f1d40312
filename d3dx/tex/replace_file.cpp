// Writing a whole file so that no reader ever sees part of it: a temporary file beside the target,
// written and renamed over it; on any failure the temporary file is removed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

// Creates a new file "PATH.tmp-…" with mode 0666, so the umask gives it the mode the target would
// get (mkstemp's 0600 would need a chmod, and reading the umask means changing it). -1 on failure.
int CreateTemporary(const std::string& path, std::string* temp) {
  static unsigned counter = 0;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u-%llx", long(getpid()), ++counter,
                  static_cast<unsigned long long>(now) + unsigned(attempt));
    *temp = path + suffix;
    const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

HRESULT ReplaceFile(const char* path, const std::vector<BYTE>& bytes) {
  std::string temp;
  int fd = -1;
  try {
    fd = CreateTemporary(path, &temp);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (fd < 0) return E_FAIL;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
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
