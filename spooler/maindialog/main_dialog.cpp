// The main dialog's window procedure: initialisation, the operator's
// commands and the messages of the other threads. Every change of the
// reservation list runs here, on the dialog's thread.
#include <strings.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/listmail/list_mail.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/machine/machine.h"
#include "spooler/maindialog/main_colours.h"
#include "spooler/maindialog/main_items.h"
#include "spooler/maindialog/main_remote.h"
#include "spooler/maindialog/main_send_status.h"
#include "spooler/maindialog/main_shell.h"
#include "spooler/maindialog/main_stop_confirm.h"
#include "spooler/maindialog/main_system_menu.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/launch/tool_dialog.h"
#include "spooler/launch/tool_launch.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/splemu/splemu.h"
#include "spooler/state/vek_state.h"
#include "tools/devlink/devlink.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_job.h"
#include "tools/k3s/k3s_files.h"
#include "tools/machines/machine_ids.h"
#include "tools/controls/res_dll.h"

namespace {

// List requests that came while a settings tool ran.
std::vector<std::pair<WPARAM, LPARAM>> g_held_requests;

// Texts of modes 1 to 3 in order. InitDialog adds them as combo items whose item data is the mode
// number, so SelectedMode reads the mode back without relying on the item's position.
const char* const kModeTexts[3] = {"投入時の指定に従う", "強制待機", "強制連続"};

// Returns the item data of the selected mode item, or 0 when nothing is selected (CB_GETCURSEL
// negative); Destroy saves the mode only when this is above 0.
int SelectedMode(HWND dialog) {
  int index = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolModeList, CB_GETCURSEL, 0, 0));
  if (index < 0) return 0;
  return static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolModeList, CB_GETITEMDATA, index, 0));
}

// Sets ctx.dialog first and creates the status brushes before the list is filled. The list is
// filled once, and again only when restored jobs were forwarded away. In the Vek environment the
// dialog ends minimised and VekSpool_ShowAsPrintManager is not reached.
void InitDialog(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  ctx.dialog = dialog;
  VekSpool_ItemsReset();
  const int mid = static_cast<int>(ctx.mid);
  VekSpool_SendStatusInit(dialog);
  VekWnd_SetMachineIcon(dialog, ctx.mid);
  VekSpool_BuildSystemMenu(dialog);
  VekSpool_PlaceWindow(dialog);
  VekSpool_CreateBrushes();
  if (ctx.devmain_used) Dev_to_MainWatchStart(dialog);
  if (ctx.net_id != 0) AllListMailOpen(dialog, mid);
  char title[128];
  std::snprintf(title, sizeof title, "VEKｽ%s%s)", "ﾌﾟｰﾗ(", VekDevDef_Name(&ctx.def));
  SetWindowTextA(dialog, title);
  if (VekDevDef_DeviceClass(&ctx.def) == 1 || VekDev_IsImagePrintMid(ctx.mid))
    ShowWindow(VekSpool_Item(dialog, kSpoolStop), SW_HIDE);
  const bool printer_queue = VekDevDef_UsesPrinterQueue(&ctx.def) != 0;
  // Exactly one of the two buttons is hidden. A printer-queue machine other than the PDF maker
  // loses the special button and keeps the printer selection; every other machine loses the
  // printer button.
  ShowWindow(VekSpool_Item(dialog, printer_queue && !VekDev_IsPdfMakerMid(ctx.mid) ? kSpoolSpecial : kSpoolPrinter),
             SW_HIDE);
  VekSpool_GreySystemClose(dialog);
  VekSpool_FillList(dialog);
  if (VekSpool_ForwardRestoredJobs(dialog)) VekSpool_FillList(dialog);
  VekSpool_WriteWindowHandle(dialog);
  VekSpool_ItemMessage(dialog, kSpoolPenCheck, BM_SETCHECK, VekIni_ReadMid_Spl_VekPen(mid) ? BST_CHECKED : BST_UNCHECKED,
                       0);
  for (int mode = 1; mode <= 3; ++mode) {
    LRESULT item = VekSpool_ItemMessage(dialog, kSpoolModeList, CB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(kModeTexts[mode - 1]));
    VekSpool_ItemMessage(dialog, kSpoolModeList, CB_SETITEMDATA, item, mode);
  }
  // The mode is the saved one in the Vek environment, otherwise 1. The PDF maker always gets 3
  // with the combo disabled. The selection index is the mode minus 1, so mode 3 selects item 2.
  int mode = VekIni_IsVekEnv() ? VekIni_ReadMid_Spl_SplMode(mid) : 1;
  if (VekDev_IsPdfMakerMid(ctx.mid)) {
    mode = 3;
    VekSpool_ItemEnable(dialog, kSpoolModeList, false);
  }
  VekSpool_ItemMessage(dialog, kSpoolModeList, CB_SETCURSEL, mode - 1, 0);
  // The sheet tool button stays only in the Vek environment, and even there it is hidden on a RIP
  // machine when bit 0 of the system stage is set.
  if (!VekIni_IsVekEnv() || ((VekIni_GetSystemStage() & 0x01) && VekDev_IsRipMachine(mid)))
    ShowWindow(VekSpool_Item(dialog, kSpoolSheetTool), SW_HIDE);
  VekSpool_CheckSystemMenu(dialog);
  if (VekIni_IsVekEnv()) {
    ShowWindow(dialog, SW_MINIMIZE);
    return;
  }
  VekSpool_ShowAsPrintManager(dialog, ctx.mid, VekDevDef_Name(&ctx.def));
}

