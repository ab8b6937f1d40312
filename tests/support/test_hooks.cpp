// Listeners every test program installs: a test that leaves any reference-counted object alive
// (library, .x reader, input or graphics device) fails, naming what it left.
#include "support/test_hooks.h"

#include "platform/d3d8/device_control.h"
#include "platform/system/live_objects.h"

namespace zentu::test {
namespace {

std::size_t gAllowed = 0;

class LeakCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    before_ = LiveObjectTotal();
    gAllowed = 0;
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!objectAccountingEnabled()) return;
    const std::size_t after = LiveObjectTotal();
    if (after > before_ + gAllowed) {
      // Reported as a failure of the program, so the test run fails even though the test's own
      // result is already written.
      ADD_FAILURE() << info.test_suite_name() << "." << info.name() << " left "
                    << (after - before_ - gAllowed) << " object(s) alive: " << LiveObjectReport();
    }
  }

  std::size_t before_ = 0;
};

}  // namespace

void AllowLeftAlive(std::size_t count) {
  gAllowed += count;
}

void installListeners(::testing::TestEventListeners& listeners) {
  listeners.Append(new LeakCheck);  // the listener list owns it
}

}  // namespace zentu::test
