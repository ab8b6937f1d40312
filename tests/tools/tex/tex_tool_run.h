// Runs the zentu-tex program in the test's scratch folder, as a user would from a shell.
#pragma once

#include <string>

namespace zentu::test {

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// `args` is shell text after the program's name, run in made::ScratchDir().
ToolRun RunTex(const std::string& args);

}  // namespace zentu::test
