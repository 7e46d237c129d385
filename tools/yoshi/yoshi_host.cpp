// The host VekYousiSetteiWindow: per-sheet image objects built when a sheet
// is first chosen, the monitor drawing, the sheet change, the cabinet
// registration and OK with its saves.
#include "tools/yoshi/yoshi_host.h"

#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_template.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/msg_box.h"
#include "toolframe/placement/layout.h"
#include "toolframe/placement/paper_sizes.h"
#include "tools/frame/r3util_launcher.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript.h"
#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_dialogs.h"
#include "tools/yoshi/yoshi_preview.h"
#include "tools/yoshi/yoshi_records.h"

namespace {

// The open host: set only when the constructor got a window, and cleared by the destructor.
// VekYousiSetteiWindow::Open returns it to the image dialog.
VekYousiSetteiWindow* g_window = nullptr;

constexpr const char* kAspectQuestion =
    "この機種では、配置の縦横比率を一致させない場合、ラスターとベクトルの位置がずれます。\nよろしいですか？\n";

std::string drawingOf(const VekSheetRecord* record) {
  char path[MAX_PATH] = "";
  VekSheet_DrawingPath(record, path, sizeof path);
  return path;
}

std::string nameOf(const VekSheetRecord* record) {
  char name[40] = "";
  VekSheet_SheetName(record, name, sizeof name);
  return name;
}

VekFrameHost* makeHost(VekSheetRecord* block, int count, void* context) {
  // context is the address of VekYoshi_OpenWindow's no_drawing, read here during construction.
  return new VekYousiSetteiWindow(block, count, *static_cast<bool*>(context));
}

}  // namespace

VekYousiSetteiWindow::VekYousiSetteiWindow(VekSheetRecord* block, int count, bool no_drawing)
    : VekFrameHost("印刷ｼｰﾄ設定(図面用 - 用紙設定詳細)", "VekYousiSetteiProp", kVekHostOkCancel, block, count),
      no_drawing_(no_drawing),
      images_(size_t(count > 0 ? count : 0), nullptr),
      exi_(size_t(count > 0 ? count : 0), nullptr) {
  // Without a window, nothing is built and g_window is not set.
  if (!GetHwnd()) return;
  g_window = this;
  // The result is 2 until something sets another.
  SetResult(2);
  // Only the first sheet's objects are built here; the others are built when first chosen in the
  // sheet list.
  if (!no_drawing_) buildSheetObjects(0);
  const bool high = Disp_IsHighRes() != 0;
  // The sheet list (slot 2) receives the edited block as its lParam.
  AddChildDialog(VekYoshiSheetList_Proc, kYoshiSheetListTemplate, reinterpret_cast<LPARAM>(Edited()), 2,
                 POINT{0, high ? 830 : 610});
  AddMainDialog(VekYoshiPaper_Proc, kYoshiPaperTemplate, POINT{high ? 810 : 670, high ? 410 : 300});
  SizeMonitor(high ? 800 : 660, high ? 770 : 560);
  AddButton("ｷｬﾋﾞﾈｯﾄ登録", kYoshiCabinet);
  AddButton("設定", IDOK);
  AddButton("取消", IDCANCEL);
  if (!no_drawing_) buildMonitor();
  // Until this point, WM_USER_YOSHISHEET is ignored.
  ready_ = true;
  VekYoshiPreview_AddScriptStep();
  ToolScript_Attach(GetHwnd(), IDCANCEL);
}

VekYousiSetteiWindow::~VekYousiSetteiWindow() {
  WndMon_Show(0);
  WndMon_UnloadDraft();
  // The frame draft is deleted only if MachineFrameDraft_Make returned 1.
  if (frame_draft_) MachineFrameDraft_Del();
  for (VekYoshiImgInfo* info : images_) VekYoshiImg_Free(info);
  for (VekExiList* list : exi_)
    if (list) VekExi_Free(list);
  if (g_window == this) g_window = nullptr;
}

VekYousiSetteiWindow* VekYousiSetteiWindow::Open() { return g_window; }

