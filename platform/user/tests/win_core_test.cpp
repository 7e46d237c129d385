// Creation, destruction, classes, longs, texts and relations.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/kernel/threads.h"
#include "platform/user/tests/win_fixture.h"
#include "platform/user/menu.h"
#include "platform/user/win_core.h"

using namespace wintest;

namespace {

TEST_F(WinTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND parent = Make("p");
  ASSERT_NE(parent, 0u);
  // Handles never collide with the reserved values.
  EXPECT_NE(parent & 0xFFFF, 0u);
  // Besides a nonzero low half, the upper 16 bits of a handle must be neither 0 nor 0xFFFF.
  EXPECT_NE(parent >> 16, 0u);
  EXPECT_NE(parent >> 16, 0xFFFFu);
  HWND child = Make("c", WS_CHILD | WS_VISIBLE, parent, 7);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(GetDlgItem(parent, 7), child);
  EXPECT_EQ(GetParent(child), parent);
  // Copied so the later clears don't touch it; the parent's NCCREATE and CREATE must come first,
  // and at least four entries must be logged in all.
  auto seen = Seen();
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "p:NCCREATE");
  EXPECT_EQ(seen[1], "p:CREATE");
  // Cleared so that the DESTROY filter below sees only what destruction sends.
  Seen().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::string> order;
  // The substring test keeps NCDESTROY entries too, so the vector records both phases for both
  // windows.
  for (auto& s : Seen())
    if (s.find("DESTROY") != std::string::npos) order.push_back(s);
  // The parent's DESTROY comes before the child's, but the parent's NCDESTROY comes last, after
  // the child has fully ended.
  EXPECT_EQ(order, (std::vector<std::string>{"p:DESTROY", "c:DESTROY", "c:NCDESTROY", "p:NCDESTROY"}));
  // Stale handles name nothing.
  for (HWND h : {parent, child}) {
    // Each call on a dead handle must fail or return zero rather than reach a reused or freed
    // record.
    EXPECT_FALSE(IsWindow(h));
    char buf[8];
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 0);
    EXPECT_FALSE(DestroyWindow(h));
    // Zero here is the 'previous value' a failed set returns, not the old user data.
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 1), 0);
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  }
}

