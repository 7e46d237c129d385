// The main dialog's view of the reservation list: the head's status line,
// the list box of the jobs behind it, the enabling rules, and the start
// rule that hands the head out.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/jobs/list_mail.h"
#include "spooler/jobs/queue_list.h"
#include "spooler/jobs/state_slot.h"
#include "spooler/machine/machine.h"
#include "spooler/main/dispatch_files.h"
#include "spooler/main/main_colours.h"
#include "spooler/main/main_items.h"
#include "spooler/main/spool_dialogs.h"
#include "spooler/main/vek_spool.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "toolframe/msg_box.h"

namespace {

void Enable(HWND dialog, int id, bool on) { VekSpool_ItemEnable(dialog, id, on); }

// Relies on the item ids from first to last being consecutive numbers, since every id between them
// is switched.
void EnableRange(HWND dialog, int first, int last, bool on) {
  for (int id = first; id <= last; ++id) Enable(dialog, id, on);
}

// Move needs at least one line, while delete and to-top also need a selection. LB_GETSELCOUNT
// counts the selected lines of a multiple-selection list box.
void EnableListButtons(HWND dialog) {
  int lines = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolList, LB_GETCOUNT, 0, 0));
  int selected = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolList, LB_GETSELCOUNT, 0, 0));
  Enable(dialog, kSpoolMove, lines > 0);
  Enable(dialog, kSpoolDelete, lines > 0 && selected > 0);
  Enable(dialog, kSpoolToTop, lines > 0 && selected > 0);
}

// The list box line of the job at `position` (2..), which waits behind the
// head (state 0).
void AddLine(HWND dialog, int position) {
  // Every job behind the head is set waiting when its line is made.
  VekQueue_SetState(position, kVekJobWaiting);
  char name[40] = "";
  char display[80] = "";
  VekSheet_SheetName(VekQueue_SheetRecord(position, 0), name, sizeof name);
  VekQueueNode_Display(VekQueue_JobNode(position), display, sizeof display);
  char line[160];
  // The shown number is position - 1, so the first job behind the head is 1, and the name is
  // padded or cut to 21 columns. Position 3 with sheet name "A1" gives "  2 A1", then 19 blanks
  // and the display text.
  std::snprintf(line, sizeof line, "%3d %-21.21s %s", position - 1, name, display);
  VekSpool_ItemMessage(dialog, kSpoolList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
}

}  // namespace

// A state of 4 leaves the head's state as it is; any other value is set on the head before it is
// shown. With no head, the status is white and the sheet text is emptied.
void VekSpool_ShowHead(HWND dialog, int state) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  VekQueueNode* head = VekQueue_JobNode(1);
  if (!head) {
    VekSpool_SetStatusColour(kSpoolColourWhite);
    VekSpool_ItemText(dialog, kSpoolStateText, "印刷するシートはありません");
    VekSpool_ItemText(dialog, kSpoolSheetText, "");
  } else {
    if (state != 4) VekQueue_SetState(1, state);
    int now = VekQueue_HeadState();
    VekSpool_SetStatusColour(VekSpool_ColourOfState(now));
    char name[40] = "";
    VekSheet_SheetName(VekQueue_SheetRecord(1, 0), name, sizeof name);
    char display[80] = "";
    VekQueueNode_Display(head, display, sizeof display);
    const char* state_text = VekQueue_StateText(now);
    // ctime_r's text ends in a newline, which also ends the debug line.
    std::time_t clock = std::time(nullptr);
    char when[32] = "";
    ctime_r(&clock, when);
    DbgPrt_Printf("%s %s %s", state_text, name, when);
    char line[128];
    std::snprintf(line, sizeof line, "%s  %s", state_text, display);
    VekSpool_ItemText(dialog, kSpoolStateText, line);
    std::snprintf(line, sizeof line, "%-21s", name);
    VekSpool_ItemText(dialog, kSpoolSheetText, line);
  }
  // Printer machines show a progress window while the head prints.
  if (VekDevDef_UsesPrinterQueue(&ctx.def) && VekIni_ReadMid_Spl_ProgressBar(static_cast<int>(ctx.mid))) {
    // The progress window follows the head on every call: it opens while the head prints and
    // closes in any other state or when the list is empty.
    if (head && VekQueue_HeadState() == kVekJobPrinting) {
      char name[40] = "";
      VekSheet_SheetName(VekQueue_SheetRecord(1, 0), name, sizeof name);
      VekSpool_ProgressOpen(dialog, name, VekDev_IsPdfMakerMid(ctx.mid) != 0);
    } else {
      VekSpool_ProgressClose();
    }
  }
  // The statics take their colour when they paint: a new colour repaints
  // them even where the texts stay.
  static HWND painted_dialog = 0;
  // These statics are kept across calls, so the two texts are invalidated only when the dialog or
  // the status colour changed since the last call.
  static int painted_colour = -1;
  if (painted_dialog != dialog || painted_colour != VekSpool_StatusColour()) {
    painted_dialog = dialog;
    painted_colour = VekSpool_StatusColour();
    InvalidateRect(VekSpool_Item(dialog, kSpoolStateText), nullptr, TRUE);
    InvalidateRect(VekSpool_Item(dialog, kSpoolSheetText), nullptr, TRUE);
  }
  // Every refresh ends by updating the state slot and publishing the list, so both follow each
  // change shown here.
  VekState_SetSlot(dialog, ctx.mid, head);
  VekSpool_PublishList(dialog);
}