void DeleteSelected(HWND dialog) {
  if (VekMsg_PrintConfirm(dialog, "選択シートを削除します") != IDOK) return;
  int lines = static_cast<int>(VekSpool_ItemMessage(dialog, kSpoolList, LB_GETCOUNT, 0, 0));
  int deleted = 0;
  for (int i = 0; i < lines; ++i) {
    if (VekSpool_ItemMessage(dialog, kSpoolList, LB_GETSEL, i, 0) <= 0) continue;
    if (VekQueue_Delete(i - deleted + 2)) ++deleted;
  }
  if (deleted == 0) {
    Msg_PrintError(dialog, "シートが選択されていません");
    return;
  }
  // A head left waiting after the deletion is set to await an instruction.
  if (VekQueue_Count() > 0 && VekQueue_HeadState() == kVekJobWaiting) VekQueue_SetState(1, kVekJobInstruction);
  VekSpool_FillList(dialog);
}

// A calculation sheet's title file takes the sheet's title fields before
// it prints. Only sheets of that kind: the file named at byte 226 of any
// other page sheet is not a title file and must not be rewritten.
void RewriteCalcTitle(const VekSheetRecord* copy) {
  if (VekSheet_Kind(copy) != kVekSheetCalc) return;
  char path[96] = "";
  VekSheet_DrawingPath(copy, path, sizeof path);
  std::vector<uint8_t> head(kK3sLongSize);
  // When the drawing's head record cannot be read, nothing is rewritten.
  if (!GetK3sHeadRec(path, head.data())) return;
  // The title fields are the block member of the copy's print condition, found by offsets from the
  // start of the record; a failed write is only logged.
  const auto* fields = reinterpret_cast<const uint8_t*>(copy) + offsetof(VekSheetRecord, print) +
                       offsetof(VekPrintCondition, block);
  if (!PutK3sTitleRec(head.data(), fields)) DbgPrt_Printf("VekSpool_Start !PutK3sTitleRec [%s]\n", path);
}

// Does nothing while the queue is empty, a sheet is dispatched or a tool runs, and the printer
// check may cancel. The head takes its print condition back from the copy only in the calculation
// and pen branches. The head becomes printing only when dispatch succeeds, but the display and
// controls are refreshed either way.
void ManualStart(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first || ctx.dispatched || ctx.tool_running) return;
  // The dialogs work on a copy; the head takes its print sheet back.
  VekSheetRecord copy = *first;
  if (VekSpool_AsksPrinterDriver() && !VekSpool_ManualPrinterCheck(dialog, &copy)) return;
  if (VekPrn_OutputClass(VekSheet_Kind(first)) == 2) {
    RewriteCalcTitle(&copy);
    first->print = copy.print;
  } else if (VekSpool_ItemChecked(dialog, kSpoolPenCheck)) {
    VekSpool_PenSelect(dialog, &copy, VekQueue_JobSheets(1));
    if (copy.print.pen_select_mode == 0) {
      // Nothing chosen for the first sheet: no print, but the job's further
      // records may carry a choice.
      VekQueue_Sync(1);
      return;
    }
    first->print = copy.print;
  } else if (VekQueue_HeadAwaitsOperator()) {
    VekSpool_SetOrdinaryPens();
  }
  VekQueue_Sync(1);
  if (ctx.devmain_used) Dev_to_MainWatchRetarget(dialog);
  if (VekSpool_Dispatch(dialog))
    VekQueue_SetState(1, kVekJobPrinting);
  else
    Msg_PrintError(dialog, "出力できませんでした");
  VekSpool_ShowHead(dialog, 4);
  VekSpool_Enable(dialog);
}

