// The tray kept as state, and files dropped on a window.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/msgbox.h"
#include "platform/user/shell.h"
#include "platform/user/tests/menu_test_window.h"

namespace {

// The window fixture supplies makeWindow and posted, which the tests read as the messages queued
// for a window.
class ShellTest : public menutest::WindowTest {};

// Adds, modifies and deletes one tray icon. It checks the kept tip, refusal of a duplicate add or
// delete, and that a click on the icon posts its callback message.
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
  // The add must cope with an unterminated tip: the stored tip drops the split double-byte
  // character and keeps only the 62 'a's.
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));  // already there
  auto entries = Ui_TrayEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].tip, std::string(62, 'a'));

  std::strcpy(data.szTip, "QUZ Print Manager");
  // Only NIF_TIP is set for the modify, yet the callback message from the add is still there
  // afterwards, as checked two lines on.
  data.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
  EXPECT_EQ(Ui_TrayEntries()[0].tip, "QUZ Print Manager");
  EXPECT_EQ(Ui_TrayEntries()[0].callbackMessage, WM_USER + 0x18u);

  // A click on icon 1 of w posts uCallbackMessage with wParam the icon id and lParam the mouse
  // message. Icon 2 was never added, so its event is refused.
  ASSERT_TRUE(Ui_TrayEvent(w, 1, WM_LBUTTONUP));
  auto msgs = posted(w);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_USER + 0x18u);
  EXPECT_EQ(msgs[0].wParam, 1u);
  EXPECT_EQ(msgs[0].lParam, static_cast<LPARAM>(WM_LBUTTONUP));
  EXPECT_FALSE(Ui_TrayEvent(w, 2, WM_LBUTTONUP));

  // The second delete finds nothing and fails, and the tray is left empty.
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_TRUE(Ui_TrayEntries().empty());
}

// Files reach a window only while it has WS_EX_ACCEPTFILES and is visible. They arrive as one
// posted WM_DROPFILES whose wParam is the HDROP read back with DragQueryFileA.
TEST_F(ShellTest, DropsReachOnlyWindowsThatAcceptFiles) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  const std::vector<std::string> files = {"C:\\図面\\アイウ.bmp", "C:\\b.emf"};
  // Before DragAcceptFiles the style bit is clear, so this drop is refused.
  EXPECT_FALSE(Ui_DropFiles(w, files, POINT{5, 5}));
  DragAcceptFiles(w, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  ASSERT_TRUE(Ui_DropFiles(w, files, POINT{5, 5}));
  auto msgs = posted(w);
  ASSERT_EQ(msgs.size(), 1u);
  ASSERT_EQ(msgs[0].message, static_cast<UINT>(WM_DROPFILES));
  const HDROP drop = static_cast<HDROP>(msgs[0].wParam);

  // Index 0xFFFFFFFF asks for the file count. A null buffer asks for one file's length in bytes,
  // here equal to the string's own size.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), files[0].size());
  char out[64];
  // Room for 6 bytes: "C:\" and one double-byte character (5 bytes); the
  // next character would be split.
  EXPECT_EQ(DragQueryFileA(drop, 0, out, 7), 5u);
  EXPECT_EQ(std::string(out), files[0].substr(0, 5));
  // A large buffer gets the whole 8-byte path, and the count leaves out the terminator.
  EXPECT_EQ(DragQueryFileA(drop, 1, out, sizeof out), 8u);
  EXPECT_STREQ(out, "C:\\b.emf");
  // Index 2 is past the two dropped files, so 0 comes back.
  EXPECT_EQ(DragQueryFileA(drop, 2, out, sizeof out), 0u);
  POINT at{};
  // The point reported is the one given to Ui_DropFiles.
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  EXPECT_EQ(at.x, 5);
  // After DragFinish the handle no longer answers: its count reads 0.
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 0u);

  // Hidden, the window refuses drops even with the style still set; clearing the style afterwards
  // removes the bit.
  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(Ui_DropFiles(w, files, POINT{5, 5}));
  DragAcceptFiles(w, FALSE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// MessageBeep, Beep and each FlashWindow call add one line to the event log, in call order, giving
// four lines here.
TEST_F(ShellTest, BeepAndFlashGoToTheEventLog) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  Ui_EventLogClear();
  EXPECT_TRUE(MessageBeep(MB_ICONQUESTION));
  // The kernel's Beep is logged too, and still reaches the bell's sink.
  static DWORD rung = 0;
  // rung is static so the captureless lambda, which must convert to a plain function pointer, can
  // write it. It is reset because a static keeps its value if the test runs again.
  rung = 0;
  Beep_SetSink([](DWORD frequency, DWORD) { rung = frequency; });
  EXPECT_TRUE(Beep(300, 100));
  // The sink is cleared before the check, so later beeps in other tests do not write to rung.
  Beep_SetSink(nullptr);
  EXPECT_EQ(rung, 300u);
  // The two calls answer differently, so the second result depends on the first having run.
  EXPECT_FALSE(FlashWindow(w, TRUE));
  EXPECT_TRUE(FlashWindow(w, TRUE));
  const auto lines = Ui_EventLogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "beep question (0x20)");
  EXPECT_EQ(lines[1], "Beep 300 100");
  EXPECT_NE(lines[2].find("flash"), std::string::npos);
  Ui_EventLogClear();
  EXPECT_TRUE(Ui_EventLogLines().empty());
}

}  // namespace

// Opening a program: the folder its text names is ignored, the parameters
// are split as a command line, and it runs in the folder given.
TEST(ShellExecuteIntegration, OpensSuiteProgramsOnly) {
  // mkdtemp fills in the XXXXXX in place, so dir_template then holds the new folder's path.
  char dir_template[] = "/tmp/vekshellXXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const std::string out = dir + "/args.txt";
  // KERNELTEST_OUT is set only around the call: the child inherits where to write its arguments,
  // and later starts do not.
  setenv("KERNELTEST_OUT", out.c_str(), 1);
  HINSTANCE opened = ShellExecuteA(0, "open", "C:\\vek\\kerneltest-child.exe", "--cwd \"a b\"", dir.c_str(), SW_SHOW);
  unsetenv("KERNELTEST_OUT");
  // ShellExecute reports success with values above 32.
  EXPECT_GT(opened, 32u);
  std::string text;
  // Polls up to 250 times at 20 ms, about 5 s, until the child has written its cwd line.
  for (int i = 0; i < 250 && text.find("cwd=") == std::string::npos; ++i) {
    Sleep(20);
    std::ifstream in(out);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Each argument is written in brackets. argv[0] keeps the path as given, the quoted "a b" stays
  // one argument, and the working folder is dir.
  EXPECT_EQ(text, "[C:\\vek\\kerneltest-child.exe]\n[--cwd]\n[a b]\ncwd=" + dir + "\n");

  // A program outside the suite, or any verb but open, gives SE_ERR_NOASSOC.
  EXPECT_EQ(ShellExecuteA(0, "open", "C:\\vek\\PORTCTL.exe", nullptr, dir.c_str(), SW_SHOW),
            static_cast<HINSTANCE>(SE_ERR_NOASSOC));
  EXPECT_EQ(ShellExecuteA(0, "print", "kerneltest-child", nullptr, nullptr, SW_SHOW),
            static_cast<HINSTANCE>(SE_ERR_NOASSOC));
  // A working folder that does not exist makes the open fail with a code of 32 or less.
  EXPECT_LE(ShellExecuteA(0, nullptr, "kerneltest-child", nullptr, (dir + "/missing").c_str(), SW_SHOW), 32u);
  std::filesystem::remove_all(dir);
}
