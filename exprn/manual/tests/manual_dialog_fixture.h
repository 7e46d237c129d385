// The manual dialogs opened by the special printing tool's panel in the test
// process, on sheets of a 1000 x 800 mm plotter with 8 stockers, against a
// scripted device: the operation's orders, the element sent and the print
// sheet the session opened with.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "exprn/app/tests/exprn_fixture.h"
#include "exprn/manual/manual_element.h"
#include "exprn/manual/manual_resources.h"
#include "exprn/manual/tests/dialog_input.h"
#include "platform/user/dialog.h"
#include "tools/devlink/testing/fake_dev_main.h"
#include "toolframe/db_display.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace manualtest {

// kind, sub-code (-1 for kinds other than 5; a switch 50 + its argument).
using Step = std::pair<int, int>;

class ManualDialogTest : public exprntest::ExPrnWindowTest {
 protected:
  void SetUp() override {
    ExPrnWindowTest::SetUp();
    ManualDlg_Register();
    for (VekSheetRecord& sheet : sheets_) {
      sheet.device.common.device_class = 1;
      sheet.device.prm.width_mm = 1000;
      sheet.device.prm.height_mm = 800;
      sheet.device.pen.pen_count = 8;
    }
  }
  // Answers by the table and keeps the print sheet the session opened with.
  FakeDevMain::Script Device(FakeDevMain::Replies replies = {}) {
    return [this, replies](DevOrder* order) {
      if (order->head.kind == kDevOrderManualBegin)
        opened_ok_ = VekPrn_QueryPrintingSheet(order->manual_begin.path, &opened_);
      return FakeDevMain::AnswerBy(replies)(order);
    };
  }
  HWND OpenOn(int sheet, int button) {
    OpenWindow();
    Choose(sheet);
    Press(button);
    return VekExPrn_OpenFunctionDialog();
  }
  // The orders of the manual operation (readings left out).
  static std::vector<Step> Operation(FakeDevMain& devmain) {
    std::vector<Step> out;
    for (const DevOrder& o : devmain.Seen()) {
      const int kind = o.head.kind;
      if (kind == kDevOrderCoordBegin || kind == kDevOrderCoordEnd || kind == kDevOrderCoordNext) continue;
      int sub = FakeDevMain::SubCode(o);
      if (sub == kDevManualLimitSwitch) sub = 50 + o.manual.argument[0];
      out.push_back({kind, sub});
    }
    return out;
  }
  // The first element order the device got.
  static bool FindElement(FakeDevMain& devmain, DevOrder* out) {
    for (const DevOrder& o : devmain.Seen())
      if (o.head.kind == kDevOrderManual && o.manual.sub_command == kDevManualElement) {
        *out = o;
        return true;
      }
    return false;
  }
  // The digitiser's report of a device point.
  static bool SendRead(FakeDevMain& devmain, std::pair<double, double> device) {
    DevStatusMsg read{};
    read.kind = kDevStatusKind;
    read.state = kDevStateRead;
    read.code = kDevCodeCoordinate;
    read.read_x = device.first;
    read.read_y = device.second;
    return devmain.SendStatus(read);
  }
  static ManualElement SentElement(const DevOrder& order) {
    ManualElement e;
    std::memcpy(&e, order.manual.element, sizeof e);
    return e;
  }
  VekPrintCondition opened_{};
  bool opened_ok_ = false;
};

// Sheet 2 with a drawing placed with offset (100, 50), 30 degrees and scale
// 2, its monitor drawing opened through the real manager.
class ManualDrawingTest : public ManualDialogTest {
 protected:
  void SetUp() override {
    ManualDialogTest::SetUp();
    montest::SaveDrawing("exprn/PLAIN.DRW", 200, 100);
    DbServe_SetStartWait(30, 100);
    Mtx_Compose(&placement_, 100, 50, M_PI / 6, 2, 2);
    std::memcpy(sheets_[2].print.transform, &placement_, sizeof placement_);
  }
  void TearDown() override {
    ManualDialogTest::TearDown();
    tftest::StopManager();
    DbServe_SetStartWait(-1, 0);
  }
  std::pair<double, double> OnDevice(double x, double y) const {
    Mtx_ApplyPoint(&placement_, &x, &y);
    return {x, y};
  }
  Mtx placement_;
};

// Every operation: open, switch 0, pen, element, execute, switch 0, end.
inline const std::vector<Step> kOneElement = {{4, -1}, {5, 50}, {5, 1}, {5, 2}, {5, 4}, {5, 50}, {6, -1}};

}  // namespace manualtest
