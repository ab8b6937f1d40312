// `zentu-tex info`: what each image file holds, or why the library refuses it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zentu::tex {

// Prints one report per file to `out` (text lines, or a JSON array with `json`); returns the exit
// status: 0 when every file was read, 1 otherwise.
int RunInfo(const std::vector<std::string>& files, bool json, std::FILE* out);

}  // namespace zentu::tex
