// Scratch vectors sized from data: a failed allocation becomes `false`, never an exception that would
// leave a library call.
#pragma once

#include <cstddef>
#include <vector>

namespace zentu {

// Sets `v` to `n` default values; false (and `v` unchanged or empty) when memory is short.
template <class T>
bool TryResize(std::vector<T>& v, size_t n) {
  try {
    v.assign(n, T{});
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zentu
