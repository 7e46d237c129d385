/*
 * Builds the monitor's popup menu from fixed item tables: zoom commands, display switches with
 * their starting marks, then a pointer submenu whose radio mark starts on the free pointer.
 * MonMenu_Fill returns that submenu so the caller can later move the mark with
 * MonMenu_CheckPointer.
 */
#include "tools/monitor/monitor_menu.h"

#include "platform/user/menu.h"
#include "tools/monitor/monitor.h"

namespace {

// An item with id 0 becomes a separator, and its text and checked fields are ignored.
struct Item {
  UINT id;  // 0: separator
  const char* text;
  bool checked;
};

// The checked entries match the switches Mon_Create starts with.
constexpr Item kSwitches[] = {
    {kMonCmdBackgroundImage, "背景イメージ表示", false},
    {kMonCmdPastedImages, "貼込みイメージ表示", false},
    {kMonCmdWhiteBehindImages, "ｲﾒｰｼﾞの背景を白色にする", true},
    {0, nullptr, false},
    {kMonCmdWhiteScreen, "画面背景を白色にする", false},
    {kMonCmdInvertEqual, "背景色と同じ色を反転する", true},
    {0, nullptr, false},
    {kMonCmdShowText, "文字表示", true},
    {0, nullptr, false},
};

constexpr Item kPointers[] = {
    {kMonCmdPointerFree, "フリー", false},          {kMonCmdPointerGrid, "グリッド", false},
    {kMonCmdPointerCircleLarge, "大円ピック", false}, {kMonCmdPointerCircleSmall, "小円ピック", false},
    {kMonCmdPointerFigureLarge, "図形ピック大", false}, {kMonCmdPointerFigureSmall, "図形ピック小", false},
    {kMonCmdPointerGroupLarge, "集合ピック大", false}, {kMonCmdPointerGroupSmall, "集合ピック小", false},
};

void append(HMENU menu, const Item& item) {
  if (item.id == 0) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  AppendMenuA(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), item.id, item.text);
}

}  // namespace

HMENU MonMenu_Fill(HMENU popup, bool with_refresh) {
  if (!popup) return 0;
  if (with_refresh) AppendMenuA(popup, MF_STRING, kMonCmdRefresh, "リフレッシュ");
  AppendMenuA(popup, MF_STRING, kMonCmdZoomIn, "拡大");
  AppendMenuA(popup, MF_STRING, kMonCmdZoomOut, "縮小");
  AppendMenuA(popup, MF_STRING, kMonCmdZoomAll, "全体表示");
  AppendMenuA(popup, MF_STRING, kMonCmdZoomInArea, "拡大指定");
  AppendMenuA(popup, MF_STRING, kMonCmdZoomOutArea, "縮小指定");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  for (const Item& item : kSwitches) append(popup, item);
  HMENU pointers = CreatePopupMenu();
  // The items already appended stay when the submenu cannot be made.
  if (!pointers) return 0;
  for (const Item& item : kPointers) append(pointers, item);
  AppendMenuA(popup, MF_POPUP, static_cast<UINT_PTR>(pointers), "ポインタ形状");
  MonMenu_CheckPointer(pointers, kMonCmdPointerFree);
  return pointers;
}

void MonMenu_CheckPointer(HMENU pointer_menu, UINT command) {
  // Commands outside 4526..4533, such as the 0 commandOfCode gives for an unknown code, are
  // ignored. CheckMenuRadioItem clears the other marks of that range.
  if (command < kMonCmdPointerFree || command > kMonCmdPointerGroupSmall) return;
  CheckMenuRadioItem(pointer_menu, kMonCmdPointerFree, kMonCmdPointerGroupSmall, command, MF_BYCOMMAND);
}
