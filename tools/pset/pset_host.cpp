// The host VekYousiHyouteiWindow: the monitor with the machine's frame, the
// paper and every sheet's frame, the sheet combobox, dialog 20000 and the
// buttons 設定 and 取消; and the road from the command line to the exit code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_template.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/placement/layout.h"
#include "toolframe/placement/paper_sizes.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"
#include "tools/pset/pset_host.h"
#include "tools/toolscript/toolscript.h"

namespace {

VekYousiHyouteiWindow* g_window = nullptr;

const KernelProgram kVekpset{
    "vekpset",
    "usage: vekpset FRAMEFILE [ignored...]\n"
    "The paper orientation tool: sets, sheet by sheet, where and how each drawing of\n"
    "FRAMEFILE lands on the device (origin, angle, scales, face), typed, clicked, read\n"
    "with the device's cursor or fitted; checks it on the device and prints a pen test.\n"
    "Exits 1 after 設定 (the records changed), else 0. VEK_TOOLSCRIPT runs steps\n"
    "separated by \";\" (or @FILE, one a line): type=ID:TEXT, click=ID, key=[ID:]K,\n"
    "select=ID:N|#N, mon=X:Y, digitize=X:Y, status=S, wait=ID, show=ID, dump=PATH,\n"
    "snapshot=[host:|T:]PATH, msgbox=ok|cancel, ok, cancel, close.\n"};

// The sheet's name in its print sheet (25 bytes from 2), without its tail.
std::string sheetTitle(const VekSheetRecord* record) {
  return std::string(record->print.name, strnlen(record->print.name, sizeof record->print.name));
}

VekFrameHost* makeHost(VekSheetRecord* block, int count, void*) { return new VekYousiHyouteiWindow(block, count); }

}  // namespace

VekYousiHyouteiWindow::VekYousiHyouteiWindow(VekSheetRecord* block, int count)
    : VekFrameHost("印刷ｼｰﾄ設定(用紙標定)", "VekYousiHyouteiProp", kVekHostOkCancel, block, count) {
  if (!GetHwnd()) return;
  g_window = this;
  const bool high = Disp_IsHighRes() != 0;
  SizeMonitor(high ? 885 : 720, high ? 880 : 610);
  AddSheetList(POINT{20, high ? 930 : 670});
  AddMainDialog(PSetMain_Proc, kPSetMainTemplate, POINT{high ? 885 : 720, high ? 300 : 200});
  buildMonitor();
  AddHostButtons();
  ready_ = true;
  ToolScript_Attach(GetHwnd(), IDCANCEL);
}

VekYousiHyouteiWindow::~VekYousiHyouteiWindow() {
  WndMon_Show(0);
  WndMon_UnloadDraft();
  dropDrafts();
  if (g_window == this) g_window = nullptr;
}

VekYousiHyouteiWindow* VekYousiHyouteiWindow::Open() { return g_window; }

void VekYousiHyouteiWindow::dropDrafts() {
  if (frame_draft_) MachineFrameDraft_Del();
  if (!limit_drawing_.empty()) VekDb_MachineLimit_and_DraftDel();
  frame_draft_ = false;
  limit_drawing_.clear();
}

void VekYousiHyouteiWindow::buildMonitor() {
  VekSheetRecord* first = EditedRecord(0);
  if (!first) return;
  char drawing[MAX_PATH] = "", draft[MAX_PATH] = "";
  VekSheet_DrawingPath(first, drawing, sizeof drawing);
  frame_draft_ = MachineFrameDraft_Make(drawing, &first->device, &first->print, draft) == 1;
  if (!frame_draft_) {
    // A machine without a frame drawing: its valid area with the drawing
    // placed stands in, so the frames still have a ground to lie on.
    Mtx matrix;
    std::memcpy(&matrix, first->print.transform, sizeof matrix);
    if (VekDb_MachineLimit_and_Draft(drawing, &first->device, &first->print, &matrix, draft) != 1) return;
    limit_drawing_ = drawing;
  }
  if (WndMon_LoadDraft(draft, VekSheet_MachineId(first), 0) != 0) return;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, "*") == 0) {
    double paper_h = 0, paper_w = 0;
    VekPrn_PaperSize(&first->print.paper, &paper_h, &paper_w);
    Mtx identity;
    Mtx_Identity(&identity);
    VekDb_PaperFrame(&dbcb, paper_w, paper_h, &identity);
    // The other sheets first, the current one last and on top.
    for (int i = 0; i < Count(); ++i)
      if (i != Current()) drawSheetFrame(&dbcb, i, false, nullptr);
    drawSheetFrame(&dbcb, Current(), true, nullptr);
    DB_CLOSE(&dbcb);
  }
  char name[36] = "";
  VekSheet_SheetName(first, name, sizeof name);
  WndMon_SetTitle(name);
  WndMon_Show(1);
  WndMon_Redraw();
}

