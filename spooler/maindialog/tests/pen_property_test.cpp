// The pen property file (".PPP") of a job across prints: sheets that carry
// their own pen settings (".PSH") get it made again for every print, so a
// change of those settings while the job waits reaches the next print.

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/pshpen/q2aprnsh.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::Boxes;
using spooltest::SpoolDialog;

namespace {

class PenProperties : public SpoolDialog {
 protected:
  std::string Native(const std::string& suite_path) const {
    std::string path = suite_path.substr(3);  // "C:\"
    for (char& c : path)
      if (c == '\\') c = '/';
    return root_.dir() + "/" + path;
  }
  // The head's drawing: one line of pen 3. Its ".PSH" gives pen 3 `red`.
  std::string HeadWithPenSettings(int multi_sheet_kind, int red) {
    VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
    EXPECT_NE(head, nullptr);
    if (!head) return "";
    head->print.block.tail.source_kind = static_cast<uint16_t>(multi_sheet_kind);
    char path[96] = "";
    VekSheet_DrawingPath(head, path, sizeof path);
    const std::string drawing = Native(path);
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 3, 1, nullptr);
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 0, line).F64(0).F64(0).F64(10).F64(10).Bytes());
    std::string error;
    EXPECT_TRUE(DrawDb_Save(drawing, d, &error)) << error;
    SetPenSettings(red);
    return drawing;
  }
  void SetPenSettings(int red) {
    VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
    char path[96] = "";
    VekSheet_DrawingPath(head, path, sizeof path);
    const std::string psh = Native(path).substr(0, Native(path).rfind('.')) + ".PSH";
    EXPECT_EQ(Q2PrnSht_SetPshDWGPen_pen(psh.c_str(), 3, red, 0, 0, 0.5), 1);
  }
  // The red of the first element in the head's ".PPP"; -1 without one.
  int PppRed() const {
    VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
    char path[96] = "";
    VekSheet_DrawingPath(head, path, sizeof path);
    const std::string ppp = Native(path).substr(0, Native(path).rfind('.')) + ".PPP";
    std::string bytes = progrun::ReadFile(ppp);
    return bytes.size() >= 8 ? static_cast<unsigned char>(bytes[0]) : -1;
  }
  static int HeadBit() { return VekQueue_SheetRecord(1, 0)->print.file_flags & kVekFileFlagPenProperties; }
  // A manual start; true when the bit was set for the program it started.
  bool PrintOnce() {
    SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
    const bool set_while_printing = HeadBit() != 0;
    WaitIdle();
    return set_while_printing;
  }
};

TEST_F(PenProperties, OwnPenSettingsAreReadAgainForEveryPrint) {
  struct Case {
    int multi_sheet_kind;
    bool made_again;  // the second print takes the changed settings
  } cases[] = {{2, true}, {3, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multi_sheet_kind);
    SetMode(2);  // the job stays at the head after each print
    PostJob("PENS");
    Ui_Pump();
    HeadWithPenSettings(c.multi_sheet_kind, 10);
    EXPECT_TRUE(PrintOnce());
    EXPECT_EQ(PppRed(), 10);
    EXPECT_EQ(HeadBit() == 0, c.made_again);
    SetPenSettings(200);
    EXPECT_TRUE(PrintOnce());
    EXPECT_EQ(PppRed(), c.made_again ? 200 : 10);
    // The save file holds what the list holds.
    ASSERT_EQ(VekQueue_Count(), 1);
    SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
    EXPECT_EQ(VekQueue_Count(), 0);
  }
  for (const std::string& box : Boxes()) EXPECT_EQ(box, "印刷を終了します");
}

TEST_F(PenProperties, AFailedPrintAlsoForgetsThePenFile) {
  setenv("SPOOLTEST_EXIT", "1", 1);
  SetMode(2);
  PostJob("FAILS");
  Ui_Pump();
  HeadWithPenSettings(2, 10);
  EXPECT_TRUE(PrintOnce());
  ASSERT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(HeadBit(), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "出力できませんでした");
}

}  // namespace
