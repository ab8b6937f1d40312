// Reads a fuzz input as a stream of choices: bytes and words that run out into zeros, so every
// input, however short, makes a complete case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zentu::fuzz {

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word16() { return uint16_t(Byte() | Byte() << 8); }
  uint32_t Word() { return uint32_t(Word16()) | uint32_t(Word16()) << 16; }
  // What is left, handed over whole.
  const uint8_t* Rest() const { return data_ + at_; }
  size_t RestSize() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A broken invariant: abort, which both libFuzzer and the replay program report as a crash, after
// naming the check's line.
inline void Check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
  std::abort();
}

}  // namespace zentu::fuzz
