// The program threads' side of the presenter: reports become the model's
// state, damage is copied into the staging image under its own mutex, and
// the presenter thread is woken through an eventfd. Nothing here waits for
// the X server; only Sync waits, for the presenter thread.
#include "platform/user/x11/x11_presenter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/resources.h"
#include "platform/user/shell.h"
#include "platform/user/window.h"

namespace x11 {

void SyncPoint::Signal() {
  std::lock_guard<std::mutex> lock(mu);
  done = true;
  cv.notify_all();
}

bool SyncPoint::Wait(int ms) {
  std::unique_lock<std::mutex> lock(mu);
  return cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done; });
}

void LogWindow(HWND hwnd, uint32_t xwindow, const std::string* utf8Title) {
  char cls[96] = {}, text[kWindowTextMax + 1] = {}, line[512];
  GetClassNameA(hwnd, cls, sizeof cls);
  // The presenter thread may not send WM_GETTEXT (the owner may be waiting
  // for it): it passes the title the owner reported.
  if (utf8Title) std::snprintf(text, sizeof text, "%s", Kernel_Utf8ToCp932(*utf8Title).value_or("").c_str());
  else GetWindowTextA(hwnd, text, sizeof text);
  RECT r{};
  GetWindowRect(hwnd, &r);
  std::snprintf(line, sizeof line, "window hwnd=0x%08X class=%s id=%d text=\"%s\" rect=%d,%d,%d,%d xwindow=0x%X",
                static_cast<unsigned>(hwnd), cls, GetDlgCtrlID(hwnd), text, static_cast<int>(r.left),
                static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom), xwindow);
  Ui_Log(line);
}

namespace {

// The children of a window just shown, on its owning thread: black-box
// tests find a control's rectangle by its id here.
void LogChildren(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != 0; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    LogWindow(child, 0, nullptr);
    LogChildren(child);
  }
}

// The items of a menu shown in or by the window: its menu bar, or the rows
// of a popup menu window.
void LogMenuItems(HWND hwnd) {
  char cls[16] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  bool popup = std::strcmp(cls, "#32768") == 0;
  HMENU menu = popup ? static_cast<HMENU>(SendMessageA(hwnd, MN_GETHMENU, 0, 0)) : GetMenu(hwnd);
  if (!menu) return;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (!GetMenuItemRect(popup ? 0 : hwnd, menu, static_cast<UINT>(i), &r)) continue;
    char text[128] = {}, line[320];
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    UINT id = GetMenuItemID(menu, i);
    std::snprintf(line, sizeof line, "menuitem hwnd=0x%08X position=%d id=%d text=\"%s\" rect=%d,%d,%d,%d",
                  static_cast<unsigned>(hwnd), i, id == 0xFFFFFFFFu ? -1 : static_cast<int>(id), text,
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
    Ui_Log(line);
  }
}

}  // namespace

