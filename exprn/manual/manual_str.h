// The text dialog (文字, template 16200): one line of text written on the
// device along a segment, placed by its alignment.
#pragma once

#include "platform/user/user_types.h"

struct ManualCore;

constexpr int kManualStrTemplate = 16200;
constexpr int kStrStocker = 16201;
constexpr int kStrFont = 16202;
constexpr int kStrAlign = 16203;
constexpr int kStrDirection = 16204;
constexpr int kStrHeight = 16205;
constexpr int kStrText = 16206;
constexpr int kStrStartX = 16207;  // 16208 start y, 16209 end x, 16210 end y

// Creation parameter: the sheet record (copied; a null one ends the dialog
// at once).
INT_PTR ManualStr(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

struct ManualStrSettings {
  int stocker = 1;
  int font = 0;
  int align = 0;
  int direction = 0;
  double height = 5.0;  // sheet mm
  char text[81] = {};
};

// The drawing of 開始 for the kept device points: 0 drawn, 1 no session, 2
// outside, 3 refused by the device. The session closes before the commit.
int ManualStr_Draw(HWND dialog, ManualCore* core, const ManualStrSettings& s);
