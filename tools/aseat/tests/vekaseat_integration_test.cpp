// vekaseat and vekbatch in a fresh suite root with the real manager, run as
// their starter runs them: the command line, a division pressed and
// cancelled, a batch placement, a rewrite of the frame file that fails, and
// a division whose manager is killed under it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/tests/wait_until.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/background_tool.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/program_root_test.h"

namespace {

class VekaseatIntegration : public ProgramRootTest {
 protected:
  // NAME.WF over new drawings of W x H, one sheet each, for machine MID.
  std::string Frame(const char* name, const char* mid, int sheets, const char* w, const char* h,
                    const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"new", dir_ + "/" + name + ".WF", mid};
    for (int i = 0; i < sheets; ++i) {
      const std::string drawing = std::string(name) + (sheets > 1 ? std::to_string(i + 1) : "");
      EXPECT_EQ(Run("vekframe", {"drawing", dir_, drawing, w, h}).code, 0);
      args.push_back(dir_ + "/" + drawing + ".DRW");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    const progrun::Outcome made = Run("vekframe", args);
    EXPECT_EQ(+made.code, 0) << made.err;
    return dir_ + "/" + name + ".WF";
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::vector<VekSheetRecord> Records(const std::string& path) {
    const std::string bytes = Bytes(path);
    std::vector<VekSheetRecord> out(bytes.size() / sizeof(VekSheetRecord));
    std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(VekSheetRecord));
    return out;
  }
};

// A1 landscape: paper kind 2 at 1702, orientation 2 at 1704, size 1 at 1706.
const std::vector<std::string> kA1Landscape{"--set", "1702=i16:2", "--set", "1704=i16:2", "--set", "1706=i16:1"};

}  // namespace

