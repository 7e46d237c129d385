/*
 * Drives standard buttons inside the control fixture's parent window, which records every
 * WM_COMMAND notification as an (id, code) note. Input through Ui_Click, Ui_PressKey and BM_CLICK
 * notifies, while BM_SETCHECK does not. The tests also cover the focus order when an edit is left,
 * check cycling for auto check boxes, radio groups and three-state buttons, images kept by type,
 * and the refusal of input to hidden or disabled targets. The last test clicks a button owned by
 * another thread that runs its own message loop.
 */
#include <atomic>
#include <thread>

#include "platform/kernel/threads.h"
#include "platform/user/tests/ctl_fixture.h"

namespace ctltest {
namespace {

using CtlButtonTest = ControlTest;

TEST_F(CtlButtonTest, LeavingAnEditComesBeforeTheClick) {
  HWND edit = make("Edit", "", WS_BORDER, 10);
  HWND ok = make("Button", "OK", BS_DEFPUSHBUTTON, IDOK, 10, 50);
  // Typing puts focus in the edit, so the click moves focus away from it; clearing the notes
  // afterwards leaves only the click's records.
  ASSERT_TRUE(Ui_TypeText(edit, "ab"));
  notes().clear();
  ASSERT_TRUE(Ui_Click(ok));
  // The edit reports losing focus before the button reports the click.
  std::vector<Note> expected{{10, EN_KILLFOCUS}, {IDOK, BN_CLICKED}};
  EXPECT_EQ(notes(), expected);
  EXPECT_EQ(GetFocus(), ok);
}

TEST_F(CtlButtonTest, MessagesDoNotNotifyButClicksAndSpaceDo) {
  HWND check = make("Button", "check", BS_AUTOCHECKBOX, 20);
  // Setting the check by message leaves the notes empty.
  SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  // A click, a space key and BM_CLICK each toggle the box and each send one BN_CLICKED, three in
  // all.
  ASSERT_TRUE(Ui_Click(check));
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ASSERT_TRUE(Ui_PressKey(check, VK_SPACE));
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(codesOf(20), (std::vector<UINT>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
}

TEST_F(CtlButtonTest, AutoRadiosClearTheirOwnGroupOnly) {
  // WS_GROUP on a and on d starts two groups: a, b, c and d, e.
  HWND a = make("Button", "a", BS_AUTORADIOBUTTON | WS_GROUP, 31, 10, 10);
  HWND b = make("Button", "b", BS_AUTORADIOBUTTON, 32, 10, 40);
  HWND c = make("Button", "c", BS_AUTORADIOBUTTON, 33, 10, 70);
  HWND d = make("Button", "d", BS_AUTORADIOBUTTON | WS_GROUP, 34, 10, 100);
  HWND e = make("Button", "e", BS_AUTORADIOBUTTON, 35, 10, 130);
  SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
  // Clicking c clears a in its own group but leaves d, which is in the other group.
  ASSERT_TRUE(Ui_Click(c));
  struct Case {
    HWND w;
    LRESULT check;
  } cases[] = {{a, BST_UNCHECKED}, {b, BST_UNCHECKED}, {c, BST_CHECKED}, {d, BST_CHECKED}, {e, BST_UNCHECKED}};
  for (const Case& k : cases) EXPECT_EQ(SendMessageA(k.w, BM_GETCHECK, 0, 0), k.check) << GetDlgCtrlID(k.w);
  // Clicking e clears d and leaves c alone.
  ASSERT_TRUE(Ui_Click(e));
  EXPECT_EQ(SendMessageA(d, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(CtlButtonTest, ThreeStateCyclesAndPushButtonsHaveNoCheck) {
  HWND tri = make("Button", "t", BS_AUTO3STATE, 40);
  HWND push = make("Button", "p", BS_PUSHBUTTON, 41, 10, 40);
  std::vector<LRESULT> seen;
  // Each click steps an auto three-state button: unchecked, then checked, then indeterminate, then
  // unchecked again.
  for (int i = 0; i < 3; ++i) {
    Ui_Click(tri);
    seen.push_back(SendMessageA(tri, BM_GETCHECK, 0, 0));
  }
  EXPECT_EQ(seen, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  // A push button keeps no check, so BM_SETCHECK is ignored.
  SendMessageA(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(CtlButtonTest, ImagesAreKeptByKind) {
  HWND b = make("Button", "", BS_PUSHBUTTON | BS_BITMAP, 50);
  HBITMAP bmp = CreateBitmap(8, 8, 1, 32, nullptr);
  // BM_SETIMAGE returns the image it replaces: 0 the first time, and bmp when it is replaced with
  // 0.
  EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, bmp), 0);
  EXPECT_EQ(static_cast<HBITMAP>(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0)), bmp);
  // Asking for an icon gives 0 because the stored image is a bitmap.
  EXPECT_EQ(SendMessageA(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);
  EXPECT_EQ(static_cast<HBITMAP>(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, 0)), bmp);
  // The last BM_SETIMAGE detached the bitmap, so the test deletes it.
  DeleteObject(bmp);
}

TEST_F(CtlButtonTest, HiddenOrDisabledTargetsRefuseInput) {
  HWND b = make("Button", "b", BS_PUSHBUTTON, 60);
  EnableWindow(b, FALSE);
  EXPECT_FALSE(Ui_Click(b));
  EnableWindow(b, TRUE);
  // Hiding the parent makes the enabled button refuse a click, both directly and by id.
  ShowWindow(parent_, SW_HIDE);
  EXPECT_FALSE(Ui_Click(b));
  EXPECT_FALSE(Ui_ClickItem(parent_, 60));
  ShowWindow(parent_, SW_SHOW);
  EXPECT_TRUE(Ui_ClickItem(parent_, 60));
  // Id 61 names no control, so the click by id fails.
  EXPECT_FALSE(Ui_ClickItem(parent_, 61));
  EXPECT_EQ(codesOf(60), std::vector<UINT>{BN_CLICKED});
}

TEST_F(CtlButtonTest, AClickOnAnotherThreadsButtonIsDoneOnReturn) {
  // These are atomics because the worker thread writes them while this thread reads them.
  std::atomic<HWND> button{0};
  std::atomic<DWORD> tid{0};
  // The worker makes its own top-level window and button, then runs a message loop until WM_QUIT,
  // so that thread owns the button.
  std::thread owner([&] {
    HWND top = CreateWindowExA(0, "VekCtlTestParent", "worker", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0,
                               nullptr);
    button = CreateWindowExA(0, "Button", "go", WS_CHILD | WS_VISIBLE, 5, 5, 60, 24, top, static_cast<HMENU>(70), 0,
                             nullptr);
    tid = GetCurrentThreadId();
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(top);
  });
  while (tid == 0) std::this_thread::yield();
  // The click returns only once the owning thread has handled it, so its note is already recorded.
  EXPECT_TRUE(Ui_Click(button));
  EXPECT_EQ(codesOf(70), std::vector<UINT>{BN_CLICKED});
  // WM_QUIT ends the worker's loop; it then destroys its window, and join waits for that.
  PostThreadMessageA(tid, WM_QUIT, 0, 0);
  owner.join();
}

}  // namespace
}  // namespace ctltest
