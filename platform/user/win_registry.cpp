// Process-wide state of the window core and the registrations other parts
// of the layer make (destroy listeners, non-client painters and hit
// testers, DefWindowProc extensions).
#include <strings.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/user/box_internal.h"
#include "platform/user/message.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

namespace win {
namespace {

struct Registries {
  std::mutex mu;
  std::vector<void (*)(HWND)> destroy;
  std::vector<user::NonClientPainter> painters;
  std::vector<user::NonClientHitTester> testers;
  std::vector<user::DefProcExtension> extensions;
};
Registries& R() {
  static Registries* r = new Registries;
  return *r;
}

template <class V, class T>
void AddOnce(V& v, T item) {
  std::lock_guard<std::mutex> g(R().mu);
  for (auto& x : v)
    if (x == item) return;
  v.push_back(item);
}

}  // namespace

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

Process& P() {
  static Process* p = new Process;  // outlives statics
  return *p;
}

namespace {

// A thread's last looked-up record. A thread's ending destroys it before
// the thread's message queue, whose tear-down still destroys the thread's
// windows and so looks records up: from then on the thread goes without it
// (the flag is trivially destroyed, so it stays readable to the end).
thread_local bool t_lastLookupGone = false;
struct LastLookup {
  HWND hwnd = 0;
  uint64_t removals = 0;
  std::weak_ptr<LocalWindow> record;
  ~LastLookup() { t_lastLookupGone = true; }
};

}  // namespace

std::shared_ptr<LocalWindow> Local(HWND hwnd) {
  // The local records are the truth about this process's own windows: a
  // record lives exactly as long as its slot, so neither the shared table
  // nor /proc is asked. A forked child inherits the records of its
  // parent's windows: they are not its own.
  Process& p = P();
  // A message to a control looks its record up three times (its owner, its
  // procedure, its state), and a thread talks to one window many times in
  // a row: the last record found is kept while no record was removed.
  LastLookup* last = nullptr;
  if (!t_lastLookupGone) {
    thread_local LastLookup kept;
    last = &kept;
  }
  const uint64_t removals = p.removals.load(std::memory_order_acquire);
  if (last && hwnd && last->hwnd == hwnd && last->removals == removals) {
    if (auto w = last->record.lock(); w && w->pid == MyPid()) return w;
  }
  std::lock_guard<std::recursive_mutex> g(p.mu);
  auto it = p.windows.find(hwnd);
  if (it == p.windows.end() || it->second->pid != MyPid()) return nullptr;
  if (last) {
    last->hwnd = hwnd;
    last->removals = removals;
    last->record = it->second;
  }
  return it->second;
}

bool ReadSlot(HWND hwnd, Slot* out) {
  TableLock lock;
  Slot* s = FindSlot(hwnd);
  if (!s) return false;
  std::memcpy(out, s, sizeof(Slot));
  return true;
}

std::vector<HWND> Children(HWND parent) {
  TableLock lock;
  return ChildrenOf(parent == kDesktopWindow ? 0 : parent);
}

bool IsLocalOnThisThread(HWND hwnd) {
  auto w = Local(hwnd);
  return w && w->tid == GetCurrentThreadId();
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsLocalOnThisThread(hwnd)) return user::CallLocalProc(hwnd, msg, wp, lp);
  return SendMessageA(hwnd, msg, wp, lp);
}

const std::vector<void (*)(HWND)>& DestroyListeners() { return R().destroy; }
const std::vector<user::NonClientPainter>& NonClientPainters() { return R().painters; }
const std::vector<user::NonClientHitTester>& NonClientHitTesters() { return R().testers; }
const std::vector<user::DefProcExtension>& DefProcExtensions() { return R().extensions; }

size_t CopyOnChar(const char* text, size_t len, char* out, size_t size) {
  size_t max = size - 1, n = len;
  if (len > max) {
    n = 0;
    while (n < max) {
      size_t step = Kernel_IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
      if (n + step > max) break;
      n += step;
    }
  }
  std::memcpy(out, text, n);
  out[n] = 0;
  return n;
}

}  // namespace win

namespace user {

void AddDestroyListener(void (*listener)(HWND hwnd)) { win::AddOnce(win::R().destroy, listener); }
void AddNonClientPainter(NonClientPainter painter) { win::AddOnce(win::R().painters, painter); }
void AddNonClientHitTester(NonClientHitTester tester) { win::AddOnce(win::R().testers, tester); }
void AddDefProcExtension(DefProcExtension extension) { win::AddOnce(win::R().extensions, extension); }

WindowOwner OwnerOf(HWND hwnd) {
  WindowOwner o;
  if (auto w = win::Local(hwnd)) {
    o.alive = true;
    o.local = true;
    o.pid = w->pid;
    o.tid = w->tid;
    return o;
  }
  win::TableFollowRunDir();
  win::Slot s;
  if (!win::ReadSlot(hwnd, &s)) return o;
  o.alive = true;
  o.pid = s.pid;
  o.tid = s.tid;
  o.local = s.pid == win::MyPid();
  return o;
}

uint32_t CurrentPid() { return win::MyPid(); }

DWORD LocalOwnerThread(HWND hwnd) {
  auto w = win::Local(hwnd);
  return w ? w->tid : 0;
}

LRESULT CallLocalProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = win::Local(hwnd);
  if (!w || w->ncDestroyed) return 0;
  WNDPROC proc = w->proc;
  if (!proc) return DefWindowProcA(hwnd, msg, wp, lp);
  return proc(hwnd, msg, wp, lp);
}

HMENU WindowMenu(HWND hwnd) {
  win::Slot s;
  return win::ReadSlot(hwnd, &s) ? s.menu : 0;
}

namespace {
thread_local bool t_inSystemClasses = false;
}

void EnsureSystemClasses() {
  static std::once_flag once;
  if (t_inSystemClasses) return;
  std::call_once(once, [] {
    t_inSystemClasses = true;
    // Beeps go to the event log as message beeps do.
    boxes::InstallBeepLog();
    RegisterDialogClass();
    RegisterStandardControls();
    RegisterCommonControls();
    // Menu bars are drawn, hit-tested and clicked in every process.
    RegisterMenuBarParts();
    RegisterPopupMenuClass();
    t_inSystemClasses = false;
  });
}

bool InSystemClassRegistration() { return t_inSystemClasses; }

}  // namespace user

// Rectangles.
BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    *out = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}
BOOL SubtractRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r = *a, i;
  if (IntersectRect(&i, a, b)) {
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *out = r;
  return !IsRectEmpty(out);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
