// Tests of what the manual functions order the device: a scratch root whose
// machine 102 has a port, the device link open for the special tools, and
// the orders a fake device main program received, told apart by kind and
// sub-code or read back as elements.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "exprn/manual/manual_element.h"
#include "platform/kernel/config.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"

namespace ordertest {

// An order as kind and sub-code: -1 for kinds other than the manual
// orders, 50 + the flag for a limit switch (the flag tells the two switch
// orders apart); with `stockers`, 10 + the stocker for a pen order.
inline std::vector<std::pair<int, int>> Steps(FakeDevMain& devmain, bool stockers = false) {
  std::vector<std::pair<int, int>> out;
  for (const DevOrder& o : devmain.Seen()) {
    int sub = FakeDevMain::SubCode(o);
    if (sub == kDevManualLimitSwitch) sub = 50 + o.manual.argument[0];
    if (stockers && sub == kDevManualPen) sub = 10 + o.manual.argument[0];
    out.push_back({o.head.kind, sub});
  }
  return out;
}

// The elements of the element orders, in order.
inline std::vector<ManualElement> Elements(FakeDevMain& devmain) {
  std::vector<ManualElement> out;
  for (const DevOrder& o : devmain.Seen())
    if (o.head.kind == kDevOrderManual && o.manual.sub_command == kDevManualElement) {
      ManualElement e;
      std::memcpy(&e, o.manual.element, sizeof e);
      out.push_back(e);
    }
  return out;
}

class DeviceLinkTest : public ::testing::Test {
 protected:
  static constexpr int kLinkedMachine = 102;
  explicit DeviceLinkTest(const char* scratch_name) : root_(scratch_name) {}
  void SetUp() override {
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    std::filesystem::create_directories(root_.dir() + "/spool/102");
    Kernel_ConfigReload();
    ASSERT_EQ(Dev_to_MainLink(kLinkedMachine, kDevListenerSpecialTool), 1);
  }
  void TearDown() override { Dev_to_MainClose(kLinkedMachine, kDevListenerSpecialTool); }

  tftest::ScratchRoot root_;
};

}  // namespace ordertest
