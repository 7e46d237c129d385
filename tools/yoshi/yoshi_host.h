// The host of vekyoshi for drawings (VekYousiSetteiWindow): the monitor
// with the machine's frame, the paper and every sheet's frame, the sheet
// list (slot 2), the paper settings (slot 1) and the buttons
// "ｷｬﾋﾞﾈｯﾄ登録", "設定" and "取消".
#pragma once

#include <vector>

#include "tools/frame/frame_host.h"
#include "tools/images/exi_list.h"
#include "tools/yoshi/yoshi_image_info.h"

class VekYousiSetteiWindow : public VekFrameHost {
 public:
  VekYousiSetteiWindow(VekSheetRecord* block, int count, bool no_drawing);
  ~VekYousiSetteiWindow() override;
  static VekYousiSetteiWindow* Open();

  bool HasDrawing() const { return !no_drawing_; }
  int CurrentSheet() const { return current_; }
  VekSheetRecord* CurrentRecord() { return EditedRecord(current_); }
  // The current sheet's image information and pasted-image list (null
  // without a drawing, or when the drawing could not be read).
  VekYoshiImgInfo* CurrentImages() { return sheetImages(current_); }
  VekExiList* CurrentExi() { return sheetExi(current_); }

  void RedrawMonitor() override;
  LRESULT ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void buildSheetObjects(int index);
  VekYoshiImgInfo* sheetImages(int index);
  VekExiList* sheetExi(int index);
  void buildMonitor();
  void drawSheetFrame(int index, bool current);
  void drawCurrent();
  bool confirmOk();
  void saveSheetObjects();
  // Greys (0) or enables (1) what may not run beside the cabinet utility.
  void enableForCabinet(int flag);

  bool no_drawing_;
  bool frame_draft_ = false;
  bool ready_ = false;
  int current_ = 0;
  std::vector<VekYoshiImgInfo*> images_;
  std::vector<VekExiList*> exi_;
};

// Opens the host on the records: 1 after OK, 2 after Cancel or the close
// box; the count at once when a host is already open.
int VekYoshi_OpenWindow(VekSheetRecord* records, int count, bool no_drawing);
