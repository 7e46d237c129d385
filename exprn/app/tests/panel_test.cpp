#include "exprn/app/tests/exprn_fixture.h"

#include <algorithm>
#include <map>

using exprntest::ExPrnWindowTest;

namespace {

// Test dialogs in the table's empty rows: each records the Enter key and
// ends, as a function dialog does, by posting its end message to the panel.
std::map<HWND, int> g_enter;

template <int kTemplate>
INT_PTR TestFunction(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_CHAR && wp == 13) ++g_enter[dialog];
  if (msg == WM_CLOSE) PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, kTemplate, static_cast<LPARAM>(dialog));
  return msg == WM_INITDIALOG || msg == WM_CLOSE;
}

void RegisterTestTemplates() {
  for (int id : {15000, 16100, 22000, 28000, 29000}) {
    auto block = user::DialogTemplateBuilder().Style(WS_POPUP | WS_VISIBLE).Rect(0, 0, 100, 50).Font(9, "ＭＳ ゴシック").Title("").Build();
    Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), std::move(block));
  }
}

VekExPrnFunction Row(int button, int template_id, DLGPROC proc, bool enter, bool monitor) {
  VekExPrnFunction row;
  row.button = button;
  row.template_id = template_id;
  row.proc = proc;
  row.enter_target = enter;
  row.monitor_notices = monitor;
  return row;
}

class ExPrnPanel : public ExPrnWindowTest {
 protected:
  void SetUp() override {
    ExPrnWindowTest::SetUp();
    RegisterTestTemplates();
    g_enter.clear();
    VekExPrn_AddFunction(Row(16601, 15000, TestFunction<15000>, true, true));
    VekExPrn_AddFunction(Row(16605, 16100, TestFunction<16100>, true, false));
    VekExPrn_AddFunction(Row(16610, 22000, TestFunction<22000>, true, true));
    VekExPrn_AddFunction(Row(16603, 28000, TestFunction<28000>, true, true));
    VekExPrn_AddFunction(Row(16602, 29000, TestFunction<29000>, false, true));
    // A row whose template the program does not have.
    VekExPrn_AddFunction(Row(16606, 16200, TestFunction<16200>, true, false));
  }
  HWND MonitorReceiver() const { return WndMon_Exists() ? Mon_GetNotifyWnd(WndMon_Get()) : 0; }
  // Idle: panel, sheet list, close item and "閉じる" usable, no dialog.
  void ExpectIdle() {
    EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
    EXPECT_TRUE(IsWindowEnabled(Panel()));
    EXPECT_TRUE(IsWindowEnabled(Combo()));
    EXPECT_TRUE(IsWindowEnabled(CloseButton()));
    EXPECT_FALSE(CloseItemGreyed());
    EXPECT_EQ(window_->EnterTarget(), Panel());
  }
};

TEST_F(ExPrnPanel, ButtonsFollowTheChosenSheet) {
  OpenWindow();
  const int all[] = {16601, 16602, 16603, 16605, 16606, 16607, 16608, 16609, 16610};
  struct Case {
    int sheet;
    std::vector<int> disabled;
  } cases[] = {
      {0, {}},
      {1, {16601, 16602, 16603, 16607, 16608, 16609, 16610}},  // drawing missing
      {2, {16601, 16610}},                                     // not a long sheet
  };
  for (const Case& c : cases) {
    Choose(c.sheet);
    EXPECT_EQ(VekExPrn_CurrentSheet(), &sheets_[c.sheet]);
    for (int id : all) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
      EXPECT_EQ(Enabled(id), !off) << "sheet " << c.sheet << " button " << id;
    }
  }
}

