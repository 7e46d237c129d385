// Jobs of several sheets sent to a scripted device main program: the
// start and end flags of each sheet, the copies of a page job, the
// multi-sheet list before the first order, and the raster sheets of model
// 8551 that go to the plot driver instead.
#include <filesystem>
#include <fstream>

#include "spooler/dispatch/dispatch_files.h"
#include "spooler/maindialog/tests/device_main_fixture.h"

using spooltest::DeviceMainDialog;

namespace {

// One print-job order as the device main program found it.
struct OrderSeen {
  int start = -1;
  int end = -1;
  int copies = -1;
  std::string drawing;
  bool multi_sheet_list = false;  // the ".MLS" file was there
};

class DeviceOrders : public DeviceMainDialog {
 protected:
  void ServeDeviceMain() {
    const std::string mls = Native(VekSpool_CommonTempFile(kMid, ".MLS"));
    DeviceMainDialog::ServeDeviceMain([this, mls](const DevOrderPrintJob& order) {
      OrderSeen seen;
      VekPrintCondition sheet{};
      std::ifstream(Native(order.sheet_path), std::ios::binary).read(reinterpret_cast<char*>(&sheet), sizeof sheet);
      seen.start = sheet.job_start;
      seen.end = sheet.job_end;
      seen.copies = sheet.copies;
      seen.drawing = order.drawing_path;
      seen.multi_sheet_list = std::filesystem::exists(mls);
      orders_.push_back(seen);
    });
  }

  // A held job of `sheets` drawings of the sub-kind and copies given.
  void QueueJob(int sheets, int sub_kind, int copies) {
    SetMode(2);
    PostJob("MULTI", sheets);
    Ui_Pump();
    ASSERT_EQ(VekQueue_Count(), 1);
    for (int i = 0; i < sheets; ++i) {
      VekSheetRecord* record = VekQueue_SheetRecord(1, i);
      record->print.sheet_sub_kind = static_cast<int16_t>(sub_kind);
      record->print.copies = static_cast<uint8_t>(copies);
      // The device mirrors these itself (as on a RIP machine): it plots the
      // sheet's own drawing, without a mirrored copy from the manager.
      record->print.mirror = 1;
      drawings_.push_back(DrawingOf(i));
    }
  }
  static std::string DrawingOf(int sheet) {
    char path[MAX_PATH] = "";
    VekSheet_DrawingPath(VekQueue_SheetRecord(1, sheet), path, sizeof path);
    return path;
  }

  // Continuous mode starts the held head; pumps until the job ended.
  void PrintAndWait() {
    SetMode(3);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolModeList, CBN_SELCHANGE), 0);
    Ui_Pump();
    ASSERT_TRUE(Ui_PumpUntil([](void*) { return VekQueue_Count() == 0; }, nullptr, 20000));
    Ui_Pump();
  }

  std::vector<OrderSeen> Orders() {
    std::lock_guard<std::mutex> hold(lock_);
    return orders_;
  }

  std::vector<OrderSeen> orders_;
  std::vector<std::string> drawings_;
};

TEST_F(DeviceOrders, AMultiSheetJobIsOneDeviceJobFromFirstToLastSheetForEachCopy) {
  ServeDeviceMain();
  QueueJob(3, 6, 2);
  PrintAndWait();
  const std::vector<OrderSeen> orders = Orders();
  ASSERT_EQ(orders.size(), 6u);
  const int flags[3][2] = {{1, 0}, {0, 0}, {0, 1}};
  for (size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(orders[i].start, flags[i % 3][0]);
    EXPECT_EQ(orders[i].end, flags[i % 3][1]);
    // The device prints each once; the spooler counts the copies.
    EXPECT_EQ(orders[i].copies, 1);
    EXPECT_EQ(orders[i].drawing, drawings_[i % 3]);
  }
  // The device learns the job's reach before its first sheet.
  EXPECT_TRUE(orders[0].multi_sheet_list);
}

TEST_F(DeviceOrders, APageJobSendsEverySheetAsAJobOfItsOwnForEachCopy) {
  ServeDeviceMain();
  QueueJob(2, 5, 2);
  PrintAndWait();
  const std::vector<OrderSeen> orders = Orders();
  ASSERT_EQ(orders.size(), 4u);
  for (size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(orders[i].start, 1);
    EXPECT_EQ(orders[i].end, 1);
    EXPECT_EQ(orders[i].copies, 1);
    EXPECT_EQ(orders[i].drawing, drawings_[i % 2]);
  }
}

TEST_F(DeviceOrders, RasterSheetsOfModel8551GoToThePlotDriver) {
  struct Case {
    int model;
    int raster_kind;  // print sheet byte 447
    bool to_driver;
  } cases[] = {{8551, 1, true}, {8551, 0, false}, {8552, 1, false}};
  ServeDeviceMain();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + "/" + std::to_string(c.raster_kind));
    std::filesystem::remove(log_);
    const size_t before = Orders().size();
    VekSpool_Ctx().def.common.model_code = c.model;
    QueueJob(1, 0, 1);
    VekQueue_SheetRecord(1, 0)->print.reserved_446[1] = static_cast<uint8_t>(c.raster_kind);
    PrintAndWait();
    EXPECT_EQ(Orders().size(), before + (c.to_driver ? 0 : 1));
    EXPECT_EQ(Log().rfind("DRVVK.EXE|", 0) == 0, c.to_driver) << Log();
  }
}

}  // namespace
