// vekthrow: submits drawings to a spooler's job pipe as one job, as
// another spooler would throw it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "spooler/transfer/throw_remote.h"
#include "spooler/transfer/throw_sheet.h"
#include "spooler/machine/machine.h"
#include "toolframe/printsheet/sheet_job.h"

namespace {

// Shown for help and with usage errors. Options may come anywhere, and MID is the first other
// argument.
const KernelProgram kVekthrow{
    "vekthrow",
    "usage: vekthrow [--host NAME] [--continuous] MID DRAWING[=PRINTSHEET]...\n"
    "  sends the drawings as one job to machine MID's spooler (on computer NAME);\n"
    "  each drawing is printed on a page of its own\n"};

// Converts CP932 text to UTF-8, returning the bytes unchanged when the conversion fails.
std::string Utf8(const char* cp932) {
  return Kernel_CodePageToUtf8(932, cp932, nullptr).value_or(cp932);
}

// Routes the transfer code's messages to vekthrow's error output.
int PrintMessage(const char* text) {
  Kernel_PrintError("vekthrow", Utf8(text));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekthrow);
  std::string host;
  bool continuous = false;
  long machine_id = -1;
  std::vector<std::pair<std::string, std::string>> sheets;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--host") {
      if (++i >= argc) return Kernel_UsageError(kVekthrow, "--host needs a computer name");
      host = argv[i];
    } else if (arg == "--continuous") {
      continuous = true;
    } else if (!arg.empty() && arg[0] == '-' && machine_id < 0) {
      return Kernel_BadArgument(kVekthrow, argv[i]);
    } else if (machine_id < 0) {
      char* end = nullptr;
      machine_id = std::strtol(argv[i], &end, 10);
      // The whole argument must be a positive decimal number: "", "12x" and "0" are rejected.
      if (!*argv[i] || *end || machine_id <= 0) return Kernel_BadArgument(kVekthrow, argv[i]);
    } else {
      size_t eq = arg.find('=');
      // Splits at the first '='. "a.drw=b.ps" gives drawing a.drw with print sheet b.ps, while
      // "c.drw" gives an empty print sheet, so one is made for the drawing.
      sheets.emplace_back(arg.substr(0, eq), eq == std::string::npos ? "" : arg.substr(eq + 1));
    }
  }
  if (machine_id < 0) return Kernel_UsageError(kVekthrow, "no machine id given");
  if (sheets.empty()) return Kernel_UsageError(kVekthrow, "no drawing given");
  // Without --host this stays 0, the net id that throw_yq reads as this computer's own name.
  int net_index = 0;
  if (!host.empty()) {
    net_index = VekThrow_NetIdOfName(host.c_str());
    if (net_index < 0) return Kernel_UsageError(kVekthrow, "unknown computer '" + Utf8(host.c_str()) + "'");
  }

  VekSheetJob job;
  // Every sheet is built before anything is sent, so one bad drawing means nothing is sent.
  for (const auto& [drawing, ps] : sheets) {
    std::string why;
    if (!VekThrow_DrawingSheet(job.AddSheet(), machine_id, drawing.c_str(), ps.c_str(), net_index, continuous,
                               &why))
      return Kernel_PrintError("vekthrow", "cannot send " + Utf8(drawing.c_str()) + ": " + why);
  }
  // Called after all sheets are added, because a job of one sheet keeps its sub-kind.
  VekThrow_SheetsOnOwnPages(&job);
  // Installed before the transfer, so its messages and error boxes print through PrintMessage.
  VekTool_SetMsgRunner(PrintMessage);
  VekThrow_SetErrorBox([](HWND, const char* text) { PrintMessage(text); });
  char prefix[MAX_PATH] = "";
  if (!ThrowRemote(0, prefix, job.First(), nullptr))
    return Kernel_PrintError("vekthrow", "the job was not taken by machine " + std::to_string(machine_id));
  // For two sheets to machine 7, this prints "vekthrow: 2 sheets to ", then prefix, then
  // "\PIPE\VEK\APM7".
  std::printf("vekthrow: %zu %s to %s\\PIPE\\VEK\\APM%ld\n", job.Count(), job.Count() == 1 ? "sheet" : "sheets", prefix,
              machine_id);
  return 0;
}
