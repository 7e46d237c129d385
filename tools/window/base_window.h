// The main window of every sheet tool: one fixed-size top window with up to
// ten modeless child dialogs (slots 1..10), up to ten push buttons along the
// bottom edge, optionally the sheet combobox, and (VekMonitorWindow) the
// monitor view with its "モニタ" menu. Tools derive their window from
// VekToolWindow and delete it through the virtual destructor.
#pragma once

#include <array>
#include <memory>

#include "platform/user/user_types.h"
#include "tools/window/vek_controls.h"

// The Enter key's command, from the window's accelerator table.
constexpr int kVekCmdEnter = 11001;
// The sheet combobox's control id.
constexpr int kVekSheetComboId = 200;
constexpr int kVekMaxButtons = 10;
constexpr int kVekDialogSlots = 11;  // slot 0 unused

// The window object lives in this window property.
constexpr const char* kVekBaseWindowProp = "VekBaseWindowProp";

class VekBaseWindow {
 public:
  VekBaseWindow(HWND parent, const char* title);
  virtual ~VekBaseWindow();
  VekBaseWindow(const VekBaseWindow&) = delete;
  VekBaseWindow& operator=(const VekBaseWindow&) = delete;

  // A modeless dialog of the program's template as child slot 1..10, moved
  // to (x, client height - dialog height - y). 1 when moved; 0 for a slot
  // outside 1..10, one already used, or no dialog.
  int AddChildDialog(DLGPROC proc, int template_id, LPARAM param, int slot, POINT position);
  HWND GetChildDialog(int slot) const;
  // A push button with the command id and text, in "ＭＳ ゴシック", sized to its
  // text plus 40 x 8; all buttons laid out right to left along the bottom
  // edge, 8 pixels from the edges and apart, the first rightmost. 0 (an
  // eleventh button is refused and changes nothing).
  int AddButton(const char* text, int command_id);
  int ButtonCount() const { return button_count_; }
  // The sheet combobox (id 200, a drop-down list 350 pixels wide) at a
  // bottom-relative position.
  VekComboBox* AddSheetCombo(POINT position);
  VekComboBox* GetSheetCombo() const { return combo_.get(); }
  void EnableButtons(int flag);
  VekButton* FindButton(int control_id) const;
  HWND GetHwnd() const { return hwnd_; }
  HACCEL GetAccelerators() const { return accel_; }
  // Shows the window and runs the message loop (accelerators first) until
  // WM_QUIT. Escape presses the window's cancel button (SetEscapeButton),
  // or a dialog's IDCANCEL in a dialog of the loop, as in a dialog box.
  void MessageLoop();
  // The button Escape presses: IDCANCEL unless set.
  void SetEscapeButton(int command_id) { escape_button_ = command_id; }

  // The default handling of every message of the window.
  virtual LRESULT OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  // The object of a window of this family, null for any other window.
  static VekBaseWindow* FromHwnd(HWND window);

 protected:
  // Moves a child to a position whose y counts up from the client's bottom.
  bool MoveBottomRelative(HWND child, POINT position);
  SIZE ClientSize() const;
  HMENU menu_ = 0;

 private:
  void LayoutButtons();
  bool Escape(HWND target);

  HWND hwnd_ = 0;
  int dialog_count_ = 0;
  std::array<HWND, kVekDialogSlots> dialogs_{};
  HACCEL accel_ = 0;
  int button_count_ = 0;
  int escape_button_ = IDCANCEL;
  HMODULE resources_ = 0;
  std::unique_ptr<VekComboBox> combo_;
  std::array<std::unique_ptr<VekButton>, kVekMaxButtons> buttons_;
};

LRESULT VekBaseWindow_WndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);

class VekMonitorWindow : public VekBaseWindow {
 public:
  // With flag 1 the "モニタ" menu is built into the menu bar and the
  // monitor view made as a child at (10, client height - 35), 0 x 0.
  VekMonitorWindow(HWND parent, const char* title, int monitor_flag);
  ~VekMonitorWindow() override;

  // Size (width - 10, height + 10), keeping the bottom-relative position.
  void SizeMonitor(int width, int height);
  void AnchorMonitor(int x, int y);
  HMENU GetMonitorMenu() const { return monitor_menu_; }
  int HasMonitor() const { return monitor_flag_; }
  // Check marks and pointer marks of the menu, every command on to the
  // monitor view, the monitor's own menu on WM_MENUSELECT; then the base.
  LRESULT OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp) override;
  void Dispatch(UINT command);

 private:
  int monitor_flag_ = 0;
  HWND monitor_ = 0;
  HMENU monitor_menu_ = 0;
  HMENU pointer_menu_ = 0;
};

class VekToolWindow : public VekMonitorWindow {
 public:
  explicit VekToolWindow(const char* title) : VekMonitorWindow(0, title, 1) {}
  // Enables (1) or greys every button; tools override it for their controls.
  virtual void EnableControls(int flag) { EnableButtons(flag); }
};
