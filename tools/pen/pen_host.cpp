// vekpen's host: dialog 12000 and 12031 beside the monitor, the buttons
// "ｷｬﾋﾞﾈｯﾄ登録", "設定" and "取消". The dialogs edit the host's work copy of
// the records (and the combined record); OK puts the work copy over the
// job's records, Cancel and the close box leave them as read.
#include <cstring>

#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/r3util_launcher.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_host.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_start.h"
#include "tools/toolscript/toolscript.h"

// When the base host made no window, nothing is placed or added. Each place and size takes its
// high-resolution form when Disp_IsHighRes is nonzero. The monitor is always sized but is anchored
// only when the layout asks for it.
VekFramePenWindow::VekFramePenWindow(VekSheetRecord* block, int count, const VekPenHostLayout& layout)
    : VekFrameHost("印刷ｼｰﾄ設定(図面用 - ﾍﾟﾝ･ｸﾞﾙｰﾌﾟ設定詳細)", "VekFramePenProp", kVekHostOkCancel, block, count),
      layout_(layout) {
  if (!GetHwnd()) return;
  const bool high = Disp_IsHighRes() != 0;
  if (layout.anchor_monitor) AnchorMonitor(high ? layout.monitor_at_high.x : layout.monitor_at.x,
                                           high ? layout.monitor_at_high.y : layout.monitor_at.y);
  SizeMonitor(high ? layout.monitor_size_high.cx : layout.monitor_size.cx,
              high ? layout.monitor_size_high.cy : layout.monitor_size.cy);
  AddMainDialog(layout.main_proc, kVekPenMainTemplate, high ? layout.main_at_high : layout.main_at);
  // Dialog 12031 goes in slot 2 and gets this host, cast to VekFrameHost, as its init parameter.
  AddChildDialog(layout.sheet_proc, kVekPenSheetTemplate, reinterpret_cast<LPARAM>(static_cast<VekFrameHost*>(this)), 2, high ? layout.sheet_at_high : layout.sheet_at);
  AddButton("ｷｬﾋﾞﾈｯﾄ登録", kVekPenCabinetButton);
  AddHostButtons();
  WndMon_Show(1);
  ToolScript_Attach(GetHwnd(), IDCANCEL);
}

// A true flag enables and a false flag greys the close item, the dialogs in slots 1 and 2, the
// monitor window, the host buttons and the monitor menu's first item. A dialog, monitor or menu
// that does not exist is skipped.
void VekFramePenWindow::Grey(bool flag) {
  const BOOL on = flag ? TRUE : FALSE;
  EnableMenuItem(GetSystemMenu(GetHwnd(), FALSE), SC_CLOSE, on ? MF_ENABLED : MF_GRAYED);
  for (int slot : {1, 2})
    if (HWND dialog = GetChildDialog(slot)) EnableWindow(dialog, on);
  if (HWND monitor = WndMon_GetHwnd()) EnableWindow(monitor, on);
  EnableButtons(flag ? 1 : 0);
  if (HMENU menu = GetMonitorMenu()) EnableMenuItem(menu, 0, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

LRESULT VekFramePenWindow::ToolMessage(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    // The rows into the sheet; which entry was chosen decides the combined copy.
    if (HWND main = GetChildDialog(1)) SendMessageA(main, WM_COMMAND, IDOK, 0);
    // Without a callback the combined entry counts as not chosen, and FinishJob then leaves each
    // record's own pen groups.
    VekPen_Job().combined_chosen = layout_.combined_chosen ? layout_.combined_chosen() : false;
    return 0;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kVekPenCabinetButton) {
    StartCabinet();
    return 1;
  }
  // The registration tool's end report undoes the greying done in StartCabinet.
  if (msg == WM_USER_WORKEND && lp == kR3UtilWorkEnd) {
    Grey(true);
    return 1;
  }
  return 0;
}

// Dialog 12000 fills the zeroed condition with the print condition and its list's pen groups. The
// host is then greyed until WM_USER_WORKEND arrives. With cabinet_name, the dialog also gives a
// name through command 6 and the kind is 101; otherwise the kind is the condition's
// drawing_kind_id.
void VekFramePenWindow::StartCabinet() {
  HWND main = GetChildDialog(1);
  // Without dialog 12000 nothing is greyed, so there is nothing for the end report to undo.
  if (!main) return;
  std::memset(&condition_, 0, sizeof condition_);
  SendMessageA(main, WM_USER_PENCMD, kVekPenCmdCondition, reinterpret_cast<LPARAM>(&condition_));
  Grey(false);
  if (layout_.cabinet_name) {
    char name[260] = "";
    SendMessageA(main, WM_USER_PENCMD, 6, reinterpret_cast<LPARAM>(name));
    R3Util_Start(GetHwnd(), GetHwnd(), 0, 34, 3, 1, 101, &condition_, name);
  } else {
    R3Util_Start(GetHwnd(), GetHwnd(), 0, 34, 3, 1, condition_.block.drawing_kind_id, &condition_);
  }
}

namespace {

// Set only while VekPen_RunPenHost runs, because MakeHost's signature carries no layout and its
// last parameter goes unused.
const VekPenHostLayout* g_layout = nullptr;

VekFrameHost* MakeHost(VekSheetRecord* block, int count, void*) { return new VekFramePenWindow(block, count, *g_layout); }

}  // namespace

int VekPen_RunPenHost(const VekPenHostLayout& layout) {
  VekPenJob& job = VekPen_Job();
  g_layout = &layout;
  VekFrameRun run;
  run.make = MakeHost;
  const int result = VekFrame_OpenWindow(job.records, job.count, run);
  g_layout = nullptr;
  // Every result except IDOK maps to 1, the close box included.
  return result == IDOK ? 0 : 1;
}

int VekPen_RunStartedJob(const char* program, int start, void (*message)(int code), const VekPenHostLayout& layout) {
  // For a refused start, bad arguments skip the report, the message callback gets the code, the
  // job is freed and the start code becomes the exit code.
  if (start != kVekPenStartOk) {
    if (start != kVekPenStartBadArgs) VekPen_ReportStart(program, start, VekPen_Job());
    message(start);
    VekPen_FreeJob(&VekPen_Job());
    return start;
  }
  const int code = VekPen_RunPenHost(layout);
  // The sheets are written only after OK. A failed write gives exit code 1 even after OK.
  if (VekPen_FinishJob(&VekPen_Job(), code == 0) != 0) return 1;
  return code;
}
