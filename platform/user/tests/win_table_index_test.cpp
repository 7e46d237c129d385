// The table's index of windows by parent: what a window's parent field says
// is what every lookup of children finds, after creation, re-parenting,
// destruction, a parent that is gone, another process's changes and a
// process that died holding the table lock.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/user/tests/win_fixture.h"
#include "platform/user/win_core.h"

using namespace wintest;

namespace {

std::vector<HWND> KidsOf(HWND parent) {
  win::TableLock lock;
  return win::ChildrenOf(parent);
}

bool Has(const std::vector<HWND>& list, HWND h) { return std::find(list.begin(), list.end(), h) != list.end(); }

// Waits until the other side writes one value, answering the messages its
// changes send to our windows meanwhile.
uint32_t ReadOne(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (int i = 0; i < 2000 && poll(&p, 1, 10) == 0; ++i) Ui_Pump();
  uint32_t v = 0;
  return read(fd, &v, sizeof v) == static_cast<ssize_t>(sizeof v) ? v : 0;
}
void WriteOne(int fd, uint32_t v) {
  if (write(fd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(1);
}

// The run directory whose table this process has open (windows of other
// suites keep it from following VEK_RUNDIR), for a forked child.
std::string OpenRunDir() {
  std::string table = win::OpenTablePath();
  return table.substr(0, table.size() - std::strlen("/ui/windows.tbl"));
}

}  // namespace

TEST_F(WinTest, ChildListsFollowCreationReparentingAndDestruction) {
  HWND p1 = Make("Idx-P1"), p2 = Make("Idx-P2");
  HWND a = Make("a", WS_CHILD, p1, 1), b = Make("b", WS_CHILD, p1, 2), c = Make("c", WS_CHILD, p1, 3);
  ASSERT_TRUE(p1 && p2 && a && b && c);
  EXPECT_EQ(KidsOf(p1), (std::vector<HWND>{a, b, c}));  // creation order is z-order
  EXPECT_EQ(GetWindow(p1, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);

  EXPECT_EQ(SetParent(b, p2), p1);
  SetWindowLongPtrA(c, GWLP_HWNDPARENT, static_cast<LONG_PTR>(p2));
  EXPECT_EQ(KidsOf(p1), std::vector<HWND>{a});
  auto two = KidsOf(p2);
  EXPECT_EQ(two.size(), 2u);
  EXPECT_TRUE(Has(two, b) && Has(two, c));
  EXPECT_EQ(GetDlgItem(p2, 2), b);
  EXPECT_EQ(GetDlgItem(p1, 2), 0u);

  // To the desktop and back.
  SetParent(a, 0);
  EXPECT_TRUE(KidsOf(p1).empty());
  EXPECT_TRUE(Has(KidsOf(0), a));
  SetParent(a, p1);
  EXPECT_FALSE(Has(KidsOf(0), a));
  EXPECT_EQ(KidsOf(p1), std::vector<HWND>{a});

  // A parent that names no window any more keeps its children findable by
  // that handle only; a window made later in its slot does not get them.
  HWND gone = Make("Idx-gone");
  ASSERT_TRUE(DestroyWindow(gone));
  SetWindowLongPtrA(a, GWLP_HWNDPARENT, static_cast<LONG_PTR>(gone));
  EXPECT_EQ(KidsOf(gone), std::vector<HWND>{a});
  EXPECT_EQ(GetParent(a), gone);
  EXPECT_TRUE(KidsOf(p1).empty());
  HWND later = Make("Idx-later");
  EXPECT_TRUE(KidsOf(later).empty());
  SetWindowLongPtrA(a, GWLP_HWNDPARENT, static_cast<LONG_PTR>(p1));
  EXPECT_TRUE(KidsOf(gone).empty());
  EXPECT_EQ(KidsOf(p1), std::vector<HWND>{a});

  // Destroying a parent takes its children; the slots serve new windows.
  ASSERT_TRUE(DestroyWindow(p2));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_TRUE(KidsOf(p2).empty());
  HWND d = Make("d", WS_CHILD, p1, 4);
  EXPECT_EQ(KidsOf(p1), (std::vector<HWND>{a, d}));
}

// Another process makes a child of its own window, moves it under one of
// ours, then dies without destroying anything.
TEST_F(WinTest, ChildListsFollowAnotherProcessAndItsDeath) {
  HWND mine = Make("Idx-mine");
  ASSERT_NE(mine, 0u);
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  std::string before = getenv("VEK_RUNDIR") ? getenv("VEK_RUNDIR") : "";
  setenv("VEK_RUNDIR", OpenRunDir().c_str(), 1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(20);  // never outlive a failed parent
    HWND top = CreateWindowExA(0, kClass, "Idx-peer", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    HWND kid = CreateWindowExA(0, kClass, "peer-kid", WS_CHILD, 1, 1, 5, 5, top, static_cast<HMENU>(7), 0,
                               nullptr);
    WriteOne(toParent[1], top);
    WriteOne(toParent[1], kid);
    ReadOne(toChild[0]);
    SetParent(kid, mine);
    WriteOne(toParent[1], 1);
    ReadOne(toChild[0]);
    _exit(0);
  }
  setenv("VEK_RUNDIR", before.c_str(), 1);
  HWND top = ReadOne(toParent[0]);
  HWND kid = ReadOne(toParent[0]);
  ASSERT_TRUE(top && kid);
  EXPECT_EQ(KidsOf(top), std::vector<HWND>{kid});
  EXPECT_EQ(GetDlgItem(top, 7), kid);
  EXPECT_TRUE(KidsOf(mine).empty());
  WriteOne(toChild[1], 1);
  EXPECT_EQ(ReadOne(toParent[0]), 1u);
  EXPECT_TRUE(KidsOf(top).empty());
  EXPECT_EQ(KidsOf(mine), std::vector<HWND>{kid});
  EXPECT_EQ(GetDlgItem(mine, 7), kid);
  WriteOne(toChild[1], 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(KidsOf(mine).empty());
  EXPECT_FALSE(Has(KidsOf(0), top));
  EXPECT_FALSE(IsWindow(kid));
  EXPECT_EQ(GetDlgItem(mine, 7), 0u);
  EXPECT_NE(Make("Idx-after", WS_CHILD, mine, 8), 0u);
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

// A process that dies in the middle of a change under the table lock (here:
// a parent field written, the lists not yet) leaves the index made again
// from the parent fields for the next holder.
TEST_F(WinTest, ChildListsAreRebuiltAfterAHolderDied) {
  HWND p1 = Make("Idx-R1"), p2 = Make("Idx-R2");
  HWND k = Make("k", WS_CHILD, p1, 1);
  ASSERT_TRUE(p1 && p2 && k);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(20);
    win::TableLock lock;
    win::Slot* s = win::FindSlot(k);
    if (!s) _exit(1);
    s->parent = p2;
    _exit(0);  // the lock still held
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(KidsOf(p2), std::vector<HWND>{k});
  EXPECT_TRUE(KidsOf(p1).empty());
  EXPECT_EQ(GetParent(k), p2);
}
