/*
 * Tests dialogs built with user::DialogTemplateBuilder: their font and dialog-unit layout, modal
 * runs driven by a hook, keyboard handling through IsDialogMessageA, the item helpers and the
 * dialog's window longs. TestDlgProc writes what it sees into the Record that g_record points at.
 * The DlgDialog fixture sets that pointer in SetUp and clears it in TearDown, so the procedure may
 * only run between the two. Modal tests install DriveForm with Ui_SetDialogHook; it runs while the
 * dialog is modal, types and clicks, and the OK click makes the procedure call EndDialog, which
 * hands the result back to the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/window.h"

namespace {

// What the dialog procedure saw and what the hook found.
struct Record {
  // One entry for each notification of interest, in arrival order, such as "killfocus 101" or
  // "clicked 1"; tests search it to check order.
  std::vector<std::string> events;
  // The text of edit 101, read when OK or Cancel is clicked.
  std::string text;
  // The check state of radio 202, read at that same moment.
  UINT radio2 = 0;
  // Set by DriveForm; the modal tests expect FALSE, because the owner is disabled while the dialog
  // runs.
  BOOL ownerEnabledInHook = TRUE;
  // Stays 0 unless a hook runs, which the test of missing templates relies on.
  int hookTemplateId = 0;
  HWND owner = 0;
  // The WM_INITDIALOG answer: TRUE lets the dialog give the focus to its first tab stop, FALSE
  // leaves the focus where it was.
  INT_PTR initResult = TRUE;
};
// TestDlgProc has no context argument, so it reaches the current test's Record through this
// pointer; it is null outside a test.
Record* g_record = nullptr;


// Logs init, kill-focus and click notifications. On OK or Cancel it saves edit 101 and radio 202,
// then ends a modal run with 77 for OK or 66 for Cancel. A TRUE return marks WM_COMMAND as
// handled, and FALSE sends every other message to the default handling.
INT_PTR TestDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM /*lp*/) {
  Record& r = *g_record;
  switch (msg) {
    case WM_INITDIALOG:
      r.events.push_back("init");
      return r.initResult;
    case WM_COMMAND: {
      WORD id = LOWORD(wp), code = HIWORD(wp);
      if (code == EN_KILLFOCUS) r.events.push_back("killfocus " + std::to_string(id));
      if (code == BN_CLICKED) r.events.push_back("clicked " + std::to_string(id));
      if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        char text[64];
        GetDlgItemTextA(dialog, 101, text, sizeof text);
        r.text = text;
        r.radio2 = IsDlgButtonChecked(dialog, 202);
        // A modeless dialog is left open, so tests can go on using dialog_ and TearDown destroys
        // it.
        if (Ui_IsModalDialog(dialog)) EndDialog(dialog, id == IDOK ? 77 : 66);
      }
      return TRUE;
    }
    case WM_USER + 5:
      // The answer to a handled message goes through DWLP_MSGRESULT, and the TRUE return only
      // marks it handled, so SendMessageA gives 4242.
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 4242);
      return TRUE;
    default:
      return FALSE;
  }
}

// Edit 101, label 102, radios 201 to 203 with only 201 marked as group start and tab stop, push
// button 301 starting a new group, OK as the default button, and Cancel. All coordinates are
// dialog units, and visible adds WS_VISIBLE so a modeless dialog shows at once.
std::vector<BYTE> FormTemplate(bool visible) {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (visible ? DWORD{WS_VISIBLE} : DWORD{0}))
      .Rect(10, 10, 200, 120)
      .Font(9, "ＭＳ Ｐゴシック")
      .Title("テスト")
      .AddItem(kDlgAtomEdit, "", 101, DWORD{WS_TABSTOP} | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 100, 12)
      .AddItem(kDlgAtomStatic, "ラベル", 102, SS_LEFT, 10, 26, 100, 10)
      .AddItem(kDlgAtomButton, "一", 201, DWORD{BS_AUTORADIOBUTTON} | WS_GROUP | WS_TABSTOP, 10, 40, 60, 10)
      .AddItem(kDlgAtomButton, "二", 202, BS_AUTORADIOBUTTON, 10, 52, 60, 10)
      .AddItem(kDlgAtomButton, "三", 203, BS_AUTORADIOBUTTON, 10, 64, 60, 10)
      .AddItem(kDlgAtomButton, "適用", 301, DWORD{BS_PUSHBUTTON} | WS_GROUP | WS_TABSTOP, 80, 100, 50, 14)
      .AddItem(kDlgAtomButton, "OK", IDOK, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP, 20, 100, 50, 14)
      .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, DWORD{BS_PUSHBUTTON} | WS_TABSTOP, 140, 100, 50, 14)
      .Build();
}

