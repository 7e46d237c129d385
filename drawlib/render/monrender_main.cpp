// monrender: a drawing (or a window of it) rendered by the monitor renderer
// into a PNG.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/drawing_file_check.h"
#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/progress_line.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

const KernelProgram kMonrender{
    "monrender",
    "usage: monrender DRAWING (--window OX,OY,DX,DY | --fit) --size WxH -o OUT.png\n"
    "                 [--white-screen] [--no-invert] [--no-text] [--images] [--no-white-behind]\n"
    "                 [--bk R,G,B] [--mirror] [--color N=R,G,B]... [--hold TAG] [--quiet | --progress]\n"
    "  --fit            the drawing's frame; --window a window in drawing units\n"
    "  --images         shows the background and the pasted images\n"
    "  --color N=R,G,B  draws element N in that colour\n"
    "  --hold TAG       holds the drawing through the manager while rendering\n"
    "  --quiet          no progress line (shown on a terminal for work over 2 s)\n"
    "  --progress       progress lines even when standard error is no terminal\n"
    "exit: 0 written, 1 usage, 2 the renderer does not start, 3 not a drawing,\n"
    "      4 rendering refused, 5 PNG not written\n"};

// Exit codes in the order a run can fail: arguments, starting the renderer, opening the drawing,
// rendering, then writing the PNG; the exit lines of the usage text above must agree with them.
constexpr int kExitUsageHere = 1;
constexpr int kExitNoRenderer = 2;
constexpr int kExitNotDrawing = 3;
constexpr int kExitRefused = 4;
constexpr int kExitNoPng = 5;

// The usage message with this program's usage code.
int Usage(const std::string& what) {
  Kernel_UsageError(kMonrender, what);
  return kExitUsageHere;
}

// Reads exactly `count` finite numbers separated by single commas, with nothing after the last:
// "10,20,300,200" fills four values, while "10,20,300" and "10,20,300,200," fail.
bool Numbers(const char* text, int count, double* out) {
  // Copied so that each strtod starts on the text after the previous comma.
  std::string s = text;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(s.c_str(), &end);
    // An unmoved end means no number was read; infinities and NaN, which strtod accepts, are
    // refused here.
    if (end == s.c_str() || !std::isfinite(out[i])) return false;
    if (i + 1 < count) {
      if (*end != ',') return false;
      s = end + 1;
    } else if (*end != '\0') {
      return false;
    }
  }
  return true;
}

// Two decimal integers joined by a lowercase x, each from 1 to 100000: "800x600" gives 800 and
// 600, while "800X600", "0x600" and "800x600px" fail.
bool Size(const char* text, int* w, int* h) {
  char* end = nullptr;
  long a = std::strtol(text, &end, 10);
  if (end == text || *end != 'x') return false;
  const char* second = end + 1;
  long b = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || a <= 0 || b <= 0 || a > 100000 || b > 100000) return false;
  *w = int(a);
  *h = int(b);
  return true;
}

// Three whole numbers from 0 to 255: "255,128,0" passes, "255,128.5,0" fails the floor test and
// "256,0,0" fails the range.
bool Colour(const char* text, int rgb[3]) {
  double v[3];
  if (!Numbers(text, 3, v)) return false;
  for (int i = 0; i < 3; ++i) {
    if (v[i] < 0 || v[i] > 255 || v[i] != std::floor(v[i])) return false;
    rgb[i] = int(v[i]);
  }
  return true;
}

