// The print-object control group on a dialog of the test's own that carries
// the optional object controls 401, 417 and 418 (template 400 has none),
// and its subclassing among other subclasses of the dialog.
#include <cstdio>
#include <vector>

#include "spooler/printobj/print_object.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_template.h"
#include "platform/user/input.h"
#include "spooler/dialogs/print_object_ctl.h"
#include "spooler/dialogs/print_object_r3.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "spooler/maindialog/tests/print_object_testing.h"
#include "spooler/wndhelp/subclass.h"
#include "toolframe/printsheet/print_condition.h"

using spooltest::IndexOf;
using spooltest::Items;

namespace {

constexpr UINT kProbe = WM_USER + 77;

std::vector<BYTE> GroupTemplate() {
  const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_VISIBLE)
      .Rect(0, 0, 260, 120)
      .Title("PRNOBJ")
      .AddItem(kDlgAtomStatic, "対象", kPrnObjObjectLabel, SS_LEFT, 8, 8, 40, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnObjObject, CBS_DROPDOWNLIST | WS_VSCROLL, 52, 6, 120, 80)
      .AddItem(kDlgAtomStatic, "", kPrnObjObjectName, SS_LEFT, 176, 8, 80, 10)
      .AddItem(kDlgAtomStatic, "RIP画像調整", kPrnObjLabelRaster, SS_LEFT, 8, 26, 60, 10)
      .AddItem(kDlgAtomButton, "地図ﾗｽﾀ", kPrnObjRaster1, radio | WS_GROUP, 72, 24, 56, 12)
      .AddItem(kDlgAtomButton, "写真ﾗｽﾀ", kPrnObjRaster2, radio, 132, 24, 56, 12)
      .AddItem(kDlgAtomButton, "画像調整", kPrnObjAdjust, BS_PUSHBUTTON, 196, 23, 56, 14)
      .AddItem(kDlgAtomButton, "高品質", kPrnObjQualityHigh, radio | WS_GROUP, 72, 42, 56, 12)
      .AddItem(kDlgAtomButton, "標準", kPrnObjQualityStandard, radio, 132, 42, 56, 12)
      .AddItem(kDlgAtomButton, "高速", kPrnObjQualityFast, radio, 192, 42, 56, 12)
      .Build();
}

int g_own_probes = 0;
int g_above_probes = 0;
WNDPROC g_raw_previous = nullptr;

// The dialog's own procedure counts the probe message, so a test sees
// whether a message still reaches the bottom of the chain.
INT_PTR OwnProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == kProbe) ++g_own_probes;
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// A subclass that takes part in the named chain.
LRESULT ChainAbove(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kProbe) ++g_above_probes;
  return VekWnd_CallPrevious("__test_above", window, msg, wp, lp);
}
// A subclass that knows nothing of the chain.
LRESULT RawAbove(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kProbe) ++g_above_probes;
  return CallWindowProcA(g_raw_previous, window, msg, wp, lp);
}

class PrintObjectGroup : public spooltest::PrintObjectDialog {
 protected:
  void SetUp() override {
    PrintObjectDialog::SetUp();
    g_own_probes = g_above_probes = 0;
    tpl_ = GroupTemplate();
    group_ = CreateDialogIndirectParamA(0, tpl_.data(), 0, OwnProc, 0);
    ASSERT_NE(group_, 0u);
  }
  void TearDown() override {
    if (IsWindow(group_)) {
      VekPrnObj_Detach(group_);
      DestroyWindow(group_);
    }
    PrintObjectDialog::TearDown();
  }
  // A sheet record of machine 101 as the reception makes it.
  VekSheetRecord* Record(const char* name, int kind = kVekSheetDrawing) {
    auto record = std::make_unique<VekSheetRecord>();
    std::memset(record.get(), 0, sizeof *record);
    VekSheet_SetSheetName(record.get(), name);
    std::snprintf(record->print.name, sizeof record->print.name, "%s", name);
    record->print.output_code = static_cast<uint16_t>(kind);
    record->print.machine_id = kMid;
    record->device = VekSpool_Ctx().def;
    records_.push_back(std::move(record));
    return records_.back().get();
  }
  std::string Text(int id) {
    char text[64] = "";
    GetDlgItemTextA(group_, id, text, sizeof text);
    return text;
  }

