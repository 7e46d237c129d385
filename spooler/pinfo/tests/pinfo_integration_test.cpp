// The library route against the real drawing-database manager gives what
// the reader route gives.
#include <gtest/gtest.h>

#include <cstring>

#include "spooler/spinfo/spinfo.h"
#include "platform/kernel/modules.h"
#include "spooler/pinfo/pinfo_sheet.h"
#include "spooler/pinfo/tests/pinfo_fixture.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/manager_process.h"

namespace {

using namespace pinfotest;

// Registers the spinfo module so that the library route can be used, and runs it against the
// drawing-database manager.
class PInfoIntegration : public PInfoRoot {
 protected:
  void SetUp() override {
    PInfoRoot::SetUp();
    // Sets the manager's start wait before the first read in a test.
    DbServe_SetStartWait(30, 100);
    module_ = VekSpInfo_Register();
  }
  // Clears the claim hook and registers the module again so that the next test starts from a
  // registered module, then stops the manager.
  void TearDown() override {
    VekSpInfo_SetClaimForTests({});
    VekSpInfo_Register();
    tftest::StopManager();
  }
  HMODULE module_ = 0;
};

// The matching condition sits in slot 3 as version 200, behind conditions of two other series, so
// both routes must scan and upgrade.
TEST_F(PInfoIntegration, TheLibraryRouteReadsWhatTheReaderReads) {
  VekPrintCondition stored = Condition(kMachine8026);
  VekPrn_PrintSheetToVer200(0, &stored);
  const VekPrintCondition a = Condition(kMachine8021), b = Condition(kMachine8551);
  WriteDrawing("d.drw", {&a, &b, &stored});

  VekPrintCondition by_reader = Condition(101);
  ASSERT_EQ(VekPInfo_ReadPrintSheet("C:\\d.drw", &by_reader), 1);
  int claims = 0;
  // From here every drawing is claimed for the library route, and each claim is counted.
  VekSpInfo_SetClaimForTests([&](const char*) { return ++claims, true; });
  VekPrintCondition by_library = Condition(101);
  ASSERT_EQ(VekPInfo_ReadPrintSheet("C:\\d.drw", &by_library), 1);
  // One ReadPrintSheet asks VekPInfo_QueryUseThis once, so the hook runs once.
  EXPECT_EQ(claims, 1);
  EXPECT_EQ(std::memcmp(&by_library, &by_reader, sizeof by_reader), 0);
  // A load count of 0 shows that both the query and the close unloaded the library.
  EXPECT_EQ(Kernel_ModuleLoadCount(module_), 0);

  // The module gone, the reader route answers although the hook would claim.
  ASSERT_TRUE(Kernel_RemoveBuiltinModule(kSpInfoModuleName));
  VekPrintCondition out;
  // Key 8026 still finds slot 3. The hook count stays 1 because the query cannot load the library
  // and never asks it.
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8026, &out), 3);
  EXPECT_EQ(claims, 1);
}

}  // namespace
