// Menus, popup menus, system menus and accelerators.
//
// Menus and accelerator tables are per-process handles. A menu bar is set
// on a window with SetMenu (window.h); the layer draws it and opens it.
// Headless, a popup has nobody to choose from it: TrackPopupMenu shows it
// in a popup menu window and asks the process's popup hook (tests and a
// presenter set it); without one nothing is chosen. Texts are CP932; "&"
// marks the mnemonic, drawn underlined, as on Windows.
#pragma once

#include "platform/user/user_types.h"

// Item flags (AppendMenu, InsertMenu, ModifyMenu, GetMenuState...).
enum : UINT {
  MF_INSERT = 0x0000,
  MF_CHANGE = 0x0080,
  MF_APPEND = 0x0100,
  MF_DELETE = 0x0200,
  MF_REMOVE = 0x1000,
  MF_BYCOMMAND = 0x0000,
  MF_BYPOSITION = 0x0400,
  MF_SEPARATOR = 0x0800,
  MF_ENABLED = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_UNCHECKED = 0x0000,
  MF_CHECKED = 0x0008,
  MF_USECHECKBITMAPS = 0x0200,
  MF_STRING = 0x0000,
  MF_BITMAP = 0x0004,
  MF_OWNERDRAW = 0x0100,
  MF_POPUP = 0x0010,
  MF_MENUBARBREAK = 0x0020,
  MF_MENUBREAK = 0x0040,
  MF_UNHILITE = 0x0000,
  MF_HILITE = 0x0080,
  MF_DEFAULT = 0x1000,
  MF_SYSMENU = 0x2000,
  MF_HELP = 0x4000,
  MF_RIGHTJUSTIFY = 0x4000,
  MF_MOUSESELECT = 0x8000,
  MF_END = 0x0080,  // last item of a level in a menu table
};

// MENUITEMINFO types, states and masks.
enum : UINT {
  MFT_STRING = 0x0000,
  MFT_BITMAP = 0x0004,
  MFT_MENUBARBREAK = 0x0020,
  MFT_MENUBREAK = 0x0040,
  MFT_OWNERDRAW = 0x0100,
  MFT_RADIOCHECK = 0x0200,
  MFT_SEPARATOR = 0x0800,
  MFT_RIGHTORDER = 0x2000,
  MFT_RIGHTJUSTIFY = 0x4000,
};
enum : UINT {
  MFS_ENABLED = 0x0000,
  MFS_UNCHECKED = 0x0000,
  MFS_UNHILITE = 0x0000,
  MFS_GRAYED = 0x0003,
  MFS_DISABLED = 0x0003,
  MFS_CHECKED = 0x0008,
  MFS_HILITE = 0x0080,
  MFS_DEFAULT = 0x1000,
};
enum : UINT {
  MIIM_STATE = 0x0001,
  MIIM_ID = 0x0002,
  MIIM_SUBMENU = 0x0004,
  MIIM_CHECKMARKS = 0x0008,
  MIIM_TYPE = 0x0010,
  MIIM_DATA = 0x0020,
  MIIM_STRING = 0x0040,
  MIIM_BITMAP = 0x0080,
  MIIM_FTYPE = 0x0100,
};

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;  // the text (MIIM_STRING, or MIIM_TYPE with MFT_STRING)
  UINT cch;          // in: buffer bytes; out: text bytes without the zero
  HBITMAP hbmpItem;
};

// TrackPopupMenu flags.
enum : UINT {
  TPM_LEFTBUTTON = 0x0000,
  TPM_RIGHTBUTTON = 0x0002,
  TPM_LEFTALIGN = 0x0000,
  TPM_CENTERALIGN = 0x0004,
  TPM_RIGHTALIGN = 0x0008,
  TPM_TOPALIGN = 0x0000,
  TPM_VCENTERALIGN = 0x0010,
  TPM_BOTTOMALIGN = 0x0020,
  TPM_HORIZONTAL = 0x0000,
  TPM_VERTICAL = 0x0040,
  TPM_NONOTIFY = 0x0080,
  TPM_RETURNCMD = 0x0100,
  TPM_RECURSE = 0x0001,
};
struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};

