// Calls of the library and of its stand-ins return result codes: an exception raised inside one (a
// container that could not grow, a `new` that found no memory) becomes a code at the call's edge.
// Used as a function-try-block, so the body stays as it is:
//   HRESULT D3DXSomething(...) try { ... } catch (...) { return ResultOfException(); }
#pragma once

#include <new>
#include <stdexcept>

#include "zentu/wintypes.h"

namespace zentu {

// The code for the exception being handled: E_OUTOFMEMORY for a failed allocation or a size past
// what a container can hold, E_FAIL for anything else. Only to be called inside a catch block.
inline HRESULT ResultOfException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace zentu
