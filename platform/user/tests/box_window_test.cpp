// The message box the layer builds while a presenter shows the windows:
// buttons in Windows order with their Japanese labels, the default button,
// Esc, the owner disabled while it runs, the text kept within the screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/present.h"
#include "platform/user/tests/win_fixture.h"

namespace {

using namespace wintest;

// Presenting always answers true and the change, damage and sync callbacks do nothing, so
// MessageBoxA builds its window while nothing is drawn.
class QuietPresenter : public UiPresenter {
 public:
  bool Presenting() const override { return true; }
  void Changed(HWND, UiChange) override {}
  void Damaged(HWND, const RECT&, const uint32_t*, int, int) override {}
  void Sync(HWND) override {}
};

// Look fills this from inside the running box; the test reads it after MessageBoxA returns. Only
// press is set beforehand.
struct BoxSeen {
  std::vector<std::pair<int, std::string>> buttons;  // id and label, left to right
  int focus = 0;
  // Stays true when the box has no owner; Look sets it false only when an owner exists and is
  // disabled.
  bool ownerEnabled = true;
  // Screen rectangle of item 0xFFFF, which the long-text test measures.
  RECT text{};
  int press = 0;  // the id to click, or a virtual key when negative
};

// Dialog hook: records what the box shows, then presses a button or key so the box ends and
// MessageBoxA can return. The int argument is ignored.
void Look(HWND dialog, int, void* context) {
  auto* seen = static_cast<BoxSeen*>(context);
  std::vector<std::pair<int, HWND>> found;
  // GetDlgItem gives 0 for ids the box lacks, so only the buttons present are kept.
  for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
    if (HWND b = GetDlgItem(dialog, id)) found.push_back({id, b});
  }
  // The list above puts IDCANCEL before IDYES and IDNO, so without this sort by left edge a
  // Yes/No/Cancel box would read キャンセル first.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    RECT ra, rb;
    GetWindowRect(a.second, &ra);
    GetWindowRect(b.second, &rb);
    return ra.left < rb.left;
  });
  for (auto& [id, b] : found) {
    char label[32] = {};
    // Labels longer than 31 bytes come back truncated.
    GetWindowTextA(b, label, sizeof label);
    seen->buttons.push_back({id, label});
  }
  // Read before pressing, so this is the button that had the focus when the box opened, which the
  // test takes to be the default.
  seen->focus = GetDlgCtrlID(GetFocus());
  HWND owner = GetWindow(dialog, GW_OWNER);
  seen->ownerEnabled = owner == 0 || IsWindowEnabled(owner);
  GetWindowRect(GetDlgItem(dialog, 0xFFFF), &seen->text);
  // A positive press clicks that id. Otherwise its negation is sent as a key to the focused
  // control, so -VK_ESCAPE presses Esc.
  if (seen->press > 0) Ui_ClickItem(dialog, seen->press);
  else Ui_PressKey(GetFocus(), -seen->press);
  Ui_Pump();
}

class BoxWindowTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    ::unsetenv("VEK_MSGBOX");
    Ui_SetPresenter(&presenter_);
  }
  void TearDown() override {
    // The hook's context points at a BoxSeen on a test's stack, so the hook is dropped before
    // anything else is torn down.
    Ui_SetDialogHook(nullptr, nullptr);
    Ui_SetPresenter(nullptr);
    WinTest::TearDown();
  }
  QuietPresenter presenter_;
};

TEST_F(BoxWindowTest, ButtonsComeInWindowsOrderAndAnswerByTheirIds) {
  struct Case {
    UINT type;
    std::vector<std::string> labels;
    int defaultId;
    int press;
    int answer;
  } cases[] = {
      {MB_OK, {"OK"}, IDOK, IDOK, IDOK},
      {MB_YESNO | MB_ICONQUESTION, {"はい", "いいえ"}, IDYES, IDNO, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {"はい", "いいえ", "キャンセル"}, IDCANCEL, IDYES, IDYES},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, {"中止", "再試行", "無視"}, IDABORT, IDIGNORE, IDIGNORE},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, {"再試行", "キャンセル"}, IDCANCEL, IDRETRY, IDRETRY},
      {MB_OKCANCEL, {"OK", "キャンセル"}, IDOK, -VK_ESCAPE, IDCANCEL},
      {MB_YESNO, {"はい", "いいえ"}, IDYES, -VK_ESCAPE, IDNO},  // Esc is No without Cancel
  };
  HWND owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  for (const Case& c : cases) {
    BoxSeen seen;
    seen.press = c.press;
    // Re-set on each pass, because each case has its own BoxSeen at a new address.
    Ui_SetDialogHook(Look, &seen);
    // For example, MB_YESNOCANCEL | MB_DEFBUTTON3 gives the third button, キャンセル, the focus.
    // Pressing IDYES then returns IDYES.
    int answer = MessageBoxA(owner, "よろしいですか", "確認", c.type);
    EXPECT_EQ(answer, c.answer) << c.type;
    std::vector<std::string> labels;
    for (auto& b : seen.buttons) labels.push_back(b.second);
    EXPECT_EQ(labels, c.labels) << c.type;
    EXPECT_EQ(seen.focus, c.defaultId) << c.type;
    EXPECT_FALSE(seen.ownerEnabled) << "the owner waits for the box";
    // Once the box has closed, the owner is enabled again.
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
}

TEST_F(BoxWindowTest, LongTextWrapsWithinThreeQuartersOfTheScreen) {
  std::string text;
  // 60 copies of the sentence make one unbroken paragraph, far wider than any screen on a single
  // line.
  for (int i = 0; i < 60; ++i) text += "長い説明の文です。";
  BoxSeen seen;
  seen.press = IDOK;
  Ui_SetDialogHook(Look, &seen);
  EXPECT_EQ(MessageBoxA(0, text.c_str(), "説明", MB_OK | MB_ICONINFORMATION), IDOK);
  // Integer division: on a 1024-pixel screen, the limit is 768.
  EXPECT_LE(seen.text.right - seen.text.left, GetSystemMetrics(SM_CXSCREEN) * 3 / 4);
  // More than 30 pixels of height is taken as more than one line of text.
  EXPECT_GT(seen.text.bottom - seen.text.top, 30) << "wrapped onto several lines";
}

}  // namespace
