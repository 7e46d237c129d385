// DRVVKPRT: the printer output stage of the document path (started by DRVVKT).
#include "driver/printout/prn_run.h"
#include "driver/printout/prn_util.h"

int main(int argc, char** argv) {
  DrvPrn_SetVariant(kDrvPrtVariant);
  return DrvPrn_Main(argc, argv);
}
