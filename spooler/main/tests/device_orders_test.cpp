// Jobs of several sheets sent to a scripted device main program: the
// start and end flags of each sheet, the copies of a page job, the
// multi-sheet list before the first order, and the raster sheets of model
// 8551 that go to the plot driver instead.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "spooler/main/dispatch_files.h"
#include "spooler/main/tests/dialog_fixture.h"
#include "spooler/devlink/tests/devlink_fixture.h"

using spooltest::SpoolDialog;

namespace {

// One print-job order as the device main program found it.
struct OrderSeen {
  int start = -1;
  int end = -1;
  int copies = -1;
  std::string drawing;
  bool multi_sheet_list = false;  // the ".MLS" file was there
};

class DeviceOrders : public SpoolDialog {
 protected:
  void TearDown() override {
    devmain_.reset();
    for (std::thread& t : reporters_) t.join();
    Dev_to_MainClose(kMid, kDevListenerSpooler);
    DevLink_SetPortAnswer(nullptr);
    VekSpool_Ctx().devmain_used = false;
    SpoolDialog::TearDown();
  }

  static std::string Native(const std::string& suite_path) {
    auto native = Kernel_MapPath(suite_path, PathMust::MayCreate);
    return native ? *native : std::string();
  }

  // Machine 101 with a device main program on the test's thread, which
  // reports every print job as ended.
  void ServeDeviceMain() {
    VekSpool_Ctx().devmain_used = true;
    std::ofstream(root_.dir() + "/vek.conf", std::ios::app)
        << "[network]\nnetid = 1\n[ports]\n101 = LAN 3 127.0.0.3\n";
    Kernel_ConfigReload();
    DevLink_SetPortAnswer([](int, int) { return -3; });
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpooler), 1);
    Dev_to_MainWatchAttach(dialog_);
    const std::string mls = Native(VekSpool_CommonTempFile(kMid, ".MLS"));
    devmain_ = std::make_unique<devlinktest::FakeDevMain>(kMid, [this, mls](DevOrder* order) {
      if (order->head.kind != 1) return true;
      OrderSeen seen;
      VekPrintCondition sheet{};
      std::ifstream(Native(order->print.sheet_path), std::ios::binary)
          .read(reinterpret_cast<char*>(&sheet), sizeof sheet);
      seen.start = sheet.job_start;
      seen.end = sheet.job_end;
      seen.copies = sheet.copies;
      seen.drawing = order->print.drawing_path;
      seen.multi_sheet_list = std::filesystem::exists(mls);
      std::string status_pipe = order->head.status_pipe;
      std::lock_guard<std::mutex> hold(lock_);
      orders_.push_back(seen);
      reporters_.emplace_back(
          [status_pipe] { devlinktest::Report(status_pipe.c_str(), devlinktest::Status(3, 0)); });
      order->print.reply = 0;
      return true;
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

  std::unique_ptr<devlinktest::FakeDevMain> devmain_;
  std::mutex lock_;
  std::vector<OrderSeen> orders_;
  std::vector<std::thread> reporters_;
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