// A thread keeps the record it looked up last: a window destroyed since,
// by this thread or another, must not answer through it.
TEST_F(WinTest, ARecordLookedUpBeforeTheWindowEndedAnswersNothing) {
  HWND a = Make("a");
  ASSERT_NE(a, 0u);
  SetWindowLongPtrA(a, GWLP_USERDATA, 5);
  std::atomic<int> step{0};
  LONG_PTR before = 0, after = -1;
  // The handshake on step orders the reads: at 1 the other thread has read the live value, and at
  // 2 the window has been destroyed.
  std::thread other([&] {
    before = GetWindowLongPtrA(a, GWLP_USERDATA);
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    // The same lookup after DestroyWindow must give 0, not the 5 the thread saw through its
    // earlier lookup.
    after = GetWindowLongPtrA(a, GWLP_USERDATA);
  });
  while (step.load() != 1) std::this_thread::yield();
  EXPECT_EQ(GetWindowLongPtrA(a, GWLP_USERDATA), 5);
  ASSERT_TRUE(DestroyWindow(a));
  step = 2;
  other.join();
  EXPECT_EQ(before, 5);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(GetWindowLongPtrA(a, GWLP_USERDATA), 0);
  Seen().clear();
  // A send to the dead handle returns 0 and reaches no procedure, so nothing is logged.
  EXPECT_EQ(SendMessageA(a, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(Seen().empty());
}

// A thread that ends with windows still up has them destroyed by its
// queue's tear-down, after its kept record went with the thread's other
// objects: the tear-down must not use it (the sanitizer run sees it).
TEST_F(WinTest, AThreadEndingWithItsWindowsUpDestroysThemWithoutItsKeptRecord) {
  HWND left[2] = {};
  std::thread owner([&] {
    for (HWND& h : left)
      h = CreateWindowExA(0, kClass, "left", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    SetActiveWindow(left[1]);  // its end activates the other, by message
    // Looking up left[0] last leaves the thread holding that window's record when it ends.
    GetWindowLongPtrA(left[0], GWLP_USERDATA);
  });
  owner.join();
  // Checked straight after join, with no polling: by the time the thread is gone, the tear-down
  // has already destroyed both windows.
  for (HWND h : left) {
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(IsWindow(h));
  }
}

TEST_F(WinTest, MinusOneFromCreateFailsTheCreation) {
  // A creation parameter of -1 must yield a null handle.
  HWND h = CreateWindowExA(0, kClass, "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0,
                           reinterpret_cast<LPVOID>(-1));
  EXPECT_EQ(h, 0u);
  auto seen = Seen();
  // The failed window is still torn down through its messages, so its NCDESTROY appears in the
  // log.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "x:NCDESTROY"), seen.end());
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CANNOT_FIND_WND_CLASS});
  // A WS_CHILD window with no parent cannot be created.
  EXPECT_EQ(Make("orphan", WS_CHILD, 0), 0u);
}

// A class procedure with no behaviour of its own; it hands every message to the default procedure.
LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(WinTest, ClassRegistrationRules) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Plain;
  wc.lpszClassName = "WinCoreTwice";
  ATOM atom = RegisterClassExA(&wc);
  ASSERT_NE(atom, 0);
  // The second registration under the same name fails and sets ERROR_CLASS_ALREADY_EXISTS.
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_ALREADY_EXISTS});
  HWND h = CreateWindowExA(0, MAKEINTATOM(atom), "t", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
  ASSERT_NE(h, 0u);
  char name[32];
  // 12 is the length of "WinCoreTwice" without its terminator, returned in the spelling it was
  // registered with.
  EXPECT_EQ(GetClassNameA(h, name, sizeof name), 12);
  EXPECT_STREQ(name, "WinCoreTwice");
  // Class names match regardless of case, so this lowercase name finds the class, but
  // unregistering is refused while a window of the class is alive.
  EXPECT_FALSE(UnregisterClassA("wincoretwice", 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_HAS_WINDOWS});
  DestroyWindow(h);
  // Once the only window is gone, any casing unregisters the class; a second attempt finds nothing
  // to remove.
  EXPECT_TRUE(UnregisterClassA("WINCORETWICE", 0));
  EXPECT_FALSE(UnregisterClassA("WinCoreTwice", 0));
}

// g_old holds the procedure that Subclass replaced. Subclass counts WM_USER + 5 in g_subclassed
// and forwards every message, that one included, to g_old.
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
  // Index 8 of 16 extra bytes covers bytes 8 to 15, so the 8-byte value fits; the previous
  // content, 0, is returned.
  EXPECT_EQ(SetWindowLongPtrA(h, 8, big), 0);
  EXPECT_EQ(GetWindowLongPtrA(h, 8), big);
  // At index 9, an 8-byte read would need bytes 9 to 16, one past the end.
  EXPECT_EQ(GetWindowLongPtrA(h, 9), 0);  // would pass the 16 extra bytes
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_INDEX});
  SetWindowLongPtrA(h, GWLP_USERDATA, big);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), big);
  EXPECT_EQ(GetWindowLongA(h, GWLP_USERDATA), 0);  // pointers only through *Ptr
  EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
  // Replacing the procedure returns the one it replaces, which must be the fixture's
  // RecordingProc.
  g_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(g_old, RecordingProc);
  g_subclassed = 0;
  Seen().clear();
  // Only the WM_USER + 5 call is counted. The WM_CLOSE forwarded to the old procedure is logged
  // first and ends with the window destroyed.
  user::CallLocalProc(h, WM_USER + 5, 0, 0);
  user::CallLocalProc(h, WM_CLOSE, 0, 0);  // passes through to the old procedure
  EXPECT_EQ(g_subclassed, 1);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Seen().front(), "longs:CLOSE");
  HWND p = Make("props");
  // Property names match regardless of case: set as "Obj", read as "obj", and removed as "OBJ",
  // which returns the stored value; after that, nothing is left.
  EXPECT_TRUE(SetPropA(p, "Obj", reinterpret_cast<uintptr_t>(&big)));
  EXPECT_EQ(GetPropA(p, "obj"), reinterpret_cast<uintptr_t>(&big));
  EXPECT_EQ(RemovePropA(p, "OBJ"), reinterpret_cast<uintptr_t>(&big));
  EXPECT_EQ(GetPropA(p, "Obj"), 0u);
}

