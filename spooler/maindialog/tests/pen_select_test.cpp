// The pen selection dialog 190, answered through the dialog hook: from the
// main dialog's manual start (117 checked) and on its own.
#include <functional>

#include "platform/user/input.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {

// Sets how the test answers the dialog.
void Drive(std::function<void(HWND)> drive) { spooltest::DriveDialog("VEKﾍﾟﾝ選択印刷", std::move(drive)); }

// Pens 1..3 of a record in use (pen 2 already printed), ballpoint-like pens.
void GivePens(VekSheetRecord* record, uint8_t pen_mode = 0) {
  // Pens are numbered from 1, and holder_pen is set to the pen's own number, so the list's item
  // data read back by SelectedPens comes out as 1, 2 and 3.
  for (int n = 1; n <= 3; ++n) {
    VekPenAttrRow* row = VekPrn_PenRow(&record->print, n);
    row->holder_kind = 1;
    row->thickness = 3;
    row->colour = 1;
    row->holder_pen = static_cast<int16_t>(n);
  }
  // pens_printed[0] is a bit set indexed by pen number, so 1 << 2 marks pen 2 and bit 0 stays
  // unused. With all three pens printed it is 2 | 4 | 8 = 14.
  record->print.pens_printed[0] = 1 << 2;
  record->print.block.tail.pen_mode = pen_mode;
}

std::vector<int> SelectedPens(HWND dialog) {
  std::vector<int> pens;
  HWND list = GetDlgItem(dialog, kPenList);
  // A line counts as selected only when LB_GETSEL is above 0, so a negative LB_ERR is not counted.
  for (int line = 0; line < SendMessageA(list, LB_GETCOUNT, 0, 0); ++line)
    if (SendMessageA(list, LB_GETSEL, line, 0) > 0)
      pens.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, line, 0)));
  return pens;
}

class PenSelect : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
  }
  // Clearing the driver first means a later dialog cannot call a lambda that captured this test's
  // locals by reference.
  void TearDown() override {
    spooltest::DriveDialog(nullptr, nullptr);
    SpoolDialog::TearDown();
  }
  // A waiting job of `sheets` drawings with pens, 117 checked.
  void QueueWithPens(int sheets) {
    SetMode(2);
    PostJob("PENS", sheets);
    // Pumping lets the posted job be processed, so its sheet records exist before GivePens writes
    // into them.
    Ui_Pump();
    for (int i = 0; i < sheets; ++i) GivePens(VekQueue_SheetRecord(1, i));
    CheckDlgButton(dialog_, kSpoolPenCheck, BST_CHECKED);
  }
};

