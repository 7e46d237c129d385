// The line dialog opened by the panel in the test process, on a sheet
// without a drawing, against a scripted device.
#include "exprn/manual/manual_line.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "exprn/manual/manual_session.h"
#include "exprn/manual/tests/manual_dialog_fixture.h"
#include "maker/drawdb/drawing.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/dbcal.h"
#include "toolframe/displaylist/mdb.h"
#include "toolframe/dlg_template.h"

using namespace manualtest;

namespace {

class ManualLineDialog : public ManualDialogTest {
 protected:
  HWND OpenOn(int sheet) { return ManualDialogTest::OpenOn(sheet, kExPrnButtonLine); }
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
  EXPECT_EQ(+sent.kind, kManualLine);
  EXPECT_EQ(+sent.layer, kManualDrawnLayer);
  EXPECT_EQ(+sent.attribute, 0);  // no drawing, no attribute
  EXPECT_EQ(+sent.v[0], 10);
  EXPECT_EQ(+sent.v[1], 20);
  EXPECT_EQ(+sent.v[2], 30.5);
  EXPECT_EQ(+sent.v[3], 40);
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
  const size_t before = devmain.Seen().size();
  ASSERT_TRUE(SendRead(devmain, start));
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
  EXPECT_NEAR(+sent.v[0], start.first, 1e-9);
  EXPECT_NEAR(+sent.v[1], start.second, 1e-9);
  EXPECT_NEAR(+sent.v[2], end.first, 1e-9);
  EXPECT_NEAR(+sent.v[3], end.second, 1e-9);
  EXPECT_GT(+sent.attribute, 0);  // registered in the monitor drawing
  ASSERT_TRUE(opened_ok_);
  EXPECT_EQ(std::memcmp(opened_.transform, &placement_, sizeof placement_), 0);
  EXPECT_TRUE(exprntest::Boxes().empty());
  ASSERT_TRUE(Ui_ClickItem(dialog, IDCANCEL));
  Ui_Pump();
}

// A device point goes where the focus is: the start fills it and moves on
// to the end, the end moves on to 開始, and with the focus elsewhere (the
// stocker list, after a coordinate field) it is ignored; every point read
// is followed by the request for the next.
TEST_F(ManualLineOnDrawing, ADevicePointGoesToTheFocusedPointOnly) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  const auto device = OnDevice(50, 25);
  auto send = [&](int focus) {
    SetFocus(GetDlgItem(dialog, focus));
    Ui_Pump();
    const size_t before = devmain.Seen().size();
    ASSERT_TRUE(SendRead(devmain, device));
    struct Wait {
      FakeDevMain* devmain;
      size_t before;
    } wait{&devmain, before};
    Ui_PumpUntil(
        [](void* w) {
          auto* p = static_cast<Wait*>(w);
          auto seen = p->devmain->Seen();
          for (size_t i = p->before; i < seen.size(); ++i)
            if (seen[i].head.kind == kDevOrderCoordNext) return true;
          return false;
        },
        &wait, 5000);
    Ui_Pump();
    auto seen = devmain.Seen();
    bool next = false;
    for (size_t i = before; i < seen.size(); ++i) next |= seen[i].head.kind == kDevOrderCoordNext;
    EXPECT_TRUE(next) << focus;
  };
  auto fields = [&] {
    return std::vector<std::string>{Field(dialog, 16106), Field(dialog, 16107), Field(dialog, 16108),
                                    Field(dialog, 16109)};
  };
  send(16106);
  EXPECT_EQ(fields(), (std::vector<std::string>{"50.0000", "25.0000", "", ""}));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 16108));
  send(kLineStocker);
  EXPECT_EQ(fields(), (std::vector<std::string>{"50.0000", "25.0000", "", ""}));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kLineStocker));
  send(16108);
  EXPECT_EQ(fields(), (std::vector<std::string>{"50.0000", "25.0000", "50.0000", "25.0000"}));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
  Click(dialog, IDCANCEL);
}

