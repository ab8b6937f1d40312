// The pixel encoders do their arithmetic with the processor rounding toward zero, so that every
// multiply and add of a code rounds the way the specified values were made. The mode belongs to the
// calling thread; it is set for one row at a time and always restored.
#pragma once

#include <cfenv>

namespace zentu {

class TruncatingRounding {
 public:
  TruncatingRounding() : previous_(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
  ~TruncatingRounding() { std::fesetround(previous_); }
  TruncatingRounding(const TruncatingRounding&) = delete;
  TruncatingRounding& operator=(const TruncatingRounding&) = delete;

 private:
  int previous_;
};

}  // namespace zentu
