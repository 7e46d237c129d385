// A suite root for the built-in information tests: device series, machine
// models, drawing kinds, and drawings with stored print conditions.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/devinfo/devinfo_writer.h"
#include "maker/drawdb/drawing.h"
#include "tools/machines/machine_ids.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "toolframe/tests/scratch_root.h"

namespace pinfotest {

// Machines 601, 602 and 603 are of the series 8021, 8551 and 8026; 604 has
// no series row. Machine 101 is a model-8026 machine, 102 a model-8551 one;
// 777 has no model.
constexpr int kMachine8021 = 601;
constexpr int kMachine8551 = 602;
constexpr int kMachine8026 = 603;
constexpr int kMachineNoSeries = 604;

inline VekPrintCondition Condition(int machine_id, uint16_t output_code = 1) {
  VekPrintCondition c;
  std::memset(&c, 0, sizeof c);
  VekPrn_SheetDefaults(output_code, &c);
  c.machine_id = machine_id;
  VekPrn_SetText(&c, kVekPrnTextName, "ABC");
  VekPrn_SetText(&c, kVekPrnTextName2, "ABC");
  return c;
}

class PInfoRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/vek");
    std::filesystem::create_directories(root_.dir() + "/sheets");
    const DevInfRow rows[] = {
        {kMachine8021, 8021, 0, 1, 0, 0, "", 0, 1, ""},
        {kMachine8551, 8551, 0, 1, 0, 0, "", 0, 1, ""},
        {kMachine8026, 8026, 0, 1, 0, 0, "", 0, 1, ""},
    };
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), rows, 3), 1);
    const VekDmyPenEntry models[] = {{101, 8026}, {102, 8551}, {8026, 8026}, {8551, 8551}};
    ASSERT_EQ(VekPrn_DmyPenWrite((root_.dir() + "/sheets/DMY_PEN.BIN").c_str(), models, 4), 1);
    std::ofstream(root_.dir() + "/vek/DRAWKIND.INI", std::ios::binary)
        << "[DRAWKIND]\r\nIDS=3,9\r\n[3]\r\nNAME=測量図\r\nKIND=SURVEY\r\nPENS=0\r\n"
           "[9]\r\nNAME=一般図\r\nKIND=GENERAL\r\nPENS=0\r\n";
  }

  // A drawing "C:\<name>" with the frame (10, 20)-(130, 170), the kind text
  // SURVEY and the given conditions in slots 1.. (an empty vector entry
  // leaves its slot unset).
  void WriteDrawing(const std::string& name, const std::vector<const VekPrintCondition*>& conditions) {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 10, 20, 130, 170);
    std::memcpy(d.header.data() + 54, "SURVEY          ", 16);
    for (size_t i = 0; i < conditions.size(); ++i) {
      if (conditions[i]) DrawDb_SetPrintCond(&d, static_cast<int>(i + 1), reinterpret_cast<const uint8_t*>(conditions[i]));
    }
    std::string error;
    ASSERT_TRUE(DrawDb_Save("C:\\" + name, d, &error)) << error;
  }

  tftest::ScratchRoot root_{"vek-pinfo-test"};
};

}  // namespace pinfotest
