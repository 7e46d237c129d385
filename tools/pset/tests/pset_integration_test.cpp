// vekpset run as the spooler runs it, in a fresh suite root with the real
// manager and the device main program of machine 102, driven by its script
// runner: the fits, the checks and the pen test end to end, the records it
// leaves, the previous placement, and its refusals.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/manager_process.h"

extern char** environ;

namespace {

constexpr size_t kRecord = 3210;

// Message boxes are reported in UTF-8, unlike the suite's literals.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

template <typename T>
T At(const std::string& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

class PSetIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vekpset-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    unsetenv("VEK_TOOLSCRIPT");
    unsetenv("VEK_MSGBOX");
    ASSERT_EQ(Run("vekroot", {"init", dir_ + "/root"}).code, 0);
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    Kernel_ConfigReload();
    const std::string program = Kernel_ProgramFolder() + "/devmain";
    char* argv[] = {const_cast<char*>("devmain"), const_cast<char*>("102"), nullptr};
    ASSERT_EQ(posix_spawn(&devmain_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    bool served = false;
    // The pipe exists once the program has read its machine.
    for (int i = 0; i < 200 && !served; ++i) {
      served = Nmp_WaitPipeTimeout("\\PIPE\\MD102", 100);
      if (!served) usleep(50000);
    }
    ASSERT_TRUE(served);
    ASSERT_EQ(Run("vekframe", {"drawing", dir_, "SAMPLE", "400", "300"}).code, 0);
    const std::string drawing = dir_ + "/SAMPLE.DRW";
    ASSERT_EQ(Run("vekframe", {"new", dir_ + "/F0.WF", "102", drawing, drawing}).code, 0);
  }
  static void TearDownTestSuite() {
    if (devmain_ > 0) {
      kill(devmain_, SIGTERM);
      waitpid(devmain_, nullptr, 0);
    }
    tftest::StopManager();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void TearDown() override {
    unsetenv("VEK_TOOLSCRIPT");
    unsetenv("VEK_SCREEN");
  }

  static progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // A fresh copy of the two-sheet frame file (or of another).
  static std::string Frame(const std::string& name, const std::string& from = "F0.WF") {
    std::filesystem::copy_file(dir_ + "/" + from, dir_ + "/" + name, std::filesystem::copy_options::overwrite_existing);
    return dir_ + "/" + name;
  }
  static progrun::Outcome Tool(const std::string& frame, const std::string& script) {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    progrun::Outcome outcome = Run("vekpset", {frame, "1", "/Hp:0"});
    unsetenv("VEK_TOOLSCRIPT");
    return outcome;
  }
  static std::string PlotDir() { return dir_ + "/root/spool/102/PLOT"; }
  static std::set<std::string> PlotLogs() {
    std::set<std::string> logs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(PlotDir(), ec)) logs.insert(entry.path().string());
    return logs;
  }
  static std::string Ini() { return ReadAll(dir_ + "/root/ini/VEK102.INI"); }

  static std::string dir_;
  static pid_t devmain_;
};
std::string PSetIntegration::dir_;
pid_t PSetIntegration::devmain_ = 0;

// The lines of a log between two lines that start with `from` and `to`.
std::vector<std::string> LinesBetween(const std::string& text, const std::string& from, const std::string& to) {
  std::vector<std::string> lines;
  size_t start = 0;
  bool inside = false;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind(to, 0) == 0) inside = false;
    if (inside) lines.push_back(line);
    if (line.rfind(from, 0) == 0) inside = true;
    start = end + 1;
  }
  return lines;
}

