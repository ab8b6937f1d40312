// The allocation-failure sweep: a call is run again and again with its first, second, third …
// allocation failing until it runs without reaching the failure. Each failed run must return one of
// the allowed codes, throw nothing, and leave the heap and the live-object counts as they were.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "d3dx/mesh/mesh_internal.h"
#include "platform/d3d8/device_control.h"
#include "tests/support/alloc_hook.h"

namespace zentu::test {

// What a failing call must leave as it found it.
struct HeapState {
  size_t bytesHeld = 0;
  size_t deviceObjects = 0;
  long meshes = 0, buffers = 0;

  bool operator==(const HeapState& o) const {
    return bytesHeld == o.bytesHeld && deviceObjects == o.deviceObjects && meshes == o.meshes &&
           buffers == o.buffers;
  }
};

inline HeapState TakeHeapState() {
  HeapState s;
  s.bytesHeld = HeapBytesHeld();
  s.deviceObjects = liveObjectCount();
  s.meshes = LiveObjects(TalliedKind::Mesh);
  s.buffers = LiveObjects(TalliedKind::Buffer);
  return s;
}

inline std::ostream& operator<<(std::ostream& os, const HeapState& s) {
  return os << s.bytesHeld << " bytes held, " << s.deviceObjects << " device objects, " << s.meshes
            << " meshes, " << s.buffers << " buffers";
}

// One run of a call with its `n`th allocation failing.
struct FailedRun {
  HRESULT result = E_FAIL;
  bool reached = false;  // the chosen allocation was asked for
  bool threw = false;
  HeapState before, after;
};

template <class Call>
FailedRun RunWithFailure(uint64_t n, Call&& call) {
  FailedRun run;
  run.before = TakeHeapState();
  try {
    FailingAllocation failing(n);
    run.result = call();
  } catch (...) {
    run.threw = true;
  }
  run.reached = AllocationFailed();
  run.after = TakeHeapState();
  return run;
}

// Checks a run; true when the call failed as it should (the caller then checks its inputs and
// outputs). A run that succeeded although an allocation failed (a method that falls back on
// another) is accepted; its results are the caller's to release.
inline bool ExpectCleanFailure(const FailedRun& run, std::initializer_list<HRESULT> allowed) {
  EXPECT_FALSE(run.threw) << "an exception left the library";
  if (run.threw || SUCCEEDED(run.result)) return false;
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), run.result), allowed.end())
      << "result " << resultName(run.result);
  EXPECT_EQ(run.after, run.before) << "the failed call kept memory or objects";
  return true;
}

// Calls `attempt(n)` for n = 1, 2, … until it returns false (the run never reached its failing
// allocation), stopping at the first failed expectation. `attempt` makes fresh inputs, runs the call
// through RunWithFailure, checks it and cleans up, and returns the run's `reached`.
// A first run without failure fills what the library keeps for the life of the process (the .x
// reader's template cache, the math operations' processor choice), which is no leak.
template <class Attempt>
void SweepAllocations(Attempt&& attempt, uint64_t limit = 200000) {
  {
    SCOPED_TRACE("no allocation failing");
    EXPECT_FALSE(attempt(UINT64_MAX / 2)) << "the call did not finish";
    if (::testing::Test::HasFailure()) return;
  }
  for (uint64_t n = 1; n <= limit; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    const bool reached = attempt(n);
    if (::testing::Test::HasFailure()) return;
    if (!reached) {
      ::testing::Test::RecordProperty("allocations", std::to_string(n - 1));
      return;
    }
  }
  ADD_FAILURE() << "still allocating after " << limit << " allocations";
}

}  // namespace zentu::test
