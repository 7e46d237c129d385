// Calls a late library's functions through stand-ins of four kinds and
// prints their answers on one line: the program's own, the program's own
// that a shared object it links calls (one of the process's names), one among
// the process's names in that object, one hidden in it.
// late_library_test runs it with and without a preloaded interposer.
#include <cstdio>

#include "platform/latelibs/tests/libraries/late_test_library.h"

VEK_LATE_CALL_OR(kLateTestLibrary, -1, int, vek_late_test_answer, (int a0), (a0))
VEK_LATE_CALL_OR(kLateTestLibrary, -1, int, vek_late_test_program, (int a0), (a0))

int main() {
  std::printf("%d %d %d %d\n", vek_late_test_answer(1), vek_late_test_call_program(1), vek_late_test_exported(1),
              vek_late_test_call_hidden(1));
  return 0;
}
