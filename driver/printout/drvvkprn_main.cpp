// DRVVKPRN: the printer output stage started by the plot driver.
#include "driver/printout/prn_run.h"
#include "driver/printout/prn_util.h"

int main(int argc, char** argv) {
  DrvPrn_SetVariant(kDrvPrnVariant);
  return DrvPrn_Main(argc, argv);
}
