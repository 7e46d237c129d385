// The shared object's load, where the library's host never calls the
// suite's start-up: the kernel starts without touching the host's arguments,
// streams or locale. (A job the host leaves open ends at its exit or the
// object's unload through a handler MKPDF_Init registers: a destructor here
// would run after the objects the job's end uses were destroyed.)
#include "platform/kernel/text.h"

namespace {

// Registration of the module, its dialogs and the built-in modules waits for
// the first MKPDF_Init: at load the suite's own static objects in this object
// may not be made yet.
__attribute__((constructor)) void MkPdfLoad() { Kernel_InitLibrary(); }

}  // namespace
