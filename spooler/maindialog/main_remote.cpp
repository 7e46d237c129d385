#include "spooler/maindialog/main_remote.h"

#include <string>

#include "platform/kernel/path_split.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_remote.h"
#include "spooler/launch/vek_spool.h"
#include "toolframe/msg_box.h"

namespace {

int SendByPipe(HWND owner, VekSheetRecord* first, const char* psh_path) {
  char prefix[MAX_PATH] = "";
  return ThrowRemote(owner, prefix, first, psh_path);
}

VekSpoolForwarder g_forwarder = SendByPipe;

// The first drawing's path with ".PSH" in place of its extension.
std::string PshPath(const VekSheetRecord* first) {
  char drawing[96] = "";
  VekSheet_DrawingPath(first, drawing, sizeof drawing);
  return Path_WithExt(drawing, ".PSH");
}

}  // namespace

bool VekSpool_IsForwardedJob(const VekSheetRecord* first) {
  return first && VekSpool_Ctx().net_id < 0 && first->print.remote > 0;
}

bool VekSpool_ForwardJob(HWND dialog, VekSheetRecord* first) {
  const std::string psh = PshPath(first);
  if (g_forwarder(dialog, first, psh.c_str())) return true;
  // Not forwarded: it prints here rather than being lost.
  first->print.remote = 0;
  Msg_PrintError(dialog, "出力できませんでした");
  return false;
}

bool VekSpool_ForwardRestoredJobs(HWND dialog) {
  bool left = false;
  int position = 1;
  while (VekSheetRecord* first = VekQueue_SheetRecord(position, 0)) {
    const bool candidate =
        VekSpool_IsForwardedJob(first) && (position > 1 || VekQueue_HeadState() == kVekJobInstruction);
    if (!candidate) {
      ++position;
      continue;
    }
    if (VekSpool_ForwardJob(dialog, first) && VekQueue_Delete(position)) {
      left = true;
      // The job behind a forwarded head becomes the head, awaiting an
      // instruction (and is looked at in its turn).
      if (position == 1 && VekQueue_Count() > 0 && VekQueue_HeadState() == kVekJobWaiting)
        VekQueue_SetState(1, kVekJobInstruction);
      continue;
    }
    // Kept to print here: the cleared flag goes to its save file, so a
    // restart does not send it again.
    VekQueue_Sync(position);
    ++position;
  }
  return left;
}

void VekSpool_SetForwarder(VekSpoolForwarder forwarder) { g_forwarder = forwarder ? forwarder : SendByPipe; }
