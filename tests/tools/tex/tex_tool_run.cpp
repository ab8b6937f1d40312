/*
 * Runs zentu-tex through the shell inside the scratch folder, with input from /dev/null, and reads
 * its exit status and both output streams back from two files in that folder.
 */
#include "tests/tools/tex/tex_tool_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/tex/image_tools.h"

namespace zentu::test {

ToolRun RunTex(const std::string& args) {
  const std::string dir = made::ScratchDir();
  const std::string command = "cd '" + dir + "' && '" ZENTU_TEX_TOOL "' " + args + " >'" + dir +
                              "/tool.out' 2>'" + dir + "/tool.err' </dev/null";
  const int raw = std::system(command.c_str());
  ToolRun run;
  // -1 when the shell could not start or the program ended on a signal.
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const auto out = made::ReadFileBytes(dir + "/tool.out");
  const auto err = made::ReadFileBytes(dir + "/tool.err");
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

}  // namespace zentu::test
