// vekpen run in the test process, its windows driven by a script, against
// the manager's own handler: what the sanitizer build sees of the tool.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "tools/pen/pen_command.h"
#include "tools/pen/tests/pen_sample_run.h"

namespace {

int RunVekPen(const std::string& frame, const std::string& script) {
  return pentest::RunMain(VekPen_Main, {"vekpen", frame, "1", "/Hp:0", "/Ho:0"}, script);
}

std::vector<VekLayerPenEntry> Rows(const VekSheetRecord& r) {
  const VekPrnBlockPens& pens = r.print.block.body.pens;
  std::vector<VekLayerPenEntry> out;
  for (int i = 0; i < pens.layer_pen_count; ++i) out.push_back(pens.layer_pens[i]);
  return out;
}

TEST(PenRun, RowsOutsideTheTablesAreRefusedAndOkWritesTheSheet) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  const std::string dump = run.root.dir.path("typed.txt");
  EXPECT_EQ(RunVekPen("C:\\data\\FPEN.WF",
                      "select=12032:#1;select=12003:1;select=12006:1;select=12009:2;type=12044:0;click=12041;"
                      "type=12041:1000;click=12042;type=12042:10000;click=12043;dump=" + dump +
                          ";select=12001:#4;select=12003:1;select=12006:1;select=12009:2;click=12012;ok"),
            0);
  const std::vector<VekSheetRecord> back = pentest::ReadFrame(run.Data("FPEN.WF"));
  ASSERT_EQ(back.size(), 2u);
  const std::vector<VekLayerPenEntry> rows = Rows(back[0]);
  ASSERT_EQ(rows.size(), 1u);  // row 5 stored, written as the first without gaps
  EXPECT_EQ(int(rows[0].layer), 1);
  EXPECT_EQ(int(rows[0].pen), 1);
  EXPECT_EQ(int(rows[0].vek_pen), 2);
  EXPECT_TRUE(Rows(back[1]).empty());
  std::ifstream in(dump);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("1000 ("), std::string::npos) << text;
  EXPECT_NE(text.find("12001[0]= 1\n"), std::string::npos);
}

}  // namespace
