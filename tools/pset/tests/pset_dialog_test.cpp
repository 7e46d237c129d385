// vekpset run in this process: the tool's own road over frame files made
// here, the manager's request handler served in-process, a scripted device
// main program, and the dialogs driven by control ids through the tool's
// script runner. What the records, the orders and the boxes say afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/tests/dbsv_connections_host.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "spooler/vekframe/frame_tool.h"
#include "tools/devlink/dev_records.h"
#include "tools/devlink/testing/fake_dev_main.h"
#include "tools/frame/frame_file.h"
#include "tools/pset/pset.h"
#include "tools/pset/tests/pset_cases.h"
#include "tools/toolscript/toolscript.h"

extern char** environ;

namespace {

using psetcases::At;
using psetcases::ReadAll;
using psetcases::U8;

constexpr int kMid = 102;

class PSetDialog : public ::testing::Test, public psetcases::Bench {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the Xs in place, so the pattern has to be a writable array and not a string
    // literal; the folder name it returns is copied into dir_.
    char pattern[] = "/tmp/vekpset-unit-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    // The script and message-box variables are cleared here, so a value left in the calling shell
    // cannot drive the dialogs; each Tool call sets its own script.
    setenv("VEK_PRESENT", "off", 1);
    unsetenv("VEK_TOOLSCRIPT");
    unsetenv("VEK_MSGBOX");
    // vekroot runs as a separate program with this process's environment, so it sees the run
    // folder set above. VEK_ROOT is set only once it succeeds, and Kernel_ConfigReload comes after
    // that so the kernel in this process reads the new root.
    const progrun::Outcome init = progrun::Run("vekroot", {"init", dir_ + "/root"}, dir_, environ);
    ASSERT_EQ(init.code, 0) << init.err;
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    Kernel_ConfigReload();
    std::string error;
    // Every sheet the fixture makes later points at dir_/SAMPLE.DRW, a 400 by 300 drawing.
    ASSERT_TRUE(FrameTool_WriteDrawing(dir_, "SAMPLE", 400, 300, &error)) << error;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    // The error_code overload reports a failed removal through ignored instead of throwing at the
    // end of the suite.
    std::filesystem::remove_all(dir_, ignored);
  }
  // Each test gets its own manager host and device program. That means device_->Seen() holds only
  // the orders of the current test.
  void SetUp() override {
    manager_ = std::make_unique<DbsvConnectionsHost>();
    ASSERT_TRUE(manager_->ok());
    // The device main program takes every order.
    device_ = std::make_unique<FakeDevMain>(kMid, FakeDevMain::Answer(0));
    ASSERT_TRUE(device_->Serving());
  }
  void TearDown() override {
    // The device is released before the manager, the reverse of the order SetUp makes them. The
    // runner reset and the unset variable keep a script from a failed test out of the next one.
    device_.reset();
    manager_.reset();
    ToolScript_Reset();
    unsetenv("VEK_TOOLSCRIPT");
  }

  // Sheets made as the spooler makes them for the sample drawing.
  std::string Frame(const std::string& name, const std::vector<std::string>& sets = {}, int drawing_kind = -1,
                    bool one_sheet = false) override {
    // Each set text is parsed and applied to every record. A parse failure is only an EXPECT, so
    // the file is still written without that set.
    FrameToolSheetOptions options;
    options.drawing_kind = drawing_kind;
    for (const std::string& text : sets) {
      FrameToolSet set;
      EXPECT_TRUE(FrameTool_ParseSet(text, &set)) << text;
      options.sets.push_back(set);
    }
    // Two identical records are made unless one_sheet is given, which matches the two-sheet frame
    // the integration suite copies from F0.WF.
    std::vector<VekSheetRecord> records(one_sheet ? 1 : 2);
    for (VekSheetRecord& record : records) {
      std::string error;
      EXPECT_TRUE(FrameTool_MakeRecord(kMid, dir_ + "/SAMPLE.DRW", options, &record, &error)) << error;
    }
    const std::string path = dir_ + "/" + name;
    // FrameExeFile_Write is expected to return 1, the record file's success value as these tests
    // use it.
    EXPECT_EQ(FrameExeFile_Write(path.c_str(), records.data(), int(records.size())), 1);
    return path;
  }
  progrun::Outcome Tool(const std::string& frame, const std::string& script) override {
    // These are the same arguments the integration suite passes to the spawned vekpset: the frame
    // file, "1" and "/Hp:0".
    return Main({frame, "1", "/Hp:0"}, script);
  }
  std::string Dir() const override { return dir_; }

