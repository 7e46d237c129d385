// A presented window repainted whole: InvalidateRect of a 1280 x 1024
// window whose WM_PAINT blits a prepared bitmap, until Ui_PresentSync
// returns, against the same blit into a 32-bit DIB section plus a put of an
// image of that size and XSync from this program's own connection. Once
// with MIT-SHM (XShmPutImage), once with VEK_X11_NOSHM=1 (XPutImage). The
// program starts its own Xvfb. For scripts:
//   ui_present_shm <ratio> target 2.0
//   ui_present_noshm <ratio> target 2.0
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/present.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

extern char** environ;

namespace {

// The window, the picture, the DIB and the X image all share this size, and Xvfb is started with a
// screen of the same size.
constexpr int kWidth = 1280, kHeight = 1024;
// The printed milliseconds are the total divided by this, e.g. 0.4 s over 40 rounds is 10.00 ms a
// repaint.
constexpr int kRounds = 40;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Measure makes and fills this before either side runs, so PaintProc and Baseline both blit the
// same pixels.
HDC g_picture = 0;

LRESULT PaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    BitBlt(dc, 0, 0, kWidth, kHeight, g_picture, 0, 0, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Reporting the background as erased keeps any erase out of the timed repaint; the blit covers
  // the whole window anyway.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Returns a fresh memory DC with a 32-bit kWidth x kHeight DIB section selected into it and its
// pixel pointer in *bits; a negative height makes row 0 the top row.
HDC MakeDib(void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = kWidth;
  bi.bmiHeader.biHeight = -kHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, bits, 0, 0);
  HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, bmp);
  return dc;
}

// The presented side: seconds for kRounds whole repaints.
double Presented() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PaintProc;
  wc.lpszClassName = "UiPresentBench";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(0, "UiPresentBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0, 0,
                              nullptr);
  if (!hwnd) return -1;
  // An untimed pump and Ui_PresentSync let the first show finish before the clock starts; with no
  // presenter active afterwards this side gives no figure.
  Ui_Pump();
  Ui_PresentSync(hwnd);
  if (!Ui_Presenting()) return -1;
  double start = Now();
  double painting = 0;
  for (int i = 0; i < kRounds; ++i) {
    double t0 = Now();
    // The whole client area is invalidated without an erase and UpdateWindow delivers the WM_PAINT
    // at once; painting sums only this part of each round.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    painting += Now() - t0;
    Ui_PresentSync(hwnd);
  }
  double took = Now() - start;
  if (getenv("UI_PRESENT_DETAIL")) std::fprintf(stderr, "painting alone %.2f ms a repaint\n", painting * 1000 / kRounds);
  DestroyWindow(hwnd);
  return took;
}