// A pick with a snapping pointer takes the nearer end of the element under
// it; the picked point reaches the device as a typed one would.
TEST_F(ManualLineOnDrawing, APickSnapsToAnEndAndMapsLikeATypedPoint) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  ASSERT_EQ(WndMon_SetPointer(2), 0);  // any pointer but the free one snaps
  Click(dialog, 16106);
  int px = 0, py = 0;
  ASSERT_EQ(Mon_WorldToClient(WndMon_Get(), 199.8, 99.8, &px, &py), 0);
  SendMessageA(dialog, WM_MON_CLICK, 0, MAKELPARAM(px, py));
  Ui_Pump();
  EXPECT_EQ(Field(dialog, 16106), "200.0000");
  EXPECT_EQ(Field(dialog, 16107), "100.0000");
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 16108));
  // The free pointer takes the clicked point as it is.
  ASSERT_EQ(WndMon_SetPointer(1), 0);
  ASSERT_EQ(Mon_WorldToClient(WndMon_Get(), 120, 30, &px, &py), 0);
  SendMessageA(dialog, WM_MON_CLICK, 0, MAKELPARAM(px, py));
  Ui_Pump();
  EXPECT_NEAR(std::stod(Field(dialog, 16108)), 120, 1);
  EXPECT_NEAR(std::stod(Field(dialog, 16109)), 30, 1);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
  Click(dialog, IDOK);
  DevOrder element;
  ASSERT_TRUE(FindElement(devmain, &element));
  const ManualElement sent = SentElement(element);
  const auto start = OnDevice(200, 100);
  EXPECT_NEAR(+sent.v[0], start.first, 1e-9);
  EXPECT_NEAR(+sent.v[1], start.second, 1e-9);
  Click(dialog, IDCANCEL);
}

// The drawing's header gives the line type and the pitches per type; the
// pitches typed are kept per type; 実線 registers no pitches in the drawing
// while the device's block carries the dialog's L1-L3.
class ManualLineHeader : public ManualLineOnDrawing {
 protected:
  void SetUp() override {
    ManualLineOnDrawing::SetUp();
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 200, 100);
    const int16_t type = 3, memory[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(d.header.data() + 560, &type, sizeof type);
    std::memcpy(d.header.data() + 576, memory, sizeof memory);
    std::string error;
    ASSERT_TRUE(DrawDb_Save(dir_ + "/exprn/PLAIN.DRW", d, &error)) << error;
  }
  std::vector<std::string> Pitches(HWND dialog) {
    std::vector<std::string> out;
    for (int id = 16103; id <= 16105; ++id)
      out.push_back(Field(dialog, id) + (IsWindowEnabled(GetDlgItem(dialog, id)) ? "" : " off"));
    return out;
  }
  void ChooseType(HWND dialog, int type) {
    ASSERT_TRUE(Ui_SelectItem(GetDlgItem(dialog, kLineType), type));
    Ui_Pump();
  }
};

using Fields = std::vector<std::string>;

TEST_F(ManualLineHeader, PitchesFollowTheTypeAndAreKeptPerType) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(Field(dialog, kLineType).substr(0, 8), "１点鎖線");
  EXPECT_EQ(Pitches(dialog), (Fields{"3.0", "4.0", "5.0"}));
  ChooseType(dialog, 2);
  EXPECT_EQ(Pitches(dialog), (Fields{"1.0", "2.0", "5.0 off"}));
  Type(dialog, 16103, "7.5");
  ChooseType(dialog, 0);
  EXPECT_EQ(Pitches(dialog), (Fields{"7.5 off", "2.0 off", "5.0 off"}));
  ChooseType(dialog, 2);
  EXPECT_EQ(Pitches(dialog), (Fields{"7.5", "2.0", "5.0 off"}));
  ChooseType(dialog, 0);
  TypeLine(dialog, "10", "20", "30", "40");
  Click(dialog, IDOK);
  DevOrder element;
  ASSERT_TRUE(FindElement(devmain, &element));
  ManualAttrBlock block;
  std::memcpy(&block, element.manual.params, sizeof block);
  EXPECT_EQ(+block.type, 0);
  EXPECT_EQ(+block.values[0], 7.5);
  EXPECT_EQ(+block.values[1], 2.0);
  EXPECT_EQ(+block.values[2], 5.0);
  EXPECT_GT(+block.attribute, 0);
  EXPECT_EQ(+block.attribute, SentElement(element).attribute);
  Click(dialog, IDCANCEL);
}

