// The sheet-information library against the real drawing-database manager:
// its entries found by name, conditions read and written in parts.
#include "spooler/spinfo/spinfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "maker/drawdb/drawing.h"
#include "platform/kernel/modules.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/scratch_root.h"

namespace {

using Condition = std::array<uint8_t, 2048>;

// Byte i is (i*7+seed) mod 256, so seed 2 gives 2, 9, 16…. Two different seeds differ in every
// byte, which exposes a misplaced part.
Condition Pattern(int seed) {
  Condition c;
  for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<uint8_t>(i * 7 + seed);
  return c;
}

// A name that is not exported gives null, and the test checks for it.
template <typename F>
F Entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(module, name));
}

class SpInfoIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    DbServe_SetStartWait(30, 100);
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 100, 50);
    // Conditions 1 and 2 get distinct patterns, and 3 and 4 stay unset.
    DrawDb_SetPrintCond(&d, 1, Pattern(1).data());
    DrawDb_SetPrintCond(&d, 2, Pattern(2).data());
    std::string error;
    ASSERT_TRUE(DrawDb_Save("C:\\d.drw", d, &error)) << error;
    // Every fixture test registers the module, so the entries can be found by name.
    module_ = VekSpInfo_Register();
    ASSERT_NE(module_, 0u);
  }
  void TearDown() override {
    // Clearing the claim and stopping the manager keep one test's state out of the next.
    VekSpInfo_SetClaimForTests({});
    tftest::StopManager();
  }
  tftest::ScratchRoot root_{"vek-spinfo-test"};
  HMODULE module_ = 0;
};

TEST_F(SpInfoIntegration, ConditionsReadInPartsThroughTheManager) {
  using Open = int (*)(DBCB*, const char*);
  using Check = int (*)(DBCB*);
  using Read = int (*)(DBCB*, int16_t, int, void*, int32_t);
  auto open = Entry<Open>(module_, "Q2sPInfo_DB_OPEN_forRead");
  auto check = Entry<Check>(module_, "Q2sPInfo_PRTJKN_CHKREP");
  auto read = Entry<Read>(module_, "Q2sPInfo_PRTJKN_INFREP");
  auto close = Entry<Check>(module_, "Q2sPInfo_DB_CLOSE");
  ASSERT_TRUE(open && check && read && close);
  DBCB dbcb{};
  ASSERT_EQ(open(&dbcb, "C:\\d.drw"), 0);
  EXPECT_NE(check(&dbcb), 0);
  Condition got;
  got.fill(0xEE);
  // A full buffer reads all eight parts and must match seed 2 exactly.
  ASSERT_EQ(read(&dbcb, 2, 0, got.data(), 2048), 0);
  EXPECT_EQ(got, Pattern(2));
  // A short buffer takes the condition's first bytes and nothing beyond.
  got.fill(0xEE);
  // 300 bytes take a part of 256 and a part of 44. Byte 300 keeps 0xEE, which shows nothing past
  // size is written or zeroed.
  ASSERT_EQ(read(&dbcb, 1, 0, got.data(), 300), 0);
  EXPECT_EQ(std::memcmp(got.data(), Pattern(1).data(), 300), 0);
  EXPECT_EQ(got[300], 0xEE);
  // Numbers outside 1..4 are refused with the buffer cleared.
  got.fill(0xEE);
  // n=5 fails validation after the clear, so the whole buffer equals a zeroed Condition.
  EXPECT_EQ(read(&dbcb, 5, 0, got.data(), 2048), -1);
  EXPECT_EQ(got, Condition{});
  EXPECT_EQ(close(&dbcb), 0);
}

TEST_F(SpInfoIntegration, WritingTheSetReplacesTheStoredConditions) {
  DBCB dbcb{};
  ASSERT_EQ(Q2sPInfo_DB_OPEN_LONG(&dbcb, "C:\\d.drw", 0), 0);
  // CHKDEF drops the stored set, so writing only condition 1 leaves condition 2 absent on reload.
  ASSERT_EQ(Q2sPInfo_PRTJKN_CHKDEF(&dbcb), 0);
  const Condition fresh = Pattern(9);
  ASSERT_EQ(Q2sPInfo_PRTJKN_INFDEF(&dbcb, 1, 0, fresh.data(), 2048), 0);
  ASSERT_EQ(Q2sPInfo_DB_CLOSE(&dbcb), 0);

  DrawDbDrawing back;
  std::string error;
  // The file is loaded directly after the close to see what the manager wrote.
  ASSERT_TRUE(DrawDb_Load("C:\\d.drw", &back, &error)) << error;
  ASSERT_TRUE(back.print_conds[0].has_value());
  EXPECT_EQ(*back.print_conds[0], fresh);
  EXPECT_FALSE(back.print_conds[1].has_value());
}

TEST_F(SpInfoIntegration, AMissingDrawingIsNotCreatedByTheReadOpen) {
  DBCB dbcb{};
  EXPECT_NE(Q2sPInfo_DB_OPEN_forRead(&dbcb, "C:\\none.drw"), 0);
  EXPECT_FALSE(std::filesystem::exists(root_.dir() + "/none.drw"));
}

// This test calls the function directly and needs neither the manager nor registration.
TEST(SpInfo, ClaimsNoDrawingUnlessATestSaysSo) {
  EXPECT_EQ(Q2sPInfo_QueryUsethisProc("C:\\d.drw"), 0);
  // The predicate claims only this exact path.
  VekSpInfo_SetClaimForTests([](const char* path) { return std::strcmp(path, "C:\\d.drw") == 0; });
  EXPECT_NE(Q2sPInfo_QueryUsethisProc("C:\\d.drw"), 0);
  EXPECT_EQ(Q2sPInfo_QueryUsethisProc("C:\\e.drw"), 0);
  VekSpInfo_SetClaimForTests({});
  EXPECT_EQ(Q2sPInfo_QueryUsethisProc("C:\\d.drw"), 0);
}

TEST(SpInfo, RegisteringAgainRestoresRemovedEntries) {
  const HMODULE module = VekSpInfo_Register();
  ASSERT_NE(module, 0u);
  for (const char* name : {"Q2sPInfo_QueryUsethisProc", "Q2sPInfo_DB_OPEN_forRead", "Q2sPInfo_DB_OPEN_LONG",
                           "Q2sPInfo_DB_CLOSE", "Q2sPInfo_PRTJKN_CHKREP", "Q2sPInfo_PRTJKN_INFREP",
                           "Q2sPInfo_PRTJKN_CHKDEF", "Q2sPInfo_PRTJKN_INFDEF"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  // The entry is nulled and the module removed. LoadLibrary then fails on a differently cased
  // name, which shows the module is gone.
  Kernel_AddModuleProc(module, "Q2sPInfo_DB_CLOSE", nullptr);
  ASSERT_TRUE(Kernel_RemoveBuiltinModule(kSpInfoModuleName));
  EXPECT_EQ(LoadLibrary("Q2SPINFO.DLL"), 0u);
  // Registering again returns the same handle and restores DB_CLOSE.
  EXPECT_EQ(VekSpInfo_Register(), module);
  EXPECT_NE(GetProcAddress(module, "Q2sPInfo_DB_CLOSE"), nullptr);
}

}  // namespace
