// pagescript-check: whether page scripts are ones the plot driver may hand
// to an output program.
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/pmp/pmp_check_file.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// The usage text given by --help and by the argument and usage error paths below.
const KernelProgram kCheck{
    "pagescript-check",
    "usage: pagescript-check FILE... [--cancelled]\n"
    "       reads each page script as the printer output stage reads it: lines of whole\n"
    "       CP932 characters ending in CR LF or LF (or at the end of the file), words and\n"
    "       numbers parted by runs of blanks and tabs, framing and section words in order,\n"
    "       header and image key values that are numbers or texts, record codes with their\n"
    "       fields, colours 0..255, filled outlines; prints FILE:LINE: reason for the first\n"
    "       problem of a file, and FILE:LINE: warning: reason for each line the stage passes\n"
    "       over or reads otherwise than the plot driver writes it (lines outside the\n"
    "       script, keys and records it does not read, keys missing or given twice, texts\n"
    "       without brackets, words and fields beyond a line's, fractions dropped).\n"
    "       --cancelled accepts a script of a stopped job (no DRVVKPRN_END).\n"
    "       Exit 0 all readable (warnings or not), 1 a script invalid, 2 a file unreadable.\n"
    "       pagescript-check --help\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kCheck);
  bool cancelled = false;
  std::vector<const char*> files;
  // --cancelled may stand anywhere and applies to every file. A lone "-" is taken as a file name.
  // Any other word starting with a dash is refused before any file is read.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cancelled") == 0)
      cancelled = true;
    else if (argv[i][0] == '-' && argv[i][1] != 0)
      return Kernel_BadArgument(kCheck, argv[i]);
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) return Kernel_UsageError(kCheck, "FILE is needed");
  // The exit code is the largest result over all files, so with the codes the usage lists, an
  // unreadable file outranks an invalid one.
  int worst = kPmpCheckValid;
  for (const char* file : files) {
    // Fresh for each file, so no problem, error or warning carries over from the file before. more
    // counts the warnings beyond those handed back.
    PmpProblem problem;
    DWORD error = 0;
    std::vector<PmpProblem> warnings;
    size_t more = 0;
    const int rc = Pmp_CheckFile(file, cancelled, &problem, &error, &warnings, &more);
    // Standard error holds CP932 inside the process, as the file name and
    // the quoted script text are.
    std::fflush(stdout);
    // Warnings come before the file's problem line, also for an invalid script.
    for (const PmpProblem& w : warnings) std::fprintf(stderr, "%s:%zu: warning: %s\n", file, w.line, w.reason.c_str());
    if (more > 0) std::fprintf(stderr, "%s: warning: %zu more warnings\n", file, more);
    std::fflush(stderr);
    // Only an unreadable file uses the error code. An invalid one is reported as FILE:LINE:
    // reason.
    if (rc == kPmpCheckUnreadable) {
      Kernel_PrintPathError(kCheck.name, "read", file, error);
    } else if (rc == kPmpCheckInvalid) {
      std::fprintf(stderr, "%s:%zu: %s\n", file, problem.line, problem.reason.c_str());
      std::fflush(stderr);
    }
    // Every file is checked; a bad file does not stop the ones after it.
    if (rc > worst) worst = rc;
  }
  return worst;
}
