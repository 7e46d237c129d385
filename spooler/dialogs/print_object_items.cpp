/*
 * Thin wrappers over the dialog item calls. Each one first looks up its item with GetDlgItem and,
 * when the template lacks that item, does nothing or returns false or the caller's default. The
 * combo helpers keep an int in each item's data, and they find, select and read items by that data
 * rather than by index.
 */
#include "spooler/dialogs/print_object_items.h"

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

void PrnObj_Enable(HWND dialog, int id, bool on) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on ? TRUE : FALSE);
}

bool PrnObj_Enabled(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item && IsWindowEnabled(item);
}

void PrnObj_Show(HWND dialog, int id, bool on) {
  if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, on ? SW_SHOW : SW_HIDE);
}

bool PrnObj_Checked(HWND dialog, int id) {
  // An indeterminate check box counts as unchecked here, the same as a missing one.
  return GetDlgItem(dialog, id) && IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void PrnObj_Check(HWND dialog, int id, bool on) {
  if (GetDlgItem(dialog, id)) CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void PrnObj_SetText(HWND dialog, int id, const char* text) {
  if (GetDlgItem(dialog, id)) SetDlgItemTextA(dialog, id, text);
}

void PrnObj_AddItem(HWND dialog, int id, const char* text, int data) {
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) return;
  // The data goes to the index CB_ADDSTRING returns, so it stays with its text even when the combo
  // sorts its list.
  LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageA(combo, CB_SETITEMDATA, item, data);
}

bool PrnObj_SelectData(HWND dialog, int id, int data) {
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) return false;
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  // A linear scan of the whole list; when several items share the data, the first one is selected.
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, i, 0)) == data) {
      SendMessageA(combo, CB_SETCURSEL, i, 0);
      return true;
    }
  }
  return false;
}

int PrnObj_SelectedData(HWND dialog, int id, int none) {
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) return none;
  // CB_GETCURSEL gives a negative value when nothing is selected, which yields `none` instead of
  // reading item data.
  LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return item < 0 ? none : static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, item, 0));
}

void PrnObj_ResetList(HWND dialog, int id) {
  if (HWND combo = GetDlgItem(dialog, id)) SendMessageA(combo, CB_RESETCONTENT, 0, 0);
}
