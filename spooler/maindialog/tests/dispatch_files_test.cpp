// Documents through PRNQDML, and the files a device job's sheet leaves for
// the device main program.
#include <cstdio>

#include "spooler/dispatch/dispatch_files.h"
#include "spooler/sheetdefs/sheet_layout.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::Boxes;
using spooltest::SpoolDialog;

namespace {

class DispatchFiles : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    VekSpool_SetProgram("PRNQDML.EXE", "spooltest-prog");
  }
  void TearDown() override {
    VekSpool_SetProgram("PRNQDML.EXE", nullptr);
    VekSpool_Ctx().devmain_used = false;
    SpoolDialog::TearDown();
  }
  // Starts the waiting head by switching to continuous mode.
  void StartHead() {
    SetMode(3);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolModeList, CBN_SELCHANGE), 0);
  }
  std::string Native(const char* suite_path) const {
    std::string path = suite_path + 3;  // "C:\"
    for (char& c : path)
      if (c == '\\') c = '/';
    return root_.dir() + "/" + path;
  }
};

TEST_F(DispatchFiles, DocumentsGoToPrnqdmlUnderTheirKindsNameAndComeBack) {
  struct Case {
    int sub_kind;
    const char* ext;
    const char* converter;  // null: no DRVNAME line
  } cases[] = {{1, ".QDF", "DRVQDML1.EXE"}, {4, ".XLS", "OLECONV.EXE"}, {5, ".PDF", "PDFCONV.EXE"}, {6, ".TIF", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    std::filesystem::remove(log_);
    SetMode(2);
    PostJob("REPORT", 1, kVekSheetDocument);
    Ui_Pump();
    VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
    ASSERT_NE(head, nullptr);
    head->print.block.body.pages.document_sub_kind = static_cast<uint16_t>(c.sub_kind);
    char data[96] = "";
    VekSheet_DrawingPath(head, data, sizeof data);
    const std::string base = std::string(data).substr(0, std::string(data).rfind('.'));
    // A manual start: the job stays at the head after its end.
    SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
    WaitIdle();
    const std::string log = Log();
    EXPECT_EQ(log.find("PRNQDML.EXE|C:\\tmp\\101\\"), 0u) << log;
    EXPECT_NE(log.find("\n  > PSHEET C:\\tmp\\101\\"), std::string::npos) << log;
    EXPECT_EQ(log.find("PROPERTY "), std::string::npos) << log;
    EXPECT_EQ(log.find("DRVNAME") != std::string::npos, c.converter != nullptr) << log;
    if (c.converter) {
      EXPECT_NE(log.find(std::string("  > DRVNAME ") + c.converter + "\n"), std::string::npos);
    }
    EXPECT_NE(log.find("  > QDMLNAME " + base + c.ext + "\n"), std::string::npos) << log;
    // Renamed back; the engine's files are gone.
    EXPECT_TRUE(std::filesystem::exists(Native(data)));
    EXPECT_FALSE(std::filesystem::exists(Native((base + c.ext).c_str())));
    EXPECT_TRUE(FilesIn("/tmp/101").empty());
    SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
    EXPECT_EQ(VekQueue_Count(), 0);
  }
  for (const std::string& box : Boxes()) EXPECT_EQ(box, "印刷を終了します");
}

// The spooler ends while PRNQDML still reads a PDF: the list is saved
// naming the received file, which is still there, so the next start lists
// the job again. The engine's second name goes when the engine ends.
TEST_F(DispatchFiles, ADocumentWhoseEngineRunsAtTheShutDownComesBackAtTheNextStart) {
  SetMode(2);
  PostJob("REPORT", 1, kVekSheetDocument);
  Ui_Pump();
  VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
  ASSERT_NE(head, nullptr);
  head->print.block.body.pages.document_sub_kind = 5;  // PDF
  char data[96] = "";
  VekSheet_DrawingPath(head, data, sizeof data);
  std::ofstream(Native(data), std::ios::binary) << "%PDF-1.4 received";
  std::string pdf = Native((std::string(data).substr(0, std::string(data).rfind('.')) + ".PDF").c_str());
  setenv("SPOOLTEST_SLEEP_MS_PRNQDML", "1500", 1);
  setenv("SPOOLTEST_EXIT_PRNQDML", "1", 1);
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  ASSERT_TRUE(
      Ui_PumpUntil([](void* p) { return std::filesystem::exists(*static_cast<std::string*>(p)); }, &pdf, 10000));
  // The engine reads its name while the received one stays.
  EXPECT_EQ(progrun::ReadFile(pdf), "%PDF-1.4 received");
  EXPECT_TRUE(std::filesystem::exists(Native(data)));

  EXPECT_EQ(VekSpool_Shutdown(), 1);
  VekSpool_Ctx().shutting_down = false;
  ASSERT_EQ(VekSpool_QueueRestore(), 1);
  ASSERT_EQ(VekQueue_Count(), 1);
  char restored[96] = "";
  VekSheet_DrawingPath(VekQueue_SheetRecord(1, 0), restored, sizeof restored);
  EXPECT_EQ(progrun::ReadFile(Native(restored)), "%PDF-1.4 received");

  WaitIdle();
  unsetenv("SPOOLTEST_SLEEP_MS_PRNQDML");
  unsetenv("SPOOLTEST_EXIT_PRNQDML");
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(progrun::ReadFile(Native(restored)), "%PDF-1.4 received");
}

TEST_F(DispatchFiles, ADocumentOfNoKnownKindIsNotPrinted) {
  SetMode(2);
  PostJob("UNKNOWN", 1, kVekSheetDocument);
  Ui_Pump();
  VekQueue_SheetRecord(1, 0)->print.block.body.pages.document_sub_kind = 7;
  StartHead();
  WaitIdle();
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "計算書/ﾃｷｽﾄ印刷に失敗しました[UNKNOWN]");
  EXPECT_EQ(VekQueue_Count(), 1);
  EXPECT_TRUE(FilesIn("/tmp/101").empty());
}

