// Window classes: per process, a name registered twice fails, and a class
// whose windows still live cannot be unregistered.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

namespace win {

// A class named by an atom, by "#<atom>", or by name.
std::shared_ptr<ClassRec> FindClass(LPCSTR name) {
  Process& p = P();
  std::lock_guard<std::recursive_mutex> g(p.mu);
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& [n, c] : p.classes)
      if (c->atom == atom) return c;
    return nullptr;
  }
  auto it = p.classes.find(name);
  return it == p.classes.end() ? nullptr : it->second;
}

}  // namespace win

using namespace win;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || !wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 ||
      wc->cbWndExtra > 40000 || wc->cbClsExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool system = user::InSystemClassRegistration();
  if (!system) user::EnsureSystemClasses();
  std::string name;
  if (IS_INTRESOURCE(wc->lpszClassName)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(wc->lpszClassName)));
    name = buf;
  } else {
    name = wc->lpszClassName;
  }
  if (name.empty() || name.size() > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Process& p = P();
  std::lock_guard<std::recursive_mutex> g(p.mu);
  if (p.classes.count(name)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<ClassRec>();
  c->name = name;
  c->wc = *wc;
  c->wc.cbSize = sizeof(WNDCLASSEXA);
  c->system = system;
  if (wc->lpszMenuName) {
    if (IS_INTRESOURCE(wc->lpszMenuName)) {
      c->menuIsId = true;
    } else {
      c->menuName = wc->lpszMenuName;
    }
  }
  c->clsExtra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  // "#32770" and the like keep their number as atom.
  if (name[0] == '#' && name.size() > 1 && std::strspn(name.c_str() + 1, "0123456789") == name.size() - 1) {
    c->atom = static_cast<ATOM>(std::strtoul(name.c_str() + 1, nullptr, 10));
  } else {
    c->atom = p.nextAtom++;
  }
  c->wc.lpszClassName = c->name.c_str();
  if (!c->menuIsId) c->wc.lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  p.classes[name] = c;
  return c->atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  auto c = FindClass(className);
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Process& p = P();
  std::lock_guard<std::recursive_mutex> g(p.mu);
  if (c->liveWindows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  p.classes.erase(c->name);
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* out) {
  user::EnsureSystemClasses();
  auto c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (out) *out = c->wc;
  return c->atom;
}

int GetClassNameA(HWND hwnd, LPSTR out, int size) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!out || size <= 0) return 0;
  return static_cast<int>(CopyOnChar(s.cls, std::strlen(s.cls), out, static_cast<size_t>(size)));
}

namespace {

bool ClassExtraIndex(const ClassRec& c, int index, size_t bytes) {
  return index >= 0 && static_cast<size_t>(index) + bytes <= c.clsExtra.size();
}

}  // namespace

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  auto w = Local(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(P().mu);
  const ClassRec& c = *w->cls;
  switch (index) {
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.wc.lpszMenuName);
    case GCLP_HBRBACKGROUND: return c.wc.hbrBackground;
    case GCLP_HCURSOR: return c.wc.hCursor;
    case GCLP_HICON: return c.wc.hIcon;
    case GCLP_HICONSM: return c.wc.hIconSm;
    case GCLP_HMODULE: return c.wc.hInstance;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wc.cbWndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.wc.cbClsExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.wc.lpfnWndProc);
    case GCL_STYLE: return c.wc.style;
    default:
      if (ClassExtraIndex(c, index, sizeof(ULONG_PTR))) {
        ULONG_PTR v;
        std::memcpy(&v, c.clsExtra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = Local(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(P().mu);
  ClassRec& c = *w->cls;
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c.wc.hbrBackground = static_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.wc.hCursor = static_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.wc.hIcon = static_cast<HICON>(value); break;
    case GCLP_HICONSM: c.wc.hIconSm = static_cast<HICON>(value); break;
    case GCLP_WNDPROC: c.wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.wc.style = static_cast<UINT>(value); break;
    default:
      if (ClassExtraIndex(c, index, sizeof(ULONG_PTR))) {
        std::memcpy(c.clsExtra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}
