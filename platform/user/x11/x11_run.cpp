// The presenter thread's loop and the install entry.
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/config.h"
#include "platform/kernel/system.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"
#include "platform/user/x11/x11_display.h"
#include "platform/user/x11/x11_mode.h"
#include "platform/user/x11/x11_presenter.h"

#include <X11/Xlib.h>

namespace x11 {
namespace {

constexpr int kRetryMs = 2000;

bool DisplayNamed() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

void DrainWake(int fd) {
  uint64_t value;
  while (::read(fd, &value, sizeof value) > 0) {
  }
}

}  // namespace

void Presenter::Run() {
  Display display(*this);
  bool connected = display.Open(false);
  bool everConnected = connected;
  if (!connected) SetPresenting(false);
  else display.ApplyAll();
  int waitedMs = 0;
  for (;;) {
    if (stopping_.load()) Park();
    if (connected) display.HandleEvents();
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {connected ? display.Fd() : -1, POLLIN, 0}};
    // A lost display is tried again every 2 seconds while $DISPLAY names one.
    int timeout = (!connected && everConnected) ? kRetryMs : -1;
    if (!(connected && display.Pending())) {
      int n = ::poll(fds, 2, timeout);
      if (n == 0) waitedMs += timeout;
    }
    DrainWake(wakeFd_);
    if (stopping_.load()) Park();
    TakeSnapshot();
    std::set<HWND> changed, painted;
    std::vector<Request> requests;
    std::vector<std::shared_ptr<SyncPoint>> syncs;
    {
      std::lock_guard<std::mutex> lock(model_.mu);
      changed.swap(model_.changed);
      painted.swap(model_.painted);
      requests.assign(model_.requests.begin(), model_.requests.end());
      model_.requests.clear();
      syncs.swap(model_.syncs);
    }
    if (connected) {
      display.HandleEvents();
      display.Apply(changed);
      display.Carry(requests);
      display.Put(painted);
      if (!syncs.empty()) display.SyncNow();
      else display.Flush();
      if (display.Lost()) {
        connected = false;
        SetPresenting(false);
        std::fprintf(stderr, "vek: the X display went away: windows are not shown until it returns\n");
        waitedMs = 0;
      }
    }
    for (auto& s : syncs) s->Signal();
    if (!connected && everConnected && waitedMs >= kRetryMs) {
      waitedMs = 0;
      if (DisplayNamed() && display.Open(true)) {
        connected = true;
        SetPresenting(true);
        display.ApplyAll();
      }
    }
  }
}

}  // namespace x11

namespace {

x11::Presenter* g_presenter = nullptr;

void AskSnapshot(int) {
  if (g_presenter) g_presenter->AskSnapshotFromSignal();
}

void RingBell(DWORD, DWORD) {
  if (g_presenter) g_presenter->Bell();
}

// Xlib takes text in the locale's encoding: a UTF-8 LC_CTYPE, the
// environment's when it is one, else C.UTF-8. Numbers stay "C".
void UseUtf8Locale() {
  const char* set = std::setlocale(LC_CTYPE, "");
  if (set == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

// The X screen's size: the windows are laid out on the screen they are
// shown on. A display that cannot be opened tells none.
bool XScreenSize(int* width, int* height) {
  ::Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  *width = DisplayWidth(d, DefaultScreen(d));
  *height = DisplayHeight(d, DefaultScreen(d));
  XCloseDisplay(d);
  return true;
}

}  // namespace

bool UiX11_Install() {
  if (g_presenter != nullptr) return true;
  std::string warning;
  const char* env = std::getenv("VEK_PRESENT");
  x11::PresentMode mode = x11::ModeFrom(env, Kernel_ConfigGet("ui", "present"), &warning);
  if (!warning.empty()) std::fprintf(stderr, "vek: %s\n", warning.c_str());
  if (!x11::WantsDisplay(mode, std::getenv("DISPLAY"))) return false;
  XInitThreads();
  UseUtf8Locale();
  g_presenter = new x11::Presenter();  // lives as long as the process
  Ui_SetPresenter(g_presenter);
  Ui_SetScreenSource(XScreenSize);
  Beep_SetSink(RingBell);
  // A program may install its own SIGUSR1 handler after this one.
  const char* snapshot = std::getenv("VEK_SNAPSHOT");
  if (snapshot != nullptr && *snapshot != '\0') {
    g_presenter->SnapshotOnSignal(snapshot);
    struct sigaction sa {};
    sa.sa_handler = AskSnapshot;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
  }
  return true;
}
