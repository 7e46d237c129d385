// The frame file rewritten after a confirmed joining: only the joining's
// fields of the joined sheet differ from the file as read, and the first
// sheet keeps the name it was read with while the panel shows its label.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "exprn/app/exprn_run.h"
#include "exprn/app/info_file.h"
#include "exprn/join/long_join.h"
#include "exprn/join/tests/join_dialog_fixture.h"

using namespace jointest;

namespace {

// Bytes reads the whole file in binary, so the file before and after can be compared byte for
// byte.
class LongJoinRewrite : public JoinDialogTest {
 protected:
  std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(LongJoinRewrite, OnlyTheJoinedSheetsFieldsChangeAndTheFirstNameStaysAsRead) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  // Three copies of the fixture's sheet are written back to back as raw records. They differ only
  // in the first one's drawing path and name and the third one's name, and each has its link
  // cleared.
  VekSheetRecord records[3] = {sheet_, sheet_, sheet_};
  VekSheet_SetDrawingPath(&records[0], "C:\\exprn\\GONE.DRW");
  VekSheet_SetSheetName(&records[0], "FIRST");
  VekSheet_SetSheetName(&records[2], "THIRD");
  for (VekSheetRecord& r : records) VekSheet_ClearLink(&r);
  const std::string path = dir_ + "/exprn/FRAME.INF";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(records), sizeof records);
  }
  const std::string before = Bytes(path);

  VekSheetRecord* head = nullptr;
  int count = 0;
  // The first record is stored with the name FIRST, yet what it shows after reading is
  // kInfoFileNoSheetLabel.
  ASSERT_EQ(VekExPrn_Init(path.c_str(), &head, &count), 0);
  ASSERT_EQ(count, 3);
  char shown[64] = {};
  VekSheet_SheetName(head, shown, sizeof shown);
  EXPECT_STREQ(shown, kInfoFileNoSheetLabel);

  window_ = std::make_unique<VekFrameExPrnWindow>(head, count);
  ShowWindow(window_->GetHwnd(), SW_SHOW);
  Ui_Pump();
  // Choosing item 1 in the sheet combo joins the second record, which is the only one later
  // allowed to differ.
  ASSERT_TRUE(Ui_SelectItem(GetDlgItem(window_->SheetList(), kExPrnSheetCombo), 1));
  Ui_Pump();
  ASSERT_TRUE(Ui_ClickItem(window_->Panel(), kExPrnButtonLongSheet));
  Ui_Pump();
  HWND dialog = VekExPrn_OpenFunctionDialog();
  ASSERT_NE(dialog, 0u);
  // The marks typed are P at (100,200) and Q at (100,300). OK confirms them and flags the frame as
  // changed.
  Type(dialog, kJoinOriginX, "100");
  Type(dialog, kJoinOriginX + 1, "200");
  Type(dialog, kJoinDirectionX, "100");
  Type(dialog, kJoinDirectionX + 1, "300");
  Press(dialog, IDOK);
  ASSERT_EQ(VekExPrn_Changed(), 1);
  SendMessageA(window_->Panel(), WM_CLOSE, 0, 0);
  window_.reset();
  Ui_Pump();
  // Term with 1 writes the records back to the file and is expected to return 1.
  EXPECT_EQ(VekExPrn_Term(1, &head), 1);

  const std::string after = Bytes(path);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    // Each differing byte is mapped to its record and to its offset inside that record, then
    // checked against the same four spans the param test allows.
    const size_t record = i / sizeof(VekSheetRecord), at = i % sizeof(VekSheetRecord);
    const bool joining = (at >= 1185 && at < 1225) || (at >= 1227 && at < 1357) || (at >= 1720 && at < 1760) ||
                         (at >= 1763 && at < 1891);
    EXPECT_TRUE(record == 1 && joining) << "record " << record + 1 << " byte " << at;
  }
  // The 35 bytes from offset 81 of the first record must match the file as read, even though the
  // panel showed the label in their place.
  EXPECT_EQ(after.compare(81, 35, before, 81, 35), 0);
}

}  // namespace