// GetMenuDefaultItem flags.
enum : UINT { GMDI_USEDISABLED = 0x0001, GMDI_GOINTOPOPUPS = 0x0002 };

// Menus.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
BOOL IsMenu(HMENU menu);
// With MF_POPUP, id is the popup's menu handle.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// Replaces an item (by command or position); MF_POPUP turns it into a popup.
// A popup replaced or deleted is destroyed; one removed is kept.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);  // -1 for no menu
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a popup or none
// Bytes copied without the zero (never a split character); out null: the
// text's length.
int GetMenuStringA(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
// MF_ flags of the item (a popup: the item count in the high byte of the
// low word), 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The previous MF_CHECKED state, 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The previous MF_GRAYED/MF_DISABLED state, -1 when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Lights (MF_HILITE) or unlights (MF_UNHILITE) an item of the window's menu
// bar and redraws the bar; FALSE when there is no such item.
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
// Checks one item of first..last with a radio mark and clears the others.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);  // item -1: none
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);

// The window's own copy of the system menu (restore, move, size, minimise,
// maximise, close), made on first use; revert drops the copy and returns 0.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Popups. Sends WM_INITMENUPOPUP to the owner, shows the menu in a popup
// menu window at the point, asks the popup hook, and posts the choice to
// the owner as WM_COMMAND (TPM_RETURNCMD: returns it instead). Without a
// hook, or for a greyed choice, nothing is chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* reserved2);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// The process's popup hook: given the popup, its owner, the flags and the
// screen point, returns the command to choose, 0 for none.
using PopupMenuHook = UINT (*)(HMENU menu, HWND owner, UINT flags, POINT point);
void Ui_SetPopupMenuHook(PopupMenuHook hook);

// The popup menu window (class "#32768") is shown while its menu is tracked
// (from inside the hook, it can be snapshotted): placed at the point as the
// TPM_ alignment flags ask and kept on the screen, it never takes
// activation and is destroyed when tracking ends. It answers MN_GETHMENU
// with its menu.
enum : UINT { MN_GETHMENU = 0x01E1 };
// The window showing the menu while it is tracked in this process, 0 when
// none.
HWND Ui_PopupMenuWindow(HMENU menu);
// The screen rectangle of the item at a position of a menu being shown:
// the window's menu bar, or a popup while its window is shown (hwnd may be
// 0). FALSE when the menu is not shown or has no such item.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* out);

// Menu tables: built from our own flat tables, registered with the module's
// resources (resources.h). A level ends with the item that has MF_END; an
// item with MF_POPUP opens a level that follows it at once. MF_SEPARATOR
// items have no text.
namespace user {
struct MenuTableItem {
  UINT flags;        // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_END...
  UINT id;           // command (0 for popups and separators)
  const char* text;  // CP932
};
}  // namespace user
// The table is a user::MenuTableItem array.
HMENU LoadMenuIndirectA(const void* table);
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);

// Accelerators.
enum : BYTE {
  FVIRTKEY = 0x01,
  FNOINVERT = 0x02,
  FSHIFT = 0x04,
  FCONTROL = 0x08,
  FALT = 0x10,
};
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
// count 0 or out null: the number of entries; else copies at most count.
int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// An accelerator table resource is an ACCEL array registered with the
// module's resources; its last entry has 0x80 in fVirt.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// A key message (WM_KEYDOWN/WM_SYSKEYDOWN, or WM_CHAR for an entry without
// FVIRTKEY) matching an entry is sent to the window as WM_COMMAND with 1 in
// the high word of wParam (WM_SYSCOMMAND for system menu commands); true
// when it was translated.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg);

// Test entries: open the window's menu bar (system menu) as a user would,
// with WM_INITMENU, WM_INITMENUPOPUP for the popup that holds the command
// and WM_MENUSELECT, then post WM_COMMAND (WM_SYSCOMMAND). False when the
// window is hidden or disabled, has no such item, or the item is greyed.
bool Ui_ChooseMenuItem(HWND hwnd, UINT command);
bool Ui_ChooseSystemMenuItem(HWND hwnd, UINT sc);