// The baseline: the blit and a put of the same size from our connection.
double Baseline(bool shm) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return -1;
  int screen = DefaultScreen(dpy);
  XVisualInfo vi{};
  if (!XMatchVisualInfo(dpy, screen, 24, TrueColor, &vi)) return -1;
  XSetWindowAttributes a{};
  a.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), vi.visual, AllocNone);
  a.override_redirect = True;
  Window w = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, kWidth, kHeight, 0, vi.depth, InputOutput, vi.visual,
                           CWColormap | CWOverrideRedirect, &a);
  XMapWindow(dpy, w);
  GC gc = XCreateGC(dpy, w, 0, nullptr);
  void* dibBits = nullptr;
  HDC dib = MakeDib(&dibBits);
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  if (shm) {
    // The segment is sized from the image's bytes_per_line; XSync makes the server attach before
    // IPC_RMID, which removes the segment once both sides detach.
    image = XShmCreateImage(dpy, vi.visual, vi.depth, ZPixmap, nullptr, &info, kWidth, kHeight);
    info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(dpy, &info);
    XSync(dpy, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
  } else {
    // Without MIT-SHM the image reads the DIB's own pixels: 32 bits a pixel, kWidth * 4 = 5120
    // bytes a row.
    image = XCreateImage(dpy, vi.visual, vi.depth, ZPixmap, 0, static_cast<char*>(dibBits), kWidth, kHeight, 32,
                         kWidth * 4);
  }
  XSync(dpy, False);
  double start = Now();
  // Each round is a blit into the DIB, a whole-window put and an XSync that waits until the server
  // has handled the put.
  for (int i = 0; i < kRounds; ++i) {
    BitBlt(dib, 0, 0, kWidth, kHeight, g_picture, 0, 0, SRCCOPY);
    if (shm) XShmPutImage(dpy, w, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
    else XPutImage(dpy, w, gc, image, 0, 0, 0, 0, kWidth, kHeight);
    XSync(dpy, False);
  }
  double took = Now() - start;
  if (shm) {
    XShmDetach(dpy, &info);
    shmdt(info.shmaddr);
  }
  // XDestroyImage frees the data pointer with the image; clearing it first leaves the DIB bits and
  // the segment to their owners.
  image->data = nullptr;
  XDestroyImage(image);
  XCloseDisplay(dpy);
  return took;
}

// One side of the comparison in this process: the presenter reads
// VEK_X11_NOSHM when it connects, so each mode runs in its own process.
int Measure(bool shm) {
  setenv("VEK_PRESENT", "x11", 1);
  if (!shm) setenv("VEK_X11_NOSHM", "1", 1);
  if (!UiX11_Install()) {
    std::fprintf(stderr, "ui_present: no presenter\n");
    return 1;
  }
  void* bits = nullptr;
  g_picture = MakeDib(&bits);
  auto* px = static_cast<uint32_t*>(bits);
  // Each pixel is i times a fixed odd multiplier, wrapped at 32 bits and cut to the low 24, so
  // neighbouring pixels differ and the top byte is zero.
  for (int i = 0; i < kWidth * kHeight; ++i) px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  double presented = Presented();
  double baseline = Baseline(shm);
  if (presented <= 0 || baseline <= 0) {
    std::fprintf(stderr, "ui_present: no figure (display or presenter missing)\n");
    return 1;
  }
  const char* name = shm ? "ui_present_shm" : "ui_present_noshm";
  std::printf("# %s: presented %.2f ms a repaint, baseline %.2f ms\n", name, presented * 1000 / kRounds,
              baseline * 1000 / kRounds);
  // Presented time over baseline time: 0.8 s against 0.4 s prints 2.00, just at the target.
  std::printf("%s %.2f target 2.0\n", name, presented / baseline);
  std::fflush(stdout);
  return 0;
}

// Starts argv[0], found on PATH, with this environment; a non-negative fd reaches the child as
// descriptor `as`. argv is taken by value, so its pointers stay valid; -1 on failure.
pid_t Spawn(std::vector<std::string> argv, int fd, int as) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (fd >= 0) posix_spawn_file_actions_adddup2(&fa, fd, as);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: ui_present    presented repaints against bare puts, with and without MIT-SHM, on its own Xvfb\n");
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--side") == 0 && argc > 2) return Measure(std::strcmp(argv[2], "shm") == 0);
  if (argc > 1) {
    std::fprintf(stderr, "ui_present: unknown argument '%s'\n", argv[1]);
    return 2;
  }
  int fds[2];
  // Close-on-exec keeps both pipe ends out of Xvfb and the later children; only the copy onto
  // descriptor 3 reaches Xvfb.
  if (pipe2(fds, O_CLOEXEC) != 0) return 1;
  // With -displayfd 3, Xvfb picks a free display and writes its number and a newline to descriptor
  // 3, e.g. "1\n" becomes DISPLAY=:1 below.
  pid_t server = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, fds[1], 3);
  close(fds[1]);
  std::string number;
  // Up to 150 polls of 100 ms, about 15 s, until a newline arrives; a failed spawn, a read error
  // or end of file stops it early.
  for (int waited = 0; server > 0 && waited < 150 && number.find('\n') == std::string::npos; ++waited) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c[16];
    ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    std::fprintf(stderr, "ui_present: Xvfb did not start\n");
    if (server > 0) kill(server, SIGTERM);
    return 1;
  }
  setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
  char self[4096] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  int status = 0;
  // Each mode runs in a fresh child of this program; both run even if one fails, and any failed
  // spawn, wait or exit code makes the status 1.
  for (const char* side : {"shm", "noshm"}) {
    pid_t child = Spawn({std::string(self, n > 0 ? static_cast<size_t>(n) : 0), "--side", side}, -1, -1);
    int code = 0;
    if (child <= 0 || waitpid(child, &code, 0) != child || !WIFEXITED(code) || WEXITSTATUS(code) != 0) status = 1;
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return status;
}