TEST_F(PSetIntegration, FitsChecksAndTestsThePensAsAReviewerDoes) {
  const std::string frame = Frame("REVIEW.WF"), png = dir_ + "/pset.png";
  const std::string before = ReadAll(frame);
  const std::set<std::string> logs_before = PlotLogs();
  const progrun::Outcome run =
      Tool(frame, "click=20006;digitize=300:100;digitize=150:300;show=21307;show=21308;show=21309;show=21310;click=1;"
                  "snapshot=" + png + ";monpoint=700:500;monpoint=300:100;monpoint=300:300;monpoint=150:300;monpoint=150:100;"
                  "place=20001;click=20019;click=23201;key=enter;key=enter;key=enter;show=23205;show=23206;"
                  "click=2;click=20021;click=1;wait=20021;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  for (const char* line : {"21307=300.000\n", "21308=100.000\n", "21309=90.00000\n", "21310=0.500000\n",
                           "23205=150.000\n", "23206=100.000\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;

  const std::string after = ReadAll(frame);
  ASSERT_EQ(after.size(), 2 * kRecord);
  EXPECT_EQ(At<int16_t>(after, 1355), 3);
  EXPECT_NEAR(At<double>(after, 1720), 300, 1e-9);
  EXPECT_NEAR(At<double>(after, 1728), 100, 1e-9);
  EXPECT_NEAR(At<double>(after, 1736), M_PI / 2, 1e-9);
  EXPECT_NEAR(At<double>(after, 1744), 0.5, 1e-9);
  EXPECT_NEAR(At<double>(after, 1752), 0.5, 1e-9);
  // The committed copy is the working one: 1720.. at 1185.., the matrix at
  // 1763 at 1227, the face at 1762 at 1375.
  EXPECT_EQ(after.substr(1720, 42), after.substr(1185, 42));
  EXPECT_EQ(after.substr(1763, 128), after.substr(1227, 128));
  EXPECT_EQ(after[1762], after[1375]);
  // The second sheet keeps its placement and face.
  EXPECT_EQ(after.substr(kRecord + 1720, 171), before.substr(kRecord + 1720, 171));
  // The previous placement is the first record.
  EXPECT_EQ(ReadAll(dir_ + "/root/cabinet/2/102.MTX"), after.substr(0, kRecord));

  // The pen went round the frame's corners between switching on and off,
  // and the test job named its files, which are gone.
  std::string manual, job;
  for (const std::string& log : PlotLogs()) {
    if (logs_before.count(log)) continue;
    std::string text = ReadAll(log);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    (text.rfind("MANUAL", 0) == 0 ? manual : job) = text;
  }
  EXPECT_EQ(LinesBetween(manual, "SWITCH 1", "SWITCH 0"),
            (std::vector<std::string>{"MOVE 300.000 100.000", "MOVE 300.000 300.000", "MOVE 150.000 300.000",
                                      "MOVE 150.000 100.000"}))
      << manual;
  EXPECT_EQ(LinesBetween(manual + "SWITCH 1\n", "SWITCH 0", "SWITCH 1"), (std::vector<std::string>{"END MANUAL"}));
  EXPECT_NE(job.find("PRINTSHEET " + dir_ + "/SAMPLE.PST\n"), std::string::npos) << job;
  EXPECT_NE(job.find("DRAWING " + dir_ + "/SAMPLE.T01\n"), std::string::npos) << job;
  EXPECT_NE(job.find(".IDL"), std::string::npos) << job;
  EXPECT_NE(job.find("\nEND"), std::string::npos) << job;
  for (const char* ext : {".T01", ".PST", ".IDL"}) EXPECT_FALSE(std::filesystem::exists(dir_ + "/SAMPLE" + ext)) << ext;

  TestPng image;
  ASSERT_TRUE(ReadTestPng(png, &image, TestPngRows::Rgb));
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 1024);
  auto pixel = [&](long x, long y) {
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The fitted frame passes each of its corners: within one pixel of it the
  // monitor's black ground gives way.
  for (const char* corner : {"300:100", "300:300", "150:300", "150:100"}) {
    const std::string key = std::string("monpoint=") + corner + "=";
    const size_t at = run.out.find(key);
    ASSERT_NE(at, std::string::npos) << run.out;
    long x = 0, y = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at + key.size(), "%ld,%ld", &x, &y), 2);
    bool drawn = false;
    for (long dy = -1; dy <= 1; ++dy)
      for (long dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && x + dx < image.width && y + dy < image.height)
          drawn = drawn || pixel(x + dx, y + dy) != std::array<int, 3>{0, 0, 0};
    EXPECT_TRUE(drawn) << corner << " at " << x << "," << y;
  }
  // Where nothing is drawn the ground shows: the places are the picture's.
  const size_t empty = run.out.find("monpoint=700:500=");
  ASSERT_NE(empty, std::string::npos);
  long ex = 0, ey = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str() + empty + 17, "%ld,%ld", &ex, &ey), 2);
  EXPECT_EQ(pixel(ex, ey), (std::array<int, 3>{0, 0, 0}));
  // The origin field shows its value in dark text.
  const size_t at = run.out.find("place=20001=");
  ASSERT_NE(at, std::string::npos);
  long l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str() + at + 12, "%ld,%ld,%ld,%ld", &l, &t, &r, &b), 4);
  int dark = 0;
  for (long y = t + 2; y < b - 2; ++y)
    for (long x = l + 2; x < r - 2; ++x) {
      const auto c = pixel(x, y);
      dark += c[0] < 80 && c[1] < 80 && c[2] < 80;
    }
  EXPECT_GT(dark, 20);
}

