// The presenter's integration tests: a private Xvfb started and stopped by
// the test, programs started on it with pipes on their output, the UI log
// they write, and a test-side X connection that presses keys and buttons
// through XTest and reads the screen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/tests/wait_until.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// The parent's environment, copied and amended by Child::Start.
extern char** environ;

namespace x11test {

using testwait::NowMs;
using testwait::SleepMs;

// A started program with its standard output and error read through pipes.
class Child {
 public:
  // The class owns a process and two pipe descriptors, so copies are forbidden. Destruction kills
  // and reaps the process.
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(); }

  // env entries "NAME=value" replace or add to this process's environment.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int extraFd = -1,
             int extraAs = -1) {
    int out[2], err[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. dup2 onto 1 and 2 yields
    // descriptors without that flag, so only those survive the exec.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&fa, extraFd, extraAs);
    std::vector<std::string> envs;
    // The comparison covers the name and its '='. An override "DISPLAY=:5" drops an inherited
    // "DISPLAY=:0" but keeps "DISPLAYX=1".
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      bool replaced = false;
      for (const std::string& o : env)
        if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
      if (!replaced) envs.push_back(entry);
    }
    for (const std::string& o : env) envs.push_back(o);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The pointers point into envs and args, which outlive the posix_spawnp call.
    for (std::string& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawnp searches PATH, so a bare "Xvfb" is found.
    int rc = posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // Closing the write ends here means that after the child exits, the read ends report hang-up
    // instead of waiting forever.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  pid_t pid() const { return pid_; }
  const std::string& out() {
    // Read(0) takes only what is already buffered, without waiting.
    Read(0);
    return outText_;
  }
  const std::string& err() {
    Read(0);
    return errText_;
  }

  // Waits until the output holds text; false after timeoutMs.
  bool WaitFor(const std::string& text, int timeoutMs = 10000) {
    long long end = NowMs() + timeoutMs;
    for (;;) {
      if (outText_.find(text) != std::string::npos) return true;
      long long left = end - NowMs();
      if (left <= 0) return false;
      // exited_ is set only by Wait or Kill. Before those, this loop ends only when the text
      // appears or the time runs out.
      if (!Read(static_cast<int>(std::min<long long>(left, 100))) && exited_) return outText_.find(text) != std::string::npos;
    }
  }

  // The exit code, or -1 when the program did not end within timeoutMs.
  int Wait(int timeoutMs = 10000) {
    long long end = NowMs() + timeoutMs;
    while (!exited_) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        // A signal death reports as 128 plus the signal number, as shells do: SIGKILL gives 137.
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (NowMs() >= end) return -1;
      // Draining the pipes while waiting keeps a child that writes much output from blocking on a
      // full pipe and never exiting.
      Read(50);
    }
    Read(0);
    return code_;
  }

  void Signal(int sig) {
    // Once the child is reaped, its pid may belong to another process, so no signal is sent.
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }

  void Kill() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status = 0;
      // The blocking waitpid reaps the killed child so it does not stay a zombie.
      waitpid(pid_, &status, 0);
      exited_ = true;
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    // With out_ at -1, Read returns false at once, so out() and err() still return what was
    // gathered.
    out_ = err_ = -1;
  }

 private:
  // Reads what is there (waiting up to ms); false when nothing came.
  bool Read(int ms) {
    if (out_ < 0) return false;
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, ms) <= 0) return false;
    bool got = false;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is included so a closed pipe is read. The read returns 0 and does not count as
      // output.
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? outText_ : errText_).append(buf, static_cast<size_t>(n));
        got = true;
      }
    }
    return got;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string outText_, errText_;
  bool exited_ = false;
  int code_ = -1;
};

// A private X server: Xvfb on the first free display number, which it names
// through -displayfd.
class Xvfb {
 public:
  ~Xvfb() { Stop(); }

  // screen: width x height x depth of its one screen.
  bool Start(const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // Xvfb writes the display number it chose, with a newline, to descriptor 3, where fds[1] is
    // placed in the child. No variables are overridden.
    bool ok = server_.Start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, {}, fds[1], 3);
    // The parent's copy of the write end is closed, so if the server dies the read returns 0 and
    // the loop stops.
    close(fds[1]);
    if (!ok) {
      close(fds[0]);
      return false;
    }
    std::string number;
    long long end = NowMs() + 15000;
    while (NowMs() < end && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char c[16];
      ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) return false;
    // A reply of "1\n" gives ":1".
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  void Stop() {
    // An empty name means the server was never started or was already stopped, so Stop may be
    // called twice. A server that named no display is killed by server_'s destructor instead.
    if (!display_.empty()) {
      server_.Signal(SIGTERM);
      if (server_.Wait(5000) < 0) server_.Kill();
      display_.clear();
    }
  }

  const std::string& display() const { return display_; }

 private:
  Child server_;
  std::string display_;
};

// One window line of the UI log.
struct LoggedWindow {
  unsigned hwnd = 0;
  int id = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  // Zero for windows not on the display, such as controls. Control and TopLevel tell the two kinds
  // apart by it.
  unsigned long xwindow = 0;
  // Integer halves: left 10 and right 21 give 15.
  int centreX() const { return (left + right) / 2; }
  int centreY() const { return (top + bottom) / 2; }
};

