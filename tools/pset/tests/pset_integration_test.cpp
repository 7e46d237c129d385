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
#include "toolframe/tests/program_root_test.h"
#include "tools/pset/tests/pset_cases.h"

// Spawned programs get this environment, so the suite root made by MakeProgramRoot reaches them.
extern char** environ;

namespace {

using psetcases::At;
using psetcases::kRecord;
using psetcases::ReadAll;
using psetcases::U8;

// Each hook here starts a real program. vekframe makes sheets and vekpset runs in its own process.
// One devmain for machine 102 serves the whole suite, so its logs pile up in PlotDir and each test
// compares against the logs taken before it.
class PSetIntegration : public ::testing::Test, public psetcases::Bench {
 protected:
  static void SetUpTestSuite() {
    unsetenv("VEK_MSGBOX");
    ASSERT_TRUE(tftest::MakeProgramRoot("vekpset-test", "root", &dir_));
    const std::string program = Kernel_ProgramFolder() + "/devmain";
    char* argv[] = {const_cast<char*>("devmain"), const_cast<char*>("102"), nullptr};
    // devmain is started once with machine 102 and lives until TearDownTestSuite.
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
    // F0.WF names the drawing twice, so it holds two sheets; Frame copies it for plain requests.
    ASSERT_EQ(Run("vekframe", {"new", dir_ + "/F0.WF", "102", drawing, drawing}).code, 0);
  }
  static void TearDownTestSuite() {
    // devmain_ stays 0 if the spawn never ran, so only a started process is signalled. waitpid
    // then reaps it.
    if (devmain_ > 0) {
      kill(devmain_, SIGTERM);
      waitpid(devmain_, nullptr, 0);
    }
    tftest::RemoveProgramRoot(dir_);
  }
  // Both variables are cleared after each test, so a failed test's script or screen size does not
  // carry over to the next.
  void TearDown() override {
    unsetenv("VEK_TOOLSCRIPT");
    unsetenv("VEK_SCREEN");
  }

