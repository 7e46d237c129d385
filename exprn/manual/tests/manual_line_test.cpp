// The line dialog opened by the panel in the test process, on a sheet
// without a drawing, against a scripted device.
#include "exprn/manual/manual_line.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exprn/manual/manual_session.h"
#include "exprn/manual/tests/manual_dialog_fixture.h"
#include "toolframe/dlg_template.h"

using namespace manualtest;

namespace {

class ManualLineDialog : public ManualDialogTest {
 protected:
  HWND OpenOn(int sheet) { return ManualDialogTest::OpenOn(sheet, kExPrnButtonLine); }
  // Start and end typed field by field, as the operator would.
  void TypeLine(HWND dialog, const char* x1, const char* y1, const char* x2, const char* y2) {
    Type(dialog, 16106, x1);
    Type(dialog, 16107, y1);
    Type(dialog, 16108, x2);
    Type(dialog, 16109, y2);
  }
};

const std::vector<Step>& kOneLine = kOneElement;

// A sheet without a drawing: sheet and device coordinates coincide, the
// line chains on from its end, and the tool's record stays as it was.
TEST_F(ManualLineDialog, ASheetWithoutDrawingDrawsInItsOwnCopy) {
  FakeDevMain devmain(exprntest::kMid, Device());
  const VekSheetRecord before = sheets_[1];
  HWND dialog = OpenOn(1);
  ASSERT_NE(dialog, 0u);
  TypeLine(dialog, "10", "20", "30.5", "40");
  ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
  Ui_Pump();
  EXPECT_EQ(Operation(devmain), kOneLine);
  DevOrder element;
  ASSERT_TRUE(FindElement(devmain, &element));
  const ManualElement sent = SentElement(element);
  EXPECT_EQ(sent.kind, kManualLine);
  EXPECT_EQ(sent.layer, kManualDrawnLayer);
  EXPECT_EQ(sent.attribute, 0);  // no drawing, no attribute
  EXPECT_EQ(sent.v[0], 10);
  EXPECT_EQ(sent.v[1], 20);
  EXPECT_EQ(sent.v[2], 30.5);
  EXPECT_EQ(sent.v[3], 40);
  // The session's print sheet: identity placement, the line's kind byte.
  ASSERT_TRUE(opened_ok_);
  Mtx identity;
  Mtx_Identity(&identity);
  EXPECT_EQ(std::memcmp(opened_.transform, &identity, sizeof identity), 0);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&opened_)[kManualKindAt], 1);
  EXPECT_EQ(opened_.mirror, 1);
  // The end became the start; the end fields wait for the next point.
  EXPECT_EQ(Field(dialog, 16106), "30.5000");
  EXPECT_EQ(Field(dialog, 16107), "40.0000");
  EXPECT_EQ(Field(dialog, 16108), "");
  EXPECT_EQ(Field(dialog, 16109), "");
  EXPECT_EQ(std::memcmp(&before, &sheets_[1], sizeof before), 0);
  EXPECT_TRUE(exprntest::Boxes().empty());

  // A second 開始 without an end point.
  ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
  Ui_Pump();
  EXPECT_EQ(exprntest::Boxes(), std::vector<std::string>{"未設定項目があります"});
  EXPECT_EQ(Operation(devmain).size(), kOneLine.size());

  ASSERT_TRUE(Ui_ClickItem(dialog, IDCANCEL));
  Ui_Pump();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
}

// A refused element keeps the points and says so; the next start is not
// moved on to an end the device never drew.
TEST_F(ManualLineDialog, ARefusedLineKeepsItsPoints) {
  FakeDevMain devmain(exprntest::kMid, Device({{{kDevOrderManual, kDevManualPen}, 1}}));
  HWND dialog = OpenOn(1);
  ASSERT_NE(dialog, 0u);
  TypeLine(dialog, "10", "20", "30", "40");
  ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
  Ui_Pump();
  EXPECT_EQ(Operation(devmain), (std::vector<Step>{{4, -1}, {5, 50}, {5, 1}, {5, 50}, {6, -1}}));
  EXPECT_EQ(exprntest::Boxes(), std::vector<std::string>{"装置が描画指令を受け付けませんでした"});
  EXPECT_EQ(Field(dialog, 16106), "10.0000");
  EXPECT_EQ(Field(dialog, 16108), "30.0000");
}

