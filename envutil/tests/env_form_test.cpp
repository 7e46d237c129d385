// The launcher's forms built in the test binary and driven by control id:
// the main form's layout and its blue memo, and the common print settings
// dialog through the dialog hook, on a fresh root.
#include <filesystem>
#include <string>
#include <vector>

#include "envutil/env_forms.h"
#include "maker/sxfcolor/sxf_color_dialog.h"
#include "maker/settings/tests/fresh_root_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/png_compare.h"
#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

namespace fs = std::filesystem;

// Reads the control's text (up to 2047 bytes) and splits it at each CR LF, keeping empty pieces:
// "a\r\n\r\nb" gives {"a", "", "b"}, a text ending in CR LF gives a last empty line, and an empty
// text gives one empty line.
std::vector<std::string> lines(HWND dialog, int id) {
  char text[2048] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  std::vector<std::string> out;
  std::string all = text;
  for (size_t at = 0;;) {
    const size_t end = all.find("\r\n", at);
    out.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return out;
}

// What one opening of the dialog saw, and what the hook does in it.
struct Opening {
  std::vector<int> clicks;  // clicked in order in the hook
  // The two check boxes as the dialog opened, read before any of the clicks.
  bool palette = false, pen_group = false;
  // The two memos' lines as the dialog opened, split by lines().
  std::vector<std::string> palette_memo{}, pen_group_memo{};
  // True when the clicks left the dialog modal, as when OK is refused with a box; driveDialog then
  // cancels it so the click in open() returns.
  bool open_after_clicks = false;
  std::string snapshot{};  // where to write the dialog's picture, if anywhere
};
// Points at the running test's openings_ from SetUp to TearDown; g_next is the entry the next
// opening fills, so openings take the entries in order.
std::vector<Opening>* g_openings = nullptr;
size_t g_next = 0;
// Each message box shown, as "caption|text", in order.
std::vector<std::string> g_boxes;

// Other dialogs, and openings beyond the queued entries, are returned from untouched. States and
// memos are read first and the snapshot taken next, so both show the dialog before the clicks
// change it.
void driveDialog(HWND dialog, int template_id, void*) {
  if (template_id != kVekEnvDialogTemplateId || g_next >= g_openings->size()) return;
  Opening& o = (*g_openings)[g_next++];
  o.palette = IsDlgButtonChecked(dialog, kVekEnvChkUseZmnPPal) == BST_CHECKED;
  o.pen_group = IsDlgButtonChecked(dialog, kVekEnvChkIgnPPenGrp) == BST_CHECKED;
  o.palette_memo = lines(dialog, kVekEnvMemUseZmnPPal);
  o.pen_group_memo = lines(dialog, kVekEnvMemIgnPPenGrp);
  if (!o.snapshot.empty()) Ui_Snapshot(dialog, o.snapshot);
  for (int id : o.clicks) Ui_ClickItem(dialog, id);
  // Asked after the clicks: a dialog still modal here is cancelled, so its modal loop ends either
  // way.
  o.open_after_clicks = Ui_IsModalDialog(dialog);
  if (o.open_after_clicks) Ui_ClickItem(dialog, IDCANCEL);
}

// Records every box and answers OK, so a box raised inside the dialog's OK never blocks the test.
int answerBox(HWND, const char* text, const char* caption, UINT) {
  g_boxes.push_back(std::string(caption) + "|" + text);
  return IDOK;
}

class EnvForm : public envtest::RootFixture {
 protected:
  // The hook and the box responder are set before any form exists, so the first opening is already
  // driven.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RootFixture::SetUp());
    // Spelled in capitals; the launcher writes "VEKSUB.ini", which is why file() matches the name
    // in any case.
    ini_ = root_ + "/vek/VEKSUB.INI";
    g_openings = &openings_;
    g_next = 0;
    g_boxes.clear();
    Ui_SetDialogHook(driveDialog, nullptr);
    Ui_SetMsgBoxResponder(answerBox);
  }
  // The form is destroyed and its messages pumped while the hook is still set; the hook and
  // responder are cleared afterwards.
  void TearDown() override {
    if (form_ && IsWindow(form_)) DestroyWindow(form_);
    Ui_Pump();
    Ui_SetDialogHook(nullptr, nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    g_openings = nullptr;
    RootFixture::TearDown();
  }
  // The form, made after the test set the file up (the dialog reads it then).
  HWND makeForm() {
    form_ = VekEnv_CreateForm();
    if (form_) ShowWindow(form_, SW_SHOWNORMAL);  // a hidden form's buttons take no clicks
    return form_;
  }
  // Opens the dialog once from the form's button.
  void open(Opening opening) {
    // Queued before the click, because the hook takes its entry from openings_ while the click
    // runs the modal dialog.
    openings_.push_back(std::move(opening));
    Ui_ClickItem(form_, kVekEnvBtnCommonJkn);
    // Runs whatever was posted while the dialog was closing, before the test reads the results.
    Ui_Pump();
  }
  // The file as it stands, whatever the case of its name.
  std::string file() {
    // The first regular file in root_/vek whose name is VEKSUB.INI in any case; empty text when
    // none is found.
    for (const auto& entry : fs::directory_iterator(root_ + "/vek"))
      if (Kernel_EqualNoCase(entry.path().filename().string(), "VEKSUB.INI") && entry.is_regular_file())
        return envtest::ReadText(entry.path().string());
    return "";
  }

  std::string ini_;
  HWND form_ = 0;
  std::vector<Opening> openings_;
};

TEST_F(EnvForm, MainFormLayoutAndTabOrder) {
  ASSERT_NE(makeForm(), 0u);
  char text[64];
  GetWindowTextA(form_, text, sizeof text);
  EXPECT_STREQ(text, "印刷環境設定");
  GetClassNameA(form_, text, sizeof text);
  EXPECT_STREQ(text, "TTQuz_VekEnv");
  RECT client;
  GetClientRect(form_, &client);
  // A client area of 428 by 241; the frame can be minimized but neither resized nor maximized.
  EXPECT_EQ(client.right, 428);
  EXPECT_EQ(client.bottom, 241);
  const DWORD frame = static_cast<DWORD>(GetWindowLongA(form_, GWL_STYLE));
  EXPECT_TRUE((frame & WS_MINIMIZEBOX) && (frame & WS_SYSMENU) && (frame & WS_CAPTION));
  EXPECT_FALSE(frame & (WS_THICKFRAME | WS_MAXIMIZEBOX));

  struct Control {
    int id;
    RECT place;  // left, top, right, bottom
    const char* text;
    bool tab_stop;
  };
  // Places are in client coordinates; the memos 111 to 114 break their lines with CR LF and take
  // no tab stop.
  const Control controls[] = {
      {101, {25, 24, 161, 49}, "VEK共通印刷設定", true},
      {102, {24, 72, 161, 97}, "SXF仕様カラー設定", true},
      {103, {24, 144, 161, 169}, "Clean Up", true},
      {104, {24, 192, 161, 217}, "強制終了・再起動", true},
      {111, {184, 24, 409, 57}, "ドキュメントや出力装置によらない、VEKの\r\n全体的な印刷条件を設定します。", false},
      {112, {184, 72, 409, 105}, "SXFやCAD製図基準（案）に則って作成した\r\nデータの印刷カラーを変更します。", false},
      {113, {184, 144, 409, 177}, "印刷時の一時作成ファイルのごみ掃除を行\r\nないます。", false},
      {114, {184, 192, 409, 225}, "印刷時にエラーが発生した時に実行します。", false},
      {120, {16, 120, 417, 122}, "", false},
  };
  // The client origin on screen; subtracting it turns GetWindowRect's screen rectangle into client
  // coordinates.
  POINT origin{0, 0};
  ClientToScreen(form_, &origin);
  for (const Control& c : controls) {
    HWND control = GetDlgItem(form_, c.id);
    ASSERT_NE(control, 0u) << c.id;
    RECT r;
    GetWindowRect(control, &r);
    EXPECT_EQ(r.left - origin.x, c.place.left) << c.id;
    EXPECT_EQ(r.top - origin.y, c.place.top) << c.id;
    EXPECT_EQ(r.right - origin.x, c.place.right) << c.id;
    EXPECT_EQ(r.bottom - origin.y, c.place.bottom) << c.id;
    char got[256];
    GetWindowTextA(control, got, sizeof got);
    EXPECT_STREQ(got, c.text) << c.id;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    EXPECT_EQ((style & WS_TABSTOP) != 0, c.tab_stop) << c.id;
    if (c.id >= 111 && c.id <= 114) {
      // Each memo is a multiline read-only edit with no border.
      EXPECT_EQ(style & (ES_MULTILINE | ES_READONLY | WS_BORDER), ES_MULTILINE | ES_READONLY) << c.id;
    }
  }
  // Control 120 is a black rectangle two pixels high, the line between the two groups of buttons.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(GetDlgItem(form_, 120), GWL_STYLE)) & SS_TYPEMASK, SS_BLACKRECT);

  // Tab order: the four buttons, then round again.
  std::vector<int> order;
  // Starting from 0, GetNextDlgTabItem gives the first tab stop. Five steps show the memos are
  // skipped and that the order wraps from 104 back to 101.
  HWND at = 0;
  for (int i = 0; i < 5; ++i) {
    at = GetNextDlgTabItem(form_, at, FALSE);
    order.push_back(GetDlgCtrlID(at));
  }
  EXPECT_EQ(order, (std::vector<int>{101, 102, 103, 104, 101}));
}

TEST_F(EnvForm, MouseOverAButtonTurnsItsMemoBlue) {
  ASSERT_NE(makeForm(), 0u);
  ShowWindow(form_, SW_SHOWNORMAL);
  HDC dc = CreateCompatibleDC(0);
  // Sets a marker colour, then asks the form for the memo's WM_CTLCOLORSTATIC. The colour read
  // back is therefore whatever the form's handler set, never the marker.
  auto colour = [&](int memo) {
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageA(form_, WM_CTLCOLORSTATIC, static_cast<WPARAM>(dc), static_cast<LPARAM>(GetDlgItem(form_, memo)));
    return GetTextColor(dc);
  };
  // Before any hover every memo is black.
  EXPECT_EQ(colour(112), RGB(0, 0, 0));
  // Hovering the colour button makes the form remember memo 112 and paint it blue, while 111 stays
  // black.
  ASSERT_TRUE(Ui_MouseMove(GetDlgItem(form_, kVekEnvBtnColorChg), 10, 10));
  Ui_Pump();
  EXPECT_EQ(VekEnv_RememberedMemo(form_), 112);
  EXPECT_EQ(colour(112), RGB(0, 0, 255));
  EXPECT_EQ(colour(111), RGB(0, 0, 0));
  // Moving to the restart button moves the blue from 112 to 114; only one memo is blue at a time.
  ASSERT_TRUE(Ui_MouseMove(GetDlgItem(form_, kVekEnvBtnReUp), 10, 10));
  Ui_Pump();
  EXPECT_EQ(colour(112), RGB(0, 0, 0));
  EXPECT_EQ(colour(114), RGB(0, 0, 255));
  // The form's background forgets it.
  ASSERT_TRUE(Ui_MouseMove(form_, 300, 130));
  Ui_Pump();
  // 0: no memo remembered.
  EXPECT_EQ(VekEnv_RememberedMemo(form_), 0);
  EXPECT_EQ(colour(114), RGB(0, 0, 0));
  DeleteDC(dc);
}

// The palette memo while its box is unchecked; the empty string is the blank line between its two
// sentences.
const std::vector<std::string> kPaletteOff = {"ペイントは、VEK標準ペイントカラーで印刷します。", "",
                                              "※このモードは従来の動作と同じです。"};
const std::vector<std::string> kPaletteOn = {"ペイントは、図面に設定されたペイントカラーで印刷します。"};

TEST_F(EnvForm, WithoutTheFileBothStartUncheckedAndOkCreatesIt) {
  fs::remove(ini_);
  ASSERT_NE(makeForm(), 0u);
  open({{kVekEnvChkUseZmnPPal, IDOK}});
  const Opening& o = openings_.at(0);
  EXPECT_FALSE(o.palette);
  EXPECT_FALSE(o.pen_group);
  EXPECT_EQ(o.palette_memo, kPaletteOff);
  // Unchecked, the pen group memo has seven lines: a blank sixth and the closing note last.
  ASSERT_EQ(o.pen_group_memo.size(), 7u);
  EXPECT_EQ(o.pen_group_memo[0], "ペイント印刷の有無は、用紙設定のペイント印刷チェックとペングループ");
  EXPECT_EQ(o.pen_group_memo[5], "");
  EXPECT_EQ(o.pen_group_memo[6], "※このモードは従来の動作と同じです。");
  // OK closed the dialog, so the write succeeded.
  EXPECT_FALSE(o.open_after_clicks);
  const std::string written = file();
  EXPECT_NE(written.find("USEZUMENPAINTPALETTE=1"), std::string::npos) << written;
  EXPECT_NE(written.find("IGNOREPAINTPENGROUP=0"), std::string::npos) << written;
  EXPECT_TRUE(fs::exists(root_ + "/vek/VEKSUB.ini"));  // the launcher's spelling
}

TEST_F(EnvForm, SetKeysStartCheckedWithTheirTexts) {
  // Both keys set to 1 under [COMMON].
  envtest::WriteText(ini_, "[COMMON]\r\nUSEZUMENPAINTPALETTE=1\r\nIGNOREPAINTPENGROUP=1\r\n");
  ASSERT_NE(makeForm(), 0u);
  open({{IDCANCEL}});
  const Opening& o = openings_.at(0);
  EXPECT_TRUE(o.palette);
  EXPECT_TRUE(o.pen_group);
  EXPECT_EQ(o.palette_memo, kPaletteOn);
  EXPECT_EQ(o.pen_group_memo,
            (std::vector<std::string>{"ペイント印刷の有無は、用紙設定のペイント印刷チェックに従います。",
                                      "ただし、ペングループ設定に以下の設定を追加することで、",
                                      "特定層のペイントを印刷しないようにすることができます。", "",
                                      "「特定層-全ペン(0)-描画しない」"}));
}

// A cancelled opening leaves the file byte for byte. Yet the second opening shows the pen group
// box checked: a click made in a cancelled opening carries over to the next opening of the same
// form.
TEST_F(EnvForm, CancelWritesNothingAndTheNextOpeningShowsTheClick) {
  const std::string before = "[COMMON]\r\nUSEZUMENPAINTPALETTE=1\r\nIGNOREPAINTPENGROUP=0\r\n";
  envtest::WriteText(ini_, before);
  ASSERT_NE(makeForm(), 0u);
  open({{kVekEnvChkIgnPPenGrp, IDCANCEL}});
  EXPECT_EQ(file(), before);
  open({{IDCANCEL}});
  ASSERT_EQ(openings_.size(), 2u);
  EXPECT_FALSE(openings_[0].pen_group);
  EXPECT_TRUE(openings_[1].pen_group);
  EXPECT_EQ(openings_[1].pen_group_memo.back(), "「特定層-全ペン(0)-描画しない」");
  EXPECT_EQ(file(), before);
}

TEST_F(EnvForm, AFileThatCannotBeWrittenIsSaidAndTheDialogStaysOpen) {
  // A folder in the file's place (tests may run as root: permissions
  // would prove nothing).
  fs::remove(ini_);
  // VEKSUB.ini made a folder, so writing fails whatever the process's rights.
  fs::create_directory(root_ + "/vek/VEKSUB.ini");
  ASSERT_NE(makeForm(), 0u);
  open({{kVekEnvChkUseZmnPPal, IDOK}});
  ASSERT_EQ(g_boxes.size(), 1u);
  // rfind at 0 returning 0 means the box begins with the caption, "|" and the message.
  EXPECT_EQ(g_boxes[0].rfind("VEK共通印刷設定|設定を書き込めませんでした。\n", 0), 0u) << g_boxes[0];
  EXPECT_NE(g_boxes[0].find("VEKSUB.ini"), std::string::npos) << g_boxes[0];
  // After the refused OK the hook found the dialog still modal and cancelled it.
  EXPECT_TRUE(openings_.at(0).open_after_clicks);
}

// Without a suite folder there is no file to keep the keys in: OK says so
// and the dialog stays open, never closing as if the settings were saved.
TEST_F(EnvForm, WithoutASuiteFolderKeysReadZeroAndOkSaysNothingWasWritten) {
  fs::remove_all(root_ + "/vek");
  // VEK_ROOT points at a folder that does not exist, and the configuration is reloaded so the form
  // sees it.
  setenv("VEK_ROOT", (scratch_ + "/no-root").c_str(), 1);
  Kernel_ConfigReload();
  ASSERT_NE(makeForm(), 0u);
  open({{kVekEnvChkUseZmnPPal, kVekEnvChkIgnPPenGrp, IDOK}});
  const Opening& o = openings_.at(0);
  EXPECT_FALSE(o.palette);
  EXPECT_FALSE(o.pen_group);
  EXPECT_TRUE(o.open_after_clicks);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "VEK共通印刷設定|設定を書き込めませんでした。\nVEK のフォルダがありません (VEKSUB.ini)");
  // The failed save made no folder on its way.
  EXPECT_FALSE(fs::exists(scratch_ + "/no-root"));
}

