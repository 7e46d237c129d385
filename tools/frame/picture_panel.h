// The result panel of the sheet tools whose print buttons carry their own
// texts and the resource library's pictures: the host with its monitor and
// main dialog sized for the display, the pictures deleted and the library
// freed with the window, and the close item taken as 取消.
#pragma once

#include "tools/frame/frame_host.h"

struct VekPanelLook {
  DLGPROC proc;
  int template_id;
  SIZE monitor_high, monitor_low;  // the monitor on a high-resolution display, else
  POINT dialog_high, dialog_low;   // the main dialog's bottom-relative place
  const char* direct_text;         // button 101
  const char* queue_text;          // button 102
  int pictures_high[2], pictures_low[2];  // 101's and 102's pictures in Q2IRES.DLL
};

class VekPicturePanelWindow : public VekPanelToolWindow {
 public:
  VekPicturePanelWindow(const char* title, const char* property, VekSheetRecord* block, int count,
                        const VekPanelLook& look);
  ~VekPicturePanelWindow() override;
  LRESULT ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  HMODULE library_ = 0;
  HBITMAP picture_direct_ = 0, picture_queue_ = 0;
};
