// Size arithmetic on values that come from outside data: every product and sum is checked before it
// is used to allocate or to index.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace zentu {

// a * b into `out`; false (and `out` untouched) when the product does not fit in 64 bits.
inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t& out) {
  if (a != 0 && b > UINT64_MAX / a) return false;
  out = a * b;
  return true;
}

// a + b into `out`; false (and `out` untouched) when the sum does not fit in 64 bits.
inline bool CheckedAdd(uint64_t a, uint64_t b, uint64_t& out) {
  if (b > UINT64_MAX - a) return false;
  out = a + b;
  return true;
}

// Whether `value` can be held by T without change (T an integer type).
template <class T>
constexpr bool FitsIn(uint64_t value) {
  static_assert(std::is_integral_v<T>, "FitsIn takes an integer type");
  return value <= static_cast<uint64_t>(std::numeric_limits<T>::max());
}

}  // namespace zentu
