// The host of the pen-group tools (VekFramePenWindow): dialog 12000 in
// slot 1, dialog 12031 in slot 2, the monitor, and the buttons 12018, 1, 2.
// Each tool gives its places and procedures.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/printsheet/print_condition.h"
#include "tools/frame/frame_host.h"

struct VekPenHostLayout {
  DLGPROC main_proc = nullptr;
  DLGPROC sheet_proc = nullptr;
  POINT main_at_high{}, main_at{};    // bottom-relative
  POINT sheet_at_high{}, sheet_at{};
  bool anchor_monitor = false;
  POINT monitor_at_high{}, monitor_at{};
  SIZE monitor_size_high{}, monitor_size{};
  // Whether the combined entry is the chosen one (asked at OK).
  bool (*combined_chosen)() = nullptr;
  // vekpenau: the cabinet registration names the work copy (12000's
  // WM_USER_PENCMD 6) and the kind 101.
  bool cabinet_name = false;
};

class VekFramePenWindow : public VekFrameHost {
 public:
  VekFramePenWindow(VekSheetRecord* block, int count, const VekPenHostLayout& layout);
  LRESULT ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // While the cabinet registration runs: the close item, both dialogs, the
  // monitor, the buttons and the monitor menu's first item greyed.
  void Grey(bool flag);
  void StartCabinet();

  VekPenHostLayout layout_;
  VekPrintCondition condition_{};
};

// Opens the host over the job's records and runs it: 0 after OK, 1 after
// Cancel or the close box (the close box stores nothing).
int VekPen_RunPenHost(const VekPenHostLayout& layout);

// vekpen's and vekpenwd's road after their start code: a refused start is
// reported as `program` (bad arguments the start has named itself), its
// box shown through `message` and the job freed; a start that went through
// runs the host with the layout and writes the sheets back after OK. The
// exit code: the start code, 1 when the sheets cannot be written back,
// else the host's.
int VekPen_RunStartedJob(const char* program, int start, void (*message)(int code), const VekPenHostLayout& layout);
