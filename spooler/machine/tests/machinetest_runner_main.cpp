// Runs one launcher of the machine services from the folder it was copied
// to, so that programs are found there: "msg TEXT" or "kzm MID". Exits with
// the launcher's result.
#include <cstdlib>
#include <cstring>

#include "spooler/machine/machine.h"

int main(int argc, char** argv) {
  if (argc != 3) return 100;
  if (std::strcmp(argv[1], "msg") == 0) return VekTool_RunMsg(0, argv[2]);
  if (std::strcmp(argv[1], "kzm") == 0) return VekTool_StartKzmMain(std::atol(argv[2]));
  return 101;
}