TEST_F(PenSelect, PreselectsThePensNotYetPrinted) {
  struct Case {
    uint8_t pen_mode;
    uint8_t printed;
    std::vector<int> selected;
  } cases[] = {
      {0, 1 << 2, {1, 3}},                      // pen 2 printed
      {1, 1 << 2, {1}},                         // pen mode 1: the first only
      {0, (1 << 1) | (1 << 2) | (1 << 3), {1, 2, 3}},  // all printed: every line
      {1, (1 << 1) | (1 << 2) | (1 << 3), {1}},        // all printed, mode 1: the first line
  };
  for (const Case& c : cases) {
    VekSheetRecord record{};
    record.device = VekSpool_Ctx().def;
    GivePens(&record, c.pen_mode);
    // This overrides the 1 << 2 that GivePens set, so each case's printed bits alone decide the
    // preselection.
    record.print.pens_printed[0] = c.printed;
    std::vector<int> seen;
    int lines = 0;
    // The driver runs while dialog 190 is open. It records the selection and the line count, then
    // cancels, which is why VekSpool_PenSelect must return 2 below.
    Drive([&](HWND dialog) {
      seen = SelectedPens(dialog);
      lines = static_cast<int>(SendDlgItemMessageA(dialog, kPenList, LB_GETCOUNT, 0, 0));
      Ui_ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(VekSpool_PenSelect(dialog_, &record, nullptr), 2);
    EXPECT_EQ(lines, 3);  // pens without a holder pen are not listed
    EXPECT_EQ(seen, c.selected) << int(c.pen_mode) << " " << int(c.printed);
    EXPECT_EQ(+record.print.pen_select_mode, 0);  // cancelled: nothing to print
  }
}

TEST_F(PenSelect, ChosenPensAreMarkedAndPrinted) {
  QueueWithPens(1);
  Drive([](HWND dialog) {
    HWND list = GetDlgItem(dialog, kPenList);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, 2);  // pen 3 only
    Ui_ClickItem(dialog, IDOK);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  WaitIdle();
  EXPECT_NE(Log().find("DRVVK.EXE|"), std::string::npos);
  const VekPrintCondition& print = VekQueue_SheetRecord(1, 0)->print;
  EXPECT_EQ(print.pen_select_mode, 1);
  EXPECT_EQ(print.pen_select_values[0], 2);
  // Choosing only pen 3 gives use bits 1 << 3 = 8. The printed set grows from 4 to 4 | 8 = 12.
  EXPECT_EQ(print.pen_use_bits[0], 1 << 3);
  EXPECT_EQ(print.pens_printed[0], (1 << 2) | (1 << 3));
}

TEST_F(PenSelect, SecondSheetChosenLeavesTheFirstUnprintedAndStartsNothing) {
  QueueWithPens(2);
  std::vector<std::string> entries;
  Drive([&](HWND dialog) {
    HWND sheets = GetDlgItem(dialog, kPenSheetList);
    for (int i = 0; i < SendMessageA(sheets, CB_GETCOUNT, 0, 0); ++i) {
      char text[80] = "";
      SendMessageA(sheets, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    // Entry 0 stands for the whole layout, so index 2 is the second sheet. Only that record is
    // expected to get pen_select_mode 1.
    Ui_SelectItem(sheets, 2);
    Ui_ClickItem(dialog, IDOK);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  Ui_Pump();
  EXPECT_EQ(entries, (std::vector<std::string>{"PENS(ﾏﾙﾁ配置全体)", "PENS", "PENS"}));
  EXPECT_EQ(Log(), "");
  EXPECT_FALSE(VekSpool_Ctx().dispatched);
  EXPECT_EQ(VekQueue_SheetRecord(1, 0)->print.pen_select_mode, 0);
  EXPECT_EQ(VekQueue_SheetRecord(1, 1)->print.pen_select_mode, 1);
  // No pen was touched in the list, so the use bits are the preselection of the unprinted pens 1
  // and 3: 2 | 8 = 10.
  EXPECT_EQ(VekQueue_SheetRecord(1, 1)->print.pen_use_bits[0], (1 << 1) | (1 << 3));
}

TEST_F(PenSelect, WholeLayoutAndOnePenReachEverySheet) {
  QueueWithPens(3);
  Drive([](HWND dialog) {
    CheckDlgButton(dialog, kPenOnePen, BST_CHECKED);
    SendDlgItemMessageA(dialog, kPenList, LB_SETSEL, FALSE, -1);  // ignored with one pen
    Ui_ClickItem(dialog, IDOK);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  WaitIdle();
  EXPECT_NE(Log().find("  > ALLCOUNT = 3\n"), std::string::npos) << Log();
  for (int sheet = 0; sheet < 3; ++sheet) {
    const VekPrintCondition& print = VekQueue_SheetRecord(1, sheet)->print;
    // Every sheet, not only the first, must carry the same mode and values, because the
    // whole-layout entry is left chosen.
    EXPECT_EQ(print.pen_select_mode, 2) << sheet;
    EXPECT_EQ(std::vector<int>(print.pen_select_values, print.pen_select_values + 4),
              (std::vector<int>{1, 1, 4, 2}));
    EXPECT_EQ(print.pens_printed[0], 1 << 2);  // one pen marks nothing printed
  }
}

TEST_F(PenSelect, CopyDataPressesSetAndPrint) {
  VekSheetRecord record{};
  record.device = VekSpool_Ctx().def;
  GivePens(&record);
  Drive([](HWND dialog) {
    uint8_t bytes[9] = {0, 0, 0, 0, 0, 0, 2, 0, 3};
    COPYDATASTRUCT other{7, sizeof bytes, bytes};
    SendMessageA(dialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other));  // another kind: nothing
    // The first message may already have closed the dialog. Returning here keeps the second send
    // off a destroyed window.
    if (!IsWindow(dialog)) return;
    COPYDATASTRUCT press{1, sizeof bytes, bytes};
    SendMessageA(dialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&press));
  });
  // A press that sets and prints returns 1, unlike the 2 of a cancel.
  EXPECT_EQ(VekSpool_PenSelect(dialog_, &record, nullptr), 1);
  EXPECT_EQ(+record.print.pen_select_mode, 1);
  EXPECT_EQ(+record.print.pen_use_bits[0], (1 << 1) | (1 << 3));
}

TEST_F(PenSelect, LineFormsFollowTheDeviceKind) {
  VekSheetRecord record{};
  GivePens(&record);
  VekPenAttrRow* row = VekPrn_PenRow(&record.print, 1);
  row->holder_kind = 9;        // a pencil: its lead hardness shows
  row->group_colour_4 = 4;     // ＨＢ
  struct Case {
    int device_class;
    int n;
    const char* prefix;
  } cases[] = {
      {1, 1, "1  (未印刷  ) - ("},
      {1, 2, "2  (印刷済み) - ("},
      {2, 3, "3  (未印刷  ) - (0.18 )(黒  )"},
      {6, 3, " 3 - *************"},
  };
  for (const Case& c : cases) {
    // One record serves every case; only device_class changes between them. The line is written
    // within sizeof line bytes.
    record.device.common.device_class = static_cast<uint8_t>(c.device_class);
    char line[128];
    VekSpool_PenLine(&record, c.n, line, sizeof line);
    // rfind(prefix, 0) can match only at position 0, so this is a starts-with check.
    EXPECT_EQ(std::string(line).rfind(c.prefix, 0), 0u) << line;
    if (c.device_class == 1 && c.n == 1) {
      EXPECT_NE(std::string(line).find(")(ＨＢ)("), std::string::npos) << line;
    }
    if (c.device_class == 1 && c.n == 2) {
      EXPECT_NE(std::string(line).find(")( -  )("), std::string::npos) << line;
    }
  }
}

}  // namespace
