// The main dialog's view of the reservation list: the head's status line,
// the list box of the jobs behind it, the enabling rules, and the start
// rule that hands the head out.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "maker/devinfo/devinfo.h"
#include "maker/settings/settings.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/listmail/list_mail.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/reservations/state_slot.h"
#include "spooler/machine/machine.h"
#include "spooler/dispatch/dispatch_files.h"
#include "spooler/maindialog/main_colours.h"
#include "spooler/maindialog/main_items.h"
#include "spooler/maindialog/main_system_menu.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/launch/vek_spool.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "platform/print/printers.h"
#include "spooler/printers/port_binding.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "spooler/splemu/splemu.h"
#include "spooler/state/output_record.h"
#include "toolframe/msg_box.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

// The enabling rules overrule one another (a range first, then its
// exceptions): each control's state is worked out first and set once, so
// no control is disabled and enabled again within one pass (every change
// repaints the control, and a passing disable takes its focus).
class Enabling {
 public:
  Enabling() { wanted_.fill(-1); }
  void Set(int id, bool on) { wanted_[id - kFirst] = on ? 1 : 0; }
  void Range(int first, int last, bool on) {
    for (int id = first; id <= last; ++id) Set(id, on);
  }
  void Apply(HWND dialog) const {
    for (int i = 0; i < static_cast<int>(wanted_.size()); ++i)
      if (wanted_[i] >= 0) VekSpool_ItemEnable(dialog, kFirst + i, wanted_[i] == 1);
  }

 private:
  static constexpr int kFirst = kSpoolList;
  std::array<signed char, kSpoolSimple - kSpoolList + 1> wanted_;
};

void ListButtons(HWND dialog, Enabling* enabling) {
  int lines = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolList, LB_GETCOUNT, 0, 0));
  int selected = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolList, LB_GETSELCOUNT, 0, 0));
  enabling->Set(kSpoolMove, lines > 0);
  enabling->Set(kSpoolDelete, lines > 0 && selected > 0);
  enabling->Set(kSpoolToTop, lines > 0 && selected > 0);
}

void EnableListButtons(HWND dialog) {
  Enabling enabling;
  ListButtons(dialog, &enabling);
  enabling.Apply(dialog);
}

// "%3d %-21.21s %s" of number, sheet name and display text, written
// without the formatter: every line is written again whenever the head
// finishes, and the format's parsing cost more than the rest of the line.
void ListLine(char* out, size_t size, int number, const char* name, const char* display) {
  if (size == 0) return;
  char* at = out;
  char* const last = out + size - 1;
  const auto put = [&](const char* text, size_t length) {
    length = std::min(length, static_cast<size_t>(last - at));
    std::memcpy(at, text, length);
    at += length;
  };
  char digits[16];
  const char* digits_end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const size_t digit_count = static_cast<size_t>(digits_end - digits);
  const size_t name_length = strnlen(name, 21);
  static constexpr char kBlanks[] = "                     ";  // 21
  if (digit_count < 3) put(kBlanks, 3 - digit_count);
  put(digits, digit_count);
  put(" ", 1);
  put(name, name_length);
  put(kBlanks, 21 - name_length);
  put(" ", 1);
  put(display, std::strlen(display));
  *at = '\0';
}

// The list box line of the job at `position` (2..), which waits behind the
// head (state 0).
void AddLine(HWND list, int position) {
  VekQueue_SetState(position, kVekJobWaiting);
  if (!list) return;
  char name[40] = "";
  char display[80] = "";
  VekSheet_SheetName(VekQueue_SheetRecord(position, 0), name, sizeof name);
  VekQueueNode_Display(VekQueue_JobNode(position), display, sizeof display);
  char line[160];
  ListLine(line, sizeof line, position - 1, name, display);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
}

// The printer the head prints to as the printer stage chooses it: its
// printer property file's printer, else the machine's substitute printer
// (PRNDRV.INI); without a head, the substitute printer.
std::string HeadPrinter(long mid) {
  if (const VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
      first && (first->print.file_flags & kVekFileFlagPrinterProperties)) {
    char drawing[sizeof first->drawing_path + 1] = "";
    VekSheet_DrawingPath(first, drawing, sizeof drawing);
    DEVMODEA* read = nullptr;
    if (drawing[0] && VekPrn_PptPeek(Path_WithExt(drawing, ".PPT").c_str(), &read)) {
      char name[256] = "";
      const bool named = VekPrn_PptPrinterName(read, name) == 0;
      std::free(read);
      if (named && name[0]) return name;
    }
  }
  char substitute[256] = "";
  VekPort_SubstitutePrinter(static_cast<int>(mid), substitute);
  return substitute;
}

