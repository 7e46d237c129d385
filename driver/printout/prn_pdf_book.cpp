#include "driver/printout/prn_pdf_book.h"

#include "driver/printout/prn_book.h"
#include "driver/printout/prn_util.h"

int DrvPdf_BookOutput(long machine_id, int* keep_going) {
  // This build has no Distiller: the collected book is dropped and the
  // user told, as when Distiller cannot be started.
  DrvBook_Clear(machine_id);
  if (keep_going) *keep_going = 0;
  DrvPrn_Warning("Adobe Acrobat Distiller(R) の起動に失敗しました。\nAdobe Acrobat がインストールされていない可能性があります");
  return kDrvPrnExitPdf;
}
