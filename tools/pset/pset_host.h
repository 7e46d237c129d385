// The host window of vekpset.
#pragma once

#include <string>

#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"
#include "tools/frame/frame_host.h"

class VekYousiHyouteiWindow : public VekFrameHost {
 public:
  VekYousiHyouteiWindow(VekSheetRecord* block, int count);
  ~VekYousiHyouteiWindow() override;
  // The open window, or null.
  static VekYousiHyouteiWindow* Open();

  // The current sheet's frame as current (through the matrix when given,
  // else its stored placement) and the monitor redrawn.
  void DrawCurrent(const Mtx* through);
  // The orientation monitor made again (after a check showed another
  // drawing there).
  void RebuildMonitor();
  void RedrawMonitor() override;
  void OnOk() override;
  LRESULT ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void buildMonitor();
  void drawSheetFrame(DBCB* dbcb, int index, bool current, const Mtx* through);
  void dropDrafts();

  bool ready_ = false;
  bool frame_draft_ = false;
  std::string limit_drawing_;
};
