/*
 * Builds and runs a fixed-size top window that holds modeless child dialogs in numbered slots, a
 * right-to-left row of push buttons, an optional sheet combobox and an Enter accelerator. The
 * constructor stores the object pointer in a window property. The shared window procedure finds
 * the object through FromHwnd and passes each message to the virtual OnMessage, so messages before
 * that property is set, or after the destructor removes it, get default handling. MessageLoop
 * routes Escape and Enter before normal dispatch, and OnMessage passes OK, Cancel and Enter on to
 * every filled dialog slot. Positions that callers give count y upward from the client's bottom
 * edge.
 */
#include "tools/window/base_window.h"

#include <algorithm>

#include "drawlib/win_menus.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "tools/window/wnd_register.h"
#include "toolframe/wnd_misc.h"

namespace {

// Space between buttons, and between the outer buttons and the client's right and bottom edges.
constexpr int kButtonGap = 8;

// The tool's size on a screen of its size or larger; a smaller screen (800
// x 600) takes the window whole, so that its buttons stay on it.
SIZE windowSize() {
  // Each axis is clamped on its own: a nominal 1024 x 768 on an 800 x 600 screen gives 800 x 600,
  // and the constructor's centring then puts the window at (0, 0).
  const SIZE nominal = Disp_IsHighRes() ? SIZE{1280, 1024} : SIZE{1024, 768};
  return SIZE{std::min(nominal.cx, static_cast<LONG>(GetSystemMetrics(SM_CXSCREEN))),
              std::min(nominal.cy, static_cast<LONG>(GetSystemMetrics(SM_CYSCREEN)))};
}
int fontPoints() { return Disp_IsHighRes() ? 12 : 9; }

}  // namespace

// A window without the property, such as one still being created before the constructor sets it,
// falls back to DefWindowProcA.
LRESULT VekBaseWindow_WndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  VekBaseWindow* self = VekBaseWindow::FromHwnd(window);
  return self ? self->OnMessage(window, msg, wp, lp) : DefWindowProcA(window, msg, wp, lp);
}

VekBaseWindow* VekBaseWindow::FromHwnd(HWND window) {
  return window ? reinterpret_cast<VekBaseWindow*>(GetPropA(window, kVekBaseWindowProp)) : nullptr;
}

VekBaseWindow::VekBaseWindow(HWND parent, const char* title) {
  hwnd_ = Wnd_RegisterAndCreate(0, parent, "VekBaseWindow", VekBaseWindow_WndProc, nullptr, kWndKindTop);
  if (!hwnd_) return;
  SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>(0x06C80000));
  SetWindowTextA(hwnd_, title ? title : "");
  // Set only after the style and title, so the messages those two calls cause still take the
  // default handling.
  SetPropA(hwnd_, kVekBaseWindowProp, reinterpret_cast<uintptr_t>(this));
  // Without the resource library the window just has no icon.
  resources_ = LoadLibraryA("Q2IRES.DLL");
  if (resources_) Wnd_SetClassIcon(hwnd_, resources_, 2001);
  menu_ = CreateMenu();
  SetMenu(hwnd_, menu_);
  const SIZE size = windowSize();
  // Centred on the screen: 1024 x 768 on a 1280 x 1024 screen gives (128, 128). The max keeps the
  // corner on the screen.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  MoveWindow(hwnd_, std::max(0, x), std::max(0, y), size.cx, size.cy, FALSE);
  SetWindowLongA(hwnd_, GWL_EXSTYLE, 0x310);
  // Maps the Enter key (virtual key 13) to kVekCmdEnter. MessageLoop translates it, and OnMessage
  // passes it to every dialog as WM_CHAR 13.
  accel_ = Accel_AddKey(0, FVIRTKEY, 13, kVekCmdEnter);
}

