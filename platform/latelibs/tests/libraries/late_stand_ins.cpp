// Stand-ins in a shared object of their own, which a program links: one
// among the process's names (as in a build whose libraries are shared
// objects), one hidden in the object (as in the PDF maker's object, which
// holds its own copy of the suite) and called from it. The object also calls
// a stand-in of the program, which makes that one of the process's names (as
// a library linked normally does that calls the late library).
#include "platform/latelibs/tests/libraries/late_test_library.h"

extern "C" __attribute__((visibility("hidden"))) int vek_late_test_hidden(int);

VEK_LATE_CALL_OR(kLateTestLibrary, -1, int, vek_late_test_exported, (int a0), (a0))
VEK_LATE_CALL_OR(kLateTestLibrary, -1, int, vek_late_test_hidden, (int a0), (a0))

int vek_late_test_call_hidden(int x) { return vek_late_test_hidden(x); }
int vek_late_test_call_program(int x) { return vek_late_test_program(x); }
