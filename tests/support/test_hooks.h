// Hooks that every test program installs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

namespace zentu::test {
void installListeners(::testing::TestEventListeners& listeners);

// The running test leaves `count` more objects alive on purpose (the demo never releases its input
// objects), so the leak check after it allows them.
void AllowLeftAlive(std::size_t count);
}  // namespace zentu::test