  std::vector<BYTE> tpl_;
  HWND group_ = 0;
  std::vector<std::unique_ptr<VekSheetRecord>> records_;
};

TEST_F(PrintObjectGroup, AnotherObjectBringsItsOwnStandardInput) {
  UseModel(8551);
  VekStdInput image;
  ASSERT_EQ(VekPrn_R3GetInput(4, kMid, &image), 1);
  VekStdInput_Set(&image, kStdQuality, 1);
  ASSERT_EQ(VekPrn_R3SetInput(4, &image), 1);

  VekSheetRecord* record = Record("PLAN");
  ASSERT_EQ(VekPrnObj_Attach(group_, record), 1);
  EXPECT_EQ(Items(group_, kPrnObjObject),
            (std::vector<std::string>{"ＣＡＤ図面", "ＣＡＤ + カラー画像", "ＤＸＦ / ＤＷＧ / ＴＵＦ", "画像",
                                      "SXF V2.0(*.sfc;*.p21)"}));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(group_, kPrnObjObjectLabel)));
  EXPECT_EQ(Text(kPrnObjObjectName), "ＣＡＤ図面");
  EXPECT_EQ(Text(kPrnObjRaster1), "使用する");  // the RIP engine of a CAD drawing

  ASSERT_TRUE(Ui_SelectItem(GetDlgItem(group_, kPrnObjObject), IndexOf(group_, kPrnObjObject, 4)));
  EXPECT_EQ(VekPrnObj_ObjectId(group_), 4);
  EXPECT_EQ(Text(kPrnObjObjectName), "画像");
  EXPECT_EQ(Text(kPrnObjRaster1), "地図ﾗｽﾀ");
  EXPECT_EQ(IsDlgButtonChecked(group_, kPrnObjQualityFast), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record->print)[kVekPshQuality], 1);
}

// The print sheet's parts from the machine's standard input, and the paper
// of an object's standard input stored into a sheet.
TEST_F(PrintObjectGroup, StandardInputFillsAPrintSheet) {
  UseModel(8551);
  VekPrintCondition sheet{};
  VekPrn_R3PshRep(1, 1, kMid, 0, &sheet);
  EXPECT_EQ(+sheet.machine_id, kMid);
  VekPrn_R3InputToSheetOfObj(1, kMid, 2, 2, 3, &sheet);  // A3 landscape
  EXPECT_EQ(+sheet.paper.paper_kind, kVekPaperKindA);
  EXPECT_EQ(+sheet.paper.size.series.number, 3);
  EXPECT_EQ(+sheet.paper.size.series.orientation, 2);
  VekPrn_R3InputToSheetOfObj(1, kMid, 3, 1, 4, &sheet);  // B4 portrait
  EXPECT_EQ(+sheet.paper.paper_kind, 3);
  EXPECT_EQ(+sheet.paper.size.series.number, 4);
  EXPECT_EQ(+sheet.paper.size.series.orientation, 1);
}

TEST_F(PrintObjectGroup, TheObjectsNameIsBlueOnWhite) {
  UseModel(8551);
  ASSERT_EQ(VekPrnObj_Attach(group_, Record("PLAN")), 1);
  HDC dc = CreateCompatibleDC(0);
  SetTextColor(dc, RGB(0, 0, 0));
  const LRESULT brush = SendMessageA(group_, WM_CTLCOLORSTATIC, static_cast<WPARAM>(dc),
                                     static_cast<LPARAM>(GetDlgItem(group_, kPrnObjObjectName)));
  EXPECT_EQ(brush, static_cast<LRESULT>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  SendMessageA(group_, WM_CTLCOLORSTATIC, static_cast<WPARAM>(dc),
               static_cast<LPARAM>(GetDlgItem(group_, kPrnObjObjectLabel)));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));  // the label stays as the dialog draws it
  DeleteDC(dc);
}

