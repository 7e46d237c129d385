// Drawing one element on the device: a manual session around the pen, the
// element and its execution, the drawable-area checks before any order, and
// the commit of what the device drew into the monitor drawing.
//
// The device's replies are read: an element refused at its pen, its draw or
// its execution is not shown as drawn, so the monitor never holds what is
// not on the paper and a line never chains on from a segment the device did
// not draw.
#pragma once

#include <cstdint>
#include <functional>

#include "exprn/manual/manual_element.h"
#include "exprn/manual_orders.h"
#include "maker/drawdb/dbcb.h"
#include "platform/kernel/win_types.h"

struct VekSheetRecord;

enum ManualDrawResult {
  kManualDrawn = 0,
  kManualNoSession = 1,   // the session box has been shown
  kManualOutside = 2,     // a point off the drawable area; no order sent
  kManualRefused = 3,     // the device did not take the pen, the element or its execution
};

struct ManualDraw {
  const VekSheetRecord* record = nullptr;  // the dialog's own copy
  int stocker = 1;
  ManualElement element{};                 // device coordinates
  ManualAttrBlock block{};
  char text[kManualTextBufferSize] = {};
  // The drawable-area checks; 1 when every point passes. None: no check.
  std::function<int()> check;
  // The monitor drawing the element is committed to; null (a sheet without
  // a drawing) commits nothing.
  DBCB* monitor = nullptr;
  int32_t committed = -1;                  // out: the committed element's number
  bool monitor_failed = false;             // out: the commit was not written
  // A text closes its session before it is committed; the others after.
  bool close_before_commit = false;
  // An element off the area is still committed on purpose: the operator
  // has been told by both boxes and chose to go on.
  bool commit_outside = true;
};

// 0 drawn, 1 no session, 2 outside, 3 refused. "描画中" shows in the
// progress window from the start to the end on every path.
int Manual_DrawElement(HWND dialog, ManualDraw* draw);

// Pen, element and execution of an open session; 0 when all three were
// answered 0, else kManualRefused (nothing after a refused order is sent).
int Manual_SendElement(HWND dialog, int stocker, const ManualElement& element, const ManualAttrBlock& block,
                       const char* text);

// The information box a result asks for after the operation: 2 "描画座標が
// リミットエラーを起こしています", 3 "装置が描画指令を受け付けませんでした";
// none for 0 and 1.
void Manual_ShowDrawResult(HWND dialog, int result);
