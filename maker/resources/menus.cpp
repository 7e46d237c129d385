// The menu bar of the send-status window. What the window relies on: the
// first submenu holds "送信の一時停止" (4205) at position 0; the third
// submenu's items at positions 0 and 1 are replaced by the printer and port
// popups the window builds; the other commands are those it handles.
#include "maker/resources/resource_tables.h"

#include "platform/user/menu.h"
#include "platform/user/resources.h"

namespace vekres {

void RegisterMenus(HMODULE module) {
  static const user::MenuTableItem kSendStatusMenu[] = {
      {MF_POPUP, 0, "プリンタ(&P)"},
      {MF_STRING, 4205, "送信の一時停止(&A)"},
      {MF_STRING, 4203, "全ジョブの削除(&L)"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_END, 4204, "最新の情報に更新(&R)\tF5"},
      {MF_POPUP, 0, "ドキュメント(&D)"},
      {MF_STRING, 4207, "一時停止(&P)"},
      {MF_STRING, 4208, "再開(&R)"},
      {MF_STRING | MF_END, 4206, "削除(&C)\tDel"},
      {MF_POPUP | MF_END, 0, "設定(&S)"},
      {MF_STRING, 4210, "プリンタの選択(&P)"},
      {MF_STRING | MF_END, 4211, "ポートの選択(&O)"},
  };
  Ui_RegisterMenuTemplate(module, MAKEINTRESOURCEA(kMenuSendStatus), kSendStatusMenu);
}

}  // namespace vekres