// A document sheet's kind from its name, else from its file.
TEST_F(PrintObjectGroup, ADocumentsKindComesFromItsNameOrFile) {
  const std::string bitmap = root_.dir() + "/tmp/101/SCAN";
  {
    // A 1 x 1 bitmap of 24 bits.
    const unsigned char bmp[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0,
                                   1,   0,   0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0};
    std::ofstream(bitmap, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  }
  struct Case {
    const char* name;
    const char* file;  // the sheet's file, or none
    int kind;
  } cases[] = {{"A.QDF", nullptr, 1}, {"b.csf", nullptr, 2}, {"C.DOC", nullptr, 3}, {"D.XLS", nullptr, 4},
               {"E.PDF", nullptr, 5}, {"SCAN", "C:\\tmp\\101\\SCAN", 6},         {"NOTE.TXT", nullptr, 9},
               {"F.PDF", "C:\\tmp\\101\\SCAN", 5}};
  for (const Case& c : cases) {
    VekSheetRecord* record = Record(c.name, kVekSheetDocument);
    record->print.block.body.pages.document_sub_kind = 9;  // what the sheet had
    if (c.file) VekSheet_SetDrawingPath(record, c.file);
    ASSERT_EQ(VekPrnObj_Attach(group_, record), 1);
    EXPECT_EQ(+record->print.block.body.pages.document_sub_kind, c.kind) << c.name;
  }
}

// The group leaves the chain wherever it stands: a subclass made after it
// keeps its messages when the group detaches.
TEST_F(PrintObjectGroup, DetachKeepsASubclassMadeAfterTheGroup) {
  UseModel(8501);
  VekSheetRecord* record = Record("PLAN");
  ASSERT_EQ(VekPrnObj_Attach(group_, record), 1);
  ASSERT_EQ(VekWnd_PushSubclass(group_, ChainAbove, "__test_above"), 0);
  VekPrnObj_Detach(group_);
  SendMessageA(group_, kProbe, 0, 0);
  EXPECT_EQ(g_above_probes, 1);
  EXPECT_EQ(g_own_probes, 1);
  EXPECT_TRUE(Ui_ClickItem(group_, kPrnObjQualityFast));  // the group is gone: nothing collected
  EXPECT_NE(reinterpret_cast<const uint8_t*>(&record->print)[kVekPshQuality], 1);
  EXPECT_EQ(VekWnd_PopSubclass(group_, "__test_above"), 0);
}

// A subclass above that knows nothing of the chain keeps the group's
// procedure in place; the group attaches again through it.
TEST_F(PrintObjectGroup, AttachesAgainUnderASubclassOutsideTheChain) {
  UseModel(8501);
  ASSERT_EQ(VekPrnObj_Attach(group_, Record("PLAN")), 1);
  g_raw_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(group_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RawAbove)));
  VekPrnObj_Detach(group_);
  SendMessageA(group_, kProbe, 0, 0);
  EXPECT_EQ(g_above_probes, 1);
  EXPECT_EQ(g_own_probes, 1);

  VekSheetRecord* again = Record("PLAN2");
  ASSERT_EQ(VekPrnObj_Attach(group_, again), 1);
  Ui_ClickItem(group_, kPrnObjQualityFast);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&again->print)[kVekPshQuality], 1);
  VekPrnObj_Detach(group_);
  SetWindowLongPtrA(group_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_raw_previous));
}

TEST_F(PrintObjectGroup, NoWindowIsNotAttachedAndADestroyedDialogTakesItsGroup) {
  UseModel(8501);
  VekSheetRecord* record = Record("PLAN");
  EXPECT_EQ(VekPrnObj_Attach(0, record), 0);
  ASSERT_EQ(VekPrnObj_Attach(group_, record), 1);
  EXPECT_EQ(VekPrnObj_Attach(group_, nullptr), 1);  // none detaches
  EXPECT_EQ(VekPrnObj_ObjectId(group_), 0);
  ASSERT_EQ(VekPrnObj_Attach(group_, record), 1);
  DestroyWindow(group_);  // the state goes with the window (the leak check sees it)
  EXPECT_EQ(VekPrnObj_ObjectId(group_), 0);
}

}  // namespace
