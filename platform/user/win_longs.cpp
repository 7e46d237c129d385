// Window longs, extra bytes, properties and texts.
#include <cstdio>
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/present_report.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

using namespace win;

namespace {

// True only when all bytes lie inside the extra bytes. Example: with 8 extra bytes, index 4 with 4
// bytes passes, while index 8, or index 4 with 8 bytes, fails.
bool ExtraIndex(const LocalWindow& w, int index, size_t bytes) {
  return index >= 0 && static_cast<size_t>(index) + bytes <= w.extra.size();
}

// Pointer-sized longs exist only through the *Ptr calls.
bool PointerIndex(int index) {
  // GetWindowLongA and SetWindowLongA reject these indices with ERROR_INVALID_INDEX.
  return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT ||
         index == GWLP_USERDATA;
}

// The longs kept in the process's own record of a window.
bool LocalIndex(int index) {
  // Non-negative indices are offsets into the extra bytes.
  return index >= 0 || index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_USERDATA;
}

// Extra bytes are read with memcpy, so any byte offset works. A 4-byte read is sign-extended to
// LONG_PTR.
LONG_PTR LocalLong(const LocalWindow& w, int index, size_t bytes) {
  std::lock_guard<std::recursive_mutex> g(P().mu);
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w.proc);
    case GWLP_HINSTANCE: return w.instance;
    case GWLP_USERDATA: return w.userData;
    default:
      if (ExtraIndex(w, index, bytes)) {
        if (bytes == sizeof(LONG_PTR)) {
          LONG_PTR v;
          std::memcpy(&v, w.extra.data() + index, sizeof v);
          return v;
        }
        LONG v;
        std::memcpy(&v, w.extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Lookup order: the local record for local indices, then the table for style, extended style, id
// and parent, then the local record again for other indices.
LONG_PTR GetLong(HWND hwnd, int index, size_t bytes) {
  // A control reads its state through its extra bytes at every message: a
  // window of this process answers from its record, which lives exactly as
  // long as its slot, without the table.
  if (LocalIndex(index)) {
    if (auto w = Local(hwnd)) return LocalLong(*w, index, bytes);
  }
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(s.style);
    case GWL_EXSTYLE: return static_cast<LONG>(s.exStyle);
    case GWLP_ID: return static_cast<LONG_PTR>(s.id);
    // A child answers its parent; any other window answers its owner.
    case GWLP_HWNDPARENT: return (s.style & WS_CHILD) ? s.parent : s.owner;
    default: break;
  }
  // A local-only value of another process's window gives ERROR_ACCESS_DENIED.
  auto w = Local(hwnd);
  if (!w) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return LocalLong(*w, index, bytes);
}

// Every index requires a window of this process, including fields kept in the table.
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t bytes) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto w = Local(hwnd);
  if (!w) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The window sees the change coming (and may alter it) and done.
      WPARAM which = static_cast<WPARAM>(static_cast<LONG_PTR>(index));
      // The handler of WM_STYLECHANGING may rewrite styleNew, and the rewritten value is what gets
      // stored.
      STYLESTRUCT change{index == GWL_STYLE ? s.style : s.exStyle, static_cast<DWORD>(value)};
      Send(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
      {
        TableLock lock;
        Slot* live = FindSlot(hwnd);
        // A window destroyed during WM_STYLECHANGING returns 0 without WM_STYLECHANGED.
        if (!live) return 0;
        uint32_t& field = index == GWL_STYLE ? live->style : live->exStyle;
        old = static_cast<LONG>(field);
        field = change.styleNew;
      }
      // styleOld is the value actually replaced under the lock, which may differ from the one sent
      // before.
      change.styleOld = static_cast<DWORD>(old);
      Send(hwnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&change));
      SetLastError(0);
      return old;
    }
    case GWLP_ID: {
      TableLock lock;
      Slot* live = FindSlot(hwnd);
      if (!live) return 0;
      old = static_cast<LONG_PTR>(live->id);
      live->id = static_cast<uint64_t>(value);
      SetLastError(0);
      return old;
    }
    // A child is moved to the new parent through SetSlotParent. For a top-level window the value
    // is its new owner, and that change is reported.
    case GWLP_HWNDPARENT: {
      bool ownerSet = false;
      {
        TableLock lock;
        Slot* live = FindSlot(hwnd);
        if (!live) return 0;
        if (live->style & WS_CHILD) {
          old = live->parent;
          SetSlotParent(live, static_cast<HWND>(value));
        } else {
          old = live->owner;
          live->owner = static_cast<HWND>(value);
          ownerSet = true;
        }
      }
      if (ownerSet) user::ReportChange(hwnd, UiChange::Owner);
      SetLastError(0);
      return old;
    }
    default: break;
  }
  // The remaining indices live in the process's record and change under P().mu.
  std::lock_guard<std::recursive_mutex> g(P().mu);
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      old = w->instance;
      w->instance = static_cast<HINSTANCE>(value);
      break;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      break;
    default:
      if (!ExtraIndex(*w, index, bytes)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
      if (bytes == sizeof(LONG_PTR)) {
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
      } else {
        // A 4-byte write keeps the low 32 bits of value; the old value comes back sign-extended.
        LONG o, v = static_cast<LONG>(value);
        std::memcpy(&o, w->extra.data() + index, sizeof o);
        std::memcpy(w->extra.data() + index, &v, sizeof v);
        old = o;
      }
      break;
  }
  SetLastError(0);
  return old;
}

