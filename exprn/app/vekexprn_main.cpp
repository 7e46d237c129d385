#include "exprn/app/exprn_run.h"
#include "exprn/join/join_resources.h"
#include "exprn/manual/manual_resources.h"
#include "exprn/pickdraw/pick_draw.h"

int main(int argc, char** argv) {
  // The function libraries fill their rows of the panel before it is built.
  ManualDlg_Register();
  CutPickDlg_Register();
  JoinDlg_Register();
  return VekExPrn_Main(argc, argv);
}