void VekYousiSetteiWindow::buildSheetObjects(int index) {
  VekSheetRecord* record = EditedRecord(index);
  if (!record || no_drawing_) return;
  const std::string drawing = drawingOf(record);
  // Each object is opened once per sheet. A null left by a failed read is tried again the next
  // time the sheet is chosen.
  if (!images_[size_t(index)]) images_[size_t(index)] = VekYoshiImg_Open(drawing.c_str());
  if (!exi_[size_t(index)]) exi_[size_t(index)] = VekExi_Load(drawing.c_str(), &record->print);
}

VekYoshiImgInfo* VekYousiSetteiWindow::sheetImages(int index) {
  // Out-of-range indexes give null instead of indexing the vector.
  return index >= 0 && size_t(index) < images_.size() ? images_[size_t(index)] : nullptr;
}

VekExiList* VekYousiSetteiWindow::sheetExi(int index) {
  return index >= 0 && size_t(index) < exi_.size() ? exi_[size_t(index)] : nullptr;
}

void VekYousiSetteiWindow::buildMonitor() {
  VekSheetRecord* first = EditedRecord(0);
  if (!first) return;
  char draft[MAX_PATH] = "";
  const std::string drawing = drawingOf(first);
  // draft receives the draft's path; the monitor is built only if this call returns 1.
  frame_draft_ = MachineFrameDraft_Make(drawing.c_str(), &first->device, &first->print, draft) == 1;
  // Any nonzero return from WM_LoadDraft stops the build, so no frames, title or monitor are
  // shown.
  if (!frame_draft_ || WndMon_LoadDraft(draft, VekSheet_MachineId(first), 0) != 0) return;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, "*") == 0) {
    double paper_h = 0, paper_w = 0;
    VekPrn_PaperSize(&first->print.paper, &paper_h, &paper_w);
    Mtx identity;
    Mtx_Identity(&identity);
    // The paper frame is drawn untransformed, with the identity matrix.
    VekDb_PaperFrame(&dbcb, paper_w, paper_h, &identity);
    DB_CLOSE(&dbcb);
  }
  // The other sheets first, the current one last and on top.
  for (int i = 0; i < Count(); ++i)
    if (i != current_) drawSheetFrame(i, false);
  drawSheetFrame(current_, true);
  WndMon_SetTitle(nameOf(first).c_str());
  WndMon_Show(1);
  WndMon_Redraw();
}

void VekYousiSetteiWindow::drawSheetFrame(int index, bool current) {
  VekSheetRecord* record = EditedRecord(index);
  if (!record) return;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, "*") != 0) return;
  VekPrintCondition& p = record->print;
  // The layout is worked out first, so the offset, angle and scale read next are current.
  VekPrn_Layout(&p);
  Mtx matrix;
  Mtx_Identity(&matrix);
  // The same matrix goes to the print condition and to the drawn frame and placement info.
  Mtx_Compose(&matrix, p.x_offset, p.y_offset, p.angle, p.x_scale, p.y_scale);
  VekPrn_SetTransform(&p, matrix.m);
  char name[sizeof p.name + 1] = "";
  VekPrn_GetText(&p, kVekPrnTextName, name, sizeof name);
  // Sheets are numbered from 1 (index + 1), and the current one is flagged 1.
  VekDb_SeikaFrame_Draw(&dbcb, 0, index + 1, current ? 1 : 0, name, record->drawing_width, record->drawing_height,
                        &matrix);
  if (current) {
    // Fixed placement shows the binding side alone: its margins are 0.
    const bool automatic = p.placement_state == kYoshiAutomatic;
    VekDb_HaitiInfo(&dbcb, automatic ? p.margin_y : 0.0, automatic ? p.margin_x : 0.0, p.binding_side,
                    automatic ? double(p.binding_margin_mm) : 0.0, record->drawing_width, record->drawing_height,
                    &matrix);
  }
  DB_CLOSE(&dbcb);
}

void VekYousiSetteiWindow::drawCurrent() {
  if (no_drawing_) return;
  drawSheetFrame(current_, true);
  WndMon_Redraw();
}