VekBaseWindow::~VekBaseWindow() {
  // The dialogs go first, while their parent window still exists. Each slot is cleared so that no
  // stale handle is left.
  for (HWND& dialog : dialogs_) {
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    dialog = 0;
  }
  for (auto& button : buttons_) button.reset();
  combo_.reset();
  // The bar is detached before it is destroyed, so the window never refers to a destroyed menu.
  if (hwnd_) SetMenu(hwnd_, 0);
  if (menu_) DestroyMenu(menu_);
  if (accel_) Accel_Destroy(accel_);
  if (resources_) FreeLibrary(resources_);
  if (hwnd_) {
    // The object is going: the window's last messages take the default
    // handling, so its WM_DESTROY posts no second quit message.
    RemovePropA(hwnd_, kVekBaseWindowProp);
    DestroyWindow(hwnd_);
  }
}

SIZE VekBaseWindow::ClientSize() const {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  return SIZE{rc.right, rc.bottom};
}

bool VekBaseWindow::MoveBottomRelative(HWND child, POINT position) {
  RECT rc{};
  if (!child || !GetWindowRect(child, &rc)) return false;
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  // A dialog larger than the room its place leaves (the display's font
  // makes it so) is moved in rather than cut off at the window's edge,
  // which is the screen's: every control stays within the operator's reach.
  const SIZE client = ClientSize();
  // With a client of 1000 x 700, a dialog of 200 x 100 and position (20, 30): y = 700 - 100 - 30 =
  // 570 and x = 20.
  int x = position.x, y = client.cy - height - position.y;
  // The right edge is clamped before the left, so a dialog wider than the client ends at x 0 and
  // its left part stays reachable.
  x = std::max(0, std::min(x, static_cast<int>(client.cx) - width));
  y = std::max(0, std::min(y, static_cast<int>(client.cy) - height));
  return SetWindowPos(child, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

int VekBaseWindow::AddChildDialog(DLGPROC proc, int template_id, LPARAM param, int slot, POINT position) {
  if (slot < 1 || slot >= kVekDialogSlots || dialogs_[slot]) return 0;
  HWND dialog = Dlg_CreateFromTemplate(0, template_id, hwnd_, proc, param);
  if (!dialog) return 0;
  SetWindowLongA(dialog, GWL_STYLE, (GetWindowLongA(dialog, GWL_STYLE) & ~static_cast<LONG>(WS_POPUP)) | WS_CHILD);
  SetParent(dialog, hwnd_);
  // The slot is recorded before the move, so a failed move returns 0 but still leaves the dialog
  // in its slot.
  dialogs_[slot] = dialog;
  ++dialog_count_;
  return MoveBottomRelative(dialog, position) ? 1 : 0;
}

HWND VekBaseWindow::GetChildDialog(int slot) const {
  return slot >= 1 && slot < kVekDialogSlots ? dialogs_[slot] : 0;
}

// Returns 0 whether the button was added or refused; only ButtonCount tells the two apart.
int VekBaseWindow::AddButton(const char* text, int command_id) {
  if (button_count_ >= kVekMaxButtons) return 0;
  auto button = std::make_unique<VekButton>(hwnd_, command_id, nullptr, 0x0F00);
  SetWindowTextA(button->GetHwnd(), text ? text : "");
  button->SetFont("ＭＳ ゴシック", fontPoints());
  const SIZE extent = button->TextExtent();
  SetWindowPos(button->GetHwnd(), 0, 0, 0, extent.cx + 40, extent.cy + 8, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  buttons_[button_count_++] = std::move(button);
  // Every button is placed again, because each position depends on the widths of the buttons added
  // before it.
  LayoutButtons();
  return 0;
}

void VekBaseWindow::LayoutButtons() {
  const SIZE client = ClientSize();
  // With client width 1000 and button widths 80 then 60, the first spans 912..992 and the second
  // 844..904.
  int right = client.cx - kButtonGap;
  for (int i = 0; i < button_count_; ++i) {
    RECT rc{};
    GetWindowRect(buttons_[i]->GetHwnd(), &rc);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    MoveWindow(buttons_[i]->GetHwnd(), right - width, client.cy - kButtonGap - height, width, height, TRUE);
    right -= width + kButtonGap;
  }
}

VekComboBox* VekBaseWindow::AddSheetCombo(POINT position) {
  // The closed box is one line high; the list drops 100 pixels below it.
  const int line = fontPoints() * 2 + 6;
  RECT rect{0, 0, 350, line + 100};
  combo_ = std::make_unique<VekComboBox>(hwnd_, kVekSheetComboId, &rect, CBS_DROPDOWNLIST | WS_VSCROLL);
  RECT rc{};
  GetWindowRect(combo_->GetHwnd(), &rc);
  SetWindowPos(combo_->GetHwnd(), 0, position.x, ClientSize().cy - (rc.bottom - rc.top) - position.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return combo_.get();
}

void VekBaseWindow::EnableButtons(int flag) {
  // Only flag 1 enables; 0 or any other value greys every button.
  for (int i = 0; i < button_count_; ++i) EnableWindow(buttons_[i]->GetHwnd(), flag == 1);
}

VekButton* VekBaseWindow::FindButton(int control_id) const {
  for (int i = 0; i < button_count_; ++i)
    if (buttons_[i]->GetCtrlId() == control_id) return buttons_[i].get();
  return nullptr;
}

bool VekBaseWindow::Escape(HWND target) {
  // An open drop-down list takes its own Escape.
  for (HWND w = target; w && w != hwnd_; w = GetParent(w))
    if (SendMessageA(w, CB_GETDROPPEDSTATE, 0, 0)) return false;
  const HWND top = GetAncestor(target, GA_ROOT);
  HWND cancel = 0;
  // Child dialogs are WS_CHILD, so their root is the main window and Escape inside them presses
  // the main window's escape button. Only another top-level window uses its own IDCANCEL.
  if (top == hwnd_) {
    const VekButton* button = FindButton(escape_button_);
    cancel = button ? button->GetHwnd() : 0;
  } else if (top) {
    cancel = GetDlgItem(top, IDCANCEL);
  }
  if (!cancel) return false;
  // A disabled cancel control still returns true, so the key is swallowed without any effect.
  if (IsWindowEnabled(cancel))
    SendMessageA(top, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(cancel), BN_CLICKED), static_cast<LPARAM>(cancel));
  return true;
}

void VekBaseWindow::MessageLoop() {
  ShowWindow(hwnd_, SW_SHOW);
  MSG msg{};
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    // Escape is checked before the accelerators, so an Escape handled here is never translated or
    // dispatched.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && Escape(msg.hwnd)) continue;
    if (accel_ && TranslateAcceleratorA(hwnd_, accel_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

LRESULT VekBaseWindow::OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DESTROY:
      for (int slot = 1; slot < kVekDialogSlots; ++slot)
        if (dialogs_[slot]) SendMessageA(dialogs_[slot], WM_CLOSE, 0, 0);
      PostQuitMessage(0);
      return 0;
    case WM_GETMINMAXINFO: {
      // Both limits the window's own size: it cannot be resized.
      const SIZE size = windowSize();
      Wnd_SetMinMaxTrack(reinterpret_cast<MINMAXINFO*>(lp), size.cx, size.cy, size.cx, size.cy);
      return 0;
    }
    case WM_COMMAND:
      // OK and Cancel reach every filled slot, in order 1..10 and with the original parameters,
      // before the window is torn down.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        for (int slot = 1; slot < kVekDialogSlots; ++slot)
          if (dialogs_[slot]) SendMessageA(dialogs_[slot], WM_COMMAND, wp, lp);
        PostMessageA(window, WM_DESTROY, 0, 0);
        return 0;
      }
      // Enter reaches each filled dialog as WM_CHAR 13, whichever dialog had the focus.
      if (LOWORD(wp) == kVekCmdEnter) {
        for (int slot = 1; slot < kVekDialogSlots; ++slot)
          if (dialogs_[slot]) SendMessageA(dialogs_[slot], WM_CHAR, 13, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, msg, wp, lp);
}
