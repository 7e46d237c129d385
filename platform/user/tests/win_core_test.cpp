// Creation, destruction, classes, longs, texts and relations.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "platform/kernel/threads.h"
#include "platform/user/tests/win_fixture.h"
#include "platform/user/win_core.h"

using namespace wintest;

namespace {

TEST_F(WinTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND parent = Make("p");
  ASSERT_NE(parent, 0u);
  // Handles never collide with the reserved values.
  EXPECT_NE(parent & 0xFFFF, 0u);
  EXPECT_NE(parent >> 16, 0u);
  EXPECT_NE(parent >> 16, 0xFFFFu);
  HWND child = Make("c", WS_CHILD | WS_VISIBLE, parent, 7);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(GetDlgItem(parent, 7), child);
  EXPECT_EQ(GetParent(child), parent);
  auto seen = Seen();
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "p:NCCREATE");
  EXPECT_EQ(seen[1], "p:CREATE");
  Seen().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::string> order;
  for (auto& s : Seen())
    if (s.find("DESTROY") != std::string::npos) order.push_back(s);
  EXPECT_EQ(order, (std::vector<std::string>{"p:DESTROY", "c:DESTROY", "c:NCDESTROY", "p:NCDESTROY"}));
  // Stale handles name nothing.
  for (HWND h : {parent, child}) {
    EXPECT_FALSE(IsWindow(h));
    char buf[8];
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 0);
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 1), 0);
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  }
}

TEST_F(WinTest, MinusOneFromCreateFailsTheCreation) {
  HWND h = CreateWindowExA(0, kClass, "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0,
                           reinterpret_cast<LPVOID>(-1));
  EXPECT_EQ(h, 0u);
  auto seen = Seen();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "x:NCDESTROY"), seen.end());
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CANNOT_FIND_WND_CLASS});
  EXPECT_EQ(Make("orphan", WS_CHILD, 0), 0u);
}

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(WinTest, ClassRegistrationRules) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Plain;
  wc.lpszClassName = "WinCoreTwice";
  ATOM atom = RegisterClassExA(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_ALREADY_EXISTS});
  HWND h = CreateWindowExA(0, MAKEINTATOM(atom), "t", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
  ASSERT_NE(h, 0u);
  char name[32];
  EXPECT_EQ(GetClassNameA(h, name, sizeof name), 12);
  EXPECT_STREQ(name, "WinCoreTwice");
  EXPECT_FALSE(UnregisterClassA("wincoretwice", 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_HAS_WINDOWS});
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("WINCORETWICE", 0));
  EXPECT_FALSE(UnregisterClassA("WinCoreTwice", 0));
}

WNDPROC g_old = nullptr;
int g_subclassed = 0;
LRESULT Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 5) ++g_subclassed;
  return CallWindowProcA(g_old, h, m, w, l);
}

TEST_F(WinTest, LongsExtraBytesAndSubclassing) {
  HWND h = Make("longs");
  ASSERT_NE(h, 0u);
  LONG_PTR big = static_cast<LONG_PTR>(0x1122334455667788LL);
  EXPECT_EQ(SetWindowLongPtrA(h, 8, big), 0);
  EXPECT_EQ(GetWindowLongPtrA(h, 8), big);
  EXPECT_EQ(GetWindowLongPtrA(h, 9), 0);  // would pass the 16 extra bytes
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_INDEX});
  SetWindowLongPtrA(h, GWLP_USERDATA, big);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), big);
  EXPECT_EQ(GetWindowLongA(h, GWLP_USERDATA), 0);  // pointers only through *Ptr
  EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
  g_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(g_old, RecordingProc);
  g_subclassed = 0;
  Seen().clear();
  user::CallLocalProc(h, WM_USER + 5, 0, 0);
  user::CallLocalProc(h, WM_CLOSE, 0, 0);  // passes through to the old procedure
  EXPECT_EQ(g_subclassed, 1);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Seen().front(), "longs:CLOSE");
  HWND p = Make("props");
  EXPECT_TRUE(SetPropA(p, "Obj", reinterpret_cast<uintptr_t>(&big)));
  EXPECT_EQ(GetPropA(p, "obj"), reinterpret_cast<uintptr_t>(&big));
  EXPECT_EQ(RemovePropA(p, "OBJ"), reinterpret_cast<uintptr_t>(&big));
  EXPECT_EQ(GetPropA(p, "Obj"), 0u);
}

