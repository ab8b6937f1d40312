// The starfield's own pseudo-random sequence: the classic runtime generator (state 1, multiplier
// 214013, increment 2531011), values 0 to 32767. Nothing else in the program draws from it.
#pragma once

#include <cstdint>

namespace zentu {

class StarRandom {
 public:
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }

  uint32_t state = 1;
};

}  // namespace zentu
