// cutpickdemo run as a program in a fresh suite root against the real
// drawing-database manager and devmain 102: scripted cuts and picks, their
// result drawings, print sheets and the device's log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/kernel/text.h"
#include "toolframe/tests/background_tool.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/program_root_test.h"
#include "tools/cut/sample/cut_sample.h"
#include "tools/devlink/testing/devmain_process.h"

namespace {

const char* const kCutScript =
    "cut;click=10:10;click=60:40;radio=28002;click=100:25;click=115:25;radio=28003;click=140:10;click=200:10;"
    "click=200:30;click=160:30;click=160:60;click=140:60;button=28007;button=1;pens=1,2;start;close";
const char* const kPickScript = "pick;click=20:80;radio=29002;click=10:10;click=60:40;button=1;pens=1;start;close";

class CutPickDemoIntegration : public ProgramRootTest {
 protected:
  void SetUp() override {
    unsetenv("VEK_CUTPICK");
    ProgramRootTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run("cutpickdemo", {"--sample", dir_}).code, 0) << out_.err;
  }
  void TearDown() override {
    StopDevice();
    unsetenv("VEK_CUTPICK");
    ProgramRootTest::TearDown();
  }
  // Every run's outcome is kept for the checks of its messages.
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    out_ = ProgramRootTest::Run(program, args);
    return out_;
  }
  progrun::Outcome Script(const char* script, const char* frame = "FRAME.WF") {
    setenv("VEK_CUTPICK", script, 1);
    progrun::Outcome o = Run("cutpickdemo", {dir_ + "/" + frame});
    unsetenv("VEK_CUTPICK");
    return o;
  }
  void StartDevice() {
    ASSERT_TRUE(DevMainTest_WriteMachine(dir_ + "/r/vek", 102));
    device_ = DevMainTest_Start(102);
    ASSERT_GT(device_, 0);
  }
  void StopDevice() {
    if (device_ <= 0) return;
    kill(device_, SIGTERM);
    waitpid(device_, nullptr, 0);
    device_ = 0;
  }
  // The newest job log of machine 102.
  std::string NewestLog() {
    std::string newest;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/r/spool/102/PLOT", ec))
      if (e.path().extension() == ".LOG" && e.path().string() > newest) newest = e.path().string();
    return newest.empty() ? "" : progrun::ReadFile(newest);
  }
  DrawDbDrawing Load(const std::string& path) {
    DrawDbDrawing d;
    std::string error;
    EXPECT_TRUE(DrawDb_Load(path, &d, &error)) << error;
    return d;
  }
  // Every row of the sample's table has its element in the result, each
  // value within `tol`, and the result holds nothing else but the
  // reference point.
  static void ExpectTable(const DrawDbDrawing& d, double tol) {
    std::vector<bool> used(DrawDb_ElementCount(d) + 1, false);
    used[1] = true;
    for (const CutSampleResult& row : CutSample_Results()) {
      for (const std::vector<double>& want : row.outputs) {
        bool found = false;
        for (int32_t n = 2; n <= DrawDb_ElementCount(d) && !found; ++n) {
          int16_t kind = 0;
          DrawDb_RecI16(*DrawDb_Record(d, n), 0, &kind);
          const std::vector<double> have = CutSample_Values(d, n);
          if (used[n] || std::abs(kind) != row.kind || have.size() != want.size()) continue;
          found = true;
          for (size_t i = 0; i < want.size() && found; ++i) found = std::fabs(have[i] - want[i]) <= tol;
          if (found) used[n] = true;
        }
        EXPECT_TRUE(found) << "element " << row.element << ": " << row.what;
      }
    }
    EXPECT_EQ(std::count(used.begin() + 1, used.end(), true), static_cast<long>(used.size() - 1));
  }
  static std::string LogLine(const std::vector<std::string>& log, const std::string& prefix) {
    for (const std::string& l : log)
      if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return "";
  }
  // The snapshot pixels the script's where= steps printed, in order.
  static std::vector<std::pair<int, int>> WherePixels(const std::string& out) {
    std::vector<std::pair<int, int>> pixels;
    const std::regex line(R"(where X=\S+ Y=\S+ pixel=(-?\d+),(-?\d+))");
    for (std::sregex_iterator m(out.begin(), out.end(), line), end; m != end; ++m)
      pixels.push_back({std::stoi((*m)[1]), std::stoi((*m)[2])});
    return pixels;
  }
  // How many pixels within `reach` of `at` differ between two snapshots.
  static int Changed(const TestPng& before, const TestPng& after, std::pair<int, int> at, int reach) {
    int n = 0;
    for (int py = at.second - reach; py <= at.second + reach; ++py)
      for (int px = at.first - reach; px <= at.first + reach; ++px) {
        if (py < 0 || px < 0 || py >= after.height || px >= after.width) continue;
        n += std::memcmp(before.rows[py].data() + 3 * px, after.rows[py].data() + 3 * px, 3) != 0;
      }
    return n;
  }
  progrun::Outcome out_;
  pid_t device_ = 0;
};

