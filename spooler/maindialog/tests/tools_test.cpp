// The settings tools as the operator starts them: which end reads the frame
// file back, which program runs, and a second launch while one runs.
#include <cstdio>

#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/wait_until.h"
#include "spooler/down_level.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {

class SpoolTools : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    for (const char* program : {"VEKPEN.EXE", "VEKPENWD.EXE", "VEKPENOF.EXE"})
      VekSpool_SetProgram(program, "spooltest-prog");
    SetMode(2);
    PostJob("TOOL");
    Ui_Pump();
    ASSERT_EQ(VekQueue_Count(), 1);
  }
  void TearDown() override {
    unsetenv("SPOOLTEST_SLEEP_MS");
    for (const char* program : {"VEKPEN.EXE", "VEKPENWD.EXE", "VEKPENOF.EXE"})
      VekSpool_SetProgram(program, nullptr);
    SpoolDialog::TearDown();
  }

  // The frame file the running tool was given (root-relative native path).
  std::string FramePath() const {
    for (const std::string& name : FilesIn("/tmp/101"))
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".WF") == 0) return root_.dir() + "/tmp/101/" + name;
    return "";
  }
  // Renames the first record inside the frame, as a tool that changed it.
  void ChangeFrame() {
    std::string path = FramePath();
    ASSERT_FALSE(path.empty());
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    VekSheetRecord record;
    ASSERT_EQ(std::fread(&record, sizeof record, 1, file), 1u);
    VekSheet_SetSheetName(&record, "CHANGED");
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(&record, sizeof record, 1, file);
    std::fclose(file);
  }
  std::string HeadName() const {
    char name[40] = "";
    VekSheet_SheetName(VekQueue_SheetRecord(1, 0), name, sizeof name);
    return name;
  }
  void Launch(int button) {
    if (button == kToolPenOffset)  // machine 11's system menu entry
      VekSpool_LaunchTool(dialog_, kToolPenOffset);
    else
      SendMessageA(dialog_, WM_COMMAND, button, 0);
  }
  static bool ToolDone(void*) { return !VekSpool_Ctx().tool_running; }
  static std::string DrawingBytes(const char* path) {
    std::string bytes;
    if (FILE* file = crt_fopen(path, "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
      std::fclose(file);
    }
    return bytes;
  }
};

TEST_F(SpoolTools, TheExitCodeDecidesWhetherTheFrameIsReadBack) {
  // The dialog's own tools read back unless the tool said "no change" (0)
  // or did not start (-1); the launchers' tools only after exit 0.
  struct Case {
    int button;
    const char* program;
    const char* exit_code;  // null: the program is missing
    bool read_back;
  } cases[] = {
      {kSpoolPaperTool, "VEKPSET.EXE", "0", false},  {kSpoolPaperTool, "VEKPSET.EXE", "1", true},
      {kSpoolPaperTool, "VEKPSET.EXE", nullptr, false}, {kToolPenOffset, "VEKPENOF.EXE", "1", true},
      {kSpoolHardware, "VEKHARD.EXE", "0", true},    {kSpoolHardware, "VEKHARD.EXE", "1", false},
      {kSpoolPenGroup, "VEKPEN.EXE", "0", true},     {kSpoolPenGroup, "VEKPEN.EXE", "1", false},
      {kSpoolPenGroup, "VEKPEN.EXE", nullptr, false},
      {kSpoolSpecial, "VEKEXPRN.EXE", "0", false},    {kSpoolSpecial, "VEKEXPRN.EXE", "1", true},
  };
  setenv("SPOOLTEST_SLEEP_MS", "300", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " exit " + (c.exit_code ? c.exit_code : "missing"));
    VekSheet_SetSheetName(VekQueue_SheetRecord(1, 0), "TOOL");
    std::filesystem::remove(log_);
    if (c.exit_code) setenv("SPOOLTEST_EXIT", c.exit_code, 1);
    VekSpool_SetProgram(c.program, c.exit_code ? "spooltest-prog" : "no-such-program");
    Launch(c.button);
    ASSERT_TRUE(VekSpool_Ctx().tool_running);
    // A program that does not start may have taken its frame away already.
    if (c.exit_code) ChangeFrame();
    ASSERT_TRUE(Ui_PumpUntil(ToolDone, nullptr, 10000));
    EXPECT_EQ(HeadName(), c.read_back ? "CHANGED" : "TOOL");
    if (c.exit_code) {
      EXPECT_EQ(Log().find(std::string(c.program) + "|C:\\tmp\\101\\"), 0u) << Log();
    }
    // No frame file is left behind either way; the controls are back.
    EXPECT_TRUE(FilesIn("/tmp/101").empty());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList)));
    VekSpool_SetProgram(c.program, "spooltest-prog");
  }
}

