// The joining marks as device elements, drawn on the device in one manual
// session and previewed in the monitor drawing.
//
// A mark element only goes out after the device took the mark's pen: a
// refused pen would otherwise draw the strokes with whatever pen the device
// holds. A dot stocker of 0 means no dots, so no dot pen order is sent (on
// machines with a stocker 0 the device would take it and draw the dots the
// operator turned off).
#pragma once

#include <cstdint>

#include "exprn/join/pin_mark_geometry.h"
#include "exprn/join/pin_mark_settings.h"
#include "exprn/manual/manual_element.h"
#include "maker/drawdb/dbcb.h"
#include "platform/kernel/win_types.h"

struct VekSheetRecord;

// The two marks in device coordinates, drawn on layer 1: type 1 the two
// circles, the eight strokes (four of the first point, then four of the
// second) and the two dots; type 2 its four strokes (two of each point),
// no circle and no dot.
struct PinMarkElements {
  ManualElement circles[2];
  int circle_count;
  ManualElement strokes[8];
  int stroke_count;
  ManualElement points[2];
  int point_count;
};

// The attribute numbers the monitor drawing gives a solid line and a point
// (registered with value 1); 0 for both without a drawing.
struct PinMarkAttributes {
  int16_t line = 0;
  int16_t point = 0;
};
PinMarkAttributes PinMark_RegisterAttributes(DBCB* monitor);

// Builds the marks of the settings against the monitor drawing's frame
// (unscaled; the sheet's scales are applied here) in device coordinates.
// false when the sheet's placement is not finite or the side is not 1..4.
bool PinMark_DeviceElements(const VekSheetRecord* record, const PinMarkSettings& s, const PinMarkFrame& frame,
                            const PinMarkAttributes& attributes, PinMarkElements* out);

enum PinMarkDrawResult : int {
  kPinMarkDrawn = 0,
  kPinMarkOffline = 1,  // the session could not be opened; its box has been shown
  kPinMarkTooSmall = 2, // a size below 0.1 mm (or not a number): nothing sent
  kPinMarkNotWritten = 3, // the preview: an element the monitor drawing did not take
};

// 開始: the session with the record's print sheet, the mark pen and its
// elements, the dot pen and its dots, the end of the session. Each element
// goes as switch 1, element, execute, switch 0. "描画中" shows meanwhile;
// one box "装置が描画指令を受け付けませんでした" follows when the device
// refused anything. A placement that is not finite sends nothing (as too
// small: there is nowhere to draw).
int PinMark_Execute(HWND dialog, const VekSheetRecord* record, const PinMarkSettings& s, const PinMarkFrame& frame,
                    DBCB* monitor);

// Preview slots: 0-1 circles, 2-9 strokes, 10-11 dots; -1 none.
constexpr int kPinMarkSlots = 12;

// Writes the marks into the monitor drawing at the slots (rewriting a
// slot's element, else appending) through the inverse print transform, so
// they land against the frame the monitor shows, and redraws the monitor.
// Type 2 writes each stroke into two consecutive stroke slots and parks the
// circles far outside the view, so no circle of type 1 stays visible. Dots
// are never written. 0 renewed, 2 a size below 0.1 mm (preview unchanged),
// 3 an element the monitor drawing did not take.
int PinMark_Preview(DBCB* monitor, const VekSheetRecord* record, const PinMarkSettings& s, const PinMarkFrame& frame,
                    int32_t slots[kPinMarkSlots]);