  // The program's road in this process, its output taken.
  static progrun::Outcome Main(std::vector<std::string> args, const std::string& script) {
    // An empty script leaves the runner unset, so Main({}, "") runs the tool with no script and no
    // frame.
    if (script.empty())
      unsetenv("VEK_TOOLSCRIPT");
    else
      setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    // The program name becomes argv[0] and is counted in argc. For example, Main({}, "") passes
    // argc 1.
    args.insert(args.begin(), "vekpset");
    std::vector<char*> argv;
    // Since C++17, data() on a non-const string gives the char* that argv needs.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    progrun::Outcome outcome;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    outcome.code = VekPSet_Main(int(args.size()), argv.data());
    // Output still held in stdio buffers is flushed first, so it lands in the captured text before
    // the capture is taken.
    std::fflush(stdout);
    std::fflush(stderr);
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    // The reset also happens here, not only in TearDown, because a single test calls Main several
    // times and each run needs a fresh runner.
    unsetenv("VEK_TOOLSCRIPT");
    ToolScript_Reset();
    return outcome;
  }

  static std::string dir_;
  std::unique_ptr<DbsvConnectionsHost> manager_;
  std::unique_ptr<FakeDevMain> device_;
};
// dir_ is static because SetUpTestSuite fills it once for every test in the suite.
std::string PSetDialog::dir_;

// Each shared case gets *this as its Bench, so it makes frames and runs the tool through the
// in-process hooks above.
TEST_F(PSetDialog, TheMainDialogsFieldsKeepTheirRules) { psetcases::MainDialogFieldsKeepTheirRules(*this); }
TEST_F(PSetDialog, EnterGoesRoundTheFiveFields) { psetcases::EnterGoesRoundTheFields(*this); }
TEST_F(PSetDialog, EveryRecordGetsTheWorkFieldReset) { psetcases::EveryRecordGetsTheWorkFieldReset(*this); }
TEST_F(PSetDialog, ThePreviousPlacementIsOneWholeRecord) { psetcases::ThePreviousPlacementIsOneWholeRecord(*this); }
TEST_F(PSetDialog, TheFrameTwoPointFitWaitsForAllFourCorners) {
  psetcases::TheFrameTwoPointFitWaitsForAllFourCorners(*this);
}
TEST_F(PSetDialog, ACalibrationEndsTheToolWithItsShearedMatrixAndKeepsIt) {
  psetcases::ACalibrationEndsTheToolWithItsShearedMatrix(*this);
}
TEST_F(PSetDialog, ChoosingAnotherSheetMarksItsFrameAsCurrent) {
  psetcases::ChoosingAnotherSheetMarksItsFrameAsCurrent(*this);
}
TEST_F(PSetDialog, ADeclinedCalibrationStoresNothing) { psetcases::ADeclinedCalibrationStoresNothing(*this); }
TEST_F(PSetDialog, ACalibrationWithoutAPlacementIsRefused) { psetcases::ACalibrationWithoutAPlacementIsRefused(*this); }
TEST_F(PSetDialog, TheAngleCorrectionKeepsTheScales) { psetcases::TheAngleCorrectionKeepsTheScales(*this); }
TEST_F(PSetDialog, TheDrawingSystemFitTakesTypedAndReadPoints) {
  psetcases::TheDrawingSystemFitTakesTypedAndReadPoints(*this);
}
TEST_F(PSetDialog, PickedSheetPointsShowTheirSystemsDecimals) {
  psetcases::PickedSheetPointsShowTheirSystemsDecimals(*this);
}