// The pitches the drawn line's attribute registers in the drawing: none for
// 実線 and 点線, whatever L1-L3 the dialog holds from the type chosen before
// (the device's block still carries them); 破線 registers its own. The
// client has no read for a line attribute, but the manager gives one
// registered again its number: the test registers the attribute it expects
// and compares numbers.
TEST_F(ManualLineHeader, OnlyTypesWithPitchesRegisterThemInTheDrawing) {
  struct Case {
    int type;
    double registered[3];
  } cases[] = {{0, {0, 0, 0}}, {1, {0, 0, 0}}, {2, {1, 2, 5}}};
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  DBCB drawing{};
  ASSERT_EQ(DB_OPEN(&drawing, "***"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ChooseType(dialog, 2);  // L1-L3 become 1.0, 2.0 and the 5.0 of １点鎖線
    ChooseType(dialog, c.type);
    TypeLine(dialog, "10", "20", "30", "40");
    Click(dialog, IDOK);
    std::vector<DevOrder> elements;
    for (const DevOrder& o : devmain.Seen())
      if (o.head.kind == kDevOrderManual && o.manual.sub_command == kDevManualElement) elements.push_back(o);
    ASSERT_FALSE(elements.empty());
    ManualAttrBlock block;
    std::memcpy(&block, elements.back().manual.params, sizeof block);
    EXPECT_EQ(+block.type, c.type);
    EXPECT_EQ(std::vector<double>(block.values, block.values + 3), (std::vector<double>{1, 2, 5}));
    int32_t params[6];
    std::memcpy(params, c.registered, sizeof params);
    const int16_t attribute = SentElement(elements.back()).attribute;
    EXPECT_GT(attribute, 0);
    EXPECT_EQ(DB_PUT_ATT_LINE(&drawing, 1, static_cast<int16_t>(c.type), params), attribute);
  }
  DB_CLOSE(&drawing);
  Click(dialog, IDCANCEL);
}

// The monitor drawing's elements as the monitor holds them: number, kind,
// layer and record bytes; the echo's layer (32767) left out.
using MonitorElement = std::tuple<int32_t, int, int, std::vector<uint8_t>>;
std::vector<MonitorElement> MonitorElements() {
  std::vector<MonitorElement> out;
  for (const DlNode* n = MDB_GetPrmHead(); n; n = MDB_GetPrmNext(n))
    if (n->layer() != 32767)
      out.push_back({n->element(), n->kind(), n->layer(), std::vector<uint8_t>(n->data(), n->data() + n->length())});
  return out;
}

// An element the device refuses at its pen, its drawing or its execution is
// never written into the monitor drawing: the drawing holds what it held
// before 開始; a drawn line adds one element of the drawn layer.
TEST_F(ManualLineOnDrawing, ARefusedLineLeavesTheMonitorDrawingAsItWas) {
  for (int refused : {0, int{kDevManualPen}, int{kDevManualElement}, int{kDevManualExecute}}) {
    SCOPED_TRACE(refused);
    FakeDevMain::Replies replies;
    if (refused) replies[{kDevOrderManual, refused}] = 1;
    FakeDevMain devmain(exprntest::kMid, Device(replies));
    HWND dialog = OpenOn(2, kExPrnButtonLine);
    ASSERT_NE(dialog, 0u);
    Type(dialog, 16106, "10");
    Type(dialog, 16107, "20");
    Type(dialog, 16108, "30");
    Type(dialog, 16109, "40");
    const auto before = MonitorElements();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
    Ui_Pump();
    const auto after = MonitorElements();
    if (refused) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(exprntest::Boxes(), std::vector<std::string>{"装置が描画指令を受け付けませんでした"});
      EXPECT_EQ(Field(dialog, 16108), "30.0000");
    } else {
      const auto drawn = [](const std::vector<MonitorElement>& list) {
        return std::count_if(list.begin(), list.end(), [](const MonitorElement& e) {
          return std::get<1>(e) == kManualLine && std::get<2>(e) == kManualDrawnLayer;
        });
      };
      EXPECT_EQ(drawn(after), drawn(before) + 1);
      EXPECT_TRUE(exprntest::Boxes().empty());
    }
    exprntest::Boxes().clear();
    ASSERT_TRUE(Ui_ClickItem(dialog, IDCANCEL));
    Ui_Pump();
    CloseWindow();
  }
}

}  // namespace