class DlgDialog : public usertest::UserTest {
 protected:
  DlgDialog() : UserTest("dlgtest") {}
  // Points g_record at this test's Record and makes a visible top-level owner, whose handle the
  // hook reads back from record_.owner.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UserTest::SetUp());
    usertest::RegisterTestClass("VekDlgTestOwner", usertest::PlainProc);
    g_record = &record_;
    owner_ = makeTop("VekDlgTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
    ASSERT_NE(owner_, 0u);
    record_.owner = owner_;
  }
  void TearDown() override {
    // Clears the hook first, so no later dialog runs DriveForm against a Record that is about to
    // go.
    Ui_SetDialogHook(nullptr, nullptr);
    if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
    UserTest::TearDown();  // the owner
    g_record = nullptr;
  }
  // Builds a bare WM_KEYDOWN for IsDialogMessageA; lParam and time stay zero.
  MSG Key(HWND hwnd, int vk) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = WM_KEYDOWN;
    m.wParam = static_cast<WPARAM>(vk);
    return m;
  }
  HWND owner_ = 0;
  HWND dialog_ = 0;
  Record record_;
};

TEST_F(DlgDialog, SetFontGivesTheTemplateFontAndUnits) {
  std::vector<BYTE> tpl = FormTemplate(false);
  // Point size 12 must give lfHeight -16, that is -(12 * 96 / 72), a negative value being a
  // character height.
  ASSERT_TRUE(user::SetDialogTemplatePointSize(tpl.data(), 12));
  dialog_ = CreateDialogIndirectParamA(0, tpl.data(), owner_, TestDlgProc, 0);
  ASSERT_NE(dialog_, 0u);
  HFONT font = static_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, 0u);
  LOGFONTA lf{};
  GetObjectA(font, sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_STREQ(lf.lfFaceName, "ＭＳ Ｐゴシック");
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_GE(tm.tmHeight, 16);
  // Every item has the font, and sits where its dialog units say.
  HWND edit = GetDlgItem(dialog_, 101);
  EXPECT_EQ(static_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)), font);
  // The high word of the base units equals the font's tmHeight, so MapDialogRect turns the edit's
  // template rectangle into the pixels it was created with.
  LONG units = Ui_DialogBaseUnits(dialog_);
  EXPECT_EQ(HIWORD(static_cast<DWORD>(units)), tm.tmHeight);
  RECT expect{10, 10, 110, 22};
  ASSERT_TRUE(MapDialogRect(dialog_, &expect));
  RECT got;
  GetWindowRect(edit, &got);
  POINT origin{0, 0};
  // The client origin in screen coordinates, so that the edit's window rectangle can be compared
  // with a client-relative mapped rectangle.
  ClientToScreen(dialog_, &origin);
  EXPECT_EQ(got.left - origin.x, expect.left);
  EXPECT_EQ(got.top - origin.y, expect.top);
  EXPECT_EQ(got.right - got.left, expect.right - expect.left);
  EXPECT_EQ(got.bottom - got.top, expect.bottom - expect.top);
  RECT client;
  GetClientRect(dialog_, &client);
  // The template's own size, once mapped, equals the client size, so cx and cy measure the client
  // area, not the frame.
  RECT whole{0, 0, 200, 120};
  MapDialogRect(dialog_, &whole);
  EXPECT_EQ(client.right, whole.right);
  EXPECT_EQ(client.bottom, whole.bottom);
  // The first tab stop has the focus after WM_INITDIALOG returned TRUE.
  EXPECT_EQ(GetFocus(), edit);
}