// The survey fit converts the typed sheet points through the drawing's own
// survey system before it fits, and picked points back. Here survey
// (2000, 3000) is drawing (0, 0), 1000 drawing millimetres a metre: the
// drawing points (0, 0) and (100, 0), typed as survey points against the
// device points (50, 50) and (50, 150), fit at 90 degrees and scale 1 from
// (50, 50).
TEST_F(PSetDialog, TheSurveyFitConvertsItsSheetPointsThroughTheDrawing) {
  // The sample drawing is copied with a survey system added and saved under another name, so
  // SAMPLE.DRW stays as it was for the other tests.
  const std::string drawing = dir_ + "/SURVEY.DRW";
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(dir_ + "/SAMPLE.DRW", &d, &error)) << error;
  const double system[9] = {0, 0, 1000, 1000, 0, 1, 1, 2000, 3000};
  ASSERT_TRUE(DrawDb_PutCoord(&d, 6, "SURVEY", 0, 0, system));
  ASSERT_TRUE(DrawDb_Save(drawing, d, &error)) << error;
  FrameToolSheetOptions options;
  // One record of drawing kind 2 is made for the survey drawing. The survey fit runs on this
  // sheet, but SheetsThatCannotBeFittedSoSay shows it refused on a default sheet.
  options.drawing_kind = 2;
  VekSheetRecord record;
  ASSERT_TRUE(FrameTool_MakeRecord(kMid, drawing, options, &record, &error)) << error;
  const std::string frame = dir_ + "/SURVEYFIT.WF";
  ASSERT_EQ(FrameExeFile_Write(frame.c_str(), &record, 1), 1);

  // Worked example: the survey points typed are (2000, 3000) and (2000.1, 3000). Against survey
  // (2000, 3000) as drawing (0, 0), the 0.1 metre step times 1000 gives drawing (100, 0). The
  // device points are (50, 50) and (50, 150). The step (100, 0) becomes (0, 100): a quarter turn,
  // a length ratio of 100/100 = 1, and an origin at (50, 50).
  const progrun::Outcome run =
      Tool(frame, "click=20007;type=21401:50;type=21402:50;type=21403:50;type=21404:150;type=21405:2000;"
                  "type=21406:3000;type=21407:2000.1;type=21408:3000;click=21401;show=21411;show=21412;show=21413;"
                  "show=21414;click=1;wait=20007;ok");
  // The run ends with OK, so the exit code is 1.
  ASSERT_EQ(run.code, 1) << run.err;
  // Each field prints with its own number of decimals: three for the origin, five for the angle
  // and six for the scale.
  EXPECT_NE(run.out.find("21411=50.000\n21412=50.000\n21413=90.00000\n21414=1.000000\n"), std::string::npos)
      << run.out;
  // The expected values are 4 in the method place, origin (50, 50), angle π/2 and both scales 1.
  // The integration suite checks the same pattern byte by byte.
  psetcases::ExpectPlacement(ReadAll(frame), 4, 50, 50, M_PI / 2, 1, 1);

  // A point picked on the drawing goes the other way: the border's corner
  // near (0.5, 0.5), snapped, shows as survey (2000, 3000).
  const progrun::Outcome picked =
      Tool(frame, "click=20007;click=21409;click=21405;mon=0.5:0.5;show=21405;show=21406;click=2;wait=20007;cancel");
  EXPECT_EQ(picked.code, 0) << picked.err;
  EXPECT_NE(picked.out.find("21405=2000.0000\n21406=3000.0000\n"), std::string::npos) << picked.out;
}

