/*
 * Fills and reads Win32 list and combo boxes whose entries carry item data, so dialogs pick
 * entries by value rather than by position; it also holds two path helpers. AddItem does the
 * add-then-set-data work for both box kinds, using the error codes each caller passes in. Reading
 * gives 0 both for no selection and for data 0. Selecting scans every entry's data: list boxes
 * select every match and combo boxes the first. Path_NameExt walks a multibyte path once to find
 * where the file name starts.
 */
#include "tools/controls/ctl_lists.h"

#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wp = 0, LPARAM lp = 0) {
  return SendDlgItemMessageA(dialog, id, message, wp, lp);
}

int AddItem(HWND dialog, int id, UINT add, UINT set_data, int err, intptr_t data, const char* text,
            int add_refused, int data_not_set) {
  // A missing control answers 0, which reads as an entry added at 0.
  if (!GetDlgItem(dialog, id)) return add_refused;
  // A null text is added as an empty entry. The index returned is where the box put the entry,
  // which in a sorted box need not be the end.
  LRESULT at = Send(dialog, id, add, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  if (at < 0) return add_refused;
  // When storing the data fails, the entry stays in the box without its data.
  if (Send(dialog, id, set_data, at, data) == err) return data_not_set;
  return 0;
}

}  // namespace

int Ctl_LbReset(HWND dialog, int id) {
  Send(dialog, id, LB_RESETCONTENT);
  return 0;
}

int Ctl_LbAddItem(HWND dialog, int id, intptr_t data, const char* text) {
  return AddItem(dialog, id, LB_ADDSTRING, LB_SETITEMDATA, LB_ERR, data, text, kCtlLbAddRefused,
                 kCtlLbDataNotSet);
}

// Returns 0 both for no selection and for an entry whose data is 0.
intptr_t Ctl_LbGetSelData(HWND dialog, int id) {
  LRESULT at = Send(dialog, id, LB_GETCURSEL);
  if (at < 0) return 0;
  LRESULT data = Send(dialog, id, LB_GETITEMDATA, at);
  return data == LB_ERR ? 0 : static_cast<intptr_t>(data);
}

int Ctl_LbSelectData(HWND dialog, int id, intptr_t data) {
  LRESULT count = Send(dialog, id, LB_GETCOUNT);
  // As in AddItem, a missing control is caught by GetDlgItem rather than by the count.
  if (count < 0 || !GetDlgItem(dialog, id)) return kCtlLbNoCount;
  // A single-selection list answers LB_SETCURSEL, a multiple-selection one
  // LB_SETSEL: both are sent so the caller need not know which it has.
  auto select = [&](LRESULT i) {
    Send(dialog, id, LB_SETCURSEL, i);
    Send(dialog, id, LB_SETSEL, TRUE, i);
  };
  bool found = false;
  // Every match is selected. In a single-selection list each LB_SETCURSEL replaces the one before,
  // so the last match ends up selected.
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<intptr_t>(Send(dialog, id, LB_GETITEMDATA, i)) == data) {
      select(i);
      found = true;
    }
  }
  if (found) return 0;
  // Without a match, entry 0 is selected, even in an empty list.
  select(0);
  return kCtlLbNoSuchData;
}

int Ctl_CbReset(HWND dialog, int id) {
  Send(dialog, id, CB_RESETCONTENT);
  return 0;
}

int Ctl_CbAddItem(HWND dialog, int id, intptr_t data, const char* text) {
  return AddItem(dialog, id, CB_ADDSTRING, CB_SETITEMDATA, CB_ERR, data, text, kCtlAddRefused, kCtlDataNotSet);
}

intptr_t Ctl_CbGetSelData(HWND dialog, int id) {
  LRESULT at = Send(dialog, id, CB_GETCURSEL);
  if (at < 0) return 0;
  LRESULT data = Send(dialog, id, CB_GETITEMDATA, at);
  return data == CB_ERR ? 0 : static_cast<intptr_t>(data);
}

int Ctl_CbSelectDataOr(HWND dialog, int id, intptr_t data, int fallback) {
  LRESULT count = Send(dialog, id, CB_GETCOUNT);
  if (count < 0) return kCtlDataNotSet;
  // The loop stops at the first match.
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<intptr_t>(Send(dialog, id, CB_GETITEMDATA, i)) == data) {
      Send(dialog, id, CB_SETCURSEL, i);
      return 0;
    }
  }
  // A negative fallback leaves the current selection as it was.
  if (fallback >= 0) Send(dialog, id, CB_SETCURSEL, fallback);
  return kCtlNoSuchData;
}

int Ctl_CbSelectData(HWND dialog, int id, intptr_t data) { return Ctl_CbSelectDataOr(dialog, id, data, 0); }

int Path_Exists(const char* path) {
  return path && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int Path_NameExt(const char* path, char* out, size_t size) {
  if (!path || !out || size == 0) return -9229;
  // The last separator; a trail byte 0x5C belongs to its character.
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (Kernel_IsLeadByte(c)) {
      // A lead byte at the string's end is not paired, so the loop never steps past the
      // terminator.
      if (p[1]) ++p;
      continue;
    }
    // Example: C:\data\D1.DRW leaves the name at D1.DRW (n is 6, so size must be at least 7).
    // C:A.DRW gives A.DRW, because ':' also separates.
    if (c == '\\' || c == '/' || c == ':') name = p + 1;
  }
  size_t n = std::strlen(name);
  // `out` is emptied when the name does not fit, so a caller never gets a cut name.
  if (n >= size) {
    out[0] = 0;
    return -9229;
  }
  std::memcpy(out, name, n + 1);
  return 0;
}
