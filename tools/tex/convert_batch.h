// Many conversions at once: one worker process per core, each with its own device (the library is
// used from one thread at a time), a progress line on a terminal and a summary of the failures.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tex/convert_options.h"

namespace zentu::tex {

struct ConvertJob {
  std::string in;
  std::string out;
};

// Runs every job with `workers` processes (at most one per job); prints the summary to `out` and the
// failures to `err`, a progress line too when `err` is a terminal. Returns 0 only when every job
// succeeded, else 1.
int RunBatch(const std::vector<ConvertJob>& jobs, const ConvertOptions& options, unsigned workers,
             std::FILE* out, std::FILE* err);

// The cores this process may run on.
unsigned UsableCores();

}  // namespace zentu::tex