TEST_F(ExPrnPanel, WithoutTheMarkerFileTheExtraFunctionsStayOff) {
  SetMarker(false);
  OpenWindow();
  for (int sheet : {0, 2}) {
    Choose(sheet);
    for (int id : {16607, 16608, 16609}) EXPECT_FALSE(Enabled(id)) << sheet << " " << id;
    EXPECT_TRUE(Enabled(16605));
  }
  // The answer was asked once: the file made now changes nothing.
  std::ofstream(dir_ + "/vek/VEKEXPRN.TXT") << "";
  Choose(0);
  for (int id : {16607, 16608, 16609}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(ExPrnPanel, AFunctionDialogHoldsThePanelUntilItsEndMessage) {
  OpenWindow();
  ExpectIdle();
  EXPECT_EQ(MonitorReceiver(), WndMon_Exists() ? Panel() : 0u);
  struct Case {
    int button;
    bool enter, monitor;
  } cases[] = {{16601, true, true}, {16605, true, false}, {16602, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Press(c.button);
    HWND dialog = VekExPrn_OpenFunctionDialog();
    ASSERT_NE(dialog, 0u);
    EXPECT_FALSE(IsWindowEnabled(Panel()));
    EXPECT_FALSE(IsWindowEnabled(Combo()));
    EXPECT_FALSE(IsWindowEnabled(CloseButton()));
    EXPECT_TRUE(CloseItemGreyed());
    EXPECT_EQ(window_->EnterTarget(), c.enter ? dialog : Panel());
    if (WndMon_Exists()) {
      EXPECT_EQ(MonitorReceiver(), c.monitor ? dialog : Panel());
    }
    // The Enter key goes to the target alone.
    SendMessageA(window_->GetHwnd(), WM_COMMAND, kVekCmdEnter, 0);
    EXPECT_EQ(g_enter[dialog], c.enter ? 1 : 0);
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    Ui_Pump();
    EXPECT_FALSE(IsWindow(dialog));
    ExpectIdle();
  }
}

TEST_F(ExPrnPanel, OnlyAConfirmedJoiningSetsTheChangedFlag) {
  OpenWindow();
  Press(16603);  // cut drawing ends: nothing changed
  PostMessageA(Panel(), VekExPrnPanelMsg, 28000, static_cast<LPARAM>(VekExPrn_OpenFunctionDialog()));
  Ui_Pump();
  EXPECT_EQ(VekExPrn_Changed(), 0);
  Press(16610);
  PostMessageA(Panel(), VekExPrnPanelMsg, (1 << 16) | 22000, static_cast<LPARAM>(VekExPrn_OpenFunctionDialog()));
  Ui_Pump();
  EXPECT_EQ(VekExPrn_Changed(), 1);
  ExpectIdle();
  // A later joining that ends without confirmation keeps it.
  Press(16610);
  PostMessageA(Panel(), VekExPrnPanelMsg, 22000, static_cast<LPARAM>(VekExPrn_OpenFunctionDialog()));
  Ui_Pump();
  EXPECT_EQ(VekExPrn_Changed(), 1);
  ExpectIdle();
}

TEST_F(ExPrnPanel, ARowWithoutADialogLeavesThePanelIdle) {
  OpenWindow();
  Press(16606);  // template 16200 is missing
  ExpectIdle();
  Press(16607);  // a row no library filled
  ExpectIdle();
}

TEST_F(ExPrnPanel, ALateEndMessageChangesNothing) {
  OpenWindow();
  Press(16605);
  HWND first = VekExPrn_OpenFunctionDialog();
  ASSERT_NE(first, 0u);
  // Another sheet chosen: the panel closes the dialog itself and is Idle.
  SendMessageA(Panel(), VekExPrnSheetMsg, 1, reinterpret_cast<LPARAM>(&sheets_[2]));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(VekExPrn_CurrentSheet(), &sheets_[2]);
  ExpectIdle();
  // The end message the closed dialog posted, and a joining end for it,
  // arrive after another dialog opened: only the flag counts.
  Press(16603);
  HWND second = VekExPrn_OpenFunctionDialog();
  ASSERT_NE(second, 0u);
  PostMessageA(Panel(), VekExPrnPanelMsg, (1 << 16) | 22000, static_cast<LPARAM>(first));
  Ui_Pump();
  EXPECT_EQ(VekExPrn_OpenFunctionDialog(), second);
  EXPECT_TRUE(IsWindow(second));
  EXPECT_FALSE(IsWindowEnabled(Panel()));
  EXPECT_FALSE(IsWindowEnabled(Combo()));
  EXPECT_TRUE(CloseItemGreyed());
  EXPECT_EQ(VekExPrn_Changed(), 1);
}

}  // namespace
