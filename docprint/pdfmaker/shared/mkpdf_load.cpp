// The shared object's load and unload, where the library's host never calls
// the suite's start-up: the kernel starts without touching the host's
// arguments, streams or locale, and a job the host left open ends with the
// object, giving back the job mutex other processes wait for.
#include "docprint/pdfmaker/mkpdf_job.h"
#include "platform/kernel/text.h"

namespace {

// Registration of the module, its dialogs and the built-in modules waits for
// the first MKPDF_Init: at load the suite's own static objects in this object
// may not be made yet.
__attribute__((constructor)) void MkPdfLoad() { Kernel_InitLibrary(); }

__attribute__((destructor)) void MkPdfUnload() { MkPdf_Unload(); }

}  // namespace