TEST_F(VekaseatIntegration, TheCommandLineOfBothTools) {
  for (const char* program : {"vekaseat", "vekbatch"}) {
    const progrun::Outcome help = Run(program, {"--help"});
    EXPECT_EQ(+help.code, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + program, 0), 0u) << help.out;
    EXPECT_EQ(+Run(program, {}).code, 1);
    const progrun::Outcome bad = Run(program, {"--x"});
    EXPECT_EQ(+bad.code, 2);
    EXPECT_NE(bad.err.find("'--x'"), std::string::npos) << bad.err;
    const std::string missing = dir_ + "/NONE.WF";
    const progrun::Outcome none = Run(program, {missing});
    EXPECT_EQ(+none.code, 0);
    EXPECT_NE(none.err.find(missing), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

TEST_F(VekaseatIntegration, ADivisionPressedWritesFourPartsAndCancelWritesNone) {
  const std::string frame = Frame("AUTO", "8651", 1, "1000", "700", kA1Landscape);
  const std::string tmp = dir_ + "/r/tmp/8651";
  const progrun::Outcome cancelled = Tool("vekaseat", frame, "100");
  EXPECT_EQ(+cancelled.code, 100) << cancelled.err;
  EXPECT_FALSE(std::filesystem::exists(tmp + "/AUTO.ADV"));
  EXPECT_NE(+Records(frame)[0].print.sheet_sub_kind, 4);

  const progrun::Outcome divided = Tool("vekaseat", frame, "101");
  EXPECT_EQ(+divided.code, 101) << divided.err;
  EXPECT_EQ(+Records(frame)[0].print.sheet_sub_kind, 4);
  ASSERT_TRUE(std::filesystem::exists(tmp + "/AUTO.ADV"));
  EXPECT_EQ(std::filesystem::file_size(tmp + "/AUTO.ADV"), 4u * 249u);
  for (const char* part : {"AUTO.A01", "AUTO.A02", "AUTO.A03", "AUTO.A04", "AUTO.S01", "AUTO.S02", "AUTO.S03",
                           "AUTO.S04"})
    EXPECT_TRUE(std::filesystem::exists(tmp + "/" + part)) << part;
  EXPECT_FALSE(std::filesystem::exists(tmp + "/AUTO.A05"));
  // The first part is the paper's 841 x 594.
  const std::string list = Bytes(tmp + "/AUTO.ADV");
  double w = 0, h = 0;
  std::memcpy(&w, list.data() + 133, 8);
  std::memcpy(&h, list.data() + 141, 8);
  EXPECT_EQ(w, 841);
  EXPECT_EQ(h, 594);
}

TEST_F(VekaseatIntegration, BatchPlacementPressedWritesEverySheetAsBatchPlaced) {
  const std::string frame = Frame("B", "102", 3, "300", "200");
  const progrun::Outcome run = Tool("vekbatch", frame, "102");
  EXPECT_EQ(+run.code, 102) << run.err;
  const std::vector<VekSheetRecord> records = Records(frame);
  ASSERT_EQ(records.size(), 3u);
  for (const VekSheetRecord& r : records) {
    EXPECT_EQ(std::memcmp(&r.print.paper, &records[0].print.paper, sizeof r.print.paper), 0);
    EXPECT_EQ(+r.print.sheet_sub_kind, 7);
    EXPECT_EQ(+r.print.placement_state, 1);
    EXPECT_EQ(+r.print.scale_selection, 0);
    EXPECT_EQ(+r.print.double_sided, 0);
  }
}

TEST_F(VekaseatIntegration, ARewriteThatFailsKeepsTheOldBytesAndExitsAsCancel) {
  const std::string aseat = Frame("AUTO", "8651", 1, "1000", "700", kA1Landscape);
  const std::string batch = Frame("B", "102", 2, "300", "200");
  // The manager runs before the limit, as the spooler's would.
  ASSERT_EQ(+Tool("vekbatch", batch, "100").code, 100);
  ASSERT_GT(tftest::ManagerPid(), 0);
  struct Case {
    const char* program;
    std::string frame;
  };
  for (const Case& c : {Case{"vekaseat", aseat}, Case{"vekbatch", batch}}) {
    const std::string before = Bytes(c.frame);
    struct sigaction ignore {}, old_action {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    limit.rlim_cur = before.size() - 1;
    setrlimit(RLIMIT_FSIZE, &limit);
    const progrun::Outcome run = Tool(c.program, c.frame, "102");
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);
    EXPECT_EQ(+run.code, 100) << c.program << run.err;
    // The error box (answered by VEK_MSGBOX) names the file.
    EXPECT_NE(run.err.find("MessageBox"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.frame), std::string::npos) << run.err;
    EXPECT_EQ(Bytes(c.frame), before) << c.program;
  }
}

// The manager killed while the division cuts the parts of a drawing of
// 20,000 figures, after the first of four: the box names the manager's end
// below the failure code, the tool ends as cancelled within seconds, and
// the earlier division's parts and list are there byte for byte, the record
// unmarked.
TEST_F(VekaseatIntegration, AManagerKilledMidDivisionIsNamedInTheBoxAndLeavesTheEarlierParts) {
  ASSERT_TRUE(tftest::BigDrawing(dir_ + "/BIG.DRW", 1000, 700, 20000));
  std::vector<std::string> args{"new", dir_ + "/BIG.WF", "8651", dir_ + "/BIG.DRW"};
  args.insert(args.end(), kA1Landscape.begin(), kA1Landscape.end());
  const progrun::Outcome made = Run("vekframe", args);
  ASSERT_EQ(+made.code, 0) << made.err;
  const std::string frame = dir_ + "/BIG.WF", pristine = Bytes(frame);
  const progrun::Outcome earlier = Tool("vekaseat", frame, "101");
  ASSERT_EQ(+earlier.code, 101) << earlier.err;
  const std::string tmp = dir_ + "/r/tmp/8651";
  const std::map<std::string, std::string> before = tftest::FolderFiles(tmp);
  ASSERT_EQ(before.count("BIG.ADV"), 1u);
  ASSERT_EQ(before.count("BIG.A04"), 1u);
  const int32_t manager = tftest::ManagerPid();
  ASSERT_GT(manager, 0);

  std::ofstream(frame, std::ios::binary | std::ios::trunc) << pristine;
  setenv("VEK_TOOLSCRIPT", "101", 1);
  tftest::BackgroundProgram tool("vekaseat", {frame}, dir_);
  unsetenv("VEK_TOOLSCRIPT");
  ASSERT_TRUE(tool.started());
  // The first part of four written (aside until all are done): the others
  // are being cut.
  auto under_way = [&] { return std::filesystem::exists(tmp + "/BIG.A01.new~") || tool.Ended(); };
  ASSERT_TRUE(testwait::Until(under_way, 120000, 2));
  ASSERT_FALSE(tool.Ended()) << tool.code() << tool.err();
  ASSERT_EQ(kill(manager, SIGKILL), 0);
  EXPECT_TRUE(testwait::Until([&] { return tool.Ended(); }, 10000)) << "still running 10 s on";
  EXPECT_EQ(tool.code(), 100) << tool.err();
  const std::string err = tool.err();
  // The box's line on standard error is UTF-8, its line break written "\n".
  const char* said = reinterpret_cast<const char*>(u8"分割に失敗しました rc[7]\\n図面データベースの管理プログラムが終了しました。");
  EXPECT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(tftest::FolderFiles(tmp), before);
  EXPECT_EQ(Bytes(frame), pristine);
}