// Each tool ends with its own code: 31 the paper orientation tool, 32 the
// special printing tool, 33 the paper settings tool, and of the launchers'
// tools 34 the pen-group tool and 35 the hardware tool. The code is taken off
// the queue before the dialog sees it, then handed on, which ends the tool.
TEST_F(SpoolTools, EachToolPostsItsOwnEndCode) {
  const struct {
    int button;
    const char* program;
    int end_code;
  } cases[] = {{kSpoolPaperTool, "VEKPSET.EXE", 31},
               {kSpoolSpecial, "VEKEXPRN.EXE", 32},
               {kSpoolPaper, "VEKYOSHI.EXE", 33},
               {kSpoolPenGroup, "VEKPEN.EXE", 34},
               {kSpoolHardware, "VEKHARD.EXE", 35}};
  setenv("SPOOLTEST_EXIT", "0", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    std::filesystem::remove(log_);
    VekSpool_SetProgram(c.program, "spooltest-prog");
    Launch(c.button);
    ASSERT_TRUE(VekSpool_Ctx().tool_running);
    MSG end{};
    ASSERT_TRUE(testwait::Until(
        [&] { return PeekMessageA(&end, dialog_, kSpoolMsgToolEnd, kSpoolMsgToolEnd, PM_REMOVE) != FALSE; }, 10000));
    EXPECT_EQ(end.lParam, c.end_code);
    EXPECT_EQ(Log().find(std::string(c.program) + "|C:\\tmp\\101\\"), 0u) << Log();
    EXPECT_TRUE(VekSpool_Ctx().tool_running);  // nothing ends the tool but its code
    DispatchMessageA(&end);
    EXPECT_FALSE(VekSpool_Ctx().tool_running);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList)));
    VekSpool_SetProgram(c.program, nullptr);
  }
}

TEST_F(SpoolTools, ASecondLaunchWhileAToolRunsEndsAtOnceAndChangesNothing) {
  setenv("SPOOLTEST_SLEEP_MS", "1500", 1);
  Launch(kSpoolHardware);
  ASSERT_TRUE(VekSpool_Ctx().tool_running);
  ChangeFrame();
  // The buttons are disabled; a click that arrives all the same.
  Launch(kSpoolHardware);
  Launch(kSpoolPenGroup);
  Ui_PumpUntil([](void*) { return false; }, nullptr, 300);
  // The running tool still owns the frame and the lock: nothing read back.
  EXPECT_TRUE(VekSpool_Ctx().tool_running);
  EXPECT_EQ(HeadName(), "TOOL");
  EXPECT_FALSE(FramePath().empty());
  ASSERT_TRUE(Ui_PumpUntil(ToolDone, nullptr, 10000));
  EXPECT_EQ(HeadName(), "CHANGED");
  // One program ran.
  std::string log = Log();
  EXPECT_EQ(log.find("VEKHARD.EXE|"), 0u) << log;
  EXPECT_EQ(log.find("VEKHARD.EXE|", 1), std::string::npos) << log;
  EXPECT_EQ(log.find("VEKPEN"), std::string::npos) << log;
}

// A job that arrives while a tool runs joins the list, but the controls stay
// disabled until the tool's end: into an empty list (the head's lines and
// all buttons) and behind a waiting head (the list's own buttons). The
// frame read back lands on the job it was made of: the blank record of an
// empty list is no job's, and the job that arrived keeps its own records.
TEST_F(SpoolTools, AJobArrivingWhileAToolRunsChangesNothingUnderTheFrame) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty list" : "behind the head");
    if (empty) {
      ASSERT_EQ(VekQueue_Delete(1), 1);
    }
    Ui_Pump();
    const int before = VekQueue_Count();
    setenv("SPOOLTEST_SLEEP_MS", "1500", 1);
    setenv("SPOOLTEST_EXIT", "1", 1);  // the tool changed the frame
    VekSpool_SetProgram("VEKEXPRN.EXE", "spooltest-prog");
    Launch(kSpoolSpecial);
    ASSERT_TRUE(VekSpool_Ctx().tool_running);
    ChangeFrame();
    PostJob("LATE");
    Ui_PumpUntil([](void*) { return false; }, nullptr, 300);
    ASSERT_TRUE(VekSpool_Ctx().tool_running);
    EXPECT_EQ(VekQueue_Count(), before + 1);
    for (const int id : {kSpoolList, kSpoolMove, kSpoolStart, kSpoolSpecial})
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, id))) << id;
    ASSERT_TRUE(Ui_PumpUntil(ToolDone, nullptr, 10000));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolStart)));
    EXPECT_EQ(HeadName(), empty ? "LATE" : "CHANGED");
    char late[40] = "", drawing[MAX_PATH] = "";
    VekSheet_SheetName(VekQueue_SheetRecord(VekQueue_Count(), 0), late, sizeof late);
    VekSheet_DrawingPath(VekQueue_SheetRecord(VekQueue_Count(), 0), drawing, sizeof drawing);
    EXPECT_STREQ(late, "LATE");
    EXPECT_NE(drawing[0], 0);
    VekSpool_SetProgram("VEKEXPRN.EXE", nullptr);
  }
}

