// The settings tools as the operator starts them: which end reads the frame
// file back, which program runs, and a second launch while one runs.
#include <cstdio>

#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/crt.h"
#include "spooler/main/tests/dialog_fixture.h"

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
    if (button == kToolPenOffset)
      SendMessageA(dialog_, WM_SYSCOMMAND, 0x85, 0);
    else
      SendMessageA(dialog_, WM_COMMAND, button, 0);
  }
  static bool ToolDone(void*) { return !VekSpool_Ctx().tool_running; }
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

}  // namespace
