// zentu-view: shows a .x model in a window, writes a picture of it, or tells what it holds.
#include "tools/view/view_program.h"

int main(int argc, char** argv) {
  return zentu::RunViewProgram(argc, argv);
}