TEST_F(WinTest, TableTextIsCutOnACharacterBoundary) {
  std::string text(254, 'a');
  // 254 'a's fill bytes 0 to 253, so the lead byte is the 255th byte and the trail byte the 256th.
  // A 255-byte cut would keep a lone lead byte, so the slot stops at 254.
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
  // A 256-byte buffer fits 255 bytes and a terminator, but the 255th byte would be a lead byte, so
  // only 254 are copied.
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
  // Appends each handle and returns TRUE so that enumeration goes on to the end.
  auto collect = [](HWND h, LPARAM lp) -> BOOL {
    reinterpret_cast<Order*>(lp)->v.push_back(h);
    return TRUE;
  };
  auto pos = [&](HWND h) {
    order.v.clear();
    EnumWindows(collect, reinterpret_cast<LPARAM>(&order));
    // The index in enumeration order, or order.v.size() when the handle is not listed.
    return std::find(order.v.begin(), order.v.end(), h) - order.v.begin();
  };
  EXPECT_LT(pos(b), pos(a));  // newest on top
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_LT(pos(a), pos(b));
  EXPECT_EQ(static_cast<size_t>(pos(kid)), order.v.size());  // children are not top-level
  // Both the class name and the title match regardless of case.
  EXPECT_EQ(FindWindowA("wincorerecorder", "winz-b"), b);
  EXPECT_EQ(FindWindowA(nullptr, "WinZ-A"), a);
  EXPECT_EQ(FindWindowA(nullptr, "WinZ-Kid"), 0u);
  // Top-level searches miss the child, but a search under its parent finds it.
  EXPECT_EQ(FindWindowExA(a, 0, nullptr, "WinZ-Kid"), kid);
  // a was created without WS_VISIBLE, yet enumeration and FindWindowA both found it.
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
    // A depth-first walk from the root, 0, under the table lock, counting every slot at every
    // depth.
    win::TableLock lock;
    std::vector<HWND> stack = win::ChildrenOf(0);
    while (!stack.empty()) {
      HWND h = stack.back();
      stack.pop_back();
      ++all;
      for (HWND k : win::ChildrenOf(h)) stack.push_back(k);
    }
  }
  // With the limit two above the live count, full1 and full2 fit and full3 must fail.
  win::SetTableLimitForTests(all + 2);
  HWND a = Make("full1"), b = Make("full2");
  SetLastError(0);
  HWND c = Make("full3");
  DWORD err = GetLastError();
  // The limit is reset before any assertion can end the test early; full4 then succeeds, so 0
  // lifts the cap.
  win::SetTableLimitForTests(0);
  EXPECT_TRUE(a && b);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(err, DWORD{ERROR_NOT_ENOUGH_MEMORY});
  EXPECT_NE(Make("full4"), 0u);
}