// An integer atom becomes "#" plus its number, so atom 5 and the string "#5" name the same
// property.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    return buf;
  }
  return name;
}

}  // namespace

LONG GetWindowLongA(HWND hwnd, int index) {
  if (PointerIndex(index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return static_cast<LONG>(GetLong(hwnd, index, sizeof(LONG)));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (PointerIndex(index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG)));
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return GetLong(hwnd, index, sizeof(LONG_PTR)); }

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}

// Properties exist only for windows of this process, and setting an existing name overwrites its
// value.
BOOL SetPropA(HWND hwnd, LPCSTR name, uintptr_t value) {
  auto w = Local(hwnd);
  if (!w || !name) {
    SetLastError(w ? DWORD{ERROR_INVALID_PARAMETER} : DWORD{ERROR_INVALID_WINDOW_HANDLE});
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> g(P().mu);
  w->props[PropKey(name)] = value;
  return TRUE;
}

// 0 is returned both for a missing property and for a stored zero.
uintptr_t GetPropA(HWND hwnd, LPCSTR name) {
  auto w = Local(hwnd);
  if (!w || !name) return 0;
  std::lock_guard<std::recursive_mutex> g(P().mu);
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? 0 : it->second;
}

uintptr_t RemovePropA(HWND hwnd, LPCSTR name) {
  auto w = Local(hwnd);
  if (!w || !name) return 0;
  std::lock_guard<std::recursive_mutex> g(P().mu);
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return 0;
  uintptr_t v = it->second;
  w->props.erase(it);
  return v;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    if (processId) *processId = 0;
    return 0;
  }
  if (processId) *processId = RealPid(s.pid);  // the process, whichever copy made it
  return s.tid;
}

// Texts. A window of this process answers WM_GETTEXT (controls keep their
// own text); another process's window is read from the table.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// A window of this process answers WM_GETTEXT itself. Its reply is clamped to 0..size-1 and
// terminated there, so the terminator always lands inside the buffer.
int GetWindowTextA(HWND hwnd, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (Local(hwnd)) {
    LRESULT n = Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out));
    if (n < 0) n = 0;
    if (n >= size) n = size - 1;
    out[n] = 0;
    return static_cast<int>(n);
  }
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Another process's window is read from the text kept in its slot.
  return static_cast<int>(CopyOnChar(s.text, std::strlen(s.text), out, static_cast<size_t>(size)));
}

int GetWindowTextLengthA(HWND hwnd) {
  // A window of this process reports through WM_GETTEXTLENGTH; others give the length of their
  // slot text.
  if (Local(hwnd)) return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(std::strlen(s.text));
}

// Returns the stored text without sending any message: the process's full copy for its own
// windows, the slot text for others.
int Ui_GetStoredText(HWND hwnd, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (Local(hwnd)) {
    const std::string t = LocalText(hwnd);
    return static_cast<int>(CopyOnChar(t.data(), t.size(), out, static_cast<size_t>(size)));
  }
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(CopyOnChar(s.text, std::strlen(s.text), out, static_cast<size_t>(size)));
}

namespace win {

// DefWindowProc's WM_SETTEXT: the whole text here, 255 bytes in the table.
void StoreText(HWND hwnd, LPCSTR text) {
  // Windows of other processes are ignored. The full text goes into the process's record first;
  // the slot copy is bounded by the slot's text field.
  auto w = Local(hwnd);
  if (!w) return;
  std::string t = text ? text : "";
  {
    std::lock_guard<std::recursive_mutex> g(P().mu);
    w->text = t;
  }
  {
    TableLock lock;
    Slot* s = FindSlot(hwnd);
    if (!s) return;
    CopyOnChar(t.data(), t.size(), s->text, sizeof s->text);
  }
  // Reported only after both copies are written; a window whose slot is gone returns before this.
  user::ReportChange(hwnd, UiChange::Title);
}

// Windows outside this process give an empty string.
std::string LocalText(HWND hwnd) {
  auto w = Local(hwnd);
  if (!w) return std::string();
  std::lock_guard<std::recursive_mutex> g(P().mu);
  return w->text;
}

}  // namespace win
