// The benchmarks' one count of heap use: linking heap_counter.cpp replaces the global allocation
// functions, so every allocation of the program (library included) is counted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentu::bench {

// Allocations made so far.
uint64_t HeapAllocations();
// Bytes held now.
size_t HeapBytesNow();
// Starts a peak measurement at the bytes held now and returns them.
size_t HeapMarkPeak();
// The most bytes held at once since the last HeapMarkPeak.
size_t HeapPeak();

}  // namespace zentu::bench
