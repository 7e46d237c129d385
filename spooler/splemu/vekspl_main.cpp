// vekspl: the send-status window on one printer: its rows after one
// refresh, a snapshot when asked, and on a display the window itself until
// the operator closes it.
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/present.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"
#include "spooler/splemu/splemu.h"
#include "spooler/splemu/splemu_testing.h"

namespace {

const KernelProgram kVekspl{
    "vekspl",
    "usage: vekspl PRINTER [--png FILE]\n"
    "           shows the send-status window on PRINTER once: a line per job (document, state,\n"
    "           pages, size); --png writes a snapshot of the window; on a display ($DISPLAY)\n"
    "           the window stays until it is closed; exit 1 when the printer cannot be opened\n"
    "       vekspl --help\n"};

// Converts CP932 text to UTF-8 for the terminal; when the conversion gives no value, the bytes are
// printed unchanged.
std::string Utf8(const std::string& cp932) { return Kernel_Cp932ToUtf8(cp932).value_or(cp932); }

std::string Cell(HWND list, int row, int column) {
  // Zero-filled so that a cell the read leaves untouched comes back as an empty string.
  char text[512] = {};
  ListView_GetItemText(list, row, column, text, sizeof text);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Installed before anything else runs; its result later decides whether the window stays up
  // after the rows are printed.
  const bool onDisplay = UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekspl);
  const char* printer = nullptr;
  const char* png = nullptr;
  // Takes one printer name and an optional "--png FILE" in any order: "vekspl P1 --png a.png"
  // gives printer P1 and png a.png, while "vekspl P1 P2" is refused at P2.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0) {
      if (i + 1 >= argc) return Kernel_UsageError(kVekspl, "--png needs a file");
      png = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return Kernel_BadArgument(kVekspl, argv[i]);
    } else if (!printer) {
      printer = argv[i];
    } else {
      return Kernel_BadArgument(kVekspl, argv[i]);
    }
  }
  if (!printer) return Kernel_UsageError(kVekspl, "no printer named");
  std::optional<std::string> pngPath;
  // The output path is checked before the printer is opened, so a bad --png exits with kExitFailed
  // without starting the window.
  if (png && !(pngPath = Kernel_OutputPath(kVekspl.name, png))) return kExitFailed;

  VekRes_Register();
  SplEmuWindow* emu = SplEmu_Start(0, 0, printer, 0);
  if (!emu) return Kernel_PrintError(kVekspl.name, "cannot open the printer " + Utf8(printer));
  HWND window = SplEmu_Hwnd(emu);
  // Sent synchronously, so the refresh has finished and the list holds its rows before they are
  // read below.
  SendMessageA(window, WM_COMMAND, kSplEmuCmdRefresh, 0);
  HWND list = GetDlgItem(window, 4291);
  int rows = ListView_GetItemCount(list);
  for (int row = 0; row < rows; ++row) {
    std::string line;
    // Column 0 gets no leading tab, so each row prints as four cells separated by three tabs.
    for (int column = 0; column < 4; ++column) line += (column ? "\t" : "") + Utf8(Cell(list, row, column));
    std::printf("%s\n", line.c_str());
  }
  // Flushed before the snapshot or the wait on the operator, so a reader gets the rows first.
  std::fflush(stdout);
  int code = 0;
  if (pngPath) {
    SplEmu_ShowWindow(emu, 1);
    // A failed snapshot makes the exit code the one Kernel_PrintError returns; the window is still
    // stopped below.
    if (!SplEmu_Snapshot(emu, pngPath->c_str())) code = Kernel_PrintError(kVekspl.name, std::string("cannot write ") + png);
  } else if (onDisplay) {
    // The window runs on its own thread; this one waits for the operator
    // to close it (or for the display to go).
    SplEmu_ShowWindow(emu, 1);
    Ui_PresentSync(window);
    while (IsWindow(window) && IsWindowVisible(window) && Ui_Presenting()) Sleep(100);
  }
  SplEmu_Stop(emu);
  return code;
}