// Runs while the dialog is modal. It saves the template id and the owner's enabled state, types
// into the edit, checks radio 202 and clicks OK; the click makes TestDlgProc end the run with 77.
void DriveForm(HWND dialog, int templateId, void* context) {
  Record& r = *static_cast<Record*>(context);
  r.hookTemplateId = templateId;
  r.ownerEnabledInHook = IsWindowEnabled(r.owner);
  Ui_TypeText(GetDlgItem(dialog, 101), "abc漢字");
  Ui_ClickItem(dialog, 202);
  Ui_ClickItem(dialog, IDOK);
}

TEST_F(DlgDialog, ModalDialogDrivenFromTheHook) {
  // Registers the template for module 0 under id 4300, so DialogBoxParamA can find it by that id.
  ASSERT_TRUE(Ui_RegisterDialogTemplate(0, MAKEINTRESOURCEA(4300), FormTemplate(false)));
  Ui_SetDialogHook(DriveForm, &record_);
  INT_PTR result = DialogBoxParamA(0, MAKEINTRESOURCEA(4300), owner_, TestDlgProc, 0);
  EXPECT_EQ(result, 77);
  EXPECT_EQ(record_.hookTemplateId, 4300);
  EXPECT_FALSE(record_.ownerEnabledInHook);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(record_.text, "abc漢字");
  EXPECT_EQ(record_.radio2, static_cast<UINT>(BST_CHECKED));
  // The edit loses the focus before the button reports the click.
  auto at = [&](const std::string& e) {
    for (size_t i = 0; i < record_.events.size(); ++i)
      if (record_.events[i] == e) return static_cast<int>(i);
    return -1;
  };
  // Both events must be present before their order is compared, since a missing one would give -1.
  ASSERT_GE(at("killfocus 101"), 0);
  ASSERT_GE(at("clicked 1"), 0);
  EXPECT_LT(at("killfocus 101"), at("clicked 1"));
  // The copy of a registered template still names its resource id.
  HRSRC found = FindResourceA(0, MAKEINTRESOURCEA(4300), MAKEINTRESOURCEA(RT_DIALOG));
  std::vector<BYTE> copy(SizeofResource(0, found));
  std::memcpy(copy.data(), LockResource(LoadResource(0, found)), copy.size());
  // A fresh Record proves the hook ran again; owner is restored because Record{} zeroes it and
  // DriveForm reads it.
  record_ = Record{};
  record_.owner = owner_;
  EXPECT_EQ(DialogBoxIndirectParamA(0, copy.data(), owner_, TestDlgProc, 0), 77);
  EXPECT_EQ(record_.hookTemplateId, 4300);
  Ui_ClearResources(0);
}