TEST_F(CutPickDemoIntegration, ProgramHabits) {
  progrun::Outcome help = Run("cutpickdemo", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: cutpickdemo --sample DIR"), std::string::npos) << help.out;
  progrun::Outcome bogus = Run("cutpickdemo", {"--bogus"});
  EXPECT_EQ(bogus.code, 2);
  EXPECT_NE(bogus.err.find("--bogus"), std::string::npos) << bogus.err;
  EXPECT_EQ(Script("cut;radio=28009").code, 1);
  EXPECT_NE(out_.err.find("step 2 'radio=28009': no such control in dialog 28000"), std::string::npos) << out_.err;
  EXPECT_EQ(Script("cut;wave").code, 2);
  EXPECT_NE(out_.err.find("wave"), std::string::npos) << out_.err;
  progrun::Outcome none = Run("cutpickdemo", {dir_ + "/NONE.WF"});
  EXPECT_EQ(none.code, 0);  // without a script it ends at once
  EXPECT_EQ(Script("cut", "NONE.WF").code, 1);
  EXPECT_NE(out_.err.find(dir_ + "/NONE.WF"), std::string::npos) << out_.err;
}

TEST_F(CutPickDemoIntegration, TheCutScriptPrintsTheThreeRegions) {
  StartDevice();
  // The script with snapshots of the host before and after the three
  // regions, and where R's corners, points along its sides (between the
  // sample's own lines) and a point inside it stand in them.
  const CutSampleRegions& regions = CutSample_Regions();
  const double rx = regions.rect_corner.x, ry = regions.rect_corner.y, rw = regions.rect_w, rh = regions.rect_h;
  const std::vector<std::pair<double, double>> outline = {
      {rx, ry}, {rx + rw, ry}, {rx + rw, ry + rh}, {rx, ry + rh},
      {rx + 2, ry}, {rx + rw - 3, ry + rh}, {rx, ry + rh - 7}, {rx + rw, ry + rh - 3}};
  const std::pair<double, double> inside = {rx + rw - 15, ry + rh - 12};
  std::string script = kCutScript;
  const std::string before_shot = dir_ + "/host-before.png", shot = dir_ + "/host.png";
  script.insert(script.find(';') + 1, "snapshot=" + before_shot + ";");
  std::string after = "snapshot=" + shot + ";";
  for (auto [x, y] : outline) after += "where=" + std::to_string(x) + ":" + std::to_string(y) + ";";
  after += "where=" + std::to_string(inside.first) + ":" + std::to_string(inside.second) + ";";
  script.insert(script.find("button=1;"), after);
  progrun::Outcome o = Script(script.c_str());
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.out.find("beep"), std::string::npos) << o.out;
  TestPng host, host_before;
  ASSERT_TRUE(ReadTestPng(shot, &host, TestPngRows::Rgb)) << shot;
  ASSERT_TRUE(ReadTestPng(before_shot, &host_before, TestPngRows::Rgb)) << before_shot;
  EXPECT_GT(host.width, 800);
  EXPECT_GT(host.height, 600);
  // Kept where the test runs, to be looked at.
  std::filesystem::create_directories("snapshots");
  std::filesystem::copy_file(shot, "snapshots/cutpickdemo-cut.png", std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(host.width, host_before.width);
  ASSERT_EQ(host.height, host_before.height);
  // The outline's pixels: changed by the regions within 2 pixels of the
  // monitor's own mapping of each point; inside R nothing changed.
  const std::vector<std::pair<int, int>> pixels = WherePixels(o.out);
  ASSERT_EQ(pixels.size(), outline.size() + 1) << o.out;
  for (size_t i = 0; i < outline.size(); ++i)
    EXPECT_GT(Changed(host_before, host, pixels[i], 2), 0) << outline[i].first << "," << outline[i].second;
  EXPECT_EQ(Changed(host_before, host, pixels.back(), 2), 0);
  EXPECT_EQ(Run("vekdb", {"check", dir_ + "/CUTPICK.C01"}).code, 0) << out_.out << out_.err;
  progrun::Outcome dump = Run("vekdb", {"dump", dir_ + "/CUTPICK.C01"});
  EXPECT_NE(dump.out.find("item A \"CUTPICK         \" 0\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("item D \"1\"\n"), std::string::npos) << dump.out;

  const std::string psc = progrun::ReadFile(dir_ + "/CUTPICK.PSC");
  ASSERT_EQ(psc.size(), 2048u);
  EXPECT_EQ(psc[211], 1);
  EXPECT_EQ(psc[220], 6);
  EXPECT_EQ(psc[221], 0);

  const std::vector<std::string> log = Kernel_SplitLines(NewestLog());
  ASSERT_FALSE(log.empty());
  auto has = [&log](const std::string& prefix, const std::string& suffix) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
      return l.rfind(prefix, 0) == 0 && l.size() >= suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
  };
  EXPECT_TRUE(has("PRINTSHEET ", "CUTPICK.PSC"));
  EXPECT_TRUE(has("DRAWING ", "CUTPICK.C01"));
  EXPECT_TRUE(has("PENS MODE 1 USE 1 2", ""));
  EXPECT_TRUE(has("PEN 1 ELEMENTS", ""));
  EXPECT_TRUE(has("PEN 2 ELEMENTS", ""));
  EXPECT_FALSE(has("PEN 3 ", ""));
  EXPECT_FALSE(has("PEN 4 ", ""));
  ASSERT_EQ(log.back().rfind("END ", 0), 0u) << log.back();
  EXPECT_GT(std::atoi(log.back().c_str() + 4), 0);

  // The cut drawing: item A, item D, the reference point at the first click
  // and the sample's table of results.
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(dir_ + "/CUTPICK.C01", &d, &error)) << error;
  ASSERT_GE(DrawDb_ElementCount(d), 1);
  int16_t kind = 0, layer = 0;
  const DrawDbBytes& point = *DrawDb_Record(d, 1);
  DrawDb_RecI16(point, 0, &kind);
  DrawDb_RecI16(point, 2, &layer);
  double x = 0, y = 0;
  DrawDb_RecF64(point, 8, &x);
  DrawDb_RecF64(point, 16, &y);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(layer, -1);
  EXPECT_NEAR(x, 10, 0.5);
  EXPECT_NEAR(y, 10, 0.5);
  ExpectTable(d, 0.5);

  // Drawn at 5 pixels a millimetre: no ink more than 2 pixels outside the
  // regions as the sample gives them.
  const std::string png = dir_ + "/cut.png";
  ASSERT_EQ(Run("monrender", {dir_ + "/CUTPICK.C01", "--window", "0,0,300,100", "--size", "1500x500", "-o", png}).code,
            0)
      << out_.err;
  TestPng image;
  ASSERT_TRUE(ReadTestPng(png, &image, TestPngRows::Rgb));
  ASSERT_EQ(image.width, 1500);
  ASSERT_EQ(image.height, 500);
  auto near_regions = [&regions](double x, double y, double margin) {
    const CutSamplePoint& r = regions.rect_corner;
    if (x >= r.x - margin && x <= r.x + regions.rect_w + margin && y >= r.y - margin && y <= r.y + regions.rect_h + margin)
      return true;
    if (std::hypot(x - regions.centre.x, y - regions.centre.y) <= regions.radius + margin) return true;
    const std::vector<CutSamplePoint>& p = regions.polygon;
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
        inside = !inside;
      const double ex = p[j].x - p[i].x, ey = p[j].y - p[i].y;
      const double t = std::clamp(((x - p[i].x) * ex + (y - p[i].y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      if (std::hypot(x - p[i].x - t * ex, y - p[i].y - t * ey) <= margin) return true;
    }
    return inside;
  };
  const std::vector<uint8_t>& corner = image.rows[0];
  int ink = 0, outside = 0;
  for (int py = 0; py < image.height; ++py) {
    for (int px = 0; px < image.width; ++px) {
      const uint8_t* c = image.rows[py].data() + 3 * px;
      if (c[0] == corner[0] && c[1] == corner[1] && c[2] == corner[2]) continue;
      ++ink;
      if (!near_regions((px + 0.5) / 5.0, 100 - (py + 0.5) / 5.0, 0.4 + 0.1)) ++outside;
    }
  }
  EXPECT_GT(ink, 1000);
  EXPECT_EQ(outside, 0);
}

TEST_F(CutPickDemoIntegration, ThePickScriptCopiesWholeElementsInReverseOrder) {
  StartDevice();
  // Snapshots before and after the picks; where points on line 1 outside
  // the rectangle, the corners of text 10's glyph and an empty spot stand in
  // them.
  std::string script = kPickScript;
  const std::string before_shot = dir_ + "/pick-before.png", shot = dir_ + "/pick.png";
  script.insert(script.find(';') + 1, "snapshot=" + before_shot + ";");
  script.insert(script.find("button=1;"), "snapshot=" + shot + ";where=3:20;where=65:20;where=55:32;where=59:36;where=100:90;");
  progrun::Outcome o = Script(script.c_str());
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  TestPng host, host_before;
  ASSERT_TRUE(ReadTestPng(shot, &host, TestPngRows::Rgb)) << shot;
  ASSERT_TRUE(ReadTestPng(before_shot, &host_before, TestPngRows::Rgb)) << before_shot;
  std::filesystem::create_directories("snapshots");
  std::filesystem::copy_file(shot, "snapshots/cutpickdemo-pick.png", std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(host.width, host_before.width);
  ASSERT_EQ(host.height, host_before.height);
  const std::vector<std::pair<int, int>> pixels = WherePixels(o.out);
  ASSERT_EQ(pixels.size(), 5u) << o.out;
  // Line 1 is highlighted whole, also where it runs past the rectangle.
  EXPECT_GT(Changed(host_before, host, pixels[0], 2), 0);
  EXPECT_GT(Changed(host_before, host, pixels[1], 2), 0);
  // Text 10 is not: its glyph holds ink, and none of it changed.
  const uint8_t* empty = host.rows[pixels[4].second].data() + 3 * pixels[4].first;
  int ink = 0, changed = 0;
  for (int py = pixels[3].second; py <= pixels[2].second; ++py)
    for (int px = pixels[2].first; px <= pixels[3].first; ++px) {
      const uint8_t* c = host.rows[py].data() + 3 * px;
      ink += std::memcmp(c, empty, 3) != 0;
      changed += std::memcmp(c, host_before.rows[py].data() + 3 * px, 3) != 0;
    }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(changed, 0);
  const DrawDbDrawing source = Load(dir_ + "/CUTPICK.DRW"), d = Load(dir_ + "/CUTPICK.P01");
  // The reference point at the end of line 2 nearer the click, then the
  // picked elements whole, the last picked first; text 10 (its midpoint
  // outside) and the group figure are not there.
  const std::vector<int32_t> order = {19, 13, 12, 11, 9, 8, 7, 6, 5, 4, 3, 1, 2};
  ASSERT_EQ(DrawDb_ElementCount(d), static_cast<int32_t>(order.size() + 1));
  double x = 0, y = 0;
  DrawDb_RecF64(*DrawDb_Record(d, 1), 8, &x);
  DrawDb_RecF64(*DrawDb_Record(d, 1), 16, &y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 90);
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    const DrawDbBytes& have = *DrawDb_Record(d, static_cast<int32_t>(i + 2));
    const DrawDbBytes& want = *DrawDb_Record(source, order[i]);
    int16_t kind_have = 0, kind_want = 0;
    DrawDb_RecI16(have, 0, &kind_have);
    DrawDb_RecI16(want, 0, &kind_want);
    EXPECT_EQ(kind_have, kind_want);
    EXPECT_EQ(have.size(), want.size());
    EXPECT_EQ(CutSample_Values(d, static_cast<int32_t>(i + 2)), CutSample_Values(source, order[i]));
  }
  // The fill keeps its hole.
  EXPECT_EQ(d.holes.count(4), 1u);
  const std::string psp = progrun::ReadFile(dir_ + "/CUTPICK.PSP");
  ASSERT_EQ(psp.size(), 2048u);
  EXPECT_EQ(psp[220], 2);
  const std::vector<std::string> log = Kernel_SplitLines(NewestLog());
  EXPECT_NE(std::find(log.begin(), log.end(), "PENS MODE 1 USE 1"), log.end());
  EXPECT_NE(LogLine(log, "PEN 1 ELEMENTS"), "");
  EXPECT_EQ(LogLine(log, "PEN 2 ELEMENTS"), "");
  progrun::Outcome dump = Run("vekdb", {"dump", dir_ + "/CUTPICK.P01"});
  EXPECT_NE(dump.out.find("frame -5 -15 80 90\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("item D \"0\"\n"), std::string::npos) << dump.out;
}

// The monitor shows the back side mirrored: element 1, (0,20)-(70,20) in the
// drawing, stands at (230,20)-(300,20) there.
TEST_F(CutPickDemoIntegration, ABackSideIsCutAsTheMonitorShowsIt) {
  ASSERT_EQ(Script("cut;click=225:15;click=302:25;button=1;close", "BACK.WF").code, 0) << out_.out << out_.err;
  const DrawDbDrawing d = Load(dir_ + "/CUTPICK.C01");
  bool found = false;
  for (int32_t n = 2; n <= DrawDb_ElementCount(d); ++n) {
    int16_t kind = 0;
    DrawDb_RecI16(*DrawDb_Record(d, n), 0, &kind);
    const std::vector<double> v = CutSample_Values(d, n);
    if (kind == 2 && v.size() == 4 && std::fabs(v[1] - 20) < 1e-6 && std::fabs(v[3] - 20) < 1e-6) {
      found = true;
      EXPECT_NEAR(std::min(v[0], v[2]), 230, 1e-6);
      EXPECT_NEAR(std::max(v[0], v[2]), 300, 1e-6);
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(CutPickDemoIntegration, ACutOfAnEarlierResultLeavesItAsItWas) {
  StartDevice();
  ASSERT_EQ(Script("cut;click=10:10;click=60:40;button=1;pens=1;start;close", "SELF.WF").code, 0) << out_.err;
  EXPECT_EQ(progrun::ReadFile(dir_ + "/SELF.C01"), progrun::ReadFile(dir_ + "/CUTPICK.DRW"));
  // The result went to machine 0's temporary folder, and it is R's cut.
  const std::string drawing = LogLine(Kernel_SplitLines(NewestLog()), "DRAWING ");
  EXPECT_EQ(drawing.substr(drawing.size() - 3), ".WF") << drawing;
  EXPECT_NE(drawing.find("tmp"), std::string::npos) << drawing;
  progrun::Outcome dump = Run("vekdb", {"dump", drawing});
  // Line 1 cut to R's sides, as the clicks placed them.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(dump.out, m, std::regex(R"(line\) layer 1 coord 1 attr \d+: from (\S+) 20 to (\S+) 20)")))
      << dump.out;
  EXPECT_NEAR(std::stod(m[1]), 10, 0.5);
  EXPECT_NEAR(std::stod(m[2]), 60, 0.5);
}

// The manager killed while the cut of a drawing of 3,000 figures is being
// written: the box says below the code's text that the manager ended, the
// run ends within seconds, and the earlier cut's result is there byte for
// byte, nothing left beside it (the result was deleted before, or written
// short from what the dead manager no longer answered).
TEST_F(CutPickDemoIntegration, AManagerKilledMidCutLeavesTheEarlierResultAndSaysSo) {
  StartDevice();
  ASSERT_TRUE(tftest::BigDrawing(dir_ + "/BIG.DRW", 1000, 700, 3000));
  ASSERT_EQ(Run("vekframe", {"new", dir_ + "/BIG.WF", "102", dir_ + "/BIG.DRW"}).code, 0) << out_.err;
  const char* script = "cut;click=10:10;click=990:690;button=1;close";
  ASSERT_EQ(Script(script, "BIG.WF").code, 0) << out_.err;
  const std::string result = dir_ + "/BIG.C01", aside = result + ".new~";
  const std::string earlier = progrun::ReadFile(result);
  ASSERT_FALSE(earlier.empty());
  ASSERT_FALSE(std::filesystem::exists(aside));
  const int32_t manager = tftest::ManagerPid();
  ASSERT_GT(manager, 0);

  // The snapshot between the region and 終了 tells the test that the
  // region is marked: the result's writing starts.
  const std::string marked = dir_ + "/marked.png";
  const std::string killed = "cut;click=10:10;click=990:690;snapshot=" + marked + ";button=1;close";
  setenv("VEK_CUTPICK", killed.c_str(), 1);
  tftest::BackgroundProgram tool("cutpickdemo", {dir_ + "/BIG.WF"}, dir_);
  unsetenv("VEK_CUTPICK");
  ASSERT_TRUE(tool.started());
  ASSERT_TRUE(testwait::Until([&] { return std::filesystem::exists(marked) || tool.Ended(); }, 120000, 2));
  ASSERT_FALSE(tool.Ended()) << tool.code() << tool.err();
  ASSERT_EQ(kill(manager, SIGKILL), 0);
  EXPECT_TRUE(testwait::Until([&] { return tool.Ended(); }, 10000)) << "still running 10 s on";
  const std::string err = tool.err();
  const char* said = reinterpret_cast<const char*>(
      u8"ﾍﾟｰｽﾄﾊﾞｯﾌｧｵｰﾌﾟﾝに失敗しました(file_pastebuf_open)\\n図面データベースの管理プログラムが終了しました。");
  EXPECT_NE(err.find(said), std::string::npos) << err;
  // The cut was not made: the run does not end as a success.
  EXPECT_EQ(tool.code(), 1) << err;
  EXPECT_EQ(progrun::ReadFile(result), earlier);
  EXPECT_FALSE(std::filesystem::exists(aside));
}

// The manager killed while the pick drawing of 3,000 figures is being
// written: the pick ends within seconds, every time, as the cut does. It
// is tried several times: the pick ended late in some runs only.
TEST_F(CutPickDemoIntegration, AManagerKilledMidPickEndsThePickWithinSeconds) {
  StartDevice();
  ASSERT_TRUE(tftest::BigDrawing(dir_ + "/BIG.DRW", 1000, 700, 3000));
  ASSERT_EQ(Run("vekframe", {"new", dir_ + "/BIG.WF", "102", dir_ + "/BIG.DRW"}).code, 0) << out_.err;
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // A whole pick first: the manager serves and holds the drawing.
    ASSERT_EQ(Script("pick;radio=29002;click=10:10;click=990:690;button=1;close", "BIG.WF").code, 0) << out_.err;
    const std::string marked = dir_ + "/marked" + std::to_string(trial) + ".png";
    const std::string script = "pick;radio=29002;click=10:10;click=990:690;snapshot=" + marked + ";button=1;close";
    setenv("VEK_CUTPICK", script.c_str(), 1);
    tftest::BackgroundProgram tool("cutpickdemo", {dir_ + "/BIG.WF"}, dir_);
    unsetenv("VEK_CUTPICK");
    ASSERT_TRUE(tool.started());
    ASSERT_TRUE(testwait::Until([&] { return std::filesystem::exists(marked) || tool.Ended(); }, 120000, 2));
    ASSERT_FALSE(tool.Ended()) << tool.code() << tool.err();
    const int32_t manager = tftest::ManagerPid();
    ASSERT_GT(manager, 0);
    ASSERT_EQ(kill(manager, SIGKILL), 0);
    const long long killed = testwait::NowMs();
    EXPECT_TRUE(testwait::Until([&] { return tool.Ended(); }, 60000));
    const long long took = testwait::NowMs() - killed;
    EXPECT_LT(took, 10000) << "the pick ended " << took << " ms after the manager";
    const char* said = reinterpret_cast<const char*>(u8"図面データベースの管理プログラムが終了しました。");
    EXPECT_NE(tool.err().find(said), std::string::npos) << tool.err();
    tftest::StopManager();
  }
}

}  // namespace
