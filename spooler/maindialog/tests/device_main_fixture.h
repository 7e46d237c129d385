// The in-process spooler of machine 101 with a device main program: a
// scripted one on a thread of the test, which shows every print-job order
// to the test, answers it and reports the job as ended.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/manager_process.h"
#include "tools/devlink/tests/devlink_fixture.h"

namespace spooltest {

class DeviceMainDialog : public SpoolDialog {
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

  // Machine 101 sits on this computer's network port 3 and prints through
  // the device main program. `look` sees each print-job order, under lock_,
  // before the answer 0; the job's end (state 3, sub-state 0) follows.
  void ServeDeviceMain(std::function<void(const DevOrderPrintJob&)> look) {
    VekSpool_Ctx().devmain_used = true;
    std::ofstream(root_.dir() + "/vek.conf", std::ios::app)
        << "[network]\nnetid = 1\n[ports]\n101 = LAN 3 127.0.0.3\n";
    Kernel_ConfigReload();
    DevLink_SetPortAnswer([](int, int) { return -3; });
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpooler), 1);
    Dev_to_MainWatchAttach(dialog_);
    devmain_ = std::make_unique<devlinktest::FakeDevMain>(kMid, [this, look](DevOrder* order) {
      if (order->head.kind != kDevOrderPrintJob) return true;
      std::string status_pipe = order->head.status_pipe;
      std::lock_guard<std::mutex> hold(lock_);
      look(order->print);
      reporters_.emplace_back(
          [status_pipe] { devlinktest::Report(status_pipe.c_str(), devlinktest::Status(3, 0)); });
      order->print.reply = 0;
      return true;
    });
  }

  std::unique_ptr<devlinktest::FakeDevMain> devmain_;
  std::mutex lock_;
  std::vector<std::thread> reporters_;
};

// The same with the real drawing-database manager, which the spooler starts
// when it first needs it and the test ends.
class ManagedDeviceMainDialog : public DeviceMainDialog {
 protected:
  void SetUp() override {
    DeviceMainDialog::SetUp();
    DbServe_SetStartWait(30, 100);
  }
  void TearDown() override {
    DeviceMainDialog::TearDown();
    tftest::StopManager();
    DbServe_SetStartWait(-1, 0);
  }
};

}  // namespace spooltest