// A calibration saved as the previous placement and recalled on another
// frame keeps its sheared matrix and says so, through the monitor's redraws
// and OK.
TEST_F(PSetDialog, ARecalledCalibrationKeepsItsShearedMatrix) {
  const std::string calibrated = Frame("CALIBSAVE.WF");
  // A calibration from three digitized points, with its message box answered ok, stores the
  // previous placement in Mtx(); the int16 at 1355 then reads 6.
  ASSERT_EQ(Tool(calibrated, "click=20010;digitize=300:50;digitize=100:50;digitize=250:200;msgbox=ok;click=1").code, 1);
  const std::string saved = ReadAll(Mtx());
  ASSERT_EQ(At<int16_t>(saved, 1355), 6);
  const std::string frame = Frame("CALIBRECALL.WF");
  // Click 20022 recalls that saved placement onto a different frame file. Field 20017 must then
  // show the marker text for a sheared matrix.
  const progrun::Outcome run = Tool(frame, "click=20022;show=20017;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find(U8(u8"20017=＜斜交＞\n")), std::string::npos) << run.out;
  const std::string after = ReadAll(frame);
  // The 128 bytes from 1763 (the matrix, as the integration suite's comment places it) are copied
  // across unchanged.
  EXPECT_EQ(after.substr(1763, 128), saved.substr(1763, 128));
  EXPECT_EQ(At<int16_t>(after, 1355), 6);
  psetcases::ExpectCommitted(after);
}

TEST_F(PSetDialog, TheFigureCheckListsWhatCrossesTheDevicesEdge) {
  psetcases::TheFigureCheckListsWhatCrossesTheDevicesEdge(*this);
}

TEST_F(PSetDialog, SheetsThatCannotBeFittedSoSay) {
  psetcases::SheetsOfSomeSubKindsTakeNoCalibration(*this);
  // The survey fit on a drawing sheet: its box, and no dialog opens.
  const progrun::Outcome survey = Tool(Frame("SURVEY0.WF"), "click=20007;click=21405;ok");
  EXPECT_EQ(survey.code, 0);
  EXPECT_NE(survey.err.find(U8(u8"測量図面以外は実行できません")), std::string::npos) << survey.err;
  EXPECT_NE(survey.err.find("toolscript: step 2 'click=21405'"), std::string::npos) << survey.err;
  // Coinciding points: their box, and nothing fitted.
  const std::string same = Frame("SAME.WF");
  const std::string before = ReadAll(same);
  // Both digitized points are identical. OK still gives exit 1, as the plain "ok" run in the
  // exit-code test also shows, but the method, the 40 bytes from 1720 and the matrix stay as they
  // were.
  const progrun::Outcome run = Tool(same, "click=20006;digitize=10:10;digitize=10:10;click=1;wait=20006;ok");
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find(U8(u8"同一点が入力されている為、計算できません")), std::string::npos) << run.err;
  EXPECT_EQ(At<int16_t>(ReadAll(same), 1355), At<int16_t>(before, 1355));
  EXPECT_EQ(ReadAll(same).substr(1720, 40), before.substr(1720, 40));
  EXPECT_EQ(ReadAll(same).substr(1763, 128), before.substr(1763, 128));
}

TEST_F(PSetDialog, TheExitCodeSaysWhetherTheRecordsChanged) {
  // OK gives 1. Cancel, close, no arguments and a missing frame file all give 0, and a missing
  // file is named on stderr.
  EXPECT_EQ(Tool(Frame("E1.WF"), "ok").code, 1);
  EXPECT_EQ(Tool(Frame("E2.WF"), "cancel").code, 0);
  EXPECT_EQ(Tool(Frame("E3.WF"), "close").code, 0);
  EXPECT_EQ(Main({}, "").code, 0);
  const progrun::Outcome missing = Main({dir_ + "/NONE.WF"}, "");
  EXPECT_EQ(missing.code, 0);
  EXPECT_NE(missing.err.find("NONE.WF"), std::string::npos) << missing.err;
}

// The manual orders the device got, one line each: "OPEN", "SWITCH n",
// "MOVE x y", "CLOSE".
std::vector<std::string> ManualOrders(FakeDevMain& device) {
  std::vector<std::string> lines;
  for (const DevOrder& order : device.Seen()) {
    // Begin and end are order kinds of their own, so they are matched before the manual-only
    // filter below.
    if (order.head.kind == kDevOrderManualBegin) lines.push_back("OPEN");
    if (order.head.kind == kDevOrderManualEnd) lines.push_back("CLOSE");
    if (order.head.kind != kDevOrderManual) continue;
    if (order.manual.sub_command == kDevManualLimitSwitch)
      lines.push_back("SWITCH " + std::to_string(order.manual.argument[0]));
    if (order.manual.sub_command == kDevManualMove) {
      double x = 0, y = 0;
      std::memcpy(&x, order.bytes + 1026, 8);
      std::memcpy(&y, order.bytes + 1034, 8);
      char text[64];
      std::snprintf(text, sizeof text, "MOVE %.3f %.3f", x, y);
      lines.push_back(text);
    }
  }
  return lines;
}