TEST_F(WinTest, TableTextIsCutOnACharacterBoundary) {
  std::string text(254, 'a');
  text += "\x82\xa0";  // a double-byte character across the 255-byte limit
  text += "tail";
  HWND h = Make(text.c_str());
  ASSERT_NE(h, 0u);
  win::Slot s;
  ASSERT_TRUE(win::ReadSlot(h, &s));
  EXPECT_EQ(std::strlen(s.text), 254u);
  // The owner keeps the whole text.
  EXPECT_EQ(GetWindowTextLengthA(h), static_cast<int>(text.size()));
  char small[256];
  EXPECT_EQ(GetWindowTextA(h, small, 256), 254);  // never half a character
  EXPECT_TRUE(SetWindowTextA(h, "短い"));
  ASSERT_TRUE(win::ReadSlot(h, &s));
  EXPECT_STREQ(s.text, "短い");
}

TEST_F(WinTest, ZOrderFindAndEnumSeeHiddenTopLevelWindows) {
  HWND a = Make("WinZ-A", WS_POPUP);
  HWND b = Make("WinZ-B", WS_POPUP);
  HWND kid = Make("WinZ-Kid", WS_CHILD, a, 3);
  ASSERT_TRUE(a && b && kid);
  struct Order {
    std::vector<HWND> v;
  } order;
  auto collect = [](HWND h, LPARAM lp) -> BOOL {
    reinterpret_cast<Order*>(lp)->v.push_back(h);
    return TRUE;
  };
  auto pos = [&](HWND h) {
    order.v.clear();
    EnumWindows(collect, reinterpret_cast<LPARAM>(&order));
    return std::find(order.v.begin(), order.v.end(), h) - order.v.begin();
  };
  EXPECT_LT(pos(b), pos(a));  // newest on top
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_LT(pos(a), pos(b));
  EXPECT_EQ(static_cast<size_t>(pos(kid)), order.v.size());  // children are not top-level
  EXPECT_EQ(FindWindowA("wincorerecorder", "winz-b"), b);
  EXPECT_EQ(FindWindowA(nullptr, "WinZ-A"), a);
  EXPECT_EQ(FindWindowA(nullptr, "WinZ-Kid"), 0u);
  EXPECT_EQ(FindWindowExA(a, 0, nullptr, "WinZ-Kid"), kid);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_EQ(GetWindow(a, GW_CHILD), kid);
}

TEST_F(WinTest, FullTableFailsCreationCleanly) {
  int live = 0;
  {
    win::TableLock lock;
    for (HWND h : win::ChildrenOf(0)) (void)h, ++live;
  }
  // Count every live slot, children too.
  int all = 0;
  {
    win::TableLock lock;
    std::vector<HWND> stack = win::ChildrenOf(0);
    while (!stack.empty()) {
      HWND h = stack.back();
      stack.pop_back();
      ++all;
      for (HWND k : win::ChildrenOf(h)) stack.push_back(k);
    }
  }
  win::SetTableLimitForTests(all + 2);
  HWND a = Make("full1"), b = Make("full2");
  SetLastError(0);
  HWND c = Make("full3");
  DWORD err = GetLastError();
  win::SetTableLimitForTests(0);
  EXPECT_TRUE(a && b);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(err, DWORD{ERROR_NOT_ENOUGH_MEMORY});
  EXPECT_NE(Make("full4"), 0u);
}