// Typed numbers: empty, unreadable and not finite keep the value; a leading
// number is taken.
TEST_F(ManualLineDialog, TypedCoordinatesKeepTheOldValueWhenUnreadable) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(1);
  ASSERT_NE(dialog, 0u);
  Type(dialog, 16106, "12.5");
  Type(dialog, 16107, "");
  for (const char* text : {"", "abc", "nan", "inf", "1e999"}) {
    ASSERT_TRUE(Ui_ClickItem(dialog, 16106));
    SetDlgItemTextA(dialog, 16106, text);
    Type(dialog, 16107, "");
    EXPECT_EQ(Field(dialog, 16106), "12.5000") << text;
  }
  Type(dialog, 16106, "7mm");
  Type(dialog, 16107, "");
  EXPECT_EQ(Field(dialog, 16106), "7.0000");
}

// Focusing a coordinate field starts a reading, leaving it ends it.
TEST_F(ManualLineDialog, CoordinateFieldsStartAndEndReadings) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(1);
  ASSERT_NE(dialog, 0u);
  const size_t opening = devmain.Seen().size();
  EXPECT_EQ(opening, 2u);  // the device test: a reading begun and ended
  Type(dialog, 16106, "1");
  Type(dialog, 16107, "2");
  auto seen = devmain.Seen();
  std::vector<int> kinds;
  for (size_t i = opening; i < seen.size(); ++i) kinds.push_back(seen[i].head.kind);
  EXPECT_EQ(kinds, (std::vector<int>{2, 3, 2}));
}

TEST_F(ManualLineDialog, ANullRecordEndsTheDialogAndSendsNothing) {
  FakeDevMain devmain(exprntest::kMid, Device());
  OpenWindow();
  ManualDlg_RegisterTemplates();
  HWND dialog = Dlg_CreateFromTemplate(0, kManualLineTemplate, Panel(), ManualLine, 0);
  ASSERT_NE(dialog, 0u);
  Ui_Pump();
  EXPECT_TRUE(devmain.Seen().empty());
  DestroyWindow(dialog);
}

// A sheet with a drawing, placed with offset (100, 50), 30 degrees and
// scale 2: the monitor drawing is opened through the real manager, and a
// point read from the device and a typed one reach the device unchanged.
class ManualLineOnDrawing : public ManualDrawingTest {};

TEST_F(ManualLineOnDrawing, ADevicePointAndATypedPointGoOutAsTheyMap) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(Ui_ClickItem(dialog, 16106));
  Ui_Pump();
  // The digitiser reports the device point of sheet point (10.123456, 20).
  const auto start = OnDevice(10.123456, 20);
  DevStatusMsg read{};
  read.kind = kDevStatusKind;
  read.state = kDevStateRead;
  read.code = kDevCodeCoordinate;
  read.read_x = start.first;
  read.read_y = start.second;
  const size_t before = devmain.Seen().size();
  ASSERT_TRUE(devmain.SendStatus(read));
  Ui_PumpUntil([](void* d) { return GetFocus() == GetDlgItem(*static_cast<HWND*>(d), 16108); }, &dialog, 5000);
  EXPECT_EQ(Field(dialog, 16106), "10.1235");
  EXPECT_EQ(Field(dialog, 16107), "20.0000");
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 16108));
  // Every point read is followed by the request for the next.
  auto seen = devmain.Seen();
  ASSERT_GT(seen.size(), before);
  EXPECT_EQ(seen[before].head.kind, kDevOrderCoordNext);

  Type(dialog, 16108, "30");
  Type(dialog, 16109, "40");
  ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
  Ui_Pump();
  EXPECT_EQ(Operation(devmain), kOneLine);
  DevOrder element;
  ASSERT_TRUE(FindElement(devmain, &element));
  const ManualElement sent = SentElement(element);
  const auto end = OnDevice(30, 40);
  EXPECT_NEAR(sent.v[0], start.first, 1e-9);
  EXPECT_NEAR(sent.v[1], start.second, 1e-9);
  EXPECT_NEAR(sent.v[2], end.first, 1e-9);
  EXPECT_NEAR(sent.v[3], end.second, 1e-9);
  EXPECT_GT(sent.attribute, 0);  // registered in the monitor drawing
  ASSERT_TRUE(opened_ok_);
  EXPECT_EQ(std::memcmp(opened_.transform, &placement_, sizeof placement_), 0);
  EXPECT_TRUE(exprntest::Boxes().empty());
  ASSERT_TRUE(Ui_ClickItem(dialog, IDCANCEL));
  Ui_Pump();
}

}  // namespace