TEST_F(DlgDialog, PixelFormRunsModalAgainAndAgain) {
  // A form laid out in pixels: no dialog-unit conversion, whatever the font.
  std::vector<BYTE> tpl = user::DialogTemplateBuilder()
                              .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU)
                              .Pixels()
                              .Rect(0, 0, 300, 200)
                              .Font(9, "ＭＳ Ｐゴシック")
                              .Title("ピクセル")
                              .AddItem(kDlgAtomEdit, "", 101, DWORD{WS_TABSTOP} | ES_AUTOHSCROLL, 17, 23, 120, 21)
                              .AddItem(kDlgAtomButton, "二", 202, BS_AUTOCHECKBOX, 17, 60, 80, 17)
                              .AddItem(kDlgAtomButton, "OK", IDOK, DWORD{BS_DEFPUSHBUTTON}, 150, 160, 75, 25)
                              .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, 0, 225, 160, 75, 25)
                              .Build();
  // With Pixels() the rectangles are used as written, so the client is exactly 300 by 200 and the
  // edit sits at (17, 23).
  dialog_ = CreateDialogIndirectParamA(0, tpl.data(), owner_, TestDlgProc, 0);
  ASSERT_NE(dialog_, 0u);
  RECT client;
  GetClientRect(dialog_, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  RECT edit;
  GetWindowRect(GetDlgItem(dialog_, 101), &edit);
  POINT origin{0, 0};
  ClientToScreen(dialog_, &origin);
  EXPECT_EQ(edit.left - origin.x, 17);
  EXPECT_EQ(edit.top - origin.y, 23);
  EXPECT_EQ(edit.right - edit.left, 120);
  EXPECT_EQ(edit.bottom - edit.top, 21);

  // The same window runs modal twice, the hook driving each run; between
  // runs it is hidden, its owner enabled, and its controls keep their state.
  Ui_SetDialogHook(DriveForm, &record_);
  // Ui_RunModal makes an existing modeless dialog modal and returns the value given to EndDialog.
  EXPECT_EQ(Ui_RunModal(dialog_), 77);
  EXPECT_FALSE(record_.ownerEnabledInHook);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  ASSERT_TRUE(IsWindow(dialog_));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), static_cast<UINT>(BST_CHECKED));
  // This lambda captures nothing, so it converts to the hook's function pointer; it only clicks
  // Cancel, so the check set in the first run is still there when Cancel saves radio2.
  Ui_SetDialogHook([](HWND dialog, int, void*) { Ui_ClickItem(dialog, IDCANCEL); }, nullptr);
  EXPECT_EQ(Ui_RunModal(dialog_), 66);
  EXPECT_EQ(record_.radio2, static_cast<UINT>(BST_CHECKED));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  // The owner is not a dialog, so there is nothing to run.
  EXPECT_EQ(Ui_RunModal(owner_), -1);  // no dialog
}

TEST_F(DlgDialog, MissingOrBrokenTemplateGivesMinusOne) {
  Ui_SetDialogHook(DriveForm, &record_);
  EXPECT_EQ(DialogBoxParamA(0, MAKEINTRESOURCEA(9999), owner_, TestDlgProc, 0), -1);
  // Adding and then removing the module leaves a handle with no module behind it, so the lookup
  // must fail.
  HMODULE gone = Kernel_AddBuiltinModule("DLGGONE.DLL");
  Kernel_RemoveBuiltinModule("DLGGONE.DLL");
  EXPECT_EQ(DialogBoxParamA(gone, MAKEINTRESOURCEA(4300), owner_, TestDlgProc, 0), -1);
  std::vector<BYTE> broken = FormTemplate(false);
  // An altered second byte must make the template fail to parse, giving -1 instead of a dialog.
  broken[1] ^= 0x55;
  EXPECT_EQ(DialogBoxIndirectParamA(0, broken.data(), owner_, TestDlgProc, 0), -1);
  // CreateDialogParamA reports failure as a null handle, not as -1.
  EXPECT_EQ(CreateDialogParamA(0, MAKEINTRESOURCEA(9999), owner_, TestDlgProc, 0), 0u);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(record_.hookTemplateId, 0);  // no dialog ever ran
}