// 126: the simple print settings on the head's first record.
void SimpleSettings(HWND dialog) {
  // Acts only on a head awaiting the operator, with nothing dispatched and no tool running. The
  // record is compared byte for byte with its state before the dialog, so the queue is synced only
  // when something changed.
  VekSpoolContext& ctx = VekSpool_Ctx();
  VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first || ctx.dispatched || ctx.tool_running || !VekQueue_HeadAwaitsOperator()) return;
  VekSheetRecord before = *first;
  VekSpool_SimpleSettings(dialog, first);
  if (std::memcmp(&before, first, sizeof before) != 0) VekQueue_Sync(1);
}

// A machine of output kind 2 is refused at once, and lp 1 skips the confirmation. While this runs
// no_confirm_open is false, so a status 5 arriving meanwhile leaves the display alone. A confirmed
// stop either flags a printing head for stopping or returns an undispatched head in error to
// awaiting an instruction.
void Stop(HWND dialog, LPARAM lp) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (VekDevDef_OutputKind(&ctx.def) == 2) {
    Msg_PrintError(dialog, "プロッタを停止状態にしてください");
    return;
  }
  ctx.no_confirm_open = false;
  bool confirmed = lp == 1 || VekMsg_PrintConfirm(dialog, "印刷を中止します") == IDOK;
  if (confirmed && VekQueue_HeadState() == kVekJobPrinting) {
    VekSpool_ItemEnable(dialog, kSpoolStop, false);
    ctx.stop_asked = true;
    VekState_StopSet(ctx.mid, 1);
  } else if (confirmed && VekQueue_HeadState() == kVekJobError && !ctx.dispatched) {
    // Nothing prints any more: the stop takes back the error, and the sheet
    // awaits an instruction (no start of its own: the operator stopped it).
    VekSpool_ShowHead(dialog, kVekJobInstruction);
    VekSpool_Enable(dialog);
  }
  ctx.no_confirm_open = true;
}

// The operator's choice of how the machine goes on is an instruction for a
// sheet in error too: it awaits one again, and the start rule decides.
void ModeChanged(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  // The error is taken before the head is redrawn, so VekSpool_Enable still runs when StartNext
  // starts nothing after the error was cleared.
  const bool error = VekQueue_HeadState() == kVekJobError && !ctx.dispatched && !ctx.tool_running;
  if (error) VekSpool_ShowHead(dialog, kVekJobInstruction);
  if (!VekSpool_StartNext(dialog) && error) VekSpool_Enable(dialog);
}

void Command(HWND dialog, int id, int code, LPARAM lp) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  switch (id) {
    // OK and Cancel never close the dialog: they minimise it in the Vek environment and hide it
    // elsewhere.
    case IDOK:
    case IDCANCEL:
      ShowWindow(dialog, VekIni_IsVekEnv() ? SW_MINIMIZE : SW_HIDE);
      break;
    case kSpoolMove:
      // A move is refused while a non-empty queue's head is not awaiting the operator. It goes on
      // only when VekQueue_MarkSelection returns 1, and it leaves the head awaiting an
      // instruction.
      if (VekQueue_Count() > 0 && !VekQueue_HeadAwaitsOperator()) {
        Msg_PrintError(dialog, "印刷中は移動できません");
      } else if (VekQueue_MarkSelection(dialog) == 1) {
        ListMove_SheetList(dialog);
        if (VekQueue_Count() > 0) VekQueue_SetState(1, kVekJobInstruction);
        VekSpool_FillList(dialog);
        VekQueue_ClearSelection();
      }
      break;
    case kSpoolDelete:
      DeleteSelected(dialog);
      break;
    case kSpoolToTop:
      VekQueue_MarkSelection(dialog);
      SheetListTop(dialog);
      VekSpool_FillList(dialog);
      VekQueue_ClearSelection();
      break;
    case kSpoolStart:
      ManualStart(dialog);
      break;
    case kSpoolStop:
      Stop(dialog, lp);
      break;
    case kSpoolEnd:
      if (VekMsg_PrintConfirm(dialog, "印刷を終了します") == IDOK) {
        ctx.dispatched = false;
        VekSpool_FinishHead(dialog);
      }
      break;
    case kSpoolPaperTool:
      VekSpool_LaunchTool(dialog, kToolPaperOrientation);
      break;
    case kSpoolSpecial:
      VekSpool_LaunchTool(dialog, kToolSpecialPrint);
      break;
    case kSpoolHardware:
      VekSpool_LaunchTool(dialog, kToolHardware);
      break;
    case kSpoolPaper:
      VekSpool_LaunchTool(dialog, kToolPaperSettings);
      break;
    case kSpoolPenGroup:
      VekSpool_LaunchTool(dialog, kToolPenGroup);
      break;
    case kSpoolSimple:
      SimpleSettings(dialog);
      break;
    case kSpoolPrinter:
      if (!ctx.dispatched && !ctx.tool_running) VekSpool_SelectHeadPrinter(dialog);
      break;
    case kSpoolSheetTool:
      VekTool_StartKzm100(dialog, ctx.mid, ctx.net_id);
      break;
    case kSpoolList:
      if (code == LBN_SELCHANGE) VekSpool_Enable(dialog);
      break;
    case kSpoolModeList:
      if (code == CBN_SELCHANGE) ModeChanged(dialog);
      break;
    case kSpoolPenCheck:
      SetFocus(VekSpool_Item(dialog, kSpoolStart));
      break;
    case kSpoolF8Command:
      // F8 enables the mode list again, including after InitDialog disabled it for the PDF maker.
      VekSpool_ItemEnable(dialog, kSpoolModeList, true);
      break;
    case kSpoolSendStatus:
      VekSpool_SendStatusToggle(dialog);
      break;
    default:
      break;
  }
}