void VekSpool_FillList(HWND dialog) {
  // The list box is rebuilt from position 2 to the count, because the head appears only in the
  // status texts.
  VekSpool_ShowHead(dialog, 4);
  if (VekSpool_ItemMessage(dialog, kSpoolList, LB_GETCOUNT, 0, 0) != 0)
    VekSpool_ItemMessage(dialog, kSpoolList, LB_RESETCONTENT, 0, 0);
  for (int position = 2; position <= VekQueue_Count(); ++position) AddLine(dialog, position);
  VekSpool_Enable(dialog);
}

void VekSpool_AppendJob(HWND dialog) {
  const int count = VekQueue_Count();
  // With one job, that job is the head and awaits an instruction. With more, only the new last
  // line is added instead of refilling the list.
  if (count <= 1) {
    if (count == 1) VekQueue_SetState(1, kVekJobInstruction);
    VekSpool_ShowHead(dialog, 4);
    VekSpool_Enable(dialog);
    return;
  }
  AddLine(dialog, count);
  VekSpool_PublishList(dialog);
  EnableListButtons(dialog);
}

void VekSpool_Enable(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  // Later calls override earlier ones for the same item: printer and simple are first set by
  // whether jobs exist, then set again by the head's state and device class.
  Enable(dialog, kSpoolList, true);
  Enable(dialog, kSpoolSheetTool, true);
  const bool jobs = VekQueue_Count() > 0;
  EnableRange(dialog, kSpoolMove, kSpoolToTop, jobs);
  Enable(dialog, kSpoolPrinter, jobs);
  Enable(dialog, kSpoolSimple, jobs);
  const int device_class = VekDevDef_DeviceClass(&ctx.def);
  if (jobs) {
    // Paper tool through special, printer and simple need the head to await an instruction. Stop
    // is offered only once the head has left that state.
    const bool waiting = VekQueue_HeadState() == kVekJobInstruction;
    EnableRange(dialog, kSpoolPaperTool, kSpoolSpecial, waiting);
    Enable(dialog, kSpoolPrinter, waiting);
    Enable(dialog, kSpoolSimple, waiting);
    Enable(dialog, kSpoolStop, !waiting && VekDevDef_OutputKind(&ctx.def) != 2);
    // Device class 2 loses the paper tool and special. Its non-drawing sheets also lose the pen
    // check and pen group, and an FTF sheet loses paper too. Other classes lose simple.
    if (device_class == 2) {
      Enable(dialog, kSpoolPaperTool, false);
      Enable(dialog, kSpoolSpecial, false);
      int kind = VekSheet_Kind(VekQueue_SheetRecord(1, 0));
      if (kind != kVekSheetDrawing) {
        Enable(dialog, kSpoolPenCheck, false);
        Enable(dialog, kSpoolPenGroup, false);
        if (kind == kVekSheetFtf) Enable(dialog, kSpoolPaper, false);
      }
    } else {
      Enable(dialog, kSpoolSimple, false);
    }
    EnableListButtons(dialog);
    // Focus moves only while the dialog is the active window: to start when the head awaits an
    // instruction, otherwise to stop.
    if (GetActiveWindow() == dialog)
      SetFocus(VekSpool_Item(dialog, waiting ? kSpoolStart : kSpoolStop));
  } else {
    EnableRange(dialog, kSpoolPaperTool, kSpoolPenGroup, false);
    Enable(dialog, kSpoolPrinter, false);
    Enable(dialog, kSpoolSimple, false);
    // With no jobs, special stays available only to device class 1.
    Enable(dialog, kSpoolSpecial, device_class == 1);
    if (GetActiveWindow() == dialog) SetFocus(VekSpool_Item(dialog, kSpoolSheetTool));
  }
}

void VekSpool_DisableAll(HWND dialog) {
  EnableRange(dialog, kSpoolMove, kSpoolSpecial, false);
  Enable(dialog, kSpoolPrinter, false);
  Enable(dialog, kSpoolSimple, false);
  Enable(dialog, kSpoolList, false);
}

int VekSpool_ContinueBySpoolMode(HWND dialog, int flag) {
  int index = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolModeList, CB_GETCURSEL, 0, 0));
  // No selection (CB_ERR, -1) means no continuing.
  if (index < 0) return 0;
  // The item data of the chosen line is the mode: 2 never continues, 1 continues only when the
  // flag is set, and any other mode always continues.
  int mode = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolModeList, CB_GETITEMDATA, index, 0));
  if (mode == 2) return 0;
  if (mode == 1) return flag != 0;
  return 1;
}