// The end of a sheet deletes the machine's device information and band
// files in the common temporary folder, and no other machine's.
TEST_F(DispatchFiles, ASheetsEndDeletesItsMachinesDeviceFilesOnly) {
  const std::string folder = root_.dir() + "/tmp/0/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"101.HDS", "101.BI", "102.HDS", "102.BI"}) std::ofstream(folder + name) << "x";
  ImagePrintFinish(dialog_, nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder + "101.HDS"));
  EXPECT_FALSE(std::filesystem::exists(folder + "101.BI"));
  EXPECT_TRUE(std::filesystem::exists(folder + "102.HDS"));
  EXPECT_TRUE(std::filesystem::exists(folder + "102.BI"));
  EXPECT_TRUE(Boxes().empty());
  // Nothing to delete: nothing said either.
  ImagePrintFinish(dialog_, nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DispatchFiles, ADeviceJobsFirstSheetWritesTheMultiSheetListAndTheEndClearsTheDeviceFile) {
  // No device main program serves the machine: the order fails after the
  // sheet's files were written, and the sheet ends as failed.
  VekSpool_Ctx().devmain_used = true;
  SetMode(2);
  PostJob("THREE", 3);
  Ui_Pump();
  VekSheetJob* job = VekQueue_JobSheets(1);
  ASSERT_EQ(job->Count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    VekPrintCondition& sheet = job->Sheet(i)->print;
    sheet.sheet_sub_kind = 6;
    sheet.mirror = 1;  // no mirrored copy: the order itself fails
    // Placement: unit matrix shifted by 10 mm per sheet in y.
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10.0 * static_cast<double>(i), 0, 1};
    std::memcpy(sheet.transform, matrix, sizeof matrix);
  }
  const double expected_y = std::max(VekPrn_PlacedMaxY(&job->Sheet(1)->print), VekPrn_PlacedMaxY(&job->Sheet(2)->print));
  StartHead();
  WaitIdle();
  std::string mls;
  {
    std::ifstream in(root_.dir() + "/tmp/0/101.MLS");
    std::getline(in, mls);
  }
  if (!mls.empty() && mls.back() == '\r') mls.pop_back();
  char expected[64];
  std::snprintf(expected, sizeof expected, "%lf", expected_y);
  EXPECT_EQ(mls, expected);
  EXPECT_FALSE(std::filesystem::exists(root_.dir() + "/tmp/0/101.HDS"));
  // Kept at the head (the machine sits on no port here).
  EXPECT_EQ(VekQueue_Count(), 1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "出力できませんでした");
}

}  // namespace