// A null job is ignored. A forwarded job is discarded here only when forwarding succeeded;
// otherwise it joins the local queue. A job the queue refuses is discarded, while an accepted one
// is appended and may start at once.
void ReceivedJob(HWND dialog, VekSheetJob* job) {
  if (!job) return;
  VekSheetRecord* first = job->First();
  if (VekSpool_IsForwardedJob(first) && VekSpool_ForwardJob(dialog, first)) {
    VekQueue_Discard(job);
    return;
  }
  VekSpool_DefaultPrinterProps(job);
  if (!VekQueue_Add(dialog, job)) {
    VekQueue_Discard(job);
    return;
  }
  VekSpool_AppendJob(dialog);
  VekSpool_StartNext(dialog);
}

void DeviceStatus(HWND dialog, LPARAM lp) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  const DevStatusMsg* message = DevStatus_FromLParam(lp);
  const int state = message->state;
  // Read at shut-down once the device has ended: only a sheet's end counts.
  if (ctx.shutting_down && state != 3) return;
  switch (state) {
    // On state 3, a sheet's end, the stop confirmation is closed once nothing is dispatched.
    case 3:
      VekSpool_SheetEnded(dialog, message->sub_state);
      if (!ctx.dispatched) VekSpool_CloseStopConfirm(dialog);
      break;
    case 5:
      // State 5 redraws only when no confirmation is open: the head is shown in error and then
      // printing again, with the controls enabled after each.
      if (ctx.no_confirm_open) {
        VekSpool_ShowHead(dialog, kVekJobError);
        VekSpool_Enable(dialog);
        VekSpool_ShowHead(dialog, kVekJobPrinting);
        VekSpool_Enable(dialog);
      }
      break;
    case 6:
    // For states 6 and 255, after the message the head awaits an instruction and the dialog is
    // destroyed, which runs Destroy and ends the message loop.
    case 255: {
      ShowWindow(dialog, SW_SHOWNORMAL);
      BringWindowToTop(dialog);
      FlashWindow(dialog, TRUE);
      char text[256];
      std::snprintf(text, sizeof text, "ﾄﾞﾗｲﾊﾞが異常終了しました｡再起動して下さい｡[%s]", VekDevDef_Name(&ctx.def));
      Msg_PrintError(dialog, text);
      ctx.dispatched = false;
      VekSpool_ShowHead(dialog, kVekJobInstruction);
      DestroyWindow(dialog);
      break;
    }
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "WM_USER_DMI NotFound state=%d", state);
      Msg_PrintError(dialog, text);
      break;
    }
  }
}

