// vekpenau run in the test process against the manager's own handler:
// Cancel after a colour change leaves the print-condition file as it was,
// OK puts the colour in, and no work copy is left either way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/pen/tests/pen_sample_run.h"
#include "tools/penau/penau_dialog.h"

namespace {

int RunVekPenAu(const std::string& script) {
  return pentest::RunMain(
      VekPenAu_Main, {"vekpenau", "C:\\data\\FPENAU.WF", "1", "/Hp:0", "/Ho:0", "/P2:C:\\data\\LIST.INI"}, script);
}

using pentest::ReadText;

TEST(PenAuRun, CancelLeavesTheFileAndOkTakesTheColour) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  const std::string psh = run.Data("PENS.PSH");
  const std::string before = ReadText(psh);
  auto work_copies = [&] {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(run.root.root + "/tmp/0", ec)) n += e.is_regular_file();
    return n;
  };
  EXPECT_EQ(RunVekPenAu("select=12004:1;color=0,128,0;click=12007;cancel"), 1);
  EXPECT_EQ(ReadText(psh), before);
  EXPECT_EQ(work_copies(), 0u);
  EXPECT_EQ(RunVekPenAu("select=12004:1;color=0,128,0;click=12007;ok"), 0);
  EXPECT_NE(ReadText(psh).find("PEN 1 0 128 0 0.25"), std::string::npos) << ReadText(psh);
  // The pen nobody touched keeps its width as the file spelled it.
  EXPECT_NE(ReadText(psh).find("PEN 2 255 255 255 0.35\r\n"), std::string::npos) << ReadText(psh);
  EXPECT_EQ(work_copies(), 0u);
}

}  // namespace