WindowState ReadState(HWND top) {
  WindowState s;
  DWORD style = static_cast<DWORD>(GetWindowLongA(top, GWL_STYLE));
  s.visible = (style & WS_VISIBLE) != 0;
  s.minimized = (style & WS_MINIMIZE) != 0;
  s.enabled = (style & WS_DISABLED) == 0;
  s.caption = (style & WS_CAPTION) == WS_CAPTION;
  s.menuLike = (style & WS_POPUP) && !s.caption;
  GetWindowRect(top, &s.rect);
  // A minimised window is parked far off the layer's screen; on the display
  // it keeps the place it is restored to, where a window manager shows it.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (s.minimized) s.parked = s.rect;
  if (s.minimized && GetWindowPlacement(top, &placement)) s.rect = placement.rcNormalPosition;
  char title[kWindowTextMax + 1] = {};
  GetWindowTextA(top, title, sizeof title);
  s.titleUtf8 = Kernel_Cp932ToUtf8(title).value_or("");
  s.owner = GetWindow(top, GW_OWNER);
  s.modal = s.owner != 0 && !IsWindowEnabled(s.owner);
  // The limits a window manager should keep: WM_GETMINMAXINFO, and no
  // sizing at all without a sizing frame.
  MINMAXINFO mm{};
  mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mm.ptMaxTrackSize = POINT{0, 0};
  SendMessageA(top, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  s.fixedSize = (style & WS_THICKFRAME) == 0;
  s.minWidth = std::max<int>(1, mm.ptMinTrackSize.x);
  s.minHeight = std::max<int>(1, mm.ptMinTrackSize.y);
  s.maxWidth = std::max<int>(0, mm.ptMaxTrackSize.x);
  s.maxHeight = std::max<int>(0, mm.ptMaxTrackSize.y);
  return s;
}

Presenter::Presenter() { wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

Presenter::~Presenter() {
  if (thread_.joinable()) thread_.detach();
}

void Presenter::Wake() {
  uint64_t one = 1;
  ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
  (void)ignored;
}

namespace {

// The presenter whose thread runs; one per process.
std::atomic<Presenter*> g_running{nullptr};
constexpr int kStopWaitMs = 1000;

void StopAtExit() {
  if (Presenter* p = g_running.load()) p->Stop(kStopWaitMs);
}

}  // namespace

void Presenter::StartOnce() {
  if (started_.exchange(true)) return;
  // The thread lives as long as the process: it is never joined, and exit
  // parks it before the libraries it uses are torn down.
  thread_ = std::thread([this] { Run(); });
  thread_.detach();
  if (g_running.exchange(this) == nullptr) std::atexit(StopAtExit);
}

bool Presenter::Stop(int timeoutMs) {
  if (!started_.load()) return true;
  presenting_.store(false);  // Sync stops waiting for the thread
  stopping_.store(true);
  Wake();
  return parked_->Wait(timeoutMs);
}

void Presenter::Park() {
  std::vector<std::shared_ptr<SyncPoint>> syncs;
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    syncs.swap(model_.syncs);
  }
  for (auto& s : syncs) s->Signal();
  parked_->Signal();
  for (;;) ::pause();
}

void Presenter::Changed(HWND top, UiChange change) {
  switch (change) {
    case UiChange::Cursor:
      CursorChanged();
      return;
    case UiChange::Capture:
      // Only a shown program grabs the pointer.
      if (started_.load()) Ask({Request::Capture, top, 0});
      return;
    case UiChange::Tray:
      TrayChanged();
      return;
    case UiChange::Foreground:
      Ask({Request::Foreground, top, 0});
      return;
    case UiChange::Destroyed: {
      std::lock_guard<std::mutex> lock(model_.mu);
      auto it = model_.windows.find(top);
      if (it == model_.windows.end()) return;
      it->second.destroyed = true;
      model_.changed.insert(top);
      auto& order = model_.shownOrder;
      order.erase(std::remove(order.begin(), order.end(), top), order.end());
      bool docked = std::any_of(model_.tray.begin(), model_.tray.end(),
                                [top](const TrayIcon& icon) { return icon.window == top; });
      if (docked) model_.requests.push_back({Request::Tray, 0, 0});
      break;
    }
    case UiChange::SurfaceReplaced: {
      RECT r{};
      GetWindowRect(top, &r);
      std::shared_ptr<Staging> staging;
      {
        std::lock_guard<std::mutex> lock(model_.mu);
        staging = model_.windows[top].staging;
      }
      {
        std::lock_guard<std::mutex> lock(staging->mu);
        staging->Resize(r.right - r.left, r.bottom - r.top);
      }
      std::lock_guard<std::mutex> lock(model_.mu);
      model_.painted.insert(top);
      break;
    }
    default: {
      WindowState state = ReadState(top);
      bool show = state.visible;
      {
        std::lock_guard<std::mutex> lock(model_.mu);
        Entry& e = model_.windows[top];
        e.state = std::move(state);
        model_.changed.insert(top);
        auto& order = model_.shownOrder;
        if (show && std::find(order.begin(), order.end(), top) == order.end()) order.push_back(top);
      }
      if (show) StartOnce();
      if (show && change == UiChange::Shown && Ui_LogEnabled()) {
        LogChildren(top);
        LogMenuItems(top);
      }
      break;
    }
  }
  Wake();
}

namespace {

// The X cursor font's glyph for the standard cursors (X11/cursorfont.h).
int FontGlyphOf(HCURSOR cursor) {
  static const struct {
    int idc;
    int glyph;
  } table[] = {
      {IDC_ARROW, 68},  {IDC_IBEAM, 152},   {IDC_WAIT, 150},     {IDC_CROSS, 34},   {IDC_UPARROW, 114},
      {IDC_SIZEALL, 52}, {IDC_SIZENWSE, 14}, {IDC_SIZENESW, 12}, {IDC_SIZEWE, 108}, {IDC_SIZENS, 116},
      {IDC_NO, 0},      {IDC_HAND, 60},     {IDC_APPSTARTING, 150},
  };
  for (const auto& row : table)
    if (LoadCursorA(0, MAKEINTRESOURCEA(row.idc)) == cursor) return row.glyph;
  return -1;
}

}  // namespace

void Presenter::TrayChanged() {
  std::vector<TrayIcon> icons;
  for (const TrayEntry& entry : Ui_TrayEntries()) {
    TrayIcon icon;
    icon.window = entry.window;
    icon.id = entry.id;
    icon.tipUtf8 = Kernel_Cp932ToUtf8(entry.tip).value_or("");
    POINT hot{};
    if (entry.icon) Ui_IconImage(entry.icon, &icon.image, &hot);
    icons.push_back(std::move(icon));
  }
  // A program with only a tray icon shows it as well.
  bool any = !icons.empty();
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    model_.tray = std::move(icons);
  }
  if (any) StartOnce();
  Ask({Request::Tray, 0, 0});
}

