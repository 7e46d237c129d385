// Menus and their items, tables and accelerators.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "platform/user/tests/menu_test_window.h"

namespace {

TEST(MenuItems, CheckStateIsEightAndFoundInPopups) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(file, MF_STRING, 4517, "拡大"));
  ASSERT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(file, MF_STRING | MF_GRAYED, 4518, "縮小"));
  // The popup handle takes the place of the command id.
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, file, "モニタ"));

  // CheckMenuItem returns the previous check state: 0 the first time, then 8 (MF_CHECKED). It
  // searches into the popup by command.
  EXPECT_EQ(CheckMenuItem(bar, 4517, MF_BYCOMMAND | MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(bar, 4517, MF_BYCOMMAND) & MF_CHECKED, 8u);
  EXPECT_EQ(CheckMenuItem(bar, 4517, MF_BYCOMMAND | MF_UNCHECKED), 8u);
  EXPECT_EQ(GetMenuState(bar, 4517, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuState(bar, 4518, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(bar, 4518, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  // A missing command gives 0xFFFFFFFF from CheckMenuItem and -1 from EnableMenuItem.
  EXPECT_EQ(CheckMenuItem(bar, 9999, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
  EXPECT_EQ(EnableMenuItem(bar, 9999, MF_BYCOMMAND), -1);
  // A popup's state carries its item count in the high byte.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (3u << 8) | MF_POPUP);
  // A popup item has no command id.
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuItemID(file, 2), 4518u);

  // Positions 0 to 2 form the group; checking position 2, then 0, clears 2 again.
  EXPECT_TRUE(CheckMenuRadioItem(file, 0, 2, 2, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(file, 4518, MF_BYCOMMAND) & MF_CHECKED, 8u);
  EXPECT_TRUE(CheckMenuRadioItem(file, 0, 2, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(file, 4518, MF_BYCOMMAND) & MF_CHECKED, 0u);

  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // popups go with their menu
}

TEST(MenuItems, ModifyByPositionIntoPopupAndDeleteVersusRemove) {
  HMENU menu = CreateMenu();
  HMENU old = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 10, "first");
  AppendMenuA(menu, MF_POPUP, old, "second");
  HMENU replacement = CreatePopupMenu();
  AppendMenuA(replacement, MF_STRING, 20, "inner");

  // Position 0 was a string item and becomes a popup.
  ASSERT_TRUE(ModifyMenuA(menu, 0, MF_BYPOSITION | MF_POPUP, replacement, "new"));
  EXPECT_EQ(GetSubMenu(menu, 0), replacement);
  char text[16];
  // The count returned is the length copied, not counting the terminator.
  EXPECT_EQ(GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION), 3);
  EXPECT_STREQ(text, "new");
  // Replacing the popup item destroys the popup it held.
  ASSERT_TRUE(ModifyMenuA(menu, 1, MF_BYPOSITION | MF_STRING, 30, "plain"));
  EXPECT_FALSE(IsMenu(old));
  EXPECT_EQ(GetMenuItemID(menu, 1), 30u);

  // RemoveMenu detaches the popup and keeps it alive; DeleteMenu below destroys it. The menu goes
  // from 2 items to 1, then 2, then 1.
  ASSERT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(replacement));
  InsertMenuA(menu, 0, MF_BYPOSITION | MF_POPUP, replacement, "again");
  ASSERT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(replacement));
  EXPECT_EQ(GetMenuItemCount(menu), 1);
  // Position 5 is out of range.
  EXPECT_FALSE(DeleteMenu(menu, 5, MF_BYPOSITION));
  DestroyMenu(menu);
  // A destroyed menu reports -1.
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST(MenuItems, TextCopiesNeverSplitACharacter) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "アイウ");  // six bytes
  char out[8];
  // With no buffer, the full length is returned.
  EXPECT_EQ(GetMenuStringA(menu, 1, nullptr, 0, MF_BYCOMMAND), 6);
  EXPECT_EQ(GetMenuStringA(menu, 1, out, 4, MF_BYCOMMAND), 2);  // room for 3 bytes: one character
  EXPECT_STREQ(out, "ア");

  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
  info.dwTypeData = out;
  // cch 6 leaves room for 5 bytes: "アイ" takes 4 and ウ would need bytes 5 and 6, so cch comes back
  // as 4.
  info.cch = 6;
  // TRUE selects by position (0); the SetMenuItemInfoA call below uses FALSE, by command (1).
  ASSERT_TRUE(GetMenuItemInfoA(menu, 0, TRUE, &info));
  EXPECT_EQ(info.cch, 4u);
  EXPECT_STREQ(out, "アイ");
  EXPECT_EQ(info.wID, 1u);

  info.fMask = MIIM_STATE | MIIM_STRING;
  info.fState = MFS_CHECKED | MFS_DEFAULT;
  info.dwTypeData = const_cast<char*>("new");
  ASSERT_TRUE(SetMenuItemInfoA(menu, 1, FALSE, &info));
  EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND) & MF_CHECKED, 8u);
  // MFS_DEFAULT makes item 1 the default, reported as its command id.
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 1u);
  DestroyMenu(menu);
}