TEST_F(DlgDialog, TabOrderEnterAndEscape) {
  std::vector<BYTE> tpl = FormTemplate(true);
  dialog_ = CreateDialogIndirectParamA(0, tpl.data(), owner_, TestDlgProc, 0);
  ASSERT_NE(dialog_, 0u);
  ASSERT_TRUE(IsWindowVisible(dialog_));
  HWND edit = GetDlgItem(dialog_, 101), radio1 = GetDlgItem(dialog_, 201), apply = GetDlgItem(dialog_, 301),
       ok = GetDlgItem(dialog_, IDOK), cancel = GetDlgItem(dialog_, IDCANCEL);
  EXPECT_EQ(GetFocus(), edit);
  // Tab stops in order, skipping the label and the radios without a stop,
  // and round again.
  std::vector<HWND> order{radio1, apply, ok, cancel, edit};
  for (HWND want : order) {
    MSG m = Key(GetFocus(), VK_TAB);
    EXPECT_TRUE(IsDialogMessageA(dialog_, &m));
    EXPECT_EQ(GetFocus(), want);
  }
  // Going back from the first stop wraps round to the last, and a null start going forward gives
  // the first.
  EXPECT_EQ(GetNextDlgTabItem(dialog_, edit, TRUE), cancel);
  EXPECT_EQ(GetNextDlgTabItem(dialog_, 0, FALSE), edit);
  // A greyed control is passed over.
  EnableWindow(apply, FALSE);
  // With 301 disabled, the stop after radio 201 is OK.
  EXPECT_EQ(GetNextDlgTabItem(dialog_, radio1, FALSE), ok);
  EnableWindow(apply, TRUE);

  // Enter in the edit: the default button; on a push button: that one.
  record_.events.clear();
  MSG enter = Key(edit, VK_RETURN);
  EXPECT_TRUE(IsDialogMessageA(dialog_, &enter));
  // An lParam of 1 makes wParam a window handle, not a direction.
  SendMessageA(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(apply), 1);
  EXPECT_EQ(GetFocus(), apply);
  enter.hwnd = apply;
  EXPECT_TRUE(IsDialogMessageA(dialog_, &enter));
  SendMessageA(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(edit), 1);
  // The high word holds DC_HASDEFID and the low word the id of the default button, IDOK.
  EXPECT_EQ(SendMessageA(dialog_, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  SendMessageA(dialog_, DM_SETDEFID, IDCANCEL, 0);
  enter.hwnd = edit;
  EXPECT_TRUE(IsDialogMessageA(dialog_, &enter));
  MSG esc = Key(edit, VK_ESCAPE);
  EXPECT_TRUE(IsDialogMessageA(dialog_, &esc));
  std::vector<std::string> clicks;
  for (auto& e : record_.events)
    if (e.rfind("clicked", 0) == 0) clicks.push_back(e);
  // Enter in the edit clicks the default OK (1), Enter on 301 clicks 301, Enter after DM_SETDEFID
  // IDCANCEL clicks 2, and Escape clicks 2 as well.
  EXPECT_EQ(clicks, (std::vector<std::string>{"clicked 1", "clicked 301", "clicked 2", "clicked 2"}));

  // Arrows move within the radio group and pick the radio.
  SendMessageA(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(radio1), 1);
  MSG down = Key(radio1, VK_DOWN);
  // Down moves to the next radio in the group, and since it is an auto radio, the move also checks
  // it.
  EXPECT_TRUE(IsDialogMessageA(dialog_, &down));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, 202));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), static_cast<UINT>(BST_CHECKED));
  // The group wraps from 203 back to 201, because 301 carries WS_GROUP and starts a new group.
  EXPECT_EQ(GetNextDlgGroupItem(dialog_, GetDlgItem(dialog_, 203), FALSE), radio1);
  EXPECT_EQ(GetNextDlgGroupItem(dialog_, radio1, TRUE), GetDlgItem(dialog_, 203));

  // A window outside the dialog is not its business.
  MSG other = Key(owner_, VK_TAB);
  // A key for a window outside the dialog is left for the caller to dispatch.
  EXPECT_FALSE(IsDialogMessageA(dialog_, &other));
}