// Request 1 publishes the list at once, even while a tool runs. Of the rest only 11, 13, 14 and 15
// act; 12 and anything outside 11 to 15 are dropped. While a tool runs, requests are held in
// arrival order and replayed at the tool's end.
void ListRequest(HWND dialog, WPARAM request, LPARAM lp) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (request == 1) {
    VekSpool_PublishList(dialog);
    return;
  }
  if (request < 11 || request > 15 || request == 12) return;
  if (ctx.tool_running) {
    g_held_requests.emplace_back(request, lp);
    return;
  }
  ctx.no_confirm_open = false;
  switch (request) {
    case 11: {
      // Only a job behind the head: a position outside them (0xFFFFFFFF
      // would reach the printing head) is ignored.
      long index = static_cast<long>(static_cast<int32_t>(lp));
      // The signed narrowing makes an all-ones lp negative, so it fails the lower bound. With 3
      // jobs only index 0 or 1 passes, deleting position 2 or 3.
      if (index >= 0 && index <= VekQueue_Count() - 2) {
        VekQueue_Delete(static_cast<int>(index) + 2);
        VekSpool_FillList(dialog);
      }
      break;
    }
    case 13:
      VekSpool_StartNext(dialog);
      break;
    case 14:
      // Request 14 acts only on a printing head: the page and sheet counters restart, and the head
      // awaits an instruction with nothing dispatched.
      if (VekQueue_HeadState() == kVekJobPrinting) {
        ctx.page_counter = ctx.sheet_counter = 0;
        ctx.dispatched = false;
        VekSpool_ShowHead(dialog, kVekJobInstruction);
      }
      break;
    case 15:
      if (VekQueue_HeadAwaitsOperator()) VekSpool_FinishHead(dialog);
      break;
    default:
      break;
  }
  ctx.no_confirm_open = true;
}

// Saves the pen check and, when one is selected, the mode, then releases brushes and resources and
// posts the quit message. A list not saved whole is only logged, and ctx.dialog is cleared near
// the end.
void Destroy(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  const int mid = static_cast<int>(ctx.mid);
  if (!VekIni_IsVekEnv()) VekSpool_RemoveTrayIcon(dialog);
  VekSpool_SendStatusEnd(dialog);
  VekIni_WriteMid_Spl_VekPen(mid, VekSpool_ItemChecked(dialog, kSpoolPenCheck));
  int mode = SelectedMode(dialog);
  if (mode > 0) VekIni_WriteMid_Spl_SplMode(mid, mode);
  VekSpool_ProgressClose();
  VekSpool_DeleteBrushes();
  PostQuitMessage(0);
  ResDll_Release();
  if (!VekSpool_Shutdown()) DbgPrt_Printf("VekSpool_Shutdown the list was not saved whole\n");
  ctx.dialog = 0;
  VekSpool_ItemsReset();
}

}  // namespace

INT_PTR VekSpool_DialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      VekSpool_SetToolDialog({VekSpool_DisableAll, VekSpool_Enable, VekSpool_FillList, VekSpool_StartNext, VekSpool_Item});
      InitDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      Command(dialog, LOWORD(wp), HIWORD(wp), lp);
      return TRUE;
    case WM_SYSCOMMAND:
      // Outside the Vek environment, minimising hides the window instead; other system commands go
      // to the system menu handler, which yields FALSE when it does not take them.
      if ((wp & 0xFFF0) == SC_MINIMIZE && !VekIni_IsVekEnv()) {
        ShowWindow(dialog, SW_HIDE);
        return TRUE;
      }
      return VekSpool_SystemMenuCommand(dialog, wp) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC: {
      HBRUSH brush = VekSpool_StatusBrush(static_cast<HDC>(wp), static_cast<HWND>(lp));
      // FALSE lets the default colouring apply to controls other than the two status statics.
      return brush ? static_cast<INT_PTR>(brush) : FALSE;
    }
    case WM_SETTINGCHANGE:
      // A change of the devices section is posted as kSpoolMsgPrinters and handled later, not
      // inside this message.
      if (lp && strcasecmp(reinterpret_cast<const char*>(lp), "devices") == 0)
        PostMessageA(dialog, kSpoolMsgPrinters, 0, 0);
      return TRUE;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      Destroy(dialog);
      return TRUE;
    case kSpoolMsgJob:
      ReceivedJob(dialog, reinterpret_cast<VekSheetJob*>(lp));
      return TRUE;
    case kSpoolMsgStatus:
      DeviceStatus(dialog, lp);
      return TRUE;
    case kSpoolMsgToolEnd: {
      VekSpool_ToolEnded(dialog, static_cast<int>(lp));
      // Requests held while the tool ran, in their order.
      auto held = std::move(g_held_requests);
      g_held_requests.clear();
      for (auto [request, parameter] : held) ListRequest(dialog, request, parameter);
      return TRUE;
    }
    case kSpoolMsgRequest:
      ListRequest(dialog, wp, lp);
      return TRUE;
    case kSpoolMsgSendStatusClosed:
      if (wp == kSplEmuClosedWParam && lp == kSplEmuClosedLParam) VekSpool_SendStatusClosed(dialog);
      return TRUE;
    case kSpoolMsgPrinters:
      VekSpool_PrintersChanged(dialog);
      return TRUE;
    case kSpoolMsgTray:
      VekSpool_TrayMessage(lp);
      return TRUE;
    default:
      return FALSE;
  }
}
