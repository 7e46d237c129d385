#include "exprn/app/exprn_run.h"
#include "exprn/manual/manual_resources.h"

int main(int argc, char** argv) {
  ManualDlg_Register();
  return VekExPrn_Main(argc, argv);
}
