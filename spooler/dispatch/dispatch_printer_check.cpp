#include "spooler/dispatch/dispatch_printer_check.h"

#include <cstdio>

#include "platform/user/msgbox.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/printers/port_binding.h"
#include "spooler/printers/printer_queues.h"
#include "toolframe/msg_box.h"

int VekSpool_CheckSubstitutePrinters(HWND dialog) {
  const VekSpoolContext& ctx = VekSpool_Ctx();
  const int mid = static_cast<int>(ctx.mid);
  // Blank entries name nothing: a list of them is no list.
  char first[256] = "";
  char entry[256];
  for (int n = 1; VekPort_SubstituteEntry(mid, n, entry); ++n) {
    if (!entry[0]) continue;
    char printer[256];
    if (VekSpool_FindPrinterByPart(entry, printer)) return 1;
    if (!first[0]) std::snprintf(first, sizeof first, "%s", entry);
  }
  if (!first[0]) return 1;
  MessageBeep(MB_OK);
  char caption[128];
  std::snprintf(caption, sizeof caption, "ＶＥＫ　%s", VekDevDef_Name(&ctx.def));
  const int answer = Msg_BoxF(
      dialog, MB_OKCANCEL, caption,
      "プリンタ[%s]がインストールされていません。\n現在の状態では、ＶＥＫは最高のパフォーマンスを発揮する事ができません。\nプリンタドライバ[%s]をインストールしてください。\n\n印刷を続行する場合は[OK]、中断する場合は[ｷｬﾝｾﾙ]をｸﾘｯｸしてください。",
      first, first);
  return answer == IDCANCEL ? 0 : 1;
}
