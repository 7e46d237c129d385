// The demo's program names and scripts.
#include <gtest/gtest.h>

#include "tools/demo/tooldemo.h"

// Each case runs the name through ToolDemo_KindOf. The folder and extension are dropped and letter
// case is ignored, so "/x/bin/VEKPSET.EXE" gets the same host and exit codes as a bare
// vektooldemo-style name. "other" falls back to vektooldemo's rule.
TEST(ToolDemoKind, ProgramNamesChooseHostAndExitRule) {
  struct Case { const char* name; VekFrameHostKind host; int ok_exit; int cancel_exit; int no_argument; };
  for (Case c : {Case{"vektooldemo", kVekHostOkCancel, 1, 0, 0}, Case{"/x/bin/VEKPSET.EXE", kVekHostOkCancel, 1, 0, 0},
                 Case{"vekexprn", kVekHostOkCancel, 1, 0, 0}, Case{"vekyoshi", kVekHostOkCancel, 0, 1, 0},
                 Case{"C:\\bin\\vekhard.exe", kVekHostOkCancel, 0, 1, 0}, Case{"vekldiv", kVekHostPanel, 101, 100, 1},
                 Case{"vekbatch", kVekHostPanel, 101, 100, 1}, Case{"other", kVekHostOkCancel, 1, 0, 0}}) {
    const ToolDemoKind kind = ToolDemo_KindOf(c.name);
    EXPECT_EQ(kind.host, c.host) << c.name;
    // The host's own OK result goes through exit_code. On a panel host that result is
    // kVekPanelDirect, which vekldiv turns into exit 101. On an ok/cancel host it is 1, which
    // vekyoshi turns into 0.
    const int ok_result = c.host == kVekHostPanel ? kVekPanelDirect : 1;
    EXPECT_EQ(kind.exit_code(ok_result), c.ok_exit) << c.name;
    // Cancel goes through the kind's own cancel_result, so the case table gives only the exit code
    // that comes out.
    EXPECT_EQ(kind.exit_code(kind.cancel_result), c.cancel_exit) << c.name;
    EXPECT_EQ(kind.no_argument_code, c.no_argument) << c.name;
  }
}

TEST(ToolDemoScript, StepsParseAndABadStepIsNamed) {
  std::vector<ToolDemoStep> steps;
  std::string error;
  // One step of each kind. The closing "cancel" on the ok/cancel host becomes end command 2, as
  // steps[5] shows.
  ASSERT_TRUE(ToolDemo_ParseScript("sheet=2;origin=10:20.5;zoom=in;click=-3:4;snapshot=a.png;cancel",
                                   kVekHostOkCancel, &steps, &error));
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].kind, ToolDemoStep::kSheet);
  EXPECT_EQ(steps[0].number, 2);
  EXPECT_EQ(steps[1].y, 20.5);
  EXPECT_EQ(steps[3].x, -3);
  EXPECT_EQ(steps[4].text, "a.png");
  EXPECT_EQ(steps[5].number, 2);
  // Without an end step the script ends with ok; the panel's ok is 101.
  ASSERT_TRUE(ToolDemo_ParseScript("", kVekHostPanel, &steps, &error));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].number, kVekPanelDirect);
  // On a panel host a bare command number is an end step in its own right.
  ASSERT_TRUE(ToolDemo_ParseScript("102", kVekHostPanel, &steps, &error));
  EXPECT_EQ(steps[0].number, 102);
  ASSERT_TRUE(ToolDemo_ParseScript("close", kVekHostOkCancel, &steps, &error));
  EXPECT_EQ(steps[0].number, 0);
  // Rejected in order: an origin without Y, an unknown zoom word, sheet 0 (sheets count from 1), a
  // click that is not numeric, an unknown step, a step after the end, and a panel command on the
  // ok/cancel host.
  for (const char* bad : {"origin=1", "zoom=sideways", "sheet=0", "click=a:b", "jump=1", "ok;sheet=1", "101"}) {
    EXPECT_FALSE(ToolDemo_ParseScript(bad, kVekHostOkCancel, &steps, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}
