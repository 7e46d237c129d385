// vekdistill: the stand-in for Adobe Acrobat Distiller. Without arguments it
// serves its window (class "Distiller") for the suite's PDF maker; with a
// command ("/O PDF", "/J JOBOPTIONS", BOOK) it converts that one book and
// exits with the result; "/E JOBOPTIONS" checks and lists a job-options
// file (there is no editor).
#include <string>
#include <vector>

#include "outside/distiller/distill_convert.h"
#include "outside/distiller/distill_joboptions.h"
#include "outside/distiller/distill_window.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

const KernelProgram kProgram = {
    "vekdistill",
    "usage: vekdistill [/Q] [/O PDF] [/J JOBOPTIONS] BOOK\n"
    "       vekdistill\n"
    "       vekdistill /E JOBOPTIONS\n"
    "Turns a PostScript book into a PDF through Ghostscript (pdfwrite): by the\n"
    "command given, or, without arguments, by the commands sent to its window\n"
    "of class \"Distiller\" until it is closed. The PDF appears only when the\n"
    "conversion succeeded; a failure leaves its messages in PDF.LOG.\n"
    "/E checks that JOBOPTIONS holds job options (a dictionary given to\n"
    "setdistillerparams) and lists them, one \"Name value\" a line; no editor\n"
    "opens.\n"
    "Exit status: 0 converted (or served, or listed), else Ghostscript's status\n"
    "(1 when it cannot start; 1 for job options that cannot be read), 2 a wrong\n"
    "argument.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Editing job options makes no window: the caller waits for the process.
  if (argc >= 2 && (std::string(argv[1]) == "/E" || std::string(argv[1]) == "/e")) {
    if (argc != 3) return Kernel_UsageError(kProgram, argc < 3 ? "/E needs a job-options file" : "/E takes one file");
    return Distill_ShowJobOptions(argv[2]);
  }
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc == 1) return Distill_Serve();
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args)
    if (a.rfind("--", 0) == 0) return Kernel_BadArgument(kProgram, a.c_str());
  DistillJob job;
  if (!Distill_ParseArguments(args, &job)) return Kernel_UsageError(kProgram, "a book to convert is missing");
  return Distill_Convert(job);
}