inline std::string ReadFile(const std::string& path) {
  // The result is empty while the log does not exist yet, so polling callers simply retry.
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<LoggedWindow> LoggedWindows(const std::string& log) {
  std::vector<LoggedWindow> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // Only lines starting "window " and holding all four keys count. For "window hwnd=0x10 id=7
    // rect=10,20,110,46 xwindow=0x0", the result is id 7, a control, centred at (60,33).
    if (line.rfind("window ", 0) != 0) continue;
    LoggedWindow w;
    const char* h = std::strstr(line.c_str(), "hwnd=0x");
    const char* i = std::strstr(line.c_str(), " id=");
    const char* r = std::strstr(line.c_str(), " rect=");
    const char* x = std::strstr(line.c_str(), " xwindow=0x");
    if (!h || !i || !r || !x) continue;
    w.hwnd = static_cast<unsigned>(std::strtoul(h + 7, nullptr, 16));
    w.id = std::atoi(i + 4);
    std::sscanf(r + 6, "%d,%d,%d,%d", &w.left, &w.top, &w.right, &w.bottom);
    w.xwindow = std::strtoul(x + 11, nullptr, 16);
    out.push_back(w);
  }
  return out;
}

// A menu item line of the UI log (menu bar items and popup rows).
struct LoggedItem {
  int position = 0;
  int id = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int centreX() const { return (left + right) / 2; }
  int centreY() const { return (top + bottom) / 2; }
};

// The items logged last for menu bar or popup position/id (-1: any).
inline bool FindLoggedItem(const std::string& log, int position, int id, LoggedItem* out) {
  std::istringstream in(log);
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.rfind("menuitem ", 0) != 0) continue;
    LoggedItem item;
    const char* p = std::strstr(line.c_str(), " position=");
    const char* i = std::strstr(line.c_str(), " id=");
    const char* r = std::strstr(line.c_str(), " rect=");
    if (!p || !i || !r) continue;
    item.position = std::atoi(p + 10);
    item.id = std::atoi(i + 4);
    std::sscanf(r + 6, "%d,%d,%d,%d", &item.left, &item.top, &item.right, &item.bottom);
    // A value of -1 matches anything. Later lines overwrite earlier matches, so the last logged
    // item wins.
    if ((position < 0 || item.position == position) && (id < 0 || item.id == id)) {
      *out = item;
      found = true;
    }
  }
  return found;
}

// The test's own connection: XTest input and screen reads.
class TestDisplay {
 public:
  // XOpenDisplay gives null when no server answers; callers that need the connection check dpy().
  explicit TestDisplay(const std::string& name) { dpy_ = XOpenDisplay(name.c_str()); }
  ~TestDisplay() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  Display* dpy() const { return dpy_; }

  void MoveTo(int x, int y) {
    // Screen -1 means the current screen. XSync makes sure the server has the event before the
    // call returns, and the same holds for every input method below.
    XTestFakeMotionEvent(dpy_, -1, x, y, 0);
    XSync(dpy_, False);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(dpy_, button, down ? True : False, 0);
    XSync(dpy_, False);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    Button(1, true);
    Button(1, false);
  }
  void Key(KeySym sym, bool shift = false) {
    KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
    KeyCode code = XKeysymToKeycode(dpy_, sym);
    if (shift) XTestFakeKeyEvent(dpy_, shiftCode, True, 0);
    XTestFakeKeyEvent(dpy_, code, True, 0);
    XTestFakeKeyEvent(dpy_, code, False, 0);
    if (shift) XTestFakeKeyEvent(dpy_, shiftCode, False, 0);
    XSync(dpy_, False);
  }
  // Types a keysym through a keycode without one, remapped for the press.
  void KeyThroughSpare(KeySym sym) {
    // The search runs from the highest keycode for one with no symbol in any column, so no key in
    // use is changed.
    int minCode = 0, maxCode = 0, per = 0;
    XDisplayKeycodes(dpy_, &minCode, &maxCode);
    // The mapping has per symbols for each keycode, from minCode on, so keycode k starts at (k -
    // minCode) * per.
    KeySym* map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &per);
    int spare = 0;
    for (int k = maxCode; k >= minCode && !spare; --k) {
      bool empty = true;
      for (int j = 0; j < per; ++j)
        if (map[(k - minCode) * per + j] != NoSymbol) empty = false;
      if (empty) spare = k;
    }
    XFree(map);
    // Without a free keycode nothing is typed, and the caller's later checks fail.
    if (!spare) return;
    // The keysym fills both the plain and the shifted column, so the shift state does not matter.
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(dpy_, spare, 2, syms, 1);
    XSync(dpy_, False);
    // The other client must process MappingNotify and reload the mapping before the press arrives.
    SleepMs(200);  // the program takes the new mapping first
    XTestFakeKeyEvent(dpy_, static_cast<unsigned>(spare), True, 0);
    XTestFakeKeyEvent(dpy_, static_cast<unsigned>(spare), False, 0);
    XSync(dpy_, False);
    SleepMs(200);
    // The spare keycode is emptied again so later calls can reuse it.
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(dpy_, spare, 2, none, 1);
    XSync(dpy_, False);
  }

  // What a window manager's close button sends (WM_DELETE_WINDOW).
  void AskToClose(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // NoEventMask sends the event to the window's creator, the presenter, as a window manager's
    // close does.
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
  }

  bool Geometry(Window w, int* x, int* y, int* width, int* height, bool* mapped) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, w, &a)) return false;
    Window child = 0;
    // Attribute x and y are relative to the parent, which a window manager may have changed.
    // Translating the origin to the root gives the position on the screen.
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
    *width = a.width;
    *height = a.height;
    *mapped = a.map_state == IsViewable;
    return true;
  }

 private:
  Display* dpy_ = nullptr;
};

}  // namespace x11test
