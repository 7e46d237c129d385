// vekpenwd run in the test process against the manager's own handler: the
// width list of the sample and a row written after OK; start code 4 on a
// sheet whose colours do not come from the drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "tools/pen/tests/pen_list_extent.h"
#include "tools/pen/tests/pen_root.h"
#include "tools/pen/tests/pen_sample_run.h"
#include "tools/penwd/penwd_dialog.h"

namespace {

TEST(PenWdRun, WidthRowWrittenAfterOkAndCodeFourElsewhere) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  const std::string dump = run.root.dir.path("w.txt");
  EXPECT_EQ(pentest::RunMain(VekPenWd_Main, {"vekpenwd", "C:\\data\\FPENWD.WF", "1", "/Hp:0", "/Ho:0"},
                             "dump=" + dump + ";select=12001:#0;select=12006:3;select=12009:4;click=12012;ok"),
            0);
  const std::string text = pentest::ReadText(dump);
  EXPECT_NE(text.find("12006[2]=   2 (0.18) \n"), std::string::npos) << text;
  EXPECT_EQ(text.find("12006[10]"), std::string::npos);
  const VekPrnBlockPens pens = pentest::ReadFrame(run.Data("FPENWD.WF"))[0].print.block.body.pens;
  ASSERT_EQ(pens.layer_pen_count, 1);
  const VekLayerPenEntry row = pens.layer_pens[0];
  EXPECT_EQ(int(row.layer), 0);
  EXPECT_EQ(int(row.pen), 3);
  EXPECT_EQ(int(row.vek_pen), 4);

  pentest::Boxes boxes;
  EXPECT_EQ(pentest::RunMain(VekPenWd_Main, {"vekpenwd", "C:\\data\\FPEN.WF", "1"}, ""), 4);
  EXPECT_TRUE(boxes.Shown("になっていない為"));
}

// The sample's six lines use pens 1, 1, 1, 2, 2 and 3: a not-set run asks
// the manager each pen's width once (request 1432, the pen at byte 290).
TEST(PenWdRun, NotSetRunAsksEachPensWidthOnce) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  std::mutex lock;
  std::map<int16_t, int> asked;
  run.manager.pipe->SetRawHandler([&](const DbcalRequest& in) {
    if (in.code == 1432) {
      int16_t pen = 0;
      std::memcpy(&pen, reinterpret_cast<const uint8_t*>(&in) + 290, 2);
      std::lock_guard<std::mutex> guard(lock);
      ++asked[pen];
    }
    return pentest::ServeRequest(run.manager.server, in);
  });
  EXPECT_EQ(pentest::RunMain(VekPenWd_Main, {"vekpenwd", "C:\\data\\FPENWD.WF", "1", "/Hp:0", "/Ho:0"},
                             "click=12037;click=12400.2;cancel"),
            1);
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(asked, (std::map<int16_t, int>{{1, 1}, {2, 1}, {3, 1}}));
}

// Its VEK pen list is narrower than vekpen's: a pen plotter's entries scroll.
TEST(PenWdRun, TheVekPenListScrollsToItsWidestEntry) {
  pentest::Root root;
  pentest::ExpectTheVekPenListScrolls(VekPenWd_RegisterTemplates);
}

}  // namespace