// A printer machine's sheets wait while the print system does not answer,
// unless they print to a file printer of vek.conf, which needs none.
bool WaitsForThePrintSystem(const VekSpoolContext& ctx) {
  if (!VekDevDef_UsesPrinterQueue(&ctx.def) || Prn_PrintSystemState() != PrnAnswerState::kNotAnswering)
    return false;
  const std::string printer = HeadPrinter(ctx.mid);
  if (printer.empty()) return true;
  // Only vek.conf is read: listing the print system's queues here would
  // wait out its deadline at every refresh of the list.
  for (const PrnPrinter& file : Prn_FilePrinters())
    if (Kernel_EqualNoCase(file.name, printer)) return false;
  return true;
}

}  // namespace

void VekSpool_ShowHead(HWND dialog, int state) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  VekQueueNode* head = VekQueue_JobNode(1);
  // Sheets that wait for a print system that does not answer: the operator
  // is told so in the state line, in place of the head's state.
  const char* silent = WaitsForThePrintSystem(ctx) ? "印刷システムが応答しません" : nullptr;
  if (!head) {
    VekSpool_SetStatusColour(kSpoolColourWhite);
    VekSpool_ItemText(dialog, kSpoolStateText, silent ? silent : "印刷するシートはありません");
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
    // The clock's text (the time zone's rules read again each time) only
    // for a trace someone reads.
    if (Kernel_TraceListening()) {
      std::time_t clock = std::time(nullptr);
      char when[32] = "";
      ctime_r(&clock, when);
      DbgPrt_Printf("%s %s %s", state_text, name, when);
    }
    char line[128];
    std::snprintf(line, sizeof line, "%s  %s", state_text, display);
    VekSpool_ItemText(dialog, kSpoolStateText, silent ? silent : line);
    std::snprintf(line, sizeof line, "%-21s", name);
    VekSpool_ItemText(dialog, kSpoolSheetText, line);
  }
  // Printer machines show a progress window while the head prints.
  if (VekDevDef_UsesPrinterQueue(&ctx.def) && VekIni_ReadMid_Spl_ProgressBar(static_cast<int>(ctx.mid))) {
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
  static int painted_colour = -1;
  if (painted_dialog != dialog || painted_colour != VekSpool_StatusColour()) {
    painted_dialog = dialog;
    painted_colour = VekSpool_StatusColour();
    InvalidateRect(VekSpool_Item(dialog, kSpoolStateText), nullptr, TRUE);
    InvalidateRect(VekSpool_Item(dialog, kSpoolSheetText), nullptr, TRUE);
  }
  VekState_SetSlot(dialog, ctx.mid, head);
  VekSpool_PublishList(dialog);
}

namespace {

// The head's status lines and the list box lines, without the enabling.
void RefillList(HWND dialog) {
  VekSpool_ShowHead(dialog, 4);
  // Every line's number moves when the head finishes, so the lines are all
  // set again; with the list's redraw off that costs one scroll-bar
  // recompute and one repaint, not one per line.
  HWND list = VekSpool_Item(dialog, kSpoolList);
  if (list) {
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) != 0) SendMessageA(list, LB_RESETCONTENT, 0, 0);
  }
  for (int position = 2; position <= VekQueue_Count(); ++position) AddLine(list, position);
  if (list) SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

// The start rule will hand the head out without asking the operator.
bool StartsUnasked(HWND dialog) {
  const VekSpoolContext& ctx = VekSpool_Ctx();
  const VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  return !ctx.tool_running && first && VekQueue_HeadState() == kVekJobInstruction && !ctx.dispatched &&
         VekSpool_ContinueBySpoolMode(dialog, first->print.continuous) && !VekSpool_AsksPrinterDriver();
}

}  // namespace

void VekSpool_FillList(HWND dialog) {
  RefillList(dialog);
  VekSpool_Enable(dialog);
}