// The pixels of a window's rectangle in the picture of its dialog.
std::vector<COLORREF> PixelsOf(HWND dialog, HWND item) {
  // Paints the whole dialog into a 32-bit DIB the size of its window rectangle; the negative
  // height makes the rows run top-down, so the item's screen rectangle minus the dialog's top-left
  // corner gives bitmap pixels. An empty vector means the painting failed.
  RECT dr, ir;
  GetWindowRect(dialog, &dr);
  GetWindowRect(item, &ir);
  HDC mem = CreateCompatibleDC(0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = dr.right - dr.left;
  bi.bmiHeader.biHeight = -(dr.bottom - dr.top);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  std::vector<COLORREF> out;
  if (Ui_PaintTree(dialog, mem))
    for (int y = ir.top; y < ir.bottom; ++y)
      for (int x = ir.left; x < ir.right; ++x) out.push_back(GetPixel(mem, x - dr.left, y - dr.top));
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return out;
}

// A push button that takes the focus shows as the default one and gives
// the look back as the focus leaves: an icon button keeps its icon.
TEST_F(DlgDialog, AnIconButtonKeepsItsIconThroughTheFocus) {
  std::vector<BYTE> tpl = user::DialogTemplateBuilder()
                              .Style(WS_POPUP | WS_CAPTION | WS_VISIBLE)
                              .Rect(10, 10, 160, 80)
                              .Font(9, "ＭＳ Ｐゴシック")
                              .Title("icon")
                              .AddItem(kDlgAtomEdit, "", 101, DWORD{WS_TABSTOP} | WS_BORDER, 10, 10, 80, 12)
                              .AddItem(kDlgAtomButton, "", 139, DWORD{BS_PUSHBUTTON} | BS_ICON | WS_TABSTOP, 100, 8,
                                       24, 24)
                              .AddItem(kDlgAtomButton, "OK", IDOK, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP, 10, 50, 50, 14)
                              .Build();
  dialog_ = CreateDialogIndirectParamA(0, tpl.data(), owner_, TestDlgProc, 0);
  ASSERT_NE(dialog_, 0u);
  HWND button = GetDlgItem(dialog_, 139), edit = GetDlgItem(dialog_, 101);
  // Gives the BS_ICON button its icon; it is not in the template.
  SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, static_cast<LPARAM>(LoadIconA(0, MAKEINTRESOURCEA(IDI_EXCLAMATION))));
  std::vector<COLORREF> before = PixelsOf(dialog_, button);
  ASSERT_FALSE(before.empty());
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // More than 100 pixels that are not the button face show that the icon is drawn.
  ASSERT_GT(std::count_if(before.begin(), before.end(), [&](COLORREF c) { return c != face; }), 100)
      << "the icon is drawn";
  SendMessageA(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(button), 1);
  ASSERT_EQ(GetFocus(), button);
  // While it has the focus, the icon button answers as the default push button.
  EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  SendMessageA(dialog_, WM_NEXTDLGCTL, static_cast<WPARAM>(edit), 1);
  // After the focus leaves, the style must be BS_ICON with BS_PUSHBUTTON again, and the button
  // must paint exactly as before.
  EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & (BS_ICON | BS_TYPEMASK), static_cast<LONG>(BS_ICON | BS_PUSHBUTTON));
  EXPECT_EQ(PixelsOf(dialog_, button), before);
}

