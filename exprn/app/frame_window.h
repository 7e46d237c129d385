// The frame window of the special printing tool: the monitor, the panel
// (slot 1), the sheet list (slot 2) and "閉じる". While it exists it is the
// open host of the VekFrame_* functions.
#pragma once

#include "tools/frame/frame_host.h"

constexpr const char* kExPrnTitle = "VEKｽﾌﾟｰﾗ(特殊印刷)";
constexpr const char* kExPrnProperty = "VekFrameExPrnProp";

class VekFrameExPrnWindow : public VekFrameHost {
 public:
  VekFrameExPrnWindow(VekSheetRecord* head, int count);
  ~VekFrameExPrnWindow() override;
  HWND Panel() const { return GetChildDialog(1); }
  HWND SheetList() const { return GetChildDialog(2); }
};