  static progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    // Every program runs in dir_ with this process's environment, which is how VEK_TOOLSCRIPT set
    // by Tool reaches vekpset.
    return progrun::Run(program, args, dir_, environ);
  }
  // A fresh copy of the two-sheet frame file, or sheets made by vekframe
  // with their bytes set.
  std::string Frame(const std::string& name, const std::vector<std::string>& sets = {}, int drawing_kind = -1,
                    bool one_sheet = false) override {
    const std::string path = dir_ + "/" + name, drawing = dir_ + "/SAMPLE.DRW";
    if (sets.empty() && drawing_kind == -1 && !one_sheet) {
      // overwrite_existing lets a test reuse one name, such as REFUSE.WF in a loop, and start from
      // a fresh copy each time.
      std::filesystem::copy_file(dir_ + "/F0.WF", path, std::filesystem::copy_options::overwrite_existing);
      return path;
    }
    std::vector<std::string> args = {"new", path, "102", drawing};
    // vekframe gets the drawing once for one sheet and twice for two, then a "--set" pair for each
    // setting.
    if (!one_sheet) args.push_back(drawing);
    if (drawing_kind != -1) args.insert(args.end(), {"--drawing-kind", std::to_string(drawing_kind)});
    for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
    const progrun::Outcome made = Run("vekframe", args);
    EXPECT_EQ(made.code, 0) << made.err;
    return path;
  }
  progrun::Outcome Tool(const std::string& frame, const std::string& script) override {
    // The script is set for this single run and cleared right after it.
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    progrun::Outcome outcome = Run("vekpset", {frame, "1", "/Hp:0"});
    unsetenv("VEK_TOOLSCRIPT");
    return outcome;
  }
  std::string Dir() const override { return dir_; }
  // This is the spool folder of machine 102 under the suite root, where the device's logs appear.
  static std::string PlotDir() { return dir_ + "/root/spool/102/PLOT"; }
  static std::set<std::string> PlotLogs() {
    std::set<std::string> logs;
    std::error_code ec;
    // The error_code form yields an empty set instead of throwing when the folder does not exist
    // yet.
    for (const auto& entry : std::filesystem::directory_iterator(PlotDir(), ec)) logs.insert(entry.path().string());
    return logs;
  }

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
    // rfind(x, 0) == 0 is a starts-with test: it only looks for a match at position 0.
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
  // Worked numbers: the 400 by 300 drawing at scale 0.5 is 200 by 150. Turned 90 degrees from
  // origin (300, 100), it covers x 150..300 and y 100..300, the corners the pen and the monitor
  // points visit.
  for (const char* line : {"21307=300.000\n", "21308=100.000\n", "21309=90.00000\n", "21310=0.500000\n",
                           "23205=150.000\n", "23206=100.000\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;

  const std::string after = ReadAll(frame);
  ASSERT_EQ(after.size(), 2 * kRecord);
  // The method int16 at 1355 is followed by five doubles, 8 bytes apart from 1720: origin x,
  // origin y, angle and the two scales.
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
  // As a reviewer reads the first sheet back.
  const progrun::Outcome shown = Run("vekframe", {"show", frame});
  ASSERT_EQ(shown.code, 0) << shown.err;
  // The text before "sheet 2:" is what vekframe show prints for the first sheet.
  const std::string first = shown.out.substr(0, shown.out.find("sheet 2:"));
  for (const char* line : {", method 3,", "\n  origin 300 100\n", "\n  angle 90\n", "\n  scales 0.5 0.5\n",
                           "\n  committed = working\n"})
    EXPECT_NE(first.find(line), std::string::npos) << line << shown.out;

  // The pen went round the frame's corners between switching on and off,
  // and the test job named its files, which are gone.
  std::string manual, job;
  // Only logs that did not exist before this run count. The one starting with MANUAL is the manual
  // session; any other new log is the job log. Carriage returns are removed so the lines compare.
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
  // Appending "SWITCH 1\n" closes the block after SWITCH 0, so everything to the end is collected.
  // Only "END MANUAL" may follow the switch-off, which shows the session ended once.
  EXPECT_EQ(LinesBetween(manual + "SWITCH 1\n", "SWITCH 0", "SWITCH 1"), (std::vector<std::string>{"END MANUAL"}));
  EXPECT_NE(job.find("PRINTSHEET " + dir_ + "/SAMPLE.PST\n"), std::string::npos) << job;
  EXPECT_NE(job.find("DRAWING " + dir_ + "/SAMPLE.T01\n"), std::string::npos) << job;
  EXPECT_NE(job.find(".IDL"), std::string::npos) << job;
  EXPECT_NE(job.find("\nEND"), std::string::npos) << job;
  for (const char* ext : {".T01", ".PST", ".IDL"}) EXPECT_FALSE(std::filesystem::exists(dir_ + "/SAMPLE" + ext)) << ext;

  TestPng image;
  ASSERT_TRUE(ReadTestPng(png, &image, TestPngRows::Rgb));
  // Without VEK_SCREEN, the screen is 1280 by 1024.
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 1024);
  auto pixel = [&](long x, long y) {
    // The rows are RGB, so pixel x starts at byte 3x of its row.
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The fitted frame passes each of its corners: within one pixel of it the
  // monitor's black ground gives way.
  for (const char* corner : {"300:100", "300:300", "150:300", "150:100"}) {
    // The output reads "monpoint=X:Y=px,py". Each corner passes if any pixel of the 3 by 3 window
    // around it, clipped to the image, is not black.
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
  // 17 is the length of "monpoint=700:500=": 9 + 7 + 1.
  ASSERT_EQ(std::sscanf(run.out.c_str() + empty + 17, "%ld,%ld", &ex, &ey), 2);
  EXPECT_EQ(pixel(ex, ey), (std::array<int, 3>{0, 0, 0}));
  // The origin field shows its value in dark text.
  const size_t at = run.out.find("place=20001=");
  ASSERT_NE(at, std::string::npos);
  long l = 0, t = 0, r = 0, b = 0;
  // 12 is the length of "place=20001=". The rectangle is inset 2 pixels to skip the field's
  // border, and more than 20 pixels must have all three channels below 80.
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
  // The first snapshot takes the whole screen; "20000:" takes only the main dialog. Ending with
  // cancel gives exit 0.
  ASSERT_EQ(Tool(Frame("SMALL.WF"), "snapshot=" + png + ";snapshot=20000:" + dialog + ";cancel").code, 0);
  TestPng image, part;
  ASSERT_TRUE(ReadTestPng(png, &image, TestPngRows::Rgb));
  EXPECT_EQ(image.width, 1024);
  EXPECT_EQ(image.height, 768);
  // The dialog lies inside the host: its picture is no larger than what is
  // left of the screen beside the monitor.
  ASSERT_TRUE(ReadTestPng(dialog, &part, TestPngRows::Rgb));
  // Worked numbers: the dialog may be at most 1024 − 720 = 304 wide and 768 − 200 = 568 high.
  EXPECT_LE(part.width, 1024 - 720);
  EXPECT_LE(part.height, 768 - 200);
}

TEST_F(PSetIntegration, ACalibrationEndsTheToolWithItsShearedMatrix) {
  psetcases::ACalibrationEndsTheToolWithItsShearedMatrix(*this);
}

TEST_F(PSetIntegration, ADeclinedCalibrationStoresNothing) { psetcases::ADeclinedCalibrationStoresNothing(*this); }

TEST_F(PSetIntegration, TheAngleCorrectionKeepsTheSheetsScales) { psetcases::TheAngleCorrectionKeepsTheScales(*this); }

TEST_F(PSetIntegration, TheArbitraryTwoPointFitInBothSystems) {
  psetcases::TheDrawingSystemFitTakesTypedAndReadPoints(*this);
  psetcases::PickedSheetPointsShowTheirSystemsDecimals(*this);
}

TEST_F(PSetIntegration, TheMainDialogTakesFieldsAsTheOperatorLeavesThem) {
  psetcases::MainDialogFieldsKeepTheirRules(*this);
}

TEST_F(PSetIntegration, EnterMovesThroughTheFieldsAndRoundAgain) { psetcases::EnterGoesRoundTheFields(*this); }

TEST_F(PSetIntegration, TheFrameTwoPointFitWaitsForAllFourCorners) {
  psetcases::TheFrameTwoPointFitWaitsForAllFourCorners(*this);
}

TEST_F(PSetIntegration, RefusalsSayWhyAndChangeNothing) {
  const std::string drawing = dir_ + "/SAMPLE.DRW";
  psetcases::SheetsOfSomeSubKindsTakeNoCalibration(*this);
  struct Case {
    const char* script;
    std::string box;
  };
  // Each script must show its box or log line, exit 1 through OK, and leave the method int16 at 0,
  // the value in the fresh F0.WF copy. The status=7 case is logged as not found, just as state 4
  // is.
  const Case cases[] = {
      {"click=20007;ok", U8(u8"測量図面以外は実行できません")},
      {"click=20006;digitize=10:10;digitize=10:10;click=1;wait=20006;ok",
       U8(u8"同一点が入力されている為、計算できません")},
      {"type=20001:-0.5;type=20002:0;click=20019;click=23201;click=2;wait=20019;ok",
       U8(u8"装置有効作画範囲を越えています")},
      {"click=20021;status=4;status=5;click=2;wait=20021;ok", "VekDlg_Conform NotFound state=4"},
      {"click=20021;status=7;click=2;wait=20021;ok", "VekDlg_Conform NotFound state=7"},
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
  // This one-sheet frame is made with set 2824=1, so the pen test meets the raster-pen refusal.
  ASSERT_EQ(Run("vekframe", {"new", raster, "102", drawing, "--set", "2824=1"}).code, 0);
  const progrun::Outcome pens = Tool(raster, "click=20021;wait=20021;ok");
  EXPECT_EQ(pens.code, 1);
  EXPECT_NE(pens.err.find(U8(u8"ﾗｽﾀ装置専用拡張VEKﾍﾟﾝが設定されている為、この機能は使えません")), std::string::npos)
      << pens.err;
}

TEST_F(PSetIntegration, TheFigureCheckListsWhatCrossesTheDevicesEdge) {
  psetcases::TheFigureCheckListsWhatCrossesTheDevicesEdge(*this);
}

TEST_F(PSetIntegration, ThePreviousPlacementIsOneWholeRecord) {
  psetcases::ThePreviousPlacementIsOneWholeRecord(*this);
}

TEST_F(PSetIntegration, ChoosingAnotherSheetMarksItsFrameAsCurrent) {
  psetcases::ChoosingAnotherSheetMarksItsFrameAsCurrent(*this);
}

TEST_F(PSetIntegration, EveryRecordGetsTheWorkFieldReset) { psetcases::EveryRecordGetsTheWorkFieldReset(*this); }

TEST_F(PSetIntegration, ACalibrationWithoutAPlacementIsRefusedBeforeAnythingIsStored) {
  psetcases::ACalibrationWithoutAPlacementIsRefused(*this);
}

TEST_F(PSetIntegration, TheFrameCheckNeedsTheDevice) {
  // Machine 101 prints through a printer: no device main program answers.
  const std::string frame = dir_ + "/OFFLINE.WF";
  // The OFFLINE.WF frame is made for machine 101, not 102.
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
  // An unknown argument gives exit 2 and names itself on stderr. --help gives exit 0, with output
  // starting with the usage line.
  const progrun::Outcome bad = Run("vekpset", {"--frob"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("vekpset: unknown argument '--frob'"), std::string::npos);
  const progrun::Outcome help = Run("vekpset", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: vekpset", 0), 0u);
}

}  // namespace
