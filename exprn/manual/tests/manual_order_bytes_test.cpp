// The manual orders of a line, a text and a stylus move on a sheet placed
// with offset (100, 50), 30 degrees and scale 2, compared block for block
// with what the device must receive: every byte but the device's reply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "exprn/manual/manual_str.h"
#include "exprn/manual/manual_stylus.h"
#include "exprn/manual/tests/manual_dialog_fixture.h"
#include "exprn/manual/tests/order_bytes.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"

using namespace manualtest;
using namespace ordertest;

namespace {

class ManualOrderBytes : public ManualDrawingTest {
 protected:
  static ManualElement Element(int16_t kind, std::pair<double, double> a, std::pair<double, double> b) {
    ManualElement e{};
    e.kind = kind;
    e.layer = kManualDrawnLayer;
    e.v[0] = a.first;
    e.v[1] = a.second;
    e.v[2] = b.first;
    e.v[3] = b.second;
    return e;
  }
  // The attribute the dialog registered in the monitor drawing for the
  // element it sent (the number is the manager's to give).
  static int16_t SentAttribute(FakeDevMain& devmain) {
    DevOrder order;
    EXPECT_TRUE(FindElement(devmain, &order));
    const int16_t attribute = SentElement(order).attribute;
    EXPECT_GT(attribute, 0);
    return attribute;
  }
  // 開始, then the operation's orders against those of its one element with
  // stocker 1; the element carries the attribute the dialog registered, and
  // so does the line's block.
  void StartAndExpect(FakeDevMain& devmain, HWND dialog, ManualElement e, ManualAttrBlock block, const char* text,
                      const char* what) {
    Click(dialog, IDOK);
    e.attribute = SentAttribute(devmain);
    if (e.kind == kManualLine) block.attribute = e.attribute;
    ExpectOrders(ManualOrders(devmain), {Switch(0), Pen(1), Draw(e, block, text), Execute(), Switch(0)}, what);
    Click(dialog, IDCANCEL);
  }
};

TEST_F(ManualOrderBytes, ALine) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  TypeLine(dialog, "10", "20", "30", "40");
  const ManualAttrBlock solid{2, 0, 1, 0, {0, 0, 0}, {}};
  StartAndExpect(devmain, dialog, Element(kManualLine, OnDevice(10, 20), OnDevice(30, 40)), solid, " ", "line");
}

// 左寄せ, 横書き, height 4 on the sheet: the baseline runs three
// characters of 4 from the start and is mapped to the device, where the text
// is 8 mm high; the writing angle stays horizontal (the baseline carries the
// placement's rotation).
TEST_F(ManualOrderBytes, AText) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonText);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(Ui_SelectItem(GetDlgItem(dialog, kStrFont), 0));  // 標準体, whatever the drawing's header says
  Ui_Pump();
  Type(dialog, kStrHeight, "4");
  Type(dialog, kStrText, "P-1");
  Type(dialog, kStrStartX, "10");
  Type(dialog, kStrStartX + 1, "20");
  Type(dialog, kStrStartX + 2, "60");
  Type(dialog, kStrStartX + 3, "20");
  ManualElement e = Element(kManualText, OnDevice(10, 20), OnDevice(22, 20));
  e.text_length = 3;
  const ManualAttrBlock height{4, 0, 1, 0, {8, 0, 0}, {}};
  StartAndExpect(devmain, dialog, e, height, "P-1", "text");
}

// One sheet point, the drawing's corner (200, 100), as the start typed,
// picked with a snapping pointer and read from the device: the same orders.
TEST_F(ManualOrderBytes, TypedPickedAndReadPointsGiveTheSameOrders) {
  std::vector<std::vector<DevOrder>> runs;
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    FakeDevMain devmain(exprntest::kMid, Device());
    HWND dialog = OpenOn(2, kExPrnButtonLine);
    ASSERT_NE(dialog, 0u);
    Click(dialog, 16106);
    if (way == 0) {
      Type(dialog, 16106, "200");
      Type(dialog, 16107, "100");
    } else if (way == 1) {
      ASSERT_EQ(WndMon_SetPointer(2), 0);
      int px = 0, py = 0;
      ASSERT_EQ(Mon_WorldToClient(WndMon_Get(), 199.8, 99.8, &px, &py), 0);
      SendMessageA(dialog, WM_MON_CLICK, 0, MAKELPARAM(px, py));
      Ui_Pump();
    } else {
      ASSERT_TRUE(SendRead(devmain, OnDevice(200, 100)));
      Ui_PumpUntil([](void* d) { return GetFocus() == GetDlgItem(*static_cast<HWND*>(d), 16108); }, &dialog, 5000);
    }
    Type(dialog, 16108, "30");
    Type(dialog, 16109, "40");
    Click(dialog, IDOK);
    runs.push_back(ManualOrders(devmain));
    Click(dialog, IDCANCEL);
    CloseWindow();
  }
  ASSERT_EQ(runs[0].size(), 5u);
  ExpectOrders(runs[1], runs[0], "picked");
  ExpectOrders(runs[2], runs[0], "read");
}

// Typed targets are device millimetres: the move goes out as typed, and the
// session's switches frame the dialog's life.
TEST_F(ManualOrderBytes, AStylusMove) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonStylus);
  ASSERT_NE(dialog, 0u);
  Type(dialog, kStylusTargetX, "10.5");
  Type(dialog, kStylusTargetY, "20");
  Click(dialog, IDOK);
  Click(dialog, IDCANCEL);
  ExpectOrders(ManualOrders(devmain), {Switch(0), Move(10.5, 20), Execute(), Switch(0)}, "stylus");
}

}  // namespace