TEST_F(PSetIntegration, TheSmallerScreenHoldsTheWholeMainDialog) {
  setenv("VEK_SCREEN", "1024x768", 1);
  const std::string png = dir_ + "/small.png", dialog = dir_ + "/dialog.png";
  ASSERT_EQ(Tool(Frame("SMALL.WF"), "snapshot=" + png + ";snapshot=20000:" + dialog + ";cancel").code, 0);
  TestPng image, part;
  ASSERT_TRUE(ReadTestPng(png, &image, TestPngRows::Rgb));
  EXPECT_EQ(image.width, 1024);
  EXPECT_EQ(image.height, 768);
  // The dialog lies inside the host: its picture is no larger than what is
  // left of the screen beside the monitor.
  ASSERT_TRUE(ReadTestPng(dialog, &part, TestPngRows::Rgb));
  EXPECT_LE(part.width, 1024 - 720);
  EXPECT_LE(part.height, 768 - 200);
}

TEST_F(PSetIntegration, ACalibrationEndsTheToolWithItsShearedMatrix) {
  const std::string frame = Frame("CALIB.WF");
  const progrun::Outcome run = Tool(frame, "click=20010;digitize=300:50;digitize=100:50;digitize=250:200;show=21616;"
                                           "show=21613;show=21615;msgbox=ok;click=1");
  ASSERT_EQ(run.code, 1) << run.err;
  for (const char* line : {"21616=45.00000\n", "21613=0.500000\n", "21615=0.500000\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  const std::string after = ReadAll(frame);
  EXPECT_EQ(At<int16_t>(after, 1355), 6);
  EXPECT_EQ(At<int16_t>(after, 1760), 2);
  EXPECT_EQ(At<int16_t>(after, 1225), 2);  // committed
  const double rows[16] = {0.5, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(At<double>(after, 1763 + 8 * i), rows[i], 1e-9) << i;
  EXPECT_NE(Ini().find("216_OffX"), std::string::npos);

  // Opened again, checked on the device and closed with 設定, the sheet
  // keeps the calibration: nothing rebuilt its matrix from the values.
  const std::string again = Frame("CALIB2.WF", "CALIB.WF");
  ASSERT_EQ(Tool(again, "click=20019;click=23201;click=2;wait=20019;ok").code, 1);
  EXPECT_EQ(ReadAll(again).substr(1720, 171), after.substr(1720, 171));
}

TEST_F(PSetIntegration, ADeclinedCalibrationStoresNothing) {
  std::filesystem::remove(dir_ + "/root/ini/VEK102.INI");
  const std::string frame = Frame("DECLINE.WF");
  const std::string before = ReadAll(frame);
  const progrun::Outcome run =
      Tool(frame, "click=20010;digitize=300:50;digitize=100:50;digitize=250:200;msgbox=cancel;click=1;click=2;"
                  "wait=20010;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  // The placement is the one read (1760 is the tool's own mark of it).
  const std::string after = ReadAll(frame);
  EXPECT_EQ(At<int16_t>(after, 1355), At<int16_t>(before, 1355));
  EXPECT_EQ(after.substr(1720, 40), before.substr(1720, 40));
  EXPECT_EQ(after.substr(1763, 128), before.substr(1763, 128));
  EXPECT_EQ(Ini().find("216_Off"), std::string::npos);
}

TEST_F(PSetIntegration, TheAngleCorrectionKeepsTheSheetsScales) {
  const std::string frame = Frame("ANGLE.WF");
  ASSERT_EQ(Tool(frame, "type=20004:2;type=20005:3;ok").code, 1);
  const progrun::Outcome run =
      Tool(frame, "click=20009;click=21501;type=21503:5;type=21504:5;click=21505;digitize=100:50;digitize=200:50;"
                  "show=21511;click=1;wait=20009;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  // The direction point straight right of the origin on the vertical axis.
  EXPECT_NE(run.out.find("21511=270.00000\n"), std::string::npos) << run.out;
  const std::string after = ReadAll(frame);
  EXPECT_EQ(At<int16_t>(after, 1355), 5);
  EXPECT_NEAR(At<double>(after, 1720), 95, 1e-9);
  EXPECT_NEAR(At<double>(after, 1728), 45, 1e-9);
  EXPECT_NEAR(At<double>(after, 1736), 1.5 * M_PI, 1e-9);
  EXPECT_NEAR(At<double>(after, 1744), 2, 1e-9);
  EXPECT_NEAR(At<double>(after, 1752), 3, 1e-9);
  EXPECT_NE(Ini().find("215_OffX=5.000000"), std::string::npos);
}

TEST_F(PSetIntegration, TheArbitraryTwoPointFitInBothSystems) {
  // The drawing system: sheet points typed, device points read.
  const std::string frame = Frame("ANY.WF");
  const progrun::Outcome run =
      Tool(frame, "click=20008;click=21401;digitize=50:50;digitize=50:150;type=21405:0;type=21406:0;type=21407:100;"
                  "type=21408:0;click=21401;show=21413;show=21414;click=1;wait=20008;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("21413=90.00000\n21414=1.000000\n"), std::string::npos) << run.out;
  const std::string after = ReadAll(frame);
  EXPECT_EQ(At<int16_t>(after, 1355), 8);
  EXPECT_NEAR(At<double>(after, 1720), 50, 1e-9);
  EXPECT_NEAR(At<double>(after, 1728), 50, 1e-9);

  // Sheet points picked on the drawing: survey metres with 4 decimals,
  // drawing millimetres with 3; the machine frame is back after closing
  // and the drawing's draft gone.
  const std::string survey = dir_ + "/SURVEY.WF";
  ASSERT_EQ(Run("vekframe", {"new", survey, "102", dir_ + "/SAMPLE.DRW", "--drawing-kind", "2"}).code, 0);
  const progrun::Outcome picked =
      Tool(survey, "click=20007;click=21409;click=21405;mon=100:100;show=21405;click=2;wait=20007;"
                   "click=20008;click=21409;click=21405;mon=100:100;show=21405;click=2;wait=20008;ok");
  ASSERT_EQ(picked.code, 1) << picked.err;
  const size_t first = picked.out.find("21405="), second = picked.out.find("21405=", first + 1);
  ASSERT_NE(second, std::string::npos) << picked.out;
  auto decimals = [&](size_t at) {
    const size_t dot = picked.out.find('.', at), end = picked.out.find('\n', at);
    return end - dot - 1;
  };
  EXPECT_EQ(decimals(first), 4u) << picked.out;
  EXPECT_EQ(decimals(second), 3u) << picked.out;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/SAMPLE.Z01"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/SAMPLE.D01"));
}

TEST_F(PSetIntegration, TheMainDialogTakesFieldsAsTheOperatorLeavesThem) {
  const std::string frame = Frame("FIELDS.WF");
  const progrun::Outcome run =
      Tool(frame, "type=20003:370;type=20004:25;type=20005:0.01;type=20001:12345;type=20002:-7;show=20003;show=20004;"
                  "show=20005;show=20001;type=20003:-30;key=enter;show=20003;type=20003:720.5;key=enter;show=20003;"
                  "digitize=12.5:7.25;show=20001;show=20002;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("20003=10.00000\n20004=20.00000\n20005=0.05000\n20001=9999.000\n20003=0.00000\n"
                         "20003=0.50000\n20001=12.500\n20002=7.250\n"),
            std::string::npos)
      << run.out;
  const std::string after = ReadAll(frame);
  EXPECT_NEAR(At<double>(after, 1720), 12.5, 1e-9);
  EXPECT_NEAR(At<double>(after, 1736), 0.5 * M_PI / 180, 1e-9);
  EXPECT_NEAR(At<double>(after, 1744), 20, 1e-9);
  EXPECT_NEAR(At<double>(after, 1752), 0.05, 1e-9);
  EXPECT_EQ(after.substr(1720, 42), after.substr(1185, 42));
  EXPECT_EQ(after.substr(1763, 128), after.substr(1227, 128));
}

TEST_F(PSetIntegration, EnterMovesThroughTheFieldsAndRoundAgain) {
  // A minus typed after Enter lands in the field that got the focus.
  const progrun::Outcome run = Tool(Frame("ENTER.WF"), "click=20001;key=enter;key=minus;show=20002;"
                                                       "click=20005;key=enter;key=minus;show=20001;cancel");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("20002=-\n20001=-\n"), std::string::npos) << run.out;
}

TEST_F(PSetIntegration, TheFrameTwoPointFitWaitsForAllFourCorners) {
  std::filesystem::remove(dir_ + "/root/ini/VEK102.INI");
  const std::string frame = Frame("WAIT.WF");
  const progrun::Outcome run =
      Tool(frame, "click=20006;type=21303:10;type=21304:20;type=21305:410;type=21301:0;show=21307;type=21306:320;"
                  "type=21301:0;show=21307;show=21311;click=2;wait=20006;click=20006;type=21301:5;click=1;"
                  "wait=20006;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("21307=0.000\n21307=10.000\n21311=1.000000\n"), std::string::npos) << run.out;
  // 設定 without a fit wrote the offsets, and 取消 kept the fit out.
  EXPECT_NE(Ini().find("213_OffX=5.000000"), std::string::npos) << Ini();
  EXPECT_EQ(At<int16_t>(ReadAll(frame), 1355), At<int16_t>(ReadAll(dir_ + "/F0.WF"), 1355));
}

TEST_F(PSetIntegration, RefusalsSayWhyAndChangeNothing) {
  const std::string drawing = dir_ + "/SAMPLE.DRW";
  for (const char* sub : {"5", "6", "7"}) {
    const std::string frame = dir_ + "/SUB" + sub + ".WF";
    ASSERT_EQ(Run("vekframe", {"new", frame, "102", drawing, "--set", std::string("1718=i16:") + sub}).code, 0);
    const progrun::Outcome run = Tool(frame, "click=20010;ok");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.err.find("toolscript: step 1 'click=20010': control disabled: 20010"), std::string::npos) << run.err;
  }
  struct Case {
    const char* script;
    std::string box;
  };
  const Case cases[] = {
      {"click=20007;ok", U8(u8"測量図面以外は実行できません")},
      {"click=20006;digitize=10:10;digitize=10:10;click=1;wait=20006;ok",
       U8(u8"同一点が入力されている為、計算できません")},
      {"type=20001:-0.5;type=20002:0;click=20019;click=23201;click=2;wait=20019;ok",
       U8(u8"装置有効作画範囲を越えています")},
      {"click=20021;status=4;status=5;click=2;wait=20021;ok", "VekDlg_Conform NotFound state=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string frame = Frame("REFUSE.WF");
    const progrun::Outcome run = Tool(frame, c.script);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find(c.box), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("state=5"), std::string::npos);
    // Nothing was fitted.
    EXPECT_EQ(At<int16_t>(ReadAll(frame), 1355), 0);
  }
  // A corner exactly on the area's edge is inside.
  const progrun::Outcome edge =
      Tool(Frame("EDGE.WF"), "type=20001:0;type=20002:0;click=20019;click=23201;click=2;wait=20019;ok");
  EXPECT_EQ(edge.err.find(U8(u8"装置有効作画範囲を越えています")), std::string::npos) << edge.err;

  const std::string raster = dir_ + "/RASTER.WF";
  ASSERT_EQ(Run("vekframe", {"new", raster, "102", drawing, "--set", "2824=1"}).code, 0);
  const progrun::Outcome pens = Tool(raster, "click=20021;wait=20021;ok");
  EXPECT_EQ(pens.code, 1);
  EXPECT_NE(pens.err.find(U8(u8"ﾗｽﾀ装置専用拡張VEKﾍﾟﾝが設定されている為、この機能は使えません")), std::string::npos)
      << pens.err;
}

TEST_F(PSetIntegration, TheFigureCheckListsWhatCrossesTheDevicesEdge) {
  // The sample placed 800 mm in: its right part lies beyond the area of
  // 1189 mm.
  const progrun::Outcome beyond =
      Tool(Frame("FIG1.WF"), "type=20001:800;click=20020;click=1;show=23302;click=2;wait=20020;ok");
  ASSERT_EQ(beyond.code, 1) << beyond.err;
  EXPECT_NE(beyond.out.find(U8(u8" 線分\n")), std::string::npos) << beyond.out;
  EXPECT_NE(beyond.err.find(U8(u8"個の図形がリミットオーバーします")), std::string::npos) << beyond.err;
  const progrun::Outcome inside =
      Tool(Frame("FIG2.WF"), "type=20001:100;type=20002:100;click=20020;click=1;wait=20020;ok");
  ASSERT_EQ(inside.code, 1) << inside.err;
  EXPECT_NE(inside.err.find(U8(u8"リミットオーバーは発生しません")), std::string::npos) << inside.err;
  // The check's drawing is gone with the dialog.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/SAMPLE.L01"));
}

TEST_F(PSetIntegration, ThePreviousPlacementIsOneWholeRecord) {
  const std::string mtx = dir_ + "/root/cabinet/2/102.MTX";
  // A placement saved by 設定 with the second sheet current: the file is the
  // first record.
  const std::string saved = Frame("SAVE.WF");
  ASSERT_EQ(Tool(saved, "type=20001:55;select=200:2;type=20001:66;ok").code, 1);
  ASSERT_EQ(ReadAll(mtx), ReadAll(saved).substr(0, kRecord));
  EXPECT_NEAR(At<double>(ReadAll(mtx), 1720), 55, 1e-9);

  const std::string good = ReadAll(mtx);
  for (size_t size : {kRecord - 1, kRecord + 1}) {
    std::string bytes = good;
    bytes.resize(size, '\0');
    std::ofstream(mtx, std::ios::binary | std::ios::trunc) << bytes;
    const progrun::Outcome run = Tool(Frame("RECALL.WF"), "click=20022;show=20001;cancel");
    EXPECT_NE(run.out.find("20001=0.000\n"), std::string::npos) << size << run.out;
  }
  std::ofstream(mtx, std::ios::binary | std::ios::trunc) << good;
  const std::string frame = Frame("RECALL.WF");
  const progrun::Outcome run = Tool(frame, "click=20022;show=20001;ok");
  EXPECT_NE(run.out.find("20001=55.000\n"), std::string::npos) << run.out;
  // Recalled like every other change: written and committed.
  EXPECT_NEAR(At<double>(ReadAll(frame), 1720), 55, 1e-9);
  EXPECT_NEAR(At<double>(ReadAll(frame), 1185), 55, 1e-9);
}

// The colour drawn within one pixel of a place of the picture (black when
// nothing is).
std::array<int, 3> ColourNear(const TestPng& image, long x, long y) {
  for (long dy = -1; dy <= 1; ++dy)
    for (long dx = -1; dx <= 1; ++dx) {
      if (x + dx < 0 || y + dy < 0 || x + dx >= image.width || y + dy >= image.height) continue;
      const uint8_t* p = &image.rows[size_t(y + dy)][size_t(x + dx) * 3];
      if (p[0] || p[1] || p[2]) return {p[0], p[1], p[2]};
    }
  return {0, 0, 0};
}

TEST_F(PSetIntegration, ChoosingAnotherSheetMarksItsFrameAsCurrent) {
  const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
  // Sheet 1 moved right, clear of sheet 2; each frame's right edge half way
  // up is read in both pictures.
  const progrun::Outcome run =
      Tool(Frame("SHEETS.WF"), "type=20001:500;type=20002:0;snapshot=" + before + ";select=200:2;snapshot=" + after +
                                   ";monpoint=900:150;monpoint=400:150;cancel");
  ASSERT_EQ(run.code, 0) << run.err;
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const size_t a = run.out.find("monpoint=900:150="), b = run.out.find("monpoint=400:150=");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_EQ(std::sscanf(run.out.c_str() + a + 17, "%ld,%ld", &x1, &y1), 2);
  ASSERT_EQ(std::sscanf(run.out.c_str() + b + 17, "%ld,%ld", &x2, &y2), 2);
  TestPng first, second;
  ASSERT_TRUE(ReadTestPng(before, &first, TestPngRows::Rgb));
  ASSERT_TRUE(ReadTestPng(after, &second, TestPngRows::Rgb));
  const auto current = ColourNear(first, x1, y1), other = ColourNear(first, x2, y2);
  EXPECT_NE(current, (std::array<int, 3>{0, 0, 0}));
  EXPECT_NE(other, (std::array<int, 3>{0, 0, 0}));
  EXPECT_NE(current, other);
  // The pens change places with the choice.
  EXPECT_EQ(ColourNear(second, x1, y1), other);
  EXPECT_EQ(ColourNear(second, x2, y2), current);
}

TEST_F(PSetIntegration, EveryRecordGetsTheWorkFieldReset) {
  const std::string frame = dir_ + "/RESET.WF", drawing = dir_ + "/SAMPLE.DRW";
  ASSERT_EQ(Run("vekframe", {"new", frame, "102", drawing, drawing, "--set", "3165=i16:-3", "--set", "2944=2",
                             "--set", "1563=i16:15", "--set", "2949=f64:7.5", "--set", "2957=f64:8.5"})
                .code,
            0);
  // Written back after Cancel too (the exit code tells the starter not to
  // read them).
  ASSERT_EQ(Tool(frame, "cancel").code, 0);
  const std::string after = ReadAll(frame);
  for (size_t r : {size_t(0), kRecord}) {
    EXPECT_EQ(At<int16_t>(after, r + 3165), 0);
    EXPECT_EQ(At<uint8_t>(after, r + 2944), 1);
    EXPECT_EQ(At<int16_t>(after, r + 1563), 0);
    EXPECT_EQ(At<double>(after, r + 2949), 0.0);
    EXPECT_EQ(At<double>(after, r + 2957), 0.0);
  }
}

TEST_F(PSetIntegration, ACalibrationWithoutAPlacementIsRefusedBeforeAnythingIsStored) {
  const std::string drawing = dir_ + "/SAMPLE.DRW";
  const std::string blank = dir_ + "/BLANK.WF";
  // A sheet without a frame, as the spooler's record of an empty list.
  ASSERT_EQ(Run("vekframe", {"new", blank, "102", drawing, "--set", "118=f64:0", "--set", "126=f64:0"}).code, 0);
  struct Case {
    std::string frame;
    const char* points;
  };
  const Case cases[] = {
      {blank, "digitize=300:50;digitize=100:50;digitize=250:200"},     // a zero frame
      {Frame("LINE.WF"), "digitize=300:50;digitize=100:50;digitize=0:50"},  // corners on one line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const std::string before = ReadAll(c.frame);
    const progrun::Outcome run =
        Tool(c.frame, std::string("click=20010;") + c.points + ";show=21617;msgbox=ok;click=1;wait=20010;cancel");
    // 設定 without a fit closes the dialog and the tool goes on.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find(U8(u8"計算できません")), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("21617=0.000\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(U8(u8"キャリブレーション合わせは")), std::string::npos);
    const std::string after = ReadAll(c.frame);
    EXPECT_EQ(At<int16_t>(after, 1355), At<int16_t>(before, 1355));
    EXPECT_EQ(after.substr(1763, 128), before.substr(1763, 128));
  }
}

TEST_F(PSetIntegration, TheFrameCheckNeedsTheDevice) {
  // Machine 101 prints through a printer: no device main program answers.
  const std::string frame = dir_ + "/OFFLINE.WF";
  ASSERT_EQ(Run("vekframe", {"new", frame, "101", dir_ + "/SAMPLE.DRW"}).code, 0);
  const progrun::Outcome run = Tool(frame, "click=20019;click=2;wait=20019;ok");
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find(U8(u8"ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません")), std::string::npos) << run.err;
}

TEST_F(PSetIntegration, ExitCodes) {
  const std::string before = ReadAll(dir_ + "/F0.WF");
  EXPECT_EQ(Tool(Frame("E1.WF"), "ok").code, 1);
  EXPECT_EQ(Tool(Frame("E2.WF"), "cancel").code, 0);
  EXPECT_EQ(Tool(Frame("E3.WF"), "close").code, 0);
  EXPECT_EQ(Run("vekpset", {}).code, 0);
  EXPECT_EQ(Run("vekpset", {dir_ + "/NONE.WF"}).code, 0);
  const progrun::Outcome bad = Run("vekpset", {"--frob"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("vekpset: unknown argument '--frob'"), std::string::npos);
  const progrun::Outcome help = Run("vekpset", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: vekpset", 0), 0u);
}

}  // namespace
