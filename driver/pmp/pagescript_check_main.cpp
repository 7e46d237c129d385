// pagescript-check: whether page scripts are ones the plot driver may hand
// to an output program.
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/pmp/pmp_check_file.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kCheck{
    "pagescript-check",
    "usage: pagescript-check FILE... [--cancelled]\n"
    "       checks each page script: CR LF lines of whole CP932 characters, framing and\n"
    "       section words in order, header and image keys in order and form, record codes\n"
    "       with their fields, filled outlines; prints FILE:LINE: reason for the first\n"
    "       problem of a file. --cancelled accepts a script of a stopped job (no\n"
    "       DRVVKPRN_END). Exit 0 all valid, 1 a script invalid, 2 a file unreadable.\n"
    "       pagescript-check --help\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kCheck);
  bool cancelled = false;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cancelled") == 0)
      cancelled = true;
    else if (argv[i][0] == '-' && argv[i][1] != 0)
      return Kernel_BadArgument(kCheck, argv[i]);
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) return Kernel_UsageError(kCheck, "FILE is needed");
  int worst = kPmpCheckValid;
  for (const char* file : files) {
    PmpProblem problem;
    DWORD error = 0;
    const int rc = Pmp_CheckFile(file, cancelled, &problem, &error);
    if (rc == kPmpCheckUnreadable) {
      Kernel_PrintPathError(kCheck.name, "read", file, error);
    } else if (rc == kPmpCheckInvalid) {
      // Standard error holds CP932 inside the process, as the file name and
      // the quoted script text are.
      std::fflush(stdout);
      std::fprintf(stderr, "%s:%zu: %s\n", file, problem.line, problem.reason.c_str());
      std::fflush(stderr);
    }
    if (rc > worst) worst = rc;
  }
  return worst;
}