TEST_F(SpoolTools, ThePenGroupToolFollowsThePenRasterAnswerAndTheDrawingsPens) {
  // PENRAST 1 with the pens taken from the drawing: the line-width tool.
  struct Case {
    int pen_rast;
    int pens_from_drawing;
    const char* program;
  } cases[] = {{1, 1, "VEKPENWD.EXE"}, {1, 0, "VEKPEN.EXE"}, {2, 1, "VEKPEN.EXE"}, {0, 1, "VEKPEN.EXE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pen_rast) + "/" + std::to_string(c.pens_from_drawing));
    DevInfRow row{};
    row.mid = kMid;
    row.penrast = c.pen_rast;
    row.ui = "";
    row.printer = "";
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), &row, 1), 1);
    VekQueue_SheetRecord(1, 0)->print.pens_from_drawing = static_cast<uint8_t>(c.pens_from_drawing);
    std::filesystem::remove(log_);
    Launch(kSpoolPenGroup);
    ASSERT_TRUE(Ui_PumpUntil(ToolDone, nullptr, 10000));
    std::string log = Log();
    EXPECT_EQ(log.find(std::string(c.program) + "|C:\\tmp\\101\\"), 0u) << log;
    EXPECT_NE(log.find("|1|/Hp:"), std::string::npos) << log;
    EXPECT_NE(log.find("|/Ho:0\n"), std::string::npos) << log;
  }
}

// Sheets with their own print conditions (".PSH" beside each drawing) on a
// machine that is no pen plotter: the pen tool for print-condition files,
// handed the list of those files, which goes with the frame at the end.
TEST_F(SpoolTools, PrintConditionSheetsGetThePenToolForTheirList) {
  struct Case {
    const char* what;
    int device_class;
    int kinds[2];
    bool psh[2];
    bool list;
  } cases[] = {
      {"kinds 2 and 3, both files", 2, {2, 3}, {true, true}, true},
      {"second file missing", 2, {2, 3}, {true, false}, false},
      {"second sheet a drawing of ours", 2, {2, 0}, {true, true}, false},
      {"pen plotter", 1, {2, 3}, {true, true}, false},
  };
  // A two-sheet job in place of the fixture's one-sheet job.
  ASSERT_EQ(VekQueue_Delete(1), 1);
  PostJob("TWO", 2);
  Ui_Pump();
  ASSERT_EQ(VekQueue_Count(), 1);
  setenv("SPOOLTEST_SLEEP_MS", "400", 1);
  VekSpool_SetProgram("VEKPENAU.EXE", "spooltest-prog");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VekSpool_Ctx().def.common.device_class = static_cast<uint8_t>(c.device_class);
    std::string psh[2];
    for (int i = 0; i < 2; ++i) {
      VekSheetRecord* record = VekQueue_SheetRecord(1, i);
      ASSERT_NE(record, nullptr);
      record->print.block.tail.source_kind = static_cast<uint16_t>(c.kinds[i]);
      char drawing[MAX_PATH] = "";
      VekSheet_DrawingPath(record, drawing, sizeof drawing);
      psh[i] = drawing;
      psh[i] = psh[i].substr(0, psh[i].rfind('.')) + ".PSH";
      if (c.psh[i]) {
        FILE* file = crt_fopen(psh[i].c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
      } else {
        crt_remove(psh[i].c_str());
      }
    }
    std::filesystem::remove(log_);
    Launch(kSpoolPenGroup);
    // While the tool runs: the frame and, for the list road, the list.
    std::string list_text;
    for (const std::string& name : FilesIn("/tmp/101")) {
      std::string text = progrun::ReadFile(root_.dir() + "/tmp/101/" + name);
      if (text.rfind("[CALL]", 0) == 0) list_text = text;
    }
    ASSERT_TRUE(Ui_PumpUntil(ToolDone, nullptr, 10000));
    const std::string log = Log();
    const std::string first_line = log.substr(0, log.find('\n'));
    if (!c.list) {
      EXPECT_EQ(first_line.find("VEKPEN.EXE|C:\\tmp\\101\\"), 0u) << log;
      EXPECT_EQ(first_line.find("/P2:"), std::string::npos) << log;
      EXPECT_EQ(list_text, "");
      continue;
    }
    EXPECT_EQ(first_line.find("VEKPENAU.EXE|C:\\tmp\\101\\"), 0u) << log;
    const size_t p2 = first_line.find("|/Ho:0|/P2:C:\\tmp\\101\\");
    ASSERT_NE(p2, std::string::npos) << log;
    const std::string list = first_line.substr(p2 + std::strlen("|/Ho:0|/P2:"));
    char value[MAX_PATH] = "";
    ASSERT_FALSE(list_text.empty());
    // The list was read while the tool ran; it is gone with the frame now.
    EXPECT_TRUE(FilesIn("/tmp/101").empty());
    std::ofstream(root_.dir() + "/tmp/101/again.ini", std::ios::binary) << list_text;
    for (int i = 0; i < 2; ++i) {
      GetPrivateProfileString("CALL", ("PSH_" + std::to_string(i + 1)).c_str(), "", value, sizeof value,
                              "C:\\tmp\\101\\again.ini");
      EXPECT_EQ(std::string(value), psh[i]);
    }
    GetPrivateProfileString("CALL", "PSH_3", "none", value, sizeof value, "C:\\tmp\\101\\again.ini");
    EXPECT_EQ(std::string(value), "none");
    std::filesystem::remove(root_.dir() + "/tmp/101/again.ini");
  }
  VekSpool_SetProgram("VEKPENAU.EXE", nullptr);
}