TEST_F(EnvForm, TheColourButtonShowsTheSxfColourDialog) {
  ASSERT_NE(makeForm(), 0u);
  // Static because the hook must be a lambda without captures, convertible to the hook's function
  // pointer.
  static int seen = 0;
  static HWND owner = 0;
  seen = 0;
  // Replaces the fixture's hook: it records the template and owner, then cancels the dialog.
  Ui_SetDialogHook(
      [](HWND dialog, int template_id, void*) {
        seen = template_id;
        owner = GetWindow(dialog, GW_OWNER);
        Ui_ClickItem(dialog, IDCANCEL);
      },
      nullptr);
  ASSERT_TRUE(Ui_ClickItem(form_, kVekEnvBtnColorChg));
  Ui_Pump();
  EXPECT_EQ(seen, kSxfColorTemplateId);
  EXPECT_EQ(owner, form_);
  // Cancelling the colour dialog writes no SXFCOLOR.INI.
  EXPECT_FALSE(fs::exists(root_ + "/vek/SXFCOLOR.INI"));  // cancelled
}

// The pictures checked in beside this file.
std::string checkedIn(const char* name) {
  // The folder of this source file as the compiler saw it, so the pictures are found wherever the
  // test binary runs.
  return (std::filesystem::path(__FILE__).parent_path() / "testdata" / name).string();
}

TEST_F(EnvForm, PicturesOfTheFormAndTheDialog) {
  envtest::WriteText(ini_, "[COMMON]\r\nUSEZUMENPAINTPALETTE=1\r\nIGNOREPAINTPENGROUP=0\r\n");
  ASSERT_NE(makeForm(), 0u);
  const std::string form_png = scratch_ + "/form.png", dialog_png = scratch_ + "/dialog.png";
  ASSERT_TRUE(Ui_Snapshot(form_, form_png));
  // The second check holds the share at 0 or more, so only a share from 0 to 0.01 passes.
  EXPECT_LE(PngDifferingShare(form_png, checkedIn("vekenv_form.png")), 0.01);
  EXPECT_GE(PngDifferingShare(form_png, checkedIn("vekenv_form.png")), 0.0);
  Opening o;
  o.clicks = {IDCANCEL};
  // Taken in the hook before the Cancel click.
  o.snapshot = dialog_png;
  open(o);
  EXPECT_LE(PngDifferingShare(dialog_png, checkedIn("vekenv_dialog.png")), 0.01);
  EXPECT_GE(PngDifferingShare(dialog_png, checkedIn("vekenv_dialog.png")), 0.0);
}

}  // namespace
