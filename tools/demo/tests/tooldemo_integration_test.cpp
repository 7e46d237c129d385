// vektooldemo in a fresh suite root with the real manager: the sample, a
// script that places and clicks, the exit codes of the tools it stands for.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/tests/png_read.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/drafts/drafts.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/tests/program_root_test.h"
#include "tools/window/base_window.h"
#include "tools/frame/frame_file.h"

namespace {

class ToolDemoIntegration : public ProgramRootTest {
 protected:
  void SetUp() override {
    ProgramRootTest::SetUp();
    if (HasFatalFailure()) return;
    unsetenv("VEK_TOOLDEMO");
    std::filesystem::create_directories(dir_ + "/s");
    const progrun::Outcome sample = Run("vektooldemo", {"--sample", dir_ + "/s"});
    ASSERT_EQ(sample.code, 0) << sample.err;
    frame_ = dir_ + "/s/FRAME.WF";
    before_ = Bytes(frame_);
    ASSERT_EQ(before_.size(), 2u * 3210);
  }
  void TearDown() override {
    unsetenv("VEK_TOOLDEMO");
    ProgramRootTest::TearDown();
  }
  // The program under a tool's name: a link in the test's folder, so the
  // program folder (and the manager in it) stays the build's and nothing
  // there is replaced.
  progrun::Outcome RunAs(const char* name, const char* script) {
    std::string program = "vektooldemo";
    if (program != name) {
      const std::string link = dir_ + "/" + name;
      std::error_code ec;
      std::filesystem::create_symlink(Kernel_ProgramFolder() + "/vektooldemo", link, ec);
      program = std::filesystem::path(link).lexically_relative(Kernel_ProgramFolder()).string();
    }
    setenv("VEK_TOOLDEMO", script, 1);
    return Run(program.c_str(), {frame_, "1", "/Hp:0", "/Ho:0"});
  }
  static std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static double At(const std::vector<char>& b, size_t offset) {
    double v = 0;
    std::memcpy(&v, b.data() + offset, 8);
    return v;
  }
  std::string frame_;
  std::vector<char> before_;
};

TEST_F(ToolDemoIntegration, ScriptPlacesClicksAndSnapsTheFirstSheet) {
  const std::string png = dir_ + "/a.png";
  const progrun::Outcome run = RunAs("vektooldemo", ("origin=10:20;click=10:20;snapshot=" + png + ";ok").c_str());
  ASSERT_EQ(run.code, 1) << run.err;
  double x = 0, y = 0, aperture = 0;
  const size_t at = run.out.find("click X=");
  ASSERT_NE(at, std::string::npos) << run.out;
  ASSERT_EQ(std::sscanf(run.out.c_str() + at, "click X=%lf Y=%lf aperture=%lf", &x, &y, &aperture), 3);
  EXPECT_NEAR(x, 10, aperture);
  EXPECT_NEAR(y, 20, aperture);
  const std::vector<char> after = Bytes(frame_);
  ASSERT_EQ(after.size(), 2u * 3210);
  EXPECT_EQ(At(after, 1720), 10);
  EXPECT_EQ(At(after, 1728), 20);
  EXPECT_EQ(At(after, 1158 + 27), 10);  // the committed copy
  EXPECT_EQ(At(after, 1158 + 35), 20);
  EXPECT_EQ(At(after, 1763 + 96), 10);  // the matrix's translation
  EXPECT_EQ(At(after, 1763 + 104), 20);
  EXPECT_TRUE(std::equal(after.begin() + 3210, after.end(), before_.begin() + 3210));
  // The snapshot is the whole 1280 x 1024 window.
  const std::vector<char> image = Bytes(png);
  ASSERT_GT(image.size(), 24u);
  auto be32 = [&](size_t o) {
    return (uint32_t(uint8_t(image[o])) << 24) | (uint32_t(uint8_t(image[o + 1])) << 16) |
           (uint32_t(uint8_t(image[o + 2])) << 8) | uint8_t(image[o + 3]);
  };
  EXPECT_EQ(be32(16), 1280u);
  EXPECT_EQ(be32(20), 1024u);
}

TEST_F(ToolDemoIntegration, CancelLeavesTheFileAndNamesGiveTheirToolsCodes) {
  EXPECT_EQ(RunAs("vektooldemo", "origin=5:5;cancel").code, 0);
  EXPECT_EQ(Bytes(frame_), before_);
  EXPECT_EQ(RunAs("vekyoshi", "ok").code, 0);
  EXPECT_EQ(RunAs("vekyoshi", "cancel").code, 1);
  for (const char* code : {"101", "102", "100"}) EXPECT_EQ(RunAs("vekldiv", code).code, std::atoi(code));
  const progrun::Outcome bad = RunAs("vektooldemo", "jump=1");
  EXPECT_EQ(bad.code, 0);
  EXPECT_NE(bad.err.find("bad step"), std::string::npos);
}

TEST_F(ToolDemoIntegration, ARewriteThatFailsKeepsTheOldFileAndExitsAsCancel) {
  // The manager runs before the limit, as the spooler's would.
  ASSERT_EQ(RunAs("vektooldemo", "cancel").code, 0);
  ASSERT_GT(tftest::ManagerPid(), 0);
  // Files of the tool may not grow beyond 4000 bytes: the frame file's
  // rewrite (6420 bytes) fails part way.
  struct sigaction ignore {}, old_action {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  limit.rlim_cur = 4000;
  setrlimit(RLIMIT_FSIZE, &limit);
  const progrun::Outcome run = RunAs("vektooldemo", "origin=1:2;ok");
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_EQ(run.code, 0) << run.err;
  // The error box (answered by VEK_MSGBOX) names the file.
  EXPECT_NE(run.err.find("MessageBox"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(frame_), std::string::npos) << run.err;
  EXPECT_EQ(Bytes(frame_), before_);
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/s")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "FRAME.WF" || name == "SAMPLE.DRW") << name;
  }
}

// A tool window of this process shows the sample's A3 sheet as the demo
// does (the placed drawing, then the paper outline in "*"); its snapshot
// puts an outline pixel at each paper corner and every pixel of another
// colour inside the outline.
TEST_F(ToolDemoIntegration, ToolWindowSnapshotShowsTheA3SheetInsideItsPaperOutline) {
  VekSheetRecord* block = nullptr;
  int count = 0;
  ASSERT_EQ(FrameExeFile_Read(frame_.c_str(), &block, &count), 1);
  ASSERT_EQ(count, 2);
  VekSheet_LinkBlock(block, count);
  VekSheetRecord* a3 = block;
  double paper_h = 0, paper_w = 0;
  VekPrn_PaperSize(&a3->print.paper, &paper_h, &paper_w);
  ASSERT_EQ(paper_w, 420);
  ASSERT_EQ(paper_h, 297);
  const std::string png = dir_ + "/window.png";
  POINT view_at{};
  RECT area{};  // the view's area below its status bar, in window pixels
  int corners[4][2] = {};
  {
    VekToolWindow window("snapshot");
    ASSERT_TRUE(window.HasMonitor());
    window.SizeMonitor(1000, 600);
    WndMon_Show(1);
    Mtx matrix{};
    std::memcpy(&matrix, a3->print.transform, sizeof matrix);
    char drawing[MAX_PATH] = "", draft[MAX_PATH] = "";
    VekSheet_DrawingPath(a3, drawing, sizeof drawing);
    ASSERT_EQ(VekDb_MachineLimit_and_Draft(drawing, &a3->device, &a3->print, &matrix, draft), 1);
    ASSERT_EQ(WndMon_LoadDraft(draft, VekSheet_MachineId(a3), 0), 0);
    DBCB dbcb{};
    ASSERT_EQ(DB_OPEN(&dbcb, "*"), 0);
    Mtx identity{};
    Mtx_Identity(&identity);
    ASSERT_EQ(VekDb_PaperFrame(&dbcb, paper_w, paper_h, &identity), 0);
    DB_CLOSE(&dbcb);
    WndMon_Redraw();
    Ui_Pump();
    ASSERT_TRUE(Ui_Snapshot(window.GetHwnd(), png));
    RECT frame{};
    GetWindowRect(window.GetHwnd(), &frame);
    ClientToScreen(WndMon_GetHwnd(), &view_at);
    view_at.x -= frame.left;
    view_at.y -= frame.top;
    RECT client{}, bar{};
    GetClientRect(WndMon_GetHwnd(), &client);
    GetWindowRect(GetDlgItem(WndMon_GetHwnd(), kMonStatusBarId), &bar);
    area = RECT{view_at.x, view_at.y + (bar.bottom - bar.top), view_at.x + client.right, view_at.y + client.bottom};
    const double xs[4] = {0, paper_w, 0, paper_w}, ys[4] = {0, 0, paper_h, paper_h};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Mon_WorldToClient(WndMon_Get(), xs[i], ys[i], &corners[i][0], &corners[i][1]), 0);
    WndMon_UnloadDraft();
    VekDb_MachineLimit_and_DraftDel();
  }
  VekSheet_UnlinkBlock(block);
  FrameExeFile_Free(block);

  TestPng image;
  ASSERT_TRUE(ReadTestPng(png, &image, TestPngRows::Rgb));
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 1024);
  using Rgb = std::array<uint8_t, 3>;
  auto pixel = [&](int x, int y) {
    const uint8_t* p = image.rows[y].data() + 3 * x;
    return Rgb{p[0], p[1], p[2]};
  };
  const Rgb black{0, 0, 0};
  // The outline's colour is the one at the corner (paper width, 0), clear of
  // the origin mark and the paper's caption.
  const int ox = view_at.x + corners[1][0], oy = view_at.y + corners[1][1];
  ASSERT_NE(pixel(ox, oy), black) << ox << "," << oy;
  const Rgb outline = pixel(ox, oy);
  for (auto& c : corners) {
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) found |= pixel(view_at.x + c[0] + dx, view_at.y + c[1] + dy) == outline;
    EXPECT_TRUE(found) << c[0] << "," << c[1];
  }
  const int left = view_at.x + corners[0][0], right = view_at.x + corners[1][0];
  const int top = view_at.y + corners[2][1], bottom = view_at.y + corners[0][1];
  int drawn = 0;
  ASSERT_GT(area.bottom - area.top, 400);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const Rgb p = pixel(x, y);
      if (p == black || p == outline) continue;
      ++drawn;
      EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << x << "," << y;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(drawn, 100);
}

}  // namespace