// A forked child owns a window; the parent reads it from the table, and
// once the child dies its slot is reclaimed and never reported. The
// parent's windows are not the child's.
TEST_F(WinTest, TableIsSharedAndDeadProcessesAreReclaimed) {
  // toParent carries the child's three words, and toChild carries one byte that lets the child
  // exit.
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  HWND parentsOwn = Make("parent's");
  ASSERT_NE(parentsOwn, 0u);
  // Both work in the run directory whose table this process has open
  // (windows other suites left alive keep it from following VEK_RUNDIR).
  std::string table = win::OpenTablePath();
  // The run directory is the table path with its "/ui/windows.tbl" suffix removed.
  std::string runDir = table.substr(0, table.size() - std::strlen("/ui/windows.tbl"));
  std::string before = getenv("VEK_RUNDIR") ? getenv("VEK_RUNDIR") : "";
  // Set only across the fork so that the child opens the same table; the previous value is
  // restored right after.
  setenv("VEK_RUNDIR", runDir.c_str(), 1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(20);  // never outlive a failed parent
    close(toParent[0]);
    close(toChild[1]);
    // 1 only if the parent's window is visible in the child, is not local there, cannot be
    // destroyed there, and has no local owner thread.
    uint32_t notMine = IsWindow(parentsOwn) && !user::OwnerOf(parentsOwn).local &&
                       !DestroyWindow(parentsOwn) && user::LocalOwnerThread(parentsOwn) == 0;
    HWND h = CreateWindowExA(0, kClass, "WinPeer窓", WS_POPUP, 5, 6, 70, 40, 0, 0, 0, nullptr);
    HWND kid = CreateWindowExA(0, kClass, "kid", WS_CHILD | WS_VISIBLE, 1, 2, 10, 10, h,
                               static_cast<HMENU>(2), 0, nullptr);
    // The third word also requires the child's own window to be local to the child.
    uint32_t out[3] = {h, kid, notMine && user::OwnerOf(h).local};
    if (write(toParent[1], out, sizeof out) != sizeof out) _exit(1);
    char c;
    if (read(toChild[0], &c, 1) != 1) _exit(1);
    _exit(0);  // dies without destroying anything
  }
  setenv("VEK_RUNDIR", before.c_str(), 1);
  close(toParent[1]);
  close(toChild[0]);
  uint32_t got[3] = {0, 0, 0};
  // Blocks until the child has created its windows and written their handles.
  ASSERT_EQ(read(toParent[0], got, sizeof got), static_cast<ssize_t>(sizeof got));
  EXPECT_EQ(got[2], 1u);
  EXPECT_TRUE(user::OwnerOf(parentsOwn).local);
  HWND h = got[0];
  EXPECT_EQ(FindWindowA(kClass, "WinPeer窓"), h);
  char text[32];
  // 9 bytes: the seven letters plus the final character's two bytes.
  EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 9);
  EXPECT_STREQ(text, "WinPeer窓");
  RECT r;
  ASSERT_TRUE(GetWindowRect(h, &r));
  EXPECT_EQ(r.left, 5);
  // The bottom of 46 is the top of 6 plus the height of 40.
  EXPECT_EQ(r.bottom, 46);
  EXPECT_EQ(GetDlgItem(h, 2), got[1]);
  ASSERT_TRUE(GetWindowRect(got[1], &r));
  EXPECT_EQ(r.left, 6);  // child at (1, 2) in a borderless popup at (5, 6)
  DWORD peerPid = 0;
  GetWindowThreadProcessId(h, &peerPid);
  EXPECT_EQ(peerPid, static_cast<DWORD>(pid));
  EXPECT_FALSE(DestroyWindow(h));  // not ours
  EXPECT_FALSE(user::OwnerOf(h).local);
  // Releases the child, which exits with its windows still in the table; after waitpid, its slots
  // must be reclaimed and reported as not alive.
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
  // Make's default 200x100 window loses 4 pixels on each side, 23 at the top and 4 at the bottom.
  // At (20, 30), the client origin is (24, 53).
  EXPECT_EQ(c.right, 200 - 8);
  EXPECT_EQ(c.bottom, 100 - 4 - 23);
  Seen().clear();
  ASSERT_TRUE(SetWindowPos(h, 0, 20, 30, 300, 150, SWP_NOZORDER | SWP_NOACTIVATE));
  // The position messages come before MOVE and SIZE, in this exact order and with nothing else
  // between them.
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
  // SC_CLOSE through the default procedure sends WM_CLOSE, which then destroys the window.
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
  // SetFocus returns the previous focus window; a loses focus before b gains it.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"a:KILLFOCUS", "b:SETFOCUS"}));
  Seen().clear();
  // FALSE means the window was enabled before. Disabling the focused window removes the focus
  // before ENABLE is sent.
  EXPECT_FALSE(EnableWindow(b, FALSE));  // was enabled
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(Seen(), (std::vector<std::string>{"b:KILLFOCUS", "b:ENABLE"}));
  EXPECT_TRUE(EnableWindow(b, TRUE));
  Seen().clear();
  // ShowWindow returns nonzero when the window was visible before the call.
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
  // The thread's end is noticed after it is gone, so the test polls up to 100 × 10 ms.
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
  // Show, move and enable are each asked of a window owned by another thread, and each takes
  // effect.
  ShowWindow(made, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(made));
  EXPECT_TRUE(MoveWindow(made, 40, 50, 60, 70, TRUE));
  RECT r;
  GetWindowRect(made, &r);
  EXPECT_EQ(r.left, 40);
  // The bottom of 120 is the top of 50 plus the height of 70.
  EXPECT_EQ(r.bottom, 120);
  EnableWindow(made, FALSE);
  EXPECT_FALSE(IsWindowEnabled(made));
  __atomic_store_n(&stop, true, __ATOMIC_RELEASE);
  // The posted WM_NULL wakes the pump so that it sees stop and returns; DestroyWindow then runs on
  // the owning thread.
  PostMessageA(made, WM_NULL, 0, 0);
  t.join();
}

