// A tool of callvek's tests that works on a drawing through the manager
// across a front end's end: callvektest-tool DRAWING READY GO opens the
// drawing, adds a circle, writes the file READY, waits (two minutes at
// most) for the file GO, adds a second circle and closes the drawing.
// Exit 0 when every step went through, else the step that failed (3-7).
#include <unistd.h>

#include <cstdio>

#include "platform/kernel/tests/wait_until.h"
#include "platform/kernel/text.h"
#include "toolframe/dbcal.h"
#include "toolframe/pdbdb.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc != 4) {
    std::fputs("usage: callvektest-tool DRAWING READY GO\n", stderr);
    return 2;
  }
  DBCB db{};
  int32_t number = 0;
  if (DB_OPEN(&db, argv[1]) != 0) return 3;
  if (VekDb_PutCircle(&db, &number, 1, 10, 10, 5) != 0) return 4;
  if (FILE* ready = std::fopen(argv[2], "w")) std::fclose(ready);
  if (!testwait::Until([&] { return access(argv[3], F_OK) == 0; }, 120000)) return 5;
  if (VekDb_PutCircle(&db, &number, 1, 20, 20, 5) != 0) return 6;
  if (DB_CLOSE(&db) != 0) return 7;
  return 0;
}