// MF_END ends the current level. ファイル holds 開く, the separator and 閉じる. 表示 ends the top level and
// holds ポインタ (with フリー) and 拡大, whose MF_END closes 表示.
TEST(MenuItems, TablesBuildNestedMenus) {
  const user::MenuTableItem table[] = {
      {MF_POPUP, 0, "ファイル"},
      {MF_STRING, 4205, "開く"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_GRAYED | MF_END, 4206, "閉じる"},
      {MF_POPUP | MF_END, 0, "表示"},
      {MF_POPUP, 0, "ポインタ"},
      {MF_STRING | MF_CHECKED | MF_END, 4526, "フリー"},
      {MF_STRING | MF_END, 4517, "拡大"},
  };
  HMENU menu = LoadMenuIndirectA(table);
  ASSERT_TRUE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 4205u);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 0)), 3);
  // The lookup by command reaches into nested popups, and the returned state shows MF_GRAYED
  // without MF_END.
  EXPECT_EQ(GetMenuState(menu, 4206, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  HMENU view = GetSubMenu(menu, 1);
  EXPECT_EQ(GetMenuItemCount(view), 2);
  EXPECT_EQ(GetMenuState(menu, 4526, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuItemID(view, 1), 4517u);
  DestroyMenu(menu);
}

TEST(MenuItems, MenusAndAcceleratorsLoadFromModuleResources) {
  const user::MenuTableItem table[] = {
      {MF_POPUP | MF_END, 0, "表示"},
      {MF_STRING | MF_END, 4517, "拡大"},
  };
  ASSERT_TRUE(Ui_RegisterMenuTemplate(kKernelProgramModule, MAKEINTRESOURCEA(61001), table));
  // Module 0 finds resources registered on kKernelProgramModule.
  HMENU menu = LoadMenuA(0, MAKEINTRESOURCEA(61001));
  ASSERT_TRUE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 4517u);
  DestroyMenu(menu);
  // Nothing is registered under 61002.
  EXPECT_EQ(LoadMenuA(0, MAKEINTRESOURCEA(61002)), 0u);

  const ACCEL keys[] = {{FVIRTKEY, VK_RETURN, 11001}, {FVIRTKEY | FCONTROL, 'S', 4600}};
  ASSERT_TRUE(Ui_RegisterAccelerators(kKernelProgramModule, MAKEINTRESOURCEA(61001), keys, 2));
  HACCEL accel = LoadAcceleratorsA(0, MAKEINTRESOURCEA(61001));
  ASSERT_NE(accel, 0u);
  ACCEL copy[4] = {};
  // A 4-entry buffer gets back the 2 stored entries and their count.
  ASSERT_EQ(CopyAcceleratorTableA(accel, copy, 4), 2);
  EXPECT_EQ(copy[1].cmd, 4600);
  EXPECT_EQ(copy[1].fVirt, FVIRTKEY | FCONTROL);  // the end mark is not part of the table
  DestroyAcceleratorTable(accel);
}

class MenuAccelTest : public menutest::WindowTest {};

TEST_F(MenuAccelTest, EnterGivesItsCommandWithAcceleratorMark) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  const ACCEL entry{FVIRTKEY, VK_RETURN, 11001};
  HACCEL table = CreateAcceleratorTableA(&entry, 1);
  ASSERT_NE(table, 0u);
  // A null buffer asks only for the entry count.
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 1);

  MSG enter{w, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  // A match returns 1 and sends WM_COMMAND with the entry's command in the low word and 1 in the
  // high word.
  EXPECT_EQ(TranslateAcceleratorA(w, table, &enter), 1);
  ASSERT_EQ(menutest::seen().size(), 1u);
  EXPECT_EQ(menutest::seen()[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(LOWORD(menutest::seen()[0].wParam), 11001);
  EXPECT_EQ(HIWORD(menutest::seen()[0].wParam), 1);

  // Other keys, and the character 13, are no match for a virtual-key entry.
  menutest::seen().clear();
  MSG other{w, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  MSG character{w, WM_CHAR, 13, 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(w, table, &other), 0);
  // A WM_CHAR 13 does not match a FVIRTKEY entry even though the code is the same as VK_RETURN.
  EXPECT_EQ(TranslateAcceleratorA(w, table, &character), 0);
  EXPECT_TRUE(menutest::seen().empty());

  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // A second destroy fails, and the destroyed handle no longer translates.
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  EXPECT_EQ(TranslateAcceleratorA(w, table, &enter), 0);
}

}  // namespace