void VekSpool_AppendJob(HWND dialog) {
  // A job that arrives while a tool works on the frame file leaves the
  // controls disabled: the list must not change under the frame, and the
  // tool's end code enables them again.
  const bool tool_running = VekSpool_Ctx().tool_running;
  const int count = VekQueue_Count();
  if (count <= 1) {
    if (count == 1) VekQueue_SetState(1, kVekJobInstruction);
    VekSpool_ShowHead(dialog, 4);
    if (!tool_running) VekSpool_Enable(dialog);
    return;
  }
  AddLine(VekSpool_Item(dialog, kSpoolList), count);
  VekSpool_PublishList(dialog);
  if (!tool_running) EnableListButtons(dialog);
}

void VekSpool_Enable(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  Enabling enabling;
  enabling.Set(kSpoolList, true);
  enabling.Set(kSpoolSheetTool, true);
  const bool jobs = VekQueue_Count() > 0;
  enabling.Range(kSpoolMove, kSpoolToTop, jobs);
  enabling.Set(kSpoolPrinter, jobs);
  enabling.Set(kSpoolSimple, jobs);
  const int device_class = VekDevDef_DeviceClass(&ctx.def);
  bool waiting = false;
  if (jobs) {
    // A sheet in error is offered as one awaiting an instruction (start
    // retries it, end clears it), and stop takes back its error.
    waiting = VekQueue_HeadAwaitsOperator();
    enabling.Range(kSpoolPaperTool, kSpoolSpecial, waiting);
    enabling.Set(kSpoolPrinter, waiting);
    enabling.Set(kSpoolSimple, waiting);
    enabling.Set(kSpoolStop,
                 VekQueue_HeadState() != kVekJobInstruction && VekDevDef_OutputKind(&ctx.def) != 2);
    if (device_class == 2) {
      enabling.Set(kSpoolPaperTool, false);
      enabling.Set(kSpoolSpecial, false);
      int kind = VekSheet_Kind(VekQueue_SheetRecord(1, 0));
      if (kind != kVekSheetDrawing) {
        enabling.Set(kSpoolPenCheck, false);
        enabling.Set(kSpoolPenGroup, false);
        if (kind == kVekSheetFtf) enabling.Set(kSpoolPaper, false);
      }
      if (!DevInf_UseIF_QueryColorModeUse(VekSheet_MachineId(VekQueue_SheetRecord(1, 0))))
        enabling.Set(kSpoolSimple, false);
    } else {
      enabling.Set(kSpoolSimple, false);
    }
    ListButtons(dialog, &enabling);
  } else {
    enabling.Range(kSpoolPaperTool, kSpoolPenGroup, false);
    enabling.Set(kSpoolPrinter, false);
    enabling.Set(kSpoolSimple, false);
    enabling.Set(kSpoolSpecial, device_class == 1);
  }
  enabling.Apply(dialog);
  VekSpool_EnableSystemMenuTools(dialog, true);
  if (GetActiveWindow() != dialog) return;
  if (jobs) SetFocus(VekSpool_Item(dialog, waiting ? kSpoolStart : kSpoolStop));
  else SetFocus(VekSpool_Item(dialog, kSpoolSheetTool));
}

void VekSpool_DisableAll(HWND dialog) {
  Enabling enabling;
  enabling.Range(kSpoolMove, kSpoolSpecial, false);
  enabling.Set(kSpoolPrinter, false);
  enabling.Set(kSpoolSimple, false);
  enabling.Set(kSpoolList, false);
  enabling.Apply(dialog);
  VekSpool_EnableSystemMenuTools(dialog, false);
}

int VekSpool_ContinueBySpoolMode(HWND dialog, int flag) {
  int index = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolModeList, CB_GETCURSEL, 0, 0));
  if (index < 0) return 0;
  int mode = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolModeList, CB_GETITEMDATA, index, 0));
  if (mode == 2) return 0;
  if (mode == 1) return flag != 0;
  return 1;
}

int VekSpool_StartNext(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (ctx.tool_running) {
    ctx.start_pending = true;
    return 0;
  }
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first || VekQueue_HeadState() != kVekJobInstruction || ctx.dispatched) return 0;
  if (!VekSpool_ContinueBySpoolMode(dialog, first->print.continuous)) return 0;
  VekSpool_SetOrdinaryPens();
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
  int started = VekSpool_Dispatch(dialog);
  if (!started) {
    // Nothing went out: a head shown as printing above would stay so, with
    // no end to come and no start offered.
    if (VekQueue_HeadState() == kVekJobPrinting) VekSpool_ShowHead(dialog, kVekJobInstruction);
    VekSpool_Enable(dialog);
    return 0;
  }
  VekSpool_ShowHead(dialog, kVekJobPrinting);
  VekSpool_Enable(dialog);
  return started;
}

