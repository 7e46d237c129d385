// The host window of a settings tool and the road every tool runs: the
// frame file read into a block of linked records, the host built over it
// (monitor, main dialog, buttons, sheet combobox), the message loop, the
// records written back whole, and the exit code of the operator's choice.
//
// Two hosts: the OK/Cancel host ("設定" 1, "取消" 2; the dialogs edit a work
// copy that OK copies over the block) and the result panel
// (VekPanelToolWindow: "　直接印刷　" 101, "　印刷待機　" 102, "取消" 100, the
// result the choice). One host per process; the VekFrame_* functions reach
// it and do nothing without it.
#pragma once

#include <cstdarg>
#include <vector>

#include "platform/kernel/program_usage.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/window/base_window.h"
#include "tools/frame/frame_messages.h"

enum VekFrameHostKind : int { kVekHostOkCancel = 1, kVekHostPanel = 2 };
constexpr int kVekPanelCancel = 100;
constexpr int kVekPanelDirect = 101;
constexpr int kVekPanelQueue = 102;

class VekFrameHost : public VekToolWindow {
 public:
  // Builds the base window, keeps the block (a work copy for the OK/Cancel
  // host), sets the tool's property and puts the tool's procedure in front.
  // The tool's constructor then adds its dialog (AddMainDialog) and the
  // buttons (AddHostButtons).
  VekFrameHost(const char* title, const char* property, VekFrameHostKind kind, VekSheetRecord* block, int count);
  ~VekFrameHost() override;

  // Child slot 1 from the template, given the first record the dialogs
  // edit, attached to the monitor and made the Enter target.
  int AddMainDialog(DLGPROC proc, int template_id, POINT position);
  // "設定"/"取消", or the panel's three buttons in their order.
  void AddHostButtons();
  // The sheet combobox at a bottom-relative position, filled and selected.
  void AddSheetList(POINT position);

  VekFrameHostKind Kind() const { return kind_; }
  int Result() const { return result_; }
  void SetResult(int result) { result_ = result; }
  int Count() const { return count_; }
  int Current() const { return current_; }
  // The records the dialogs edit: the work copy, or the block itself.
  VekSheetRecord* Edited() { return work_.empty() ? block_ : work_.data(); }
  VekSheetRecord* EditedRecord(int index) { return index >= 0 && index < count_ ? Edited() + index : nullptr; }
  VekSheetRecord* Block() { return block_; }
  HWND EnterTarget() const { return enter_target_; }
  void SetEnterTarget(HWND window) { enter_target_ = window; }

  // The tool's own handling, before the host's; nonzero when handled.
  virtual LRESULT ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  // What OK does after the work copy went over the block.
  virtual void OnOk() {}
  // WM_USER_MONREDRAW: by default the monitor redraws its view.
  virtual void RedrawMonitor();
  LRESULT OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  const char* property_;
  VekFrameHostKind kind_;
  VekSheetRecord* block_;
  int count_;
  int current_ = 0;
  int result_;
  std::vector<VekSheetRecord> work_;
  HWND enter_target_ = 0;
};

// The result panel: result 100 and its three buttons.
class VekPanelToolWindow : public VekFrameHost {
 public:
  VekPanelToolWindow(const char* title, const char* property, VekSheetRecord* block, int count)
      : VekFrameHost(title, property, kVekHostPanel, block, count) {}
};

// --- the road --------------------------------------------------------------
// Makes the tool's host over the linked block (null: none could be made).
using VekFrameHostMaker = VekFrameHost* (*)(VekSheetRecord* block, int count, void* context);
// Prepares the records before the host is built.
using VekFramePrepare = void (*)(VekSheetRecord* block, int count, void* context);
// The exit code of a host result.
using VekFrameExitRule = int (*)(int result);

struct VekFrameRun {
  VekFrameHostMaker make = nullptr;
  VekFramePrepare prepare = nullptr;
  VekFrameExitRule exit_code = nullptr;
  int no_argument_code = 0;  // fewer than two arguments
  int cancel_result = 2;     // the host's Cancel result (2, or 100 for the panel)
  void* context = nullptr;
};

// argv[1] is the frame file (further arguments are the starter's and change
// nothing). A file that cannot be read or holds no whole record gives 0,
// writes nothing and opens no window. The records go back whatever the
// result; when they cannot be written the old file stays whole, the error
// box says so and the exit code is the Cancel code.
int VekFrame_RunTool(int argc, char** argv, const VekFrameRun& run);
// The arguments of a tool the starter runs on a frame file: --help shows
// the usage; without FRAMEFILE the usage goes to standard error with exit
// code 1; an option of ours ("--...") in its place is refused by name. -1
// when the tool goes on, else its exit code.
int VekFrame_CheckArguments(const KernelProgram& program, int argc, char** argv);
// Opens the host, runs the loop and gives the result; while a host is open
// it gives the record count at once and opens nothing.
int VekFrame_OpenWindow(VekSheetRecord* block, int count, const VekFrameRun& run);

// The exit rules of the tools.
int VekFrame_ExitOkIs1(int result);      // 1 after OK, else 0
int VekFrame_ExitOkIs0(int result);      // 0 after OK, else 1
int VekFrame_ExitPanel(int result);      // the result itself

// --- for dialogs: nothing without an open host -------------------------------
VekFrameHost* VekFrame_Get();
// Makes the host the open one (null: none). The road does it around its
// loop; a tool that builds its own window does it while the window exists.
void VekFrame_SetOpenHost(VekFrameHost* host);
HWND VekFrame_GetChildDialog(int slot);
int VekFrame_AttachMonitorDialog(HWND dialog);
// The panel calls the host's EnableControls, the OK/Cancel host greys its
// buttons.
int VekFrame_EnableButtons(int flag);
int VekFrame_EnableSheetCombo(int flag);
HWND VekFrame_SetEnterTarget(HWND window);
// At most 512 bytes, cut on a character, in a box titled "お知らせ".
int VekFrame_InfoBox(HWND window, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The sub-dialog road: the opener greyed, the host's close item, buttons and
// combobox greyed, the sub-dialog made modeless with the opener as owner and
// given the Enter key and the monitor's clicks. Close undoes it in reverse.
HWND VekFrame_SubDialogOpen(HWND opener, int template_id, DLGPROC proc, LPARAM param);
void VekFrame_SubDialogClose(HWND opener, HWND sub_dialog);
