// The installed presenter, the reports the layer hands it, and the UI log.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/kernel/text.h"
#include "platform/user/present_report.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

using namespace win;

namespace {

std::atomic<UiPresenter*> g_presenter{nullptr};

bool IsOwnTopLevel(HWND hwnd) {
  Slot s;
  if (!Local(hwnd) || !ReadSlot(hwnd, &s)) return false;
  return !(s.style & WS_CHILD) && !(s.flags & kSlotMessageOnly);
}

}  // namespace

void Ui_SetPresenter(UiPresenter* presenter) { g_presenter.store(presenter); }

UiPresenter* Ui_Presenter() { return g_presenter.load(); }

bool Ui_Presenting() {
  UiPresenter* p = g_presenter.load();
  return p != nullptr && p->Presenting();
}

void Ui_PresentSync(HWND window) {
  UiPresenter* p = g_presenter.load();
  if (p == nullptr || !p->Presenting()) return;
  HWND top = TopLevelOf(window);
  if (top) p->Sync(top);
}

bool Ui_SetDisplayWindow(HWND top, uint32_t id) {
  TableLock lock;
  Slot* s = FindSlot(top);
  if (s == nullptr || (s->style & WS_CHILD)) return false;
  s->xwindow = id;
  return true;
}

uint32_t Ui_DisplayWindow(HWND window) {
  Slot s;
  HWND top = TopLevelOf(window);
  return top && ReadSlot(top, &s) ? s.xwindow : 0;
}

namespace user {

// Reports go to an installed presenter even while it shows nothing: it
// keeps its picture of the windows, so a display that comes back shows
// them as they are.
void ReportChange(HWND hwnd, UiChange change) {
  UiPresenter* p = g_presenter.load();
  if (p == nullptr) return;
  if (change == UiChange::Cursor || (change == UiChange::Capture && hwnd == 0)) {
    p->Changed(hwnd, change);
    return;
  }
  if (change == UiChange::Destroyed ? Local(hwnd) != nullptr : IsOwnTopLevel(hwnd)) p->Changed(hwnd, change);
}

void ReportDamage(HWND top, const RECT& box) {
  UiPresenter* p = g_presenter.load();
  if (p == nullptr) return;
  auto w = Local(top);
  if (!w) return;
  std::shared_ptr<WinSurface> surface;
  {
    std::lock_guard<std::recursive_mutex> g(P().mu);
    surface = w->surface;
  }
  if (!surface) return;
  RECT clipped;
  RECT whole{0, 0, surface->width, surface->height};
  if (!IntersectRect(&clipped, &box, &whole)) return;
  p->Damaged(top, clipped, surface->pixels.data(), surface->width, surface->height);
}

}  // namespace user

bool Ui_LogEnabled() {
  const char* path = std::getenv("VEK_UI_LOG");
  return path != nullptr && *path != '\0';
}

void Ui_Log(const std::string& cp932Line) {
  const char* path = std::getenv("VEK_UI_LOG");
  if (path == nullptr || *path == '\0') return;
  std::string line = Kernel_Cp932ToUtf8(cp932Line).value_or(cp932Line);
  line += '\n';
  // One append per line: lines of several threads and processes never mix.
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}