// A forked child owns a window; the parent reads it from the table, and
// once the child dies its slot is reclaimed and never reported.
TEST_F(WinTest, TableIsSharedAndDeadProcessesAreReclaimed) {
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  // The child works in the run directory whose table this process has open
  // (windows other suites left alive keep it from following VEK_RUNDIR).
  ASSERT_TRUE(win::TableReady());
  std::string table = win::OpenTablePath();
  std::string runDir = table.substr(0, table.size() - std::strlen("/ui/windows.tbl"));
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(20);  // never outlive a failed parent
    close(toParent[0]);
    close(toChild[1]);
    setenv("VEK_RUNDIR", runDir.c_str(), 1);
    HWND h = CreateWindowExA(0, kClass, "WinPeer窓", WS_POPUP, 5, 6, 70, 40, 0, 0, 0, nullptr);
    HWND kid = CreateWindowExA(0, kClass, "kid", WS_CHILD | WS_VISIBLE, 1, 2, 10, 10, h,
                               static_cast<HMENU>(2), 0, nullptr);
    uint32_t out[2] = {h, kid};
    if (write(toParent[1], out, sizeof out) != sizeof out) _exit(1);
    char c;
    if (read(toChild[0], &c, 1) != 1) _exit(1);
    _exit(0);  // dies without destroying anything
  }
  close(toParent[1]);
  close(toChild[0]);
  uint32_t got[2] = {0, 0};
  ASSERT_EQ(read(toParent[0], got, sizeof got), static_cast<ssize_t>(sizeof got));
  HWND h = got[0];
  EXPECT_EQ(FindWindowA(kClass, "WinPeer窓"), h);
  char text[32];
  EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 9);
  EXPECT_STREQ(text, "WinPeer窓");
  RECT r;
  ASSERT_TRUE(GetWindowRect(h, &r));
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 46);
  EXPECT_EQ(GetDlgItem(h, 2), got[1]);
  ASSERT_TRUE(GetWindowRect(got[1], &r));
  EXPECT_EQ(r.left, 6);  // child at (1, 2) in a borderless popup at (5, 6)
  DWORD peerPid = 0;
  GetWindowThreadProcessId(h, &peerPid);
  EXPECT_EQ(peerPid, static_cast<DWORD>(pid));
  EXPECT_FALSE(DestroyWindow(h));  // not ours
  EXPECT_FALSE(user::OwnerOf(h).local);
  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(IsWindow(got[1]));
  EXPECT_EQ(FindWindowA(kClass, "WinPeer窓"), 0u);
  EXPECT_FALSE(user::OwnerOf(h).alive);
  for (int fd : {toParent[0], toChild[1]}) close(fd);
}

TEST_F(WinTest, DefWindowProcClosesAndPositionsSendTheirMessages) {
  HWND h = Make("pos");
  ASSERT_NE(h, 0u);
  RECT c;
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 200 - 8);
  EXPECT_EQ(c.bottom, 100 - 4 - 23);
  Seen().clear();
  ASSERT_TRUE(SetWindowPos(h, 0, 20, 30, 300, 150, SWP_NOZORDER | SWP_NOACTIVATE));
  std::vector<std::string> expect{"pos:POSCHANGING", "pos:POSCHANGED", "pos:MOVE", "pos:SIZE"};
  EXPECT_EQ(Seen(), expect);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 320);
  POINT pt{0, 0};
  ClientToScreen(h, &pt);
  EXPECT_EQ(pt.x, 24);
  EXPECT_EQ(pt.y, 30 + 23);
  Seen().clear();
  user::CallLocalProc(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(Seen().front(), "pos:CLOSE");
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WinTest, FocusActivationAndEnabling) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, top, 1);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, top, 2);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetForegroundWindow(), top);
  SetFocus(a);
  Seen().clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"a:KILLFOCUS", "b:SETFOCUS"}));
  Seen().clear();
  EXPECT_FALSE(EnableWindow(b, FALSE));  // was enabled
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(Seen(), (std::vector<std::string>{"b:KILLFOCUS", "b:ENABLE"}));
  EXPECT_TRUE(EnableWindow(b, TRUE));
  Seen().clear();
  EXPECT_FALSE(ShowWindow(a, SW_HIDE) == FALSE);  // was visible
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_EQ(Seen().front(), "a:SHOWWINDOW");
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(b));  // a hidden parent hides its children
}

TEST_F(WinTest, ThreadWindowsDieWithTheirThread) {
  HWND made = 0;
  std::thread t([&] {
    made = CreateWindowExA(0, kClass, "thr", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
    Ui_Pump();  // the thread has a queue, so its end is noticed
  });
  t.join();
  ASSERT_NE(made, 0u);
  for (int i = 0; i < 100 && IsWindow(made); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(IsWindow(made));
}

TEST_F(WinTest, ChangesToAnotherThreadsWindowRunOnItsThread) {
  HWND made = 0;
  bool stop = false;
  std::thread t([&] {
    made = CreateWindowExA(0, kClass, "other", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    Ui_PumpUntil([](void* s) { return *static_cast<bool*>(s); }, &stop, 10000);
    DestroyWindow(made);
  });
  while (!__atomic_load_n(&made, __ATOMIC_ACQUIRE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(DestroyWindow(made));  // only its own thread may
  ShowWindow(made, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(made));
  EXPECT_TRUE(MoveWindow(made, 40, 50, 60, 70, TRUE));
  RECT r;
  GetWindowRect(made, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom, 120);
  EnableWindow(made, FALSE);
  EXPECT_FALSE(IsWindowEnabled(made));
  __atomic_store_n(&stop, true, __ATOMIC_RELEASE);
  PostMessageA(made, WM_NULL, 0, 0);
  t.join();
}

}  // namespace