// A STEP drawing, or one whose pens come from the drawing, is brought down
// by the converter before the pen tool sees it; its failure still runs the
// tool. Sheets made from other formats are not converted.
TEST_F(SpoolTools, ThePenToolGetsStepAndDrawingPenSheetsBroughtDownFirst) {
  struct Case {
    const char* what;
    int source_kind;
    int pens_from_drawing;
    bool step;
    bool converted;
  } cases[] = {
      {"pens from the drawing", 0, 1, false, true},
      {"STEP drawing", 0, 0, true, true},
      {"neither", 0, 0, false, false},
      {"a DXF sheet with pens from the drawing", 2, 1, true, false},
  };
  VekDbmk_SetProgramForTests("spooltest-prog");
  VekSheetRecord* record = VekQueue_SheetRecord(1, 0);
  char drawing[MAX_PATH] = "";
  VekSheet_DrawingPath(record, drawing, sizeof drawing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record->print.block.tail.source_kind = static_cast<uint16_t>(c.source_kind);
    record->print.pens_from_drawing = static_cast<uint8_t>(c.pens_from_drawing);
    // A drawing header whose extension level says STEP, or nothing.
    std::string head(2048, '\0');
    if (c.step) head.replace(386, 5, "\x04STEP");
    FILE* file = crt_fopen(drawing, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(head.data(), 1, head.size(), file);
    std::fclose(file);
    std::filesystem::remove(log_);
    Launch(kSpoolPenGroup);
    ASSERT_TRUE(Ui_PumpUntil(ToolDone, nullptr, 10000));
    const std::string log = Log();
    const size_t convert = log.find("VEKDBMK.EXE|C:\\tmp\\0\\");
    const size_t tool = log.find("VEKPEN.EXE|C:\\tmp\\101\\");
    ASSERT_NE(tool, std::string::npos) << log;
    if (!c.converted) {
      EXPECT_EQ(convert, std::string::npos) << log;
      continue;
    }
    // Level 0, the parameter file, "/D0"; then the tool.
    ASSERT_EQ(convert, 0u) << log;
    EXPECT_LT(convert, tool);
    EXPECT_NE(log.find("|0|C:\\tmp\\0\\"), std::string::npos) << log;
    EXPECT_NE(log.find("|/D0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  > DownLevel 1\n"), std::string::npos) << log;
    // The converter wrote no target: the drawing stays as it was.
    EXPECT_EQ(DrawingBytes(drawing), head);
    EXPECT_TRUE(FilesIn("/tmp/0").empty());
  }
  VekDbmk_SetProgramForTests(nullptr);
}

}  // namespace