TEST_F(DlgDialog, ItemHelpers) {
  record_.initResult = FALSE;  // the procedure keeps the focus where it is
  HWND before = GetFocus();
  dialog_ = CreateDialogIndirectParamA(0, FormTemplate(false).data(), owner_, TestDlgProc, 0);
  ASSERT_NE(dialog_, 0u);
  EXPECT_EQ(GetFocus(), before);
  // Cases: spaces around a number are accepted; "-17" is valid only when signed; 4294967295 fits
  // unsigned while 4294967296 overflows; 2147483648 is past the signed maximum; trailing letters
  // and empty text fail with value 0.
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  } cases[] = {
      {"  42 ", FALSE, TRUE, 42},       {"-17", TRUE, TRUE, static_cast<UINT>(-17)},
      {"-17", FALSE, FALSE, 0},         {"4294967295", FALSE, TRUE, 4294967295u},
      {"4294967296", FALSE, FALSE, 0},  {"2147483648", TRUE, FALSE, 0},
      {"12a", FALSE, FALSE, 0},         {"", FALSE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(SetDlgItemTextA(dialog_, 101, c.text));
    // Starting at -1 shows that GetDlgItemInt writes the flag in every case.
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(dialog_, 101, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  // Printed as signed, -5 becomes the two characters "-5".
  SetDlgItemInt(dialog_, 101, static_cast<UINT>(-5), TRUE);
  char text[8];
  EXPECT_EQ(GetDlgItemTextA(dialog_, 101, text, sizeof text), 2u);
  EXPECT_STREQ(text, "-5");
  // A missing item gives 0 and leaves an empty string in the buffer.
  EXPECT_EQ(GetDlgItemTextA(dialog_, 999, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");

  // Checks the last id and clears every other button from 201 to 203.
  CheckRadioButton(dialog_, 201, 203, 203);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 201), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 203), static_cast<UINT>(BST_CHECKED));
  CheckRadioButton(dialog_, 201, 203, 201);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 203), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 201), static_cast<UINT>(BST_CHECKED));

  // Close is Cancel.
  record_.events.clear();
  SendMessageA(dialog_, WM_CLOSE, 0, 0);
  // Runs anything queued before the log is checked.
  Ui_Pump();
  ASSERT_FALSE(record_.events.empty());
  EXPECT_EQ(record_.events.back(), "clicked 2");
  // The longs of a dialog.
  EXPECT_EQ(GetWindowLongPtrA(dialog_, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&TestDlgProc));
  // The value needs more than 32 bits, so reading it back checks that the slot keeps the full
  // LONG_PTR width.
  SetWindowLongPtrA(dialog_, DWLP_USER, 0x123456789LL);
  EXPECT_EQ(GetWindowLongPtrA(dialog_, DWLP_USER), 0x123456789LL);
  char cls[32];
  GetClassNameA(dialog_, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");
  EXPECT_EQ(SendMessageA(dialog_, WM_USER + 5, 0, 0), 4242);  // the answer in DWLP_MSGRESULT
}

TEST_F(DlgDialog, TemplateNamesItsClassAndMenu) {
  // Registered once per process, so repeated runs of the test do not register the class twice; a
  // dialog class needs DefDlgProcA and DLGWINDOWEXTRA extra bytes.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "MkPDFProgress";
    registered = RegisterClassExA(&wc) != 0;
  }
  // One popup, which also ends the top level, holding a single item 4205 that ends the popup.
  user::MenuTableItem menu[] = {{MF_POPUP | MF_END, 0, "ファイル"}, {MF_END, 4205, "開く"}};
  ASSERT_TRUE(Ui_RegisterMenuTemplate(0, MAKEINTRESOURCEA(4201), menu));
  std::vector<BYTE> tpl = user::DialogTemplateBuilder()
                              .Style(WS_POPUP | WS_CAPTION)
                              .Rect(0, 0, 100, 50)
                              .ClassName("MkPDFProgress")
                              .Menu(4201)
                              .Title("PDF")
                              .AddItem(kDlgAtomButton, "OK", IDOK, DWORD{BS_PUSHBUTTON} | WS_TABSTOP, 5, 5, 40, 14)
                              .Build();
  dialog_ = CreateDialogIndirectParamA(0, tpl.data(), owner_, TestDlgProc, 0);
  ASSERT_NE(dialog_, 0u);
  // The template names its own class, so the dialog is created as that class.
  EXPECT_EQ(FindWindowA("MkPDFProgress", nullptr), dialog_);
  EXPECT_EQ(Ui_DialogBaseUnits(dialog_), GetDialogBaseUnits());  // no DS_SETFONT: the system font
  HMENU bar = GetMenu(dialog_);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 4205u);
  // The default-button answer without a default button: none.
  EXPECT_EQ(SendMessageA(dialog_, DM_GETDEFID, 0, 0), 0);
  record_.events.clear();
  SendMessageA(dialog_, WM_CLOSE, 0, 0);
  Ui_Pump();
  EXPECT_EQ(record_.events.back(), "clicked 2");  // no Cancel button: Close still cancels
  DestroyWindow(dialog_);
  Ui_ClearResources(0);
}

}  // namespace
