/*
 * Implements the settings-tool host window. The constructor subclasses the base window with
 * hostProc, which finds the host object through a window property and sends every message to
 * OnMessage. OnMessage gives the tool's ToolMessage the first turn, then handles monitor redraws,
 * the Enter command, sheet combobox changes and the button commands, and finally hands over to the
 * monitor window's handling. The OK/Cancel host keeps a separately linked work copy of the
 * records, which OK copies over the block. g_host is set only through VekFrame_SetOpenHost, never
 * by the constructor.
 */
#include "tools/frame/frame_host.h"

#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/printsheet/sheet_links.h"

namespace {

// The one open host of the process (the window thread's).
VekFrameHost* g_host = nullptr;
// Holds the property name of the last host built. hostProc needs it to find the object, so the
// string must stay valid while the window lives.
const char* g_property = nullptr;

// The tool's procedure in front of the base window's: the object comes from
// the tool's own property.
LRESULT hostProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // When the property is absent (before it is set, or after the destructor removed it), messages
  // go to DefWindowProcA rather than to the base window's procedure.
  auto* host = g_property ? reinterpret_cast<VekFrameHost*>(GetPropA(window, g_property)) : nullptr;
  if (!host) return DefWindowProcA(window, msg, wp, lp);
  return host->OnMessage(window, msg, wp, lp);
}

}  // namespace

VekFrameHost* VekFrame_Get() { return g_host; }
void VekFrame_SetOpenHost(VekFrameHost* host) { g_host = host; }

VekFrameHost::VekFrameHost(const char* title, const char* property, VekFrameHostKind kind, VekSheetRecord* block,
                           int count)
    : VekToolWindow(title),
      property_(property),
      kind_(kind),
      block_(block),
      count_(count),
      result_(kind == kVekHostPanel ? kVekPanelCancel : 0) {
  // If the base window could not be made, the host gets no property, no procedure and no links;
  // callers check GetHwnd.
  if (!GetHwnd()) return;
  g_property = property_;
  SetPropA(GetHwnd(), property_, reinterpret_cast<uintptr_t>(this));
  SetWindowLongPtrA(GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProc));
  VekSheet_LinkBlock(block_, count_);
  // Only the OK/Cancel host with at least one record gets a work copy. The panel, and an empty
  // block, edit the block directly through Edited().
  if (kind_ == kVekHostOkCancel && block_ && count_ > 0) work_.assign(block_, block_ + count_);
  // The work copy is a sequence of its own.
  if (!work_.empty()) VekSheet_LinkBlock(work_.data(), count_);
}

VekFrameHost::~VekFrameHost() {
  // Only the work copy is unlinked here; the block's links are left to its owner.
  if (!work_.empty()) VekSheet_UnlinkBlock(work_.data());
  if (GetHwnd()) RemovePropA(GetHwnd(), property_);
}

int VekFrameHost::AddMainDialog(DLGPROC proc, int template_id, POINT position) {
  // The dialog receives Edited(), so on the OK/Cancel host it edits the work copy's first record
  // rather than the block.
  const int moved = AddChildDialog(proc, template_id, reinterpret_cast<LPARAM>(Edited()), 1, position);
  HWND dialog = GetChildDialog(1);
  if (dialog) {
    WndMon_AttachDialog(dialog);
    enter_target_ = dialog;
  }
  return moved;
}

void VekFrameHost::AddHostButtons() {
  if (kind_ == kVekHostPanel) {
    AddButton("　直接印刷　", kVekPanelDirect);
    AddButton("　印刷待機　", kVekPanelQueue);
    AddButton("取消", kVekPanelCancel);
    SetEscapeButton(kVekPanelCancel);
  } else {
    AddButton("設定", IDOK);
    AddButton("取消", IDCANCEL);
  }
}

void VekFrameHost::AddSheetList(POINT position) {
  VekComboBox* combo = AddSheetCombo(position);
  if (combo) SheetCombo_Fill(combo->GetHwnd(), Edited(), count_);
}

// The default handles nothing, so every message reaches the host's own handling.
LRESULT VekFrameHost::ToolMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void VekFrameHost::RedrawMonitor() { WndMon_Redraw(); }

LRESULT VekFrameHost::OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (ToolMessage(window, msg, wp, lp)) return 1;
  if (msg == WM_USER_MONREDRAW) {
    RedrawMonitor();
    return 1;
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wp);
    // Enter is sent as WM_CHAR 13 to the Enter target alone.
    if (id == kVekCmdEnter) {
      // Only the Enter target moves on; the base would tell every dialog.
      if (enter_target_) SendMessageA(enter_target_, WM_CHAR, 13, 0);
      return 1;
    }
    if (id == kVekSheetComboId && HIWORD(wp) == CBN_SELCHANGE) {
      // Item data is a 1-based record number. Data 3 sets current_ to 2 and sends the third edited
      // record to the slot-1 dialog. Data of 0 or above count_ changes nothing, yet the message
      // still counts as handled.
      const intptr_t data = GetSheetCombo() ? GetSheetCombo()->GetCurData() : 0;
      if (data >= 1 && data <= count_) {
        current_ = static_cast<int>(data - 1);
        if (HWND dialog = GetChildDialog(1))
          SendMessageA(dialog, WM_USER_SHEETSEL, 1, reinterpret_cast<LPARAM>(EditedRecord(current_)));
      }
      return 1;
    }
    if (kind_ == kVekHostPanel) {
      if (id == kVekPanelCancel) {
        result_ = kVekPanelCancel;
        // The panel's own ids set result_ and are turned into a posted IDCANCEL or IDOK command.
        // That posted command falls through to the base handling, because the panel branch handles
        // neither id.
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return 1;
      }
      if (id == kVekPanelDirect || id == kVekPanelQueue) {
        result_ = id;
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        return 1;
      }
    } else if (id == IDOK) {
      // OK sets result 1 and copies the work copy over the block. Each record's link is then
      // cleared, because the copied link fields belong to the work copy's sequence; OnOk runs
      // after that.
      result_ = 1;
      if (!work_.empty()) {
        std::memcpy(static_cast<void*>(block_), work_.data(), work_.size() * sizeof(VekSheetRecord));
        for (int i = 0; i < count_; ++i) VekSheet_ClearLink(block_ + i);
      }
      OnOk();
    } else if (id == IDCANCEL) {
      result_ = 2;
    }
  }
  // IDOK and IDCANCEL do not return early, so the base handling still receives them after result_
  // is set.
  return VekMonitorWindow::OnMessage(window, msg, wp, lp);
}
