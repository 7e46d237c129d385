// The sample cut with the real manager program in a fresh root: regions R,
// C and P made as the cut dialog makes them, the marked elements clipped
// last to first into a new drawing, which `vekdb check` accepts and whose
// elements are the table's; the pen scan of the result marks pens 1 to 4.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/kernel/tests/program_run.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/manager_process.h"
#include "tools/cut/tests/cut_run.h"
#include "tools/dbops/pen_scan.h"

extern char** environ;

namespace {

using namespace cuttest;

}  // namespace

TEST(CutIntegration, SampleCutByTheRealManagerGivesTheTable) {
  DbTestRoot root;
  ASSERT_EQ(tftest::ManagerPid(), 0) << "a manager already serves this run directory";
  DbServe_SetStartWait(30, 100);
  const std::string sample = root.dir() + "/CUTPICK.DRW", result = root.dir() + "/CUTPICK.C01";
  std::string error;
  ASSERT_TRUE(CutSample_Write(sample, &error)) << error;

  DBCB monitor{};
  ASSERT_EQ(DB_OPEN(&monitor, sample.c_str()), 0);
  CutWorkStore store;
  for (int which = 0; which < 3; ++which) EXPECT_GT(MakeRegion(&store, &monitor, SampleRegion(which), 150000), 0);
  EXPECT_GT(ClipMarked(&store, &monitor, result, true), 0);
  EXPECT_EQ(DB_CLOSE(&monitor), 0);

  const progrun::Outcome check = progrun::Run("vekdb", {"check", result}, root.dir(), environ);
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  ExpectSampleResults(result);

  auto sheet = std::make_unique<VekPrintCondition>();
  std::memset(sheet.get(), 0, sizeof *sheet);
  VekPrnBlockPens& pens = sheet->block.body.pens;
  pens.pen_table_count = 4;
  for (int16_t p = 1; p <= 4; ++p) pens.pen_table[p - 1] = VekPenTableEntry{p, p};
  uint8_t states[10];
  std::memset(states, kPenAvailable, sizeof states);
  DBCB scan{};
  ASSERT_EQ(VekDb_MarkUsedPens(&scan, result.c_str(), sheet.get(), states), 1);
  EXPECT_EQ(std::vector<uint8_t>(states, states + 10), (std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
  uint16_t mask;
  std::memcpy(&mask, sheet->pen_use_bits, 2);
  EXPECT_EQ(mask, 0x1E);

  tftest::StopManager();
  DbServe_SetStartWait(-1, 0);
}