// A thread blocked in a long call cannot answer WM_GETTEXT; the stored
// text is still there for a watcher on another thread.
TEST_F(WinTest, TheStoredTextOfABlockedThreadsWindowReadsWithoutASend) {
  std::atomic<HWND> made{0};
  std::atomic<bool> release{false};
  std::thread t([&] {
    HWND h = CreateWindowExA(0, kClass, "before", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
    SetWindowTextA(h, "描画中");
    made = h;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DestroyWindow(h);
  });
  while (!made) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  char text[64] = "x";
  // 6 bytes: three characters of two bytes each.
  EXPECT_EQ(Ui_GetStoredText(made, text, sizeof text), 6);
  EXPECT_STREQ(text, "描画中");
  char small[4] = "x";
  // 4 bytes leave room for 3 and a terminator; the second character would end at byte 4, so only
  // the first, 2 bytes, is copied.
  EXPECT_EQ(Ui_GetStoredText(made, small, sizeof small), 2);  // never half a character
  EXPECT_STREQ(small, "描");
  release = true;
  t.join();
  // After the window is destroyed, the call returns 0 and still writes an empty string.
  EXPECT_EQ(Ui_GetStoredText(made, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

}  // namespace

namespace {

// The normal position of a top-level window counts from the work area's
// corner; tool windows and children keep their own coordinates.
TEST_F(WinTest, PlacementOfTopLevelWindowsIsInWorkspaceCoordinates) {
  Ui_SetWorkArea(RECT{100, 50, 1180, 1000});
  struct Case {
    DWORD style, exStyle;
    bool child;
    // For a top-level window at screen 130, the placement is 130 − 100 = 30; tool and child
    // windows keep 130.
    int dx, dy;  // screen minus placement coordinates
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, false, 100, 50},
      {WS_POPUP, 0, false, 100, 50},
      {WS_POPUP, WS_EX_TOOLWINDOW, false, 0, 0},
      {WS_CHILD, 0, true, 0, 0},
  };
  HWND parent = Make("placement parent", WS_POPUP, 0, 0, 0, 0, 400, 300);
  for (const Case& c : cases) {
    HWND h = CreateWindowExA(c.exStyle, kClass, "pl", c.style, 130, 80, 200, 100, c.child ? parent : 0,
                             0, 0, nullptr);
    ASSERT_NE(h, 0u);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.rcNormalPosition.left, 130 - c.dx) << c.style << " " << c.exStyle;
    EXPECT_EQ(wp.rcNormalPosition.top, 80 - c.dy);
    EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 200);
    wp.rcNormalPosition = RECT{10, 20, 160, 120};
    wp.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(SetWindowPlacement(h, &wp));
    RECT r;
    GetWindowRect(h, &r);
    // The child's rectangle is mapped into its parent's client coordinates, where its placement is
    // expressed.
    if (c.child) MapWindowPoints(0, parent, reinterpret_cast<POINT*>(&r), 2);
    // Placement (10, 20) lands at screen (110, 70) for a top-level window, and at (10, 20) in the
    // parent for the others.
    EXPECT_EQ(r.left, 10 + c.dx);
    EXPECT_EQ(r.top, 20 + c.dy);
    EXPECT_EQ(r.right - r.left, 150);
    DestroyWindow(h);
  }
  // A maximized window keeps the new normal position for its restore.
  HWND big = Make("maximized", WS_OVERLAPPEDWINDOW);
  ShowWindow(big, SW_MAXIMIZE);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  wp.showCmd = SW_SHOWMAXIMIZED;
  wp.rcNormalPosition = RECT{5, 6, 305, 206};
  // Setting a placement on a maximized window keeps it maximized and changes only the normal
  // position.
  ASSERT_TRUE(SetWindowPlacement(big, &wp));
  ASSERT_TRUE(GetWindowPlacement(big, &wp));
  EXPECT_EQ(wp.showCmd, UINT{SW_SHOWMAXIMIZED});
  EXPECT_EQ(wp.rcNormalPosition.left, 5);
  ShowWindow(big, SW_RESTORE);
  RECT r;
  GetWindowRect(big, &r);
  // Normal (5, 6) restores to screen (105, 56) with the work area at (100, 50).
  EXPECT_EQ(r.left, 105);
  EXPECT_EQ(r.top, 56);
  Ui_SetScreen(0, 0);
}

// Windows cascade in their parent's client area; with the parent gone there
// is no area, and nothing moves.
TEST_F(WinTest, CascadingInAParentThatIsGoneMovesNothing) {
  HWND parent = Make("cascade parent", WS_POPUP, 0, 0, 0, 0, 400, 300);
  HWND kid = Make("cascaded", WS_OVERLAPPEDWINDOW, 0, 0, 30, 40, 200, 100);
  ASSERT_NE(parent, 0u);
  ASSERT_NE(kid, 0u);
  // The first cascade arranges the one window, so it returns 1.
  EXPECT_EQ(CascadeWindows(parent, 0, nullptr, 1, &kid), 1);
  ASSERT_TRUE(DestroyWindow(parent));
  ASSERT_TRUE(MoveWindow(kid, 30, 40, 200, 100, FALSE));
  RECT before, after;
  ASSERT_TRUE(GetWindowRect(kid, &before));
  // With parent destroyed, the same call arranges nothing and returns 0; the rectangle stays as it
  // was.
  EXPECT_EQ(CascadeWindows(parent, 0, nullptr, 1, &kid), 0);
  ASSERT_TRUE(GetWindowRect(kid, &after));
  EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace

namespace {

// The menu bar's parts come with the system classes: a process that never
// asks for them still hits its menu bar.
TEST_F(WinTest, MenuBarIsHitWithoutAskingForIt) {
  HWND h = Make("with menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 40, 300, 200);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 100, "File");
  ASSERT_TRUE(SetMenu(h, bar));
  RECT r, c;
  GetWindowRect(h, &r);
  GetClientRect(h, &c);
  POINT pt{0, 0};
  ClientToScreen(h, &pt);
  // 5 pixels above the client origin and 5 in is inside the menu bar strip.
  LRESULT hit = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x + 5, pt.y - 5));
  EXPECT_EQ(hit, LRESULT{HTMENU});
}

}  // namespace

namespace {

// A window with a frame of its own: 10 pixels all round, 20 while its
// GWLP_USERDATA is 1. It drops WS_BORDER from every style it is given and
// records the style messages.
std::vector<std::string>& FrameLog() {
  // Shared by every OwnFrameProc window; tests clear it before reading it.
  static std::vector<std::string> log;
  return log;
}

LRESULT OwnFrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_NCCALCSIZE: {
      // With wp TRUE, lp points to NCCALCSIZE_PARAMS and the new window rectangle is rgrc[0]; with
      // FALSE, lp points to a plain RECT. Either way, it is shrunk in place into the client
      // rectangle.
      RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
      int d = GetWindowLongPtrA(h, GWLP_USERDATA) == 1 ? 20 : 10;
      InflateRect(r, -d, -d);
      FrameLog().push_back(wp ? "calc TRUE" : "calc FALSE");
      return 0;
    }
    case WM_CREATE:
      FrameLog().push_back("create");
      break;
    case WM_STYLECHANGING: {
      auto* ss = reinterpret_cast<STYLESTRUCT*>(lp);
      // Only GWL_STYLE changes lose WS_BORDER; extended-style changes pass through as they are.
      if (static_cast<int>(wp) == GWL_STYLE) ss->styleNew &= ~WS_BORDER;
      FrameLog().push_back("changing");
      return 0;
    }
    case WM_STYLECHANGED: {
      auto* ss = reinterpret_cast<STYLESTRUCT*>(lp);
      char line[64];
      std::snprintf(line, sizeof line, "changed %d %lx %lx", static_cast<int>(wp),
                    static_cast<unsigned long>(ss->styleOld), static_cast<unsigned long>(ss->styleNew));
      FrameLog().push_back(line);
      return 0;
    }
  }
  return DefWindowProcA(h, m, wp, lp);
}

