// The main window with the monitor view and its "モニタ" menu.
#include "drawlib/win_menus.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/monitor_menu.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/window/base_window.h"

namespace {

constexpr int kMonitorLeft = 10;
constexpr int kMonitorBottom = 35;  // the view's bottom edge above the client's

// True for the check-mark commands: one contiguous range plus two separate ids, which Dispatch
// toggles.
bool isSwitch(UINT command) {
  return (command >= kMonCmdBackgroundImage && command <= kMonCmdShowText) || command == kMonCmdWhiteScreen ||
         command == kMonCmdInvertEqual;
}

}  // namespace

VekMonitorWindow::VekMonitorWindow(HWND parent, const char* title, int monitor_flag)
    : VekBaseWindow(parent, title) {
  // Without flag 1 or a created window, no menu or view is made and HasMonitor stays 0.
  if (monitor_flag != 1 || !GetHwnd()) return;
  monitor_menu_ = CreatePopupMenu();
  pointer_menu_ = MonMenu_Fill(monitor_menu_, false);
  AppendMenuA(menu_, MF_POPUP, static_cast<UINT_PTR>(monitor_menu_), "モニタ");
  SetMenu(GetHwnd(), menu_);
  DrawMenuBar(GetHwnd());
  // A nonzero result leaves the menu in the bar but no view, so OnMessage forwards nothing to a
  // view and pops nothing up.
  if (WndMon_Create(GetHwnd()) != 0) return;
  monitor_flag_ = 1;
  monitor_ = WndMon_GetHwnd();
  SetWindowLongA(monitor_, GWL_STYLE, GetWindowLongA(monitor_, GWL_STYLE) | WS_CHILD);
  const SIZE client = ClientSize();
  // Placed with zero size and its top 35 pixels above the client's bottom. SizeMonitor later grows
  // it upward from that bottom edge.
  MoveWindow(monitor_, kMonitorLeft, client.cy - kMonitorBottom, 0, 0, TRUE);
  ShowWindow(monitor_, SW_SHOW);
}

VekMonitorWindow::~VekMonitorWindow() {
  if (monitor_menu_) {
    // The bar would destroy it again with itself.
    RemoveMenu(menu_, 0, MF_BYPOSITION);
    DestroyMenu(monitor_menu_);
    monitor_menu_ = 0;
  }
  // Only the view this window made is hidden and destroyed.
  if (monitor_flag_ && WndMon_GetHwnd() == monitor_) {
    ShowWindow(monitor_, SW_HIDE);
    WndMon_Destroy();
  }
  monitor_ = 0;
}

void VekMonitorWindow::SizeMonitor(int width, int height) {
  if (!monitor_) return;
  RECT rc{};
  GetWindowRect(monitor_, &rc);
  POINT top_left{rc.left, rc.top};
  ScreenToClient(GetHwnd(), &top_left);
  // With client height 700 and the view at top 665 with height 0, bottom is 35. SizeMonitor(600,
  // 400) then makes it 590 x 410 at y 700 - 35 - 410 = 255.
  const int bottom = ClientSize().cy - (top_left.y + (rc.bottom - rc.top));
  const int new_height = height + 10;
  MoveWindow(monitor_, top_left.x, ClientSize().cy - bottom - new_height, width - 10, new_height, TRUE);
}

void VekMonitorWindow::AnchorMonitor(int x, int y) {
  if (monitor_) MoveBottomRelative(monitor_, POINT{x, y});
}

void VekMonitorWindow::Dispatch(UINT command) {
  if (isSwitch(command)) Menu_ToggleCheck(monitor_menu_, command);
  if (command >= kMonCmdPointerFree && command <= kMonCmdPointerGroupSmall) MonMenu_CheckPointer(pointer_menu_, command);
}

LRESULT VekMonitorWindow::OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    Dispatch(LOWORD(wp));
    // The menu marks are set first, then the view gets the command, then the base, which also
    // handles OK, Cancel and Enter.
    if (monitor_flag_ && monitor_) SendMessageA(monitor_, WM_COMMAND, wp, lp);
  } else if (msg == WM_MENUSELECT && monitor_flag_ && monitor_) {
    // Flags 0xFFFF without a menu tell that a menu closed: popping the
    // monitor's menu up then would reopen it after every choice.
    const bool closed = HIWORD(wp) == 0xFFFF && lp == 0;
    if (!closed) Menu_PopupAtCursor(WndMon_GetMenu(), 0x12, monitor_);
  }
  return VekBaseWindow::OnMessage(window, msg, wp, lp);
}
