// Distiller stand-ins for tests of the PDF road, serving the window as
// vekdistill does with one seam set: vekdistill-test-die ends when a command
// arrives (a crashed Distiller), vekdistill-test-fail fails every conversion
// with a log.
#include "outside/distiller/distill_convert.h"
#include "outside/distiller/distill_window.h"
#include "platform/kernel/text.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
#if defined(DISTILL_TEST_DIE)
  Distill_SetDieOnCommand(true);
#elif defined(DISTILL_TEST_FAIL)
  Distill_SetFailing(true);
#endif
  return Distill_Serve();
}
