/*
 * Tests the menu and accelerator helpers against a live owner window from WindowTest, whose
 * procedure records each WM_COMMAND in received(). The tests grow an accelerator table key by key
 * and check that it translates Enter into its command. They set and toggle check marks by command
 * ID. They also pop a menu at the cursor, where the chooser installed through Ui_SetPopupMenuHook
 * decides which command, if any, reaches the owner.
 */
#include <gtest/gtest.h>

#include "drawlib/tests/window_fixture.h"
#include "drawlib/win_menus.h"
#include "platform/user/menu.h"

namespace {

class WinMenus : public WindowTest {};

TEST_F(WinMenus, EnterThroughANewTableSendsItsCommand) {
  HACCEL table = Accel_AddKey(0, FVIRTKEY, VK_RETURN, 11001);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 1);
  MSG key{owner_, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(TranslateAcceleratorA(owner_, table, &key));
  ASSERT_EQ(received().size(), 1u);
  // The high word 1 marks the WM_COMMAND as coming from an accelerator rather than a menu.
  EXPECT_EQ(received()[0], (ReceivedMessage{WM_COMMAND, MAKEWPARAM(11001, 1), 0}));

  // A second key keeps the first; the old table is gone.
  HACCEL grown = Accel_AddKey(table, FVIRTKEY, VK_ESCAPE, 11002);
  ASSERT_NE(grown, 0u);
  EXPECT_EQ(CopyAcceleratorTableA(grown, nullptr, 0), 2);
  // Accel_AddKey returns a new table and the handle passed in no longer works, so destroying it
  // fails with -9382.
  EXPECT_EQ(Accel_Destroy(table), -9382);
  EXPECT_EQ(Accel_Destroy(grown), 0);
}

TEST_F(WinMenus, CheckMarksByCommand) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 15031, "定型ｼｰﾄｻｲｽﾞ入力");
  EXPECT_EQ(Menu_IsChecked(menu, 15031), 0);
  EXPECT_EQ(Menu_CheckItem(menu, 15031, 1), 0);
  // Menu_IsChecked returns the item's MF_CHECKED bit (8), not 1, so callers should test for
  // nonzero.
  EXPECT_EQ(Menu_IsChecked(menu, 15031), 8);
  EXPECT_EQ(Menu_ToggleCheck(menu, 15031), 0);
  EXPECT_EQ(Menu_IsChecked(menu, 15031), 0);
  // An item that does not exist is an error, never "checked".
  EXPECT_EQ(Menu_CheckItem(menu, 99, 1), -9366);
  EXPECT_EQ(Menu_IsChecked(menu, 99), 0);
  EXPECT_EQ(Menu_ToggleCheck(menu, 99), -9366);
  DestroyMenu(menu);
}

// Stands in as the popup chooser and always answers the second item's command.
UINT chooseSecond(HMENU, HWND, UINT, POINT) { return 15032; }

TEST_F(WinMenus, PopupAtCursorPostsTheChoiceAndNothingWithoutAChooser) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 15031, "定型ｼｰﾄｻｲｽﾞ入力");
  AppendMenuA(menu, MF_STRING, 15032, "ﾊﾟｰﾂ全選択");
  SetCursorPos(100, 120);

  Ui_SetPopupMenuHook(nullptr);
  EXPECT_EQ(Menu_PopupAtCursor(menu, TPM_LEFTALIGN, owner_), 0);
  // The choice is delivered through the message queue, so messages must be pumped before
  // received() can show it (or show that nothing came).
  Ui_Pump();
  EXPECT_TRUE(received().empty());

  Ui_SetPopupMenuHook(chooseSecond);
  EXPECT_EQ(Menu_PopupAtCursor(menu, TPM_LEFTALIGN, owner_), 0);
  Ui_Pump();
  Ui_SetPopupMenuHook(nullptr);
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(LOWORD(received()[0].wp), 15032);

  // A null menu is rejected with -9373 before any popup is attempted.
  EXPECT_EQ(Menu_PopupAtCursor(0, 0, owner_), -9373);
  DestroyMenu(menu);
}

}  // namespace
