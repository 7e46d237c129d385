// drvvkt: the plot driver the PDF maker library starts.
#include "driver/plot/drv_program.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // A RIP machine's status window shows on the operator's display.
  UiX11_Install();
  return VekDrv_ProgramMain(kVekDrvVkt, argc, argv);
}