void Presenter::CursorChanged() {
  HCURSOR cursor = GetCursor();
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    if (cursor == model_.cursor) return;
    model_.cursor = cursor;
    if (cursor && !model_.cursors.count(cursor)) {
      PointerShape shape;
      shape.font = FontGlyphOf(cursor);
      if (shape.font < 0 && !Ui_IconImage(cursor, &shape.image, &shape.hot)) shape.font = 68;
      model_.cursors[cursor] = std::move(shape);
    }
  }
  if (started_.load()) Ask({Request::Cursor, 0, 0});
}

void Presenter::Damaged(HWND top, const RECT& box, const uint32_t* pixels, int width, int height) {
  std::shared_ptr<Staging> staging;
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    staging = model_.windows[top].staging;
  }
  {
    std::lock_guard<std::mutex> lock(staging->mu);
    if (staging->width() != width || staging->height() != height) staging->Resize(width, height);
    staging->Write(box, pixels);
  }
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    model_.painted.insert(top);
  }
  Wake();
}

void Presenter::Sync(HWND) {
  if (!started_.load() || !presenting_.load()) return;
  auto point = std::make_shared<SyncPoint>();
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    model_.syncs.push_back(point);
  }
  Wake();
  // A presenter thread that cannot answer must not hang the program.
  point->Wait(10000);
}

void Presenter::SnapshotOnSignal(const std::string& path) { snapshotPath_ = path; }

void Presenter::AskSnapshotFromSignal() {
  snapshotAsked_.store(true);
  Wake();
}

void Presenter::TakeSnapshot() {
  if (!snapshotAsked_.exchange(false) || snapshotPath_.empty()) return;
  HWND main = 0;
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    for (HWND h : model_.shownOrder) {
      auto it = model_.windows.find(h);
      if (it != model_.windows.end() && !it->second.destroyed && it->second.state.visible) {
        main = h;
        break;
      }
    }
  }
  if (main == 0) {
    Ui_Log("snapshot failed: no window shown");
    return;
  }
  // Ui_Snapshot repaints on the owning thread; the sync there returns once
  // that repaint is on the display, so the file and the screen agree.
  std::string path = snapshotPath_;
  user::PostToWindowThread(main, [main, path] {
    bool ok = Ui_Snapshot(main, path);
    Ui_PresentSync(main);
    char line[64];
    std::snprintf(line, sizeof line, ok ? "snapshot hwnd=0x%08X" : "snapshot failed hwnd=0x%08X",
                  static_cast<unsigned>(main));
    Ui_Log(line);
  });
}

void Presenter::Ask(x11::Request r) {
  {
    std::lock_guard<std::mutex> lock(model_.mu);
    model_.requests.push_back(r);
  }
  Wake();
}

bool Presenter::MoveSize(HWND top, int hit) {
  if (!started_.load() || !presenting_.load()) return false;
  Ask({Request::MoveSize, top, hit});
  return true;
}

void Presenter::Bell() {
  if (started_.load()) Ask({Request::Bell, 0, 0});
}

void Presenter::Flash(HWND top, bool on) {
  if (started_.load()) Ask({Request::Flash, top, on ? 1 : 0});
}

}  // namespace x11
