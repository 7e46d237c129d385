// The tray kept as state, and files dropped on a window.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/msgbox.h"
#include "platform/user/shell.h"
#include "platform/user/tests/menu_test_window.h"

namespace {

class ShellTest : public menutest::WindowTest {};

TEST_F(ShellTest, TrayEntriesTipsAndClicks) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = w;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = WM_USER + 0x18;
  // 62 single bytes then a double-byte character: byte 63 would split it.
  std::memset(data.szTip, 'a', 62);
  std::memcpy(data.szTip + 62, "ア", 2);  // fills the array: no terminator
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));  // already there
  auto entries = Ui_TrayEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].tip, std::string(62, 'a'));

  std::strcpy(data.szTip, "QUZ Print Manager");
  data.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
  EXPECT_EQ(Ui_TrayEntries()[0].tip, "QUZ Print Manager");
  EXPECT_EQ(Ui_TrayEntries()[0].callbackMessage, WM_USER + 0x18u);

  ASSERT_TRUE(Ui_TrayEvent(w, 1, WM_LBUTTONUP));
  auto msgs = posted(w);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_USER + 0x18u);
  EXPECT_EQ(msgs[0].wParam, 1u);
  EXPECT_EQ(msgs[0].lParam, static_cast<LPARAM>(WM_LBUTTONUP));
  EXPECT_FALSE(Ui_TrayEvent(w, 2, WM_LBUTTONUP));

  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_TRUE(Ui_TrayEntries().empty());
}

TEST_F(ShellTest, DropsReachOnlyWindowsThatAcceptFiles) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  const std::vector<std::string> files = {"C:\\図面\\アイウ.bmp", "C:\\b.emf"};
  EXPECT_FALSE(Ui_DropFiles(w, files, POINT{5, 5}));
  DragAcceptFiles(w, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  ASSERT_TRUE(Ui_DropFiles(w, files, POINT{5, 5}));
  auto msgs = posted(w);
  ASSERT_EQ(msgs.size(), 1u);
  ASSERT_EQ(msgs[0].message, static_cast<UINT>(WM_DROPFILES));
  const HDROP drop = static_cast<HDROP>(msgs[0].wParam);

  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), files[0].size());
  char out[64];
  // Room for 6 bytes: "C:\" and one double-byte character (5 bytes); the
  // next character would be split.
  EXPECT_EQ(DragQueryFileA(drop, 0, out, 7), 5u);
  EXPECT_EQ(std::string(out), files[0].substr(0, 5));
  EXPECT_EQ(DragQueryFileA(drop, 1, out, sizeof out), 8u);
  EXPECT_STREQ(out, "C:\\b.emf");
  EXPECT_EQ(DragQueryFileA(drop, 2, out, sizeof out), 0u);
  POINT at{};
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  EXPECT_EQ(at.x, 5);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 0u);

  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(Ui_DropFiles(w, files, POINT{5, 5}));
  DragAcceptFiles(w, FALSE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(ShellTest, BeepAndFlashGoToTheEventLog) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  Ui_EventLogClear();
  EXPECT_TRUE(MessageBeep(MB_ICONQUESTION));
  EXPECT_FALSE(FlashWindow(w, TRUE));
  EXPECT_TRUE(FlashWindow(w, TRUE));
  const auto lines = Ui_EventLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "beep question (0x20)");
  EXPECT_NE(lines[1].find("flash"), std::string::npos);
  Ui_EventLogClear();
  EXPECT_TRUE(Ui_EventLogLines().empty());
}

}  // namespace