int VekSpool_StartNext(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (ctx.tool_running) {
    // A start while a tool runs is only recorded as pending, and the head is left untouched.
    ctx.start_pending = true;
    return 0;
  }
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  // Only a head that awaits an instruction and is not already dispatched is started.
  if (!first || VekQueue_HeadState() != kVekJobInstruction || ctx.dispatched) return 0;
  if (!VekSpool_ContinueBySpoolMode(dialog, first->print.continuous)) return 0;
  VekSpool_SetOrdinaryPens();
  // While the operator answers the printer driver, the head shows as printing. An answer of 0
  // returns it to awaiting an instruction; a positive answer syncs the head's records before
  // dispatch.
  if (VekSpool_AsksPrinterDriver()) {
    VekSpool_ShowHead(dialog, kVekJobPrinting);
    const int ready = VekSpool_PrinterDriverReady(dialog);
    if (ready < 0) return 0;  // dropped by the operator: the next job ran
    if (ready == 0) {
      VekSpool_ShowHead(dialog, kVekJobInstruction);
      VekSpool_Enable(dialog);
      return 0;
    }
    VekQueue_Sync(1);
  }
  // A zero from the dispatch re-enables the controls with the head still awaiting an instruction.
  // Otherwise the head is shown printing and the nonzero value is returned.
  int started = VekSpool_Dispatch(dialog);
  if (!started) {
    VekSpool_Enable(dialog);
    return 0;
  }
  VekSpool_ShowHead(dialog, kVekJobPrinting);
  VekSpool_Enable(dialog);
  return started;
}

void VekSpool_SetOrdinaryPens() {
  for (int sheet = 0; VekSheetRecord* record = VekQueue_SheetRecord(1, sheet); ++sheet) {
    // Every sheet of the head gets pen select mode 1 with first value 2, and its use bits are made
    // again from these.
    record->print.pen_select_mode = 1;
    record->print.pen_select_values[0] = 2;
    VekPrn_SetPenUseBits(&record->print);
  }
  // Made again at every start, so no write of their own: they reach the save
  // file with its next rewrite or at the shut-down.
  VekQueue_MarkChanged(1);
}

void VekSpool_FinishHead(HWND dialog) {
  // Nothing changes when the head cannot be deleted. Otherwise the next job becomes head, awaiting
  // an instruction, the list is rebuilt, and a start is tried at once, so jobs can follow one
  // another.
  if (!VekQueue_Delete(1)) return;
  if (VekQueue_Count() > 0) VekQueue_SetState(1, kVekJobInstruction);
  VekSpool_FillList(dialog);
  VekSpool_StartNext(dialog);
}

void VekSpool_SheetEnded(HWND dialog, int detail) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  // Without devmain, the sheet counter is reset here, and the head is shown awaiting an
  // instruction when no page is counted.
  if (!ctx.devmain_used) {
    ctx.sheet_counter = 0;
    if (ctx.page_counter == 0) VekSpool_ShowHead(dialog, kVekJobInstruction);
  }
  if (!ctx.dispatched) return;  // an end nobody waits for (a second report)
  // The record finished is the last sheet dispatched: a sheet counter of 3 gives sheet index 2,
  // and 0 gives the first.
  ImagePrintFinish(dialog, VekQueue_SheetRecord(1, ctx.sheet_counter > 0 ? ctx.sheet_counter - 1 : 0));
  // A sheet that failed without a stop asked since its dispatch stays at
  // the head, awaiting an instruction: it was not printed.
  const bool stopped = ctx.stop_asked || ctx.stop_seen.load();
  if (detail != kSpoolEndDone && !stopped) {
    ctx.dispatched = false;
    ctx.sheet_counter = ctx.page_counter = ctx.copy_counter = 0;
    VekSpool_ForgetPenProperties();
    VekSpool_ShowHead(dialog, kVekJobInstruction);
    VekSpool_Enable(dialog);
    Msg_PrintError(dialog, "出力できませんでした");
    return;
  }
  // A failed end never continues. A done end, or a stopped one, lets ContinueJob send more, and
  // the counters are cleared only when nothing more is sent.
  if (detail != kSpoolEndFailed && VekSpool_ContinueJob(dialog)) return;
  ctx.dispatched = false;
  ctx.sheet_counter = ctx.page_counter = ctx.copy_counter = 0;
  VekSpool_ForgetPenProperties();
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first) return;
  // A continuing spool mode removes the head and starts the next job. Otherwise the head stays,
  // awaiting an instruction.
  if (VekSpool_ContinueBySpoolMode(dialog, first->print.continuous)) {
    VekSpool_FinishHead(dialog);
  } else {
    VekSpool_ShowHead(dialog, kVekJobInstruction);
    VekSpool_Enable(dialog);
  }
}
