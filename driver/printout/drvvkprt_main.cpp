// DRVVKPRT: the printer output stage of the document path (started by DRVVKT).
#include "driver/printout/prn_run.h"
#include "driver/printout/prn_util.h"
#include "platform/user/x11/presenter.h"

int main(int argc, char** argv) {
  DrvPrn_SetVariant(kDrvPrtVariant);
  // The book's progress window shows on the operator's display.
  UiX11_Install();
  return DrvPrn_Main(argc, argv);
}