TEST_F(PSetDialog, TheFrameCheckMovesThePenRoundTheCornersAndEndsOnce) {
  // The fit from (300,100) and (150,300) frames the box x 150..300, y 100..300. Each Enter steps
  // the pen one corner: (300,100), (300,300), (150,300), (150,100), and the fourth Enter returns
  // to (300,100), which the fields then show. All of this happens between one switch on and off,
  // with one CLOSE.
  const progrun::Outcome run = Tool(Frame("CORNERS.WF"), "click=20006;digitize=300:100;digitize=150:300;click=1;click=20019;"
                                                "click=23201;key=enter;key=enter;key=enter;key=enter;show=23205;"
                                                "show=23206;click=2;wait=20019;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("23205=300.000\n23206=100.000\n"), std::string::npos) << run.out;
  EXPECT_EQ(ManualOrders(*device_),
            (std::vector<std::string>{"OPEN", "SWITCH 1", "MOVE 300.000 100.000", "MOVE 300.000 300.000",
                                      "MOVE 150.000 300.000", "MOVE 150.000 100.000", "MOVE 300.000 100.000",
                                      "SWITCH 0", "CLOSE"}));
}

TEST_F(PSetDialog, TheFrameCheckWarnsOnlyBeyondTheValidArea) {
  struct Case {
    const char* x;
    bool warned;
  } cases[] = {{"-0.5", true}, {"0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The typed fields 20001 and 20002 set the origin. x = -0.5 lies beyond the valid area and
    // gets the warning; x = 0, exactly on its edge, does not.
    const progrun::Outcome run = Tool(Frame("EDGE.WF"), std::string("type=20001:") + c.x +
                                                   ";type=20002:0;click=20019;click=23201;click=2;wait=20019;ok");
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.err.find(U8(u8"装置有効作画範囲を越えています")) != std::string::npos, c.warned) << run.err;
  }
}

TEST_F(PSetDialog, TheFrameCheckNeedsTheDevice) {
  // No device main program serves machine 102.
  device_.reset();
  const progrun::Outcome run = Tool(Frame("OFFLINE.WF"), "click=20019;click=2;wait=20019;ok");
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find(U8(u8"ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません")), std::string::npos) << run.err;
}

TEST_F(PSetDialog, ThePenTestFollowsItsJobsStatus) {
  // State 4 is no state of the job; state 5 keeps it waiting; state 3 ends
  // it and its three files go.
  const progrun::Outcome run = Tool(Frame("PENS.WF"), "click=20021;click=1;status=4;status=5;status=3;wait=20021;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  // State 4 is logged as not found. No line may mention state=5, so a waiting state is never
  // reported as an error.
  EXPECT_NE(run.err.find("VekDlg_Conform NotFound state=4"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("state=5"), std::string::npos) << run.err;
  std::string sheet, drawing;
  // The paths come from the last print-job order. They name the files made beside the drawing with
  // .PST and .T01 endings.
  for (const DevOrder& order : device_->Seen())
    if (order.head.kind == kDevOrderPrintJob) {
      sheet = order.print.sheet_path;
      drawing = order.print.drawing_path;
    }
  EXPECT_EQ(sheet, dir_ + "/SAMPLE.PST");
  EXPECT_EQ(drawing, dir_ + "/SAMPLE.T01");
  // Once state 3 ends the job, all three files are removed.
  for (const char* ext : {".T01", ".PST", ".IDL"}) EXPECT_FALSE(std::filesystem::exists(dir_ + "/SAMPLE" + ext)) << ext;

  // An id list that cannot be written sends no job: the box says so and
  // the files made for it go.
  std::filesystem::create_directory(dir_ + "/SAMPLE.IDL");
  // Orders are counted before the run, so only this run's orders are checked for a print job.
  const size_t orders = device_->Seen().size();
  const progrun::Outcome unsorted = Tool(Frame("PENS2.WF"), "click=20021;click=1;click=2;wait=20021;ok");
  // The directory is removed straight away so that later runs can write SAMPLE.IDL again.
  std::filesystem::remove(dir_ + "/SAMPLE.IDL");
  EXPECT_EQ(unsorted.code, 1) << unsorted.err;
  EXPECT_NE(unsorted.err.find(U8(u8"描画ペンテストのデータを作成できません")), std::string::npos) << unsorted.err;
  const std::vector<DevOrder> seen = device_->Seen();
  for (size_t i = orders; i < seen.size(); ++i) EXPECT_NE(seen[i].head.kind, kDevOrderPrintJob);
  for (const char* ext : {".T01", ".PST"}) EXPECT_FALSE(std::filesystem::exists(dir_ + "/SAMPLE" + ext)) << ext;

  // A sheet of the raster device's own pens takes no pen test.
  const progrun::Outcome raster = Tool(Frame("RASTER.WF", {"2824=1"}), "click=20021;wait=20021;ok");
  EXPECT_EQ(raster.code, 1);
  EXPECT_NE(raster.err.find(U8(u8"ﾗｽﾀ装置専用拡張VEKﾍﾟﾝが設定されている為、この機能は使えません")), std::string::npos)
      << raster.err;
}

}  // namespace