void VekSpool_SetOrdinaryPens() {
  for (int sheet = 0; VekSheetRecord* record = VekQueue_SheetRecord(1, sheet); ++sheet) {
    record->print.pen_select_mode = 1;
    record->print.pen_select_values[0] = 2;
    VekPrn_SetPenUseBits(&record->print);
  }
  // Made again at every start, so no write of their own: they reach the save
  // file with its next rewrite or at the shut-down.
  VekQueue_MarkChanged(1);
}

void VekSpool_FinishHead(HWND dialog) {
  if (!VekQueue_Delete(1)) return;
  if (VekQueue_Count() > 0) VekQueue_SetState(1, kVekJobInstruction);
  if (!StartsUnasked(dialog)) {
    VekSpool_FillList(dialog);
    VekSpool_StartNext(dialog);
    return;
  }
  // The next head goes out at once: enabling the controls for a head that
  // awaits an instruction would be undone by the start's enabling for
  // printing a moment later (every change repaints a control and moves the
  // focus), so the controls are set once, by the start; a start that fails
  // leaves them as for a head awaiting an instruction, as the refill would.
  RefillList(dialog);
  if (!VekSpool_StartNext(dialog)) VekSpool_Enable(dialog);
}

namespace {

// Removes the record of the output process whose end the dialog takes, once
// that end is in the list: until then a spooler killed meanwhile learns
// from it at its next start whether the sheet went out.
struct ForgetOutputAtEnd {
  unsigned pid = VekSpool_Ctx().output_pid.exchange(0);
  ~ForgetOutputAtEnd() {
    if (pid) VekOut_Forget(pid);
  }
};

}  // namespace

void VekSpool_SheetEnded(HWND dialog, int detail) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  const ForgetOutputAtEnd forget;
  if (!ctx.devmain_used) {
    ctx.sheet_counter = 0;
    if (ctx.page_counter == 0) VekSpool_ShowHead(dialog, kVekJobInstruction);
  }
  // The print thread's hold on the machine's printer queue ends with the
  // sheet: other programs' jobs go out again.
  SplEmu_Release();
  if (!ctx.dispatched) return;  // an end nobody waits for (a second report)
  if (ctx.shutting_down) {
    // The device's last report, read at shut-down once it has ended: a job
    // it finished leaves the list, so the next start does not put it out
    // again. Anything else stays to be saved whole; nothing new starts and
    // no box is shown.
    ctx.dispatched = false;
    VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
    if (detail == kSpoolEndDone && first && VekSpool_JobWhole() &&
        VekSpool_ContinueBySpoolMode(dialog, first->print.continuous))
      VekQueue_Delete(1);
    return;
  }
  ImagePrintFinish(dialog, VekQueue_SheetRecord(1, ctx.sheet_counter > 0 ? ctx.sheet_counter - 1 : 0));
  // A sheet that failed without a stop asked since its dispatch stays at
  // the head, awaiting an instruction: it was not printed.
  const bool stopped = ctx.stop_asked || ctx.stop_seen.load();
  if (detail != kSpoolEndDone && !stopped) {
    ctx.dispatched = false;
    ctx.sheet_counter = ctx.page_counter = ctx.copy_counter = 0;
    VekSpool_ForgetPenProperties();
    // A program that crashed or was killed shows as an error in the list
    // (and in every list published), not as a sheet awaiting its start.
    VekSpool_ShowHead(dialog, detail == kSpoolEndCrashed ? kVekJobError : kVekJobInstruction);
    VekSpool_Enable(dialog);
    // The output program's own words of why, when it left them in its record.
    const std::string cause = forget.pid ? VekOut_Cause(forget.pid) : std::string();
    Msg_PrintError(dialog, cause.empty() ? "出力できませんでした" : ("出力できませんでした\n" + cause).c_str());
    return;
  }
  if (detail == kSpoolEndDone && VekSpool_ContinueJob(dialog)) return;
  ctx.dispatched = false;
  ctx.sheet_counter = ctx.page_counter = ctx.copy_counter = 0;
  VekSpool_ForgetPenProperties();
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first) return;
  if (VekSpool_ContinueBySpoolMode(dialog, first->print.continuous)) {
    VekSpool_FinishHead(dialog);
  } else {
    VekSpool_ShowHead(dialog, kVekJobInstruction);
    VekSpool_Enable(dialog);
  }
}