// One --color request; it is applied to the renderer's element colour table only after the drawing
// is open.
struct ElementColour {
  int32_t element;
  int rgb[3];
};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  // Help is answered before any argument is checked.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kMonrender);
  std::string drawing, out;
  bool fit = false, have_window = false, have_size = false;
  double window[4] = {0, 0, 0, 0};
  int w = 0, h = 0;
  int white_screen = 0, invert = 1, text = 1, images = 0, white_behind = 1, mirror = 0;
  int bk[3] = {0, 0, 0};
  bool have_bk = false, hold = false;
  int32_t hold_tag = 0;
  KernelProgressMode progress_mode = KernelProgressMode::kTerminal;
  std::vector<ElementColour> colours;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it; it returns null when the
    // option is last, and each caller turns that into a usage error.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    if (a == "--window") {
      const char* v = value("--window");
      if (!v || !Numbers(v, 4, window)) return Usage("--window needs OX,OY,DX,DY");
      have_window = true;
    } else if (a == "--fit") {
      fit = true;
    } else if (a == "--size") {
      const char* v = value("--size");
      if (!v || !Size(v, &w, &h)) return Usage("--size needs WxH, both above 0");
      have_size = true;
    } else if (a == "-o") {
      const char* v = value("-o");
      if (!v) return Usage("-o needs OUT.png");
      out = v;
    } else if (a == "--white-screen") {
      white_screen = 1;
    } else if (a == "--no-invert") {
      invert = 0;
    } else if (a == "--no-text") {
      text = 0;
    } else if (a == "--images") {
      images = 1;
    } else if (a == "--no-white-behind") {
      white_behind = 0;
    } else if (a == "--mirror") {
      mirror = 1;
    } else if (a == "--quiet") {
      progress_mode = KernelProgressMode::kOff;
    } else if (a == "--progress") {
      progress_mode = KernelProgressMode::kAlways;
    } else if (a == "--bk") {
      const char* v = value("--bk");
      if (!v || !Colour(v, bk)) return Usage("--bk needs R,G,B (0..255)");
      have_bk = true;
    } else if (a == "--color") {
      const char* v = value("--color");
      ElementColour c{};
      // The element number must end exactly at '=' and be above 0: "12=255,0,0" passes, while "12
      // =255,0,0" and "0=1,2,3" fail.
      const char* eq = v ? std::strchr(v, '=') : nullptr;
      char* end = nullptr;
      long n = v ? std::strtol(v, &end, 10) : 0;
      if (!eq || end != eq || n <= 0 || !Colour(eq + 1, c.rgb)) return Usage("--color needs N=R,G,B");
      c.element = int32_t(n);
      colours.push_back(c);
    } else if (a == "--hold") {
      const char* v = value("--hold");
      char* end = nullptr;
      // Without --hold the tag stays 0 and is still passed to MonDraw_Open.
      long tag = v ? std::strtol(v, &end, 10) : 0;
      if (!v || *end != '\0') return Usage("--hold needs a number");
      hold = true;
      hold_tag = int32_t(tag);
    } else if (!a.empty() && a[0] == '-') {
      Kernel_BadArgument(kMonrender, argv[i]);
      return kExitUsageHere;
    } else if (drawing.empty()) {
      drawing = a;
    } else {
      Kernel_BadArgument(kMonrender, argv[i]);
      return kExitUsageHere;
    }
  }
  if (drawing.empty()) return Usage("no DRAWING given");
  // Exactly one of the two is needed, so both or neither fail.
  if (fit == have_window) return Usage("give one of --window and --fit");
  if (!have_size) return Usage("--size WxH is needed");
  if (out.empty()) return Usage("-o OUT.png is needed");
  // Without a native path for the target nothing is rendered, and the PNG exit code is returned.
  auto native = Kernel_OutputPath(kMonrender.name, out.c_str());
  if (!native) return kExitNoPng;

  // A failed start says which load failed, as reported by MonDraw_InitFailure.
  if (!MonDraw_Init()) {
    Kernel_PrintError(kMonrender.name, MonDraw_InitFailure() == kMonDrawNoPatterns
                                           ? "the renderer does not start: the fill patterns (PPATTERN.FIL) are missing"
                                           : "the renderer does not start: no stroke font (KANJI., JIS, KANGI) could be loaded");
    return kExitNoRenderer;
  }
  // A large drawing loads and draws for many seconds: a line on the
  // terminal says how far it is.
  KernelProgressLine progress(kMonrender.name, progress_mode);
  // The hook captures the local progress line, so it is cleared again before MonDraw_End and the
  // renderer keeps no reference to it after main.
  MonDraw_SetProgress([&progress](const char* stage, uint64_t done, uint64_t total) {
    progress.Update(stage, done, total);
  });
  int rc = 0;
  MonDrawHandle handle = nullptr;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  // An empty reason means the file check passed; MonDraw_Open can still refuse the file, and then
  // the generic message is printed. The last argument to MonDraw_Open is 1 without --hold and 0
  // with it.
  const std::string not_drawing = VekDb_WhyNotDrawing(drawing.c_str());
  if (!not_drawing.empty() || !(handle = MonDraw_Open(drawing.c_str(), hold_tag, mirror, hold ? 0 : 1))) {
    // The progress line is ended before the error is printed.
    progress.Finish();
    Kernel_PrintError(kMonrender.name,
                      !not_drawing.empty() ? not_drawing : "not a drawing: " + Kernel_UserPath(drawing.c_str()));
    rc = kExitNotDrawing;
  } else {
    // A hold that was not taken is reported, but rendering goes on and the exit code stays 0.
    if (hold && !MonDraw_HoldTaken()) {
      progress.Finish();
      Kernel_PrintError(kMonrender.name, "the drawing could not be held: " + Kernel_UserPath(drawing.c_str()));
    }
    // The colour is set before SetBackground: with --white-screen the renderer saves this colour
    // and draws on white instead.
    if (have_bk) MonDraw_SetBkColor(handle, bk[0], bk[1], bk[2]);
    MonDraw_SetBackground(handle, white_screen, invert);
    // --images turns on both the background image and the pasted images.
    MonDraw_SetDisplay(handle, text, white_behind, images, images);
    // Element colours go into the renderer's table, keyed by element number rather than by handle.
    for (const ElementColour& c : colours) MonDraw_SetElementColor(c.element, c.rgb[0], c.rgb[1], c.rgb[2]);
    if (fit) {
      double f[4];
      MonDraw_GetFrame(handle, &f[0], &f[1], &f[2], &f[3]);
      // A drawing without a frame is fitted to what it draws.
      if (!(f[2] - f[0] > 0.00001 && f[3] - f[1] > 0.00001))
        MonDraw_GetDrawnExtents(handle, &f[0], &f[1], &f[2], &f[3]);
      // The frame's corners become the window's origin and extent: a frame from (0,0) to (420,297)
      // gives the window 0,0,420,297.
      window[0] = f[0];
      window[1] = f[1];
      window[2] = f[2] - f[0];
      window[3] = f[3] - f[1];
    }
    // On success dc and bitmap hold a memory DC and its bitmap, which are freed through
    // Dib_DeleteMemDC once the PNG has been written.
    const int rendered = MonDraw_Render(handle, window[0], window[1], window[2], window[3], w, h, &dc, &bitmap);
    progress.Finish();
    if (!rendered) {
      Kernel_PrintError(kMonrender.name, "rendering refused: the window or size is empty");
      rc = kExitRefused;
    } else {
      // Written whole: a part file renamed over the target.
      std::string part = out + ".part";
      // The PNG is first written under a name ending in .part, which replaces the target only
      // after the write succeeds; if either the write or the rename fails, the part file is
      // deleted and the exit code is 5.
      if (!gdi::WritePng(bitmap, *native + ".part") ||
          !MoveFileEx(part.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFile(part.c_str());
        Kernel_PrintError(kMonrender.name, "cannot write " + Kernel_UserPath(out.c_str()));
        rc = kExitNoPng;
      }
      // Freed whether or not the write succeeded.
      Dib_DeleteMemDC(dc, bitmap);
    }
    // Every path that opened a handle closes it here.
    MonDraw_Close(handle);
  }
  // Teardown runs on every path past a successful MonDraw_Init: the hook is dropped and the
  // renderer's use count is released.
  progress.Finish();
  MonDraw_SetProgress(nullptr);
  MonDraw_End();
  return rc;
}
