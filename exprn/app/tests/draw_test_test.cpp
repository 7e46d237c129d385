#include "exprn/app/draw_test.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "drawlib/prog_dlg.h"
#include "exprn/app/tests/exprn_fixture.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/paths.h"
#include "tools/devlink/testing/fake_dev_main.h"
#include "tools/devlink/tests/devlink_fixture.h"

using exprntest::ExPrnWindowTest;

namespace {

// What the device saw while it held its answer.
struct Seen {
  std::string sheet_path, drawing_path;
  int texts = -1;  // text elements of the drawing the order names
  bool start_enabled = true, cancel_enabled = true, progress_open = false;
  std::string progress_text;
};

int TextCount(const std::string& suite_path) {
  DrawDbDrawing d;
  std::string error;
  if (!DrawDb_Load(suite_path, &d, &error)) return -1;
  int texts = 0;
  for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
    int16_t type = 0;
    std::memcpy(&type, DrawDb_Record(d, n)->data(), sizeof type);
    texts += type == 7;
  }
  return texts;
}

bool Exists(const std::string& suite_path) { return !suite_path.empty() && crt_access(suite_path.c_str(), 0) == 0; }

class DrawTestDialog : public ExPrnWindowTest {
 protected:
  void SetUp() override {
    ExPrnWindowTest::SetUp();
    DrawTest_Register();
  }
  // Opens the test draw on the first sheet.
  HWND Open() {
    OpenWindow();
    Press(kExPrnButtonDrawTest);
    return VekExPrn_OpenFunctionDialog();
  }
  // A device that answers `reply` after looking at the dialog.
  FakeDevMain::Script Device(int16_t reply, HWND dialog) {
    return [this, reply, dialog](DevOrder* order) {
      seen_.sheet_path = order->print.sheet_path;
      seen_.drawing_path = order->print.drawing_path;
      seen_.texts = TextCount(seen_.drawing_path);
      seen_.start_enabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
      seen_.cancel_enabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
      seen_.progress_open = ProgDlg_Window() != 0;
      // The dialog's thread waits in the order: its windows are read from
      // the layer's store, never by a message sent to that thread.
      char text[64] = "";
      if (HWND progress = ProgDlg_Window()) Ui_GetStoredText(GetDlgItem(progress, PROGDLG_ID_MESSAGE), text, sizeof text);
      seen_.progress_text = text;
      order->print.reply = reply;
      return true;
    };
  }
  bool Report(int16_t state) {
    bool ok = devlinktest::Report(DevLink_StatusPipeName(), devlinktest::Status(state));
    Ui_Pump();
    return ok;
  }
  void WaitClosed(HWND dialog) {
    Ui_PumpUntil([](void* d) { return !IsWindow(*static_cast<HWND*>(d)); }, &dialog, 5000);
    Ui_Pump();
  }
  Seen seen_;
};

TEST_F(DrawTestDialog, PatternsGoToThePenTestAndTheJobsEndClosesTheDialog) {
  struct Case {
    int radio;
    int texts;  // header, the pen's row, and its order number with pattern 2
  } cases[] = {{kDrawTestLine, 2}, {kDrawTestLineRank, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    HWND dialog = Open();
    ASSERT_NE(dialog, 0u);
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "座標追加ﾌﾟﾛｯﾄ");
    FakeDevMain device(exprntest::kMid, Device(0, dialog));
    ASSERT_TRUE(Ui_ClickItem(dialog, c.radio));
    ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
    Ui_Pump();
    EXPECT_EQ(seen_.texts, c.texts);
    EXPECT_FALSE(seen_.start_enabled);
    EXPECT_FALSE(seen_.cancel_enabled);
    EXPECT_TRUE(seen_.progress_open);
    EXPECT_EQ(seen_.progress_text, "描画中");
    EXPECT_EQ(seen_.sheet_path.substr(seen_.sheet_path.size() - 4), ".PST");
    EXPECT_EQ(seen_.drawing_path.substr(seen_.drawing_path.size() - 4), ".T01");
    // Taken: the dialog waits for its job, buttons usable again.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(ProgDlg_Window(), 0u);
    EXPECT_TRUE(Exists(seen_.drawing_path));
    EXPECT_TRUE(Exists(seen_.sheet_path));
    ASSERT_TRUE(Report(3));
    WaitClosed(dialog);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
    EXPECT_TRUE(IsWindowEnabled(Panel()));
    EXPECT_FALSE(Exists(seen_.drawing_path));
    EXPECT_FALSE(Exists(seen_.sheet_path));
    CloseWindow();
  }
}

TEST_F(DrawTestDialog, ARefusedOrUndeliveredJobClosesTheDialogAndRemovesItsFiles) {
  struct Case {
    int16_t reply;  // -1: no device main program
    const char* box;
  } cases[] = {{2, "ﾘﾐｯﾄｴﾗｰ発生"}, {1, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    exprntest::Boxes().clear();
    seen_ = Seen();
    HWND dialog = Open();
    ASSERT_NE(dialog, 0u);
    std::unique_ptr<FakeDevMain> device;
    if (c.reply >= 0) device = std::make_unique<FakeDevMain>(exprntest::kMid, Device(c.reply, dialog));
    ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
    WaitClosed(dialog);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(Panel()));
    if (c.box) {
      ASSERT_EQ(exprntest::Boxes().size(), 1u);
      EXPECT_EQ(exprntest::Boxes()[0], c.box);
    }
    if (device) {
      EXPECT_FALSE(seen_.drawing_path.empty());
      EXPECT_FALSE(Exists(seen_.drawing_path));
      EXPECT_FALSE(Exists(seen_.sheet_path));
    }
    // Nothing of the pen test stays beside the drawing.
    EXPECT_FALSE(Exists("C:\\exprn\\LONG.T01"));
    EXPECT_FALSE(Exists("C:\\exprn\\LONG.PST"));
    CloseWindow();
  }
}

TEST_F(DrawTestDialog, OtherStatesKeepTheDialogOpen) {
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  FakeDevMain device(exprntest::kMid, Device(0, dialog));
  ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
  Ui_Pump();
  ASSERT_TRUE(Report(5));  // the limit switch: still waiting, still the target
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(exprntest::Boxes().empty());
  ASSERT_TRUE(Report(4));
  // The status watch posts the report from its own thread: the box may come
  // a moment after the pipe took the report.
  Ui_PumpUntil([](void*) { return !exprntest::Boxes().empty(); }, nullptr, 5000);
  EXPECT_TRUE(IsWindow(dialog));
  ASSERT_EQ(exprntest::Boxes().size(), 1u);
  EXPECT_EQ(exprntest::Boxes()[0], "WM_USER_DMI NotFound");
  ASSERT_TRUE(Report(255));
  WaitClosed(dialog);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(DrawTestDialog, APlotterOfDeviceClassTwoCallsItATestPrint) {
  sheets_[0].device.common.device_class = 2;
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  char caption[64] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "試し印刷");
}

}  // namespace