void VekYousiHyouteiWindow::drawSheetFrame(DBCB* dbcb, int index, bool current, const Mtx* through) {
  VekSheetRecord* record = EditedRecord(index);
  if (!record) return;
  VekPrintCondition& p = record->print;
  Mtx matrix;
  if (through) {
    matrix = *through;
  } else {
    // Placement state 1 keeps origin, angle and scales. A calibrated sheet
    // keeps its sheared matrix as well: rebuilt from the values it would
    // lose its shear and the plotter would get an orthogonal placement.
    std::memcpy(&matrix, p.transform, sizeof matrix);
    VekPrn_Layout(&p);
    if (!PaperSet_KeepsMatrix(record))
      Mtx_Compose(&matrix, p.x_offset, p.y_offset, p.angle, p.x_scale, p.y_scale);
    std::memcpy(p.transform, &matrix, sizeof matrix);
  }
  VekDb_SeikaFrame_Draw(dbcb, 0, index + 1, current ? 1 : 0, sheetTitle(record).c_str(), record->drawing_width,
                        record->drawing_height, &matrix);
  if (current)
    VekDb_HaitiInfo(dbcb, 0, 0, p.binding_side, p.binding_margin_mm, record->drawing_width, record->drawing_height,
                    &matrix);
}

void VekYousiHyouteiWindow::DrawCurrent(const Mtx* through) {
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, "*") != 0) return;
  drawSheetFrame(&dbcb, Current(), true, through);
  DB_CLOSE(&dbcb);
  WndMon_Redraw();
}

void VekYousiHyouteiWindow::RedrawMonitor() { DrawCurrent(nullptr); }

void VekYousiHyouteiWindow::RebuildMonitor() {
  WndMon_UnloadDraft();
  dropDrafts();
  buildMonitor();
}

void VekYousiHyouteiWindow::OnOk() { PSet_SavePrevPlacement(Block()); }

LRESULT VekYousiHyouteiWindow::ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // Another program's way of saying WM_COMMAND.
  if (msg == 65488) {
    OnMessage(window, WM_COMMAND, wp, lp);
    return 1;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kVekSheetComboId && HIWORD(wp) == CBN_SELCHANGE) {
    // Commands raised while the window is built change nothing.
    if (!ready_) return 1;
    DBCB dbcb{};
    if (DB_OPEN(&dbcb, "*") == 0) {
      drawSheetFrame(&dbcb, Current(), false, nullptr);
      DB_CLOSE(&dbcb);
    }
    // The frame handles the choice (current sheet, dialog 20000); the new
    // current frame is drawn once that is done.
    PostMessageA(window, WM_USER_MONREDRAW, 0, 0);
    return 0;
  }
  return 0;
}

void PSet_DrawFrameWithMatrix(const PaperSet*, const Mtx* matrix) {
  if (VekYousiHyouteiWindow* window = VekYousiHyouteiWindow::Open()) window->DrawCurrent(matrix);
}

int VekPSet_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekpset);
  // The starter's own arguments ("1", "/Hp:...") are ignored; an option in
  // any place is refused by name, before a window opens.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') return Kernel_BadArgument(kVekpset, argv[i]);
  UiX11_Install();
  VekRes_Register();
  PSet_RegisterTemplates();
  VekFrameRun run;
  run.make = makeHost;
  run.prepare = PSet_PrepareRecords;
  run.exit_code = VekFrame_ExitOkIs1;
  run.no_argument_code = 0;
  run.cancel_result = 2;
  return VekFrame_RunTool(argc, argv, run);
}