TEST_F(WinTest, ClientAreaComesFromNcCalcSizeAndStyleChangesAreAnnounced) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = OwnFrameProc;
  wc.lpszClassName = "WinOwnFrame";
  RegisterClassExA(&wc);
  FrameLog().clear();
  HWND h = CreateWindowExA(0, "WinOwnFrame", "f", WS_POPUP, 0, 0, 100, 80, 0, 0, 0, nullptr);
  ASSERT_NE(h, 0u);
  made_.push_back(h);
  ASSERT_GE(FrameLog().size(), 2u);
  // The client area is computed with the FALSE form before WM_CREATE arrives.
  EXPECT_EQ(FrameLog()[0], "calc FALSE");
  EXPECT_EQ(FrameLog()[1], "create");
  RECT c;
  GetClientRect(h, &c);
  // A 100x80 window less 10 on each side is 80x60, with the client origin at x = 10.
  EXPECT_EQ(c.right, 80);
  EXPECT_EQ(c.bottom, 60);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  EXPECT_EQ(origin.x, 10);

  SetWindowPos(h, 0, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(h, &c);
  // 200 − 2×10 = 180 after the resize.
  EXPECT_EQ(c.right, 180);
  // A move keeps the client area; a changed frame counts only once announced.
  SetWindowLongPtrA(h, GWLP_USERDATA, 1);
  SetWindowPos(h, 0, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(h, &c);
  // A move with the frame now at 20 still gives 180: the new frame does not count until it is
  // announced.
  EXPECT_EQ(c.right, 180);
  SetWindowPos(h, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(h, &c);
  // SWP_FRAMECHANGED applies the 20-pixel frame: 200 − 40 = 160 and 100 − 40 = 60.
  EXPECT_EQ(c.right, 160);
  EXPECT_EQ(c.bottom, 60);

  FrameLog().clear();
  LONG old = SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER | WS_VISIBLE));
  // The old style is WS_POPUP, and the stored style lacks the WS_BORDER that WM_STYLECHANGING
  // removed.
  EXPECT_EQ(static_cast<DWORD>(old), DWORD{WS_POPUP});
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), DWORD{WS_POPUP | WS_VISIBLE});
  char changed[64];
  std::snprintf(changed, sizeof changed, "changed %d %lx %lx", GWL_STYLE, static_cast<unsigned long>(WS_POPUP),
                static_cast<unsigned long>(WS_POPUP | WS_VISIBLE));
  // Exactly one changing and one changed, the latter reporting the old style and the stripped new
  // style.
  EXPECT_EQ(FrameLog(), (std::vector<std::string>{"changing", changed}));

  // The default procedure answers from the style, as the table does.
  HWND plain = Make("plain", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 300, 200);
  RECT r{0, 0, 300, 200};
  // The default procedure's FALSE form shrinks the 300x200 rectangle to the same size
  // GetClientRect reports.
  SendMessageA(plain, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  GetClientRect(plain, &c);
  EXPECT_EQ(r.right - r.left, c.right);
  EXPECT_EQ(r.bottom - r.top, c.bottom);
}

}  // namespace
