// Put before the late library in a test process, as a preloaded library is:
// each function adds 100 to what the next definition answers (none: 0), so a
// test sees that it was called and that its passing on reached the library.
#include <dlfcn.h>

#define VEK_INTERPOSE(name)                                                        \
  extern "C" int name(int x) {                                                     \
    const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, #name));     \
    return 100 + (next != nullptr ? next(x) : 0);                                  \
  }

VEK_INTERPOSE(vek_late_test_answer)
VEK_INTERPOSE(vek_late_test_program)
VEK_INTERPOSE(vek_late_test_exported)
VEK_INTERPOSE(vek_late_test_hidden)