void VekYousiSetteiWindow::RedrawMonitor() { drawCurrent(); }

bool VekYousiSetteiWindow::confirmOk() {
  // Asks only when VekYoshi_AsksAspect requires it; Msg_Confirm returning 1 means proceed.
  if (!VekYoshi_AsksAspect(Edited(), Count())) return true;
  return Msg_Confirm(GetHwnd(), "%s", kAspectQuestion) == 1;
}

void VekYousiSetteiWindow::saveSheetObjects() {
  if (no_drawing_) return;
  std::string failed;
  for (int i = 0; i < Count(); ++i) {
    const std::string drawing = drawingOf(EditedRecord(i));
    // A sheet with no object counts as saved; a save counts as done only when it returns 1.
    const bool images_ok = !images_[size_t(i)] || VekYoshiImg_Save(images_[size_t(i)]) == 1;
    const bool list_ok = !exi_[size_t(i)] || VekExi_Save(exi_[size_t(i)]) == 1;
    if (images_ok && list_ok) continue;
    DbgPrt_Printf("the image settings of %s cannot be saved\n", drawing.c_str());
    // Every failure is logged, but the message names only the first drawing that failed.
    if (failed.empty()) failed = drawing;
  }
  if (failed.empty()) return;
  char text[kMsgBoxTextSize];
  std::snprintf(text, sizeof text, "イメージ印刷設定を保存できません。\n%s", failed.c_str());
  Msg_PrintError(GetHwnd(), text);
}

void VekYousiSetteiWindow::enableForCabinet(int flag) {
  HWND hwnd = GetHwnd();
  const UINT state = flag ? MF_ENABLED : MF_GRAYED;
  // While the cabinet utility runs, the close command of the system menu is greyed along with the
  // child dialogs, monitor, buttons and first menu.
  if (HMENU system = GetSystemMenu(hwnd, FALSE)) EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | state);
  for (int slot : {1, 2})
    if (HWND dialog = GetChildDialog(slot)) EnableWindow(dialog, flag);
  if (HWND view = WndMon_GetHwnd()) EnableWindow(view, flag);
  EnableButtons(flag);
  if (HMENU bar = GetMenu(hwnd)) {
    EnableMenuItem(bar, 0, MF_BYPOSITION | state);
    DrawMenuBar(hwnd);
  }
}

LRESULT VekYousiSetteiWindow::ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    if (!confirmOk()) return 1;
    // The drawings and lists first: the list's save marks the work record
    // (byte 367), which then goes over the block with the rest.
    saveSheetObjects();
    return 0;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kYoshiCabinet) {
    // Starts the cabinet utility on the current sheet's print condition. enableForCabinet(1) runs
    // again only when WM_USER_WORKEND arrives with kR3UtilWorkEnd.
    R3Util_Start(window, window, 0, 33, 2, 1, 0, &CurrentRecord()->print);
    enableForCabinet(0);
    return 1;
  }
  if (msg == WM_USER_WORKEND && lp == kR3UtilWorkEnd) {
    enableForCabinet(1);
    return 1;
  }
  if (msg == WM_USER_YOSHISHEET) {
    const int n = int(wp);
    // wp is 1-based: wp 3 selects index 2. Anything out of range, or a message before construction
    // ends, is ignored.
    if (!ready_ || n < 1 || n > Count()) return 1;
    // The old sheet is redrawn as a non-current frame before current_ changes.
    if (!no_drawing_) drawSheetFrame(current_, false);
    current_ = n - 1;
    buildSheetObjects(current_);
    if (HWND paper = GetChildDialog(1))
      PostMessageA(paper, WM_USER_SHEETSEL, 1, reinterpret_cast<LPARAM>(CurrentRecord()));
    drawCurrent();
    return 1;
  }
  return 0;
}

int VekYoshi_OpenWindow(VekSheetRecord* records, int count, bool no_drawing) {
  VekFrameRun run;
  run.make = makeHost;
  run.context = &no_drawing;
  return VekFrame_OpenWindow(records, count, run);
}
