// mkpdfcli PARAMFILE: one PDF from the documents a parameter file lists
// ("MKPDFCLI.EXE").
#include <cstring>

#include "docprint/mkpdfcli/cli_run.h"
#include "maker/pagecount/page_count.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

// Program name and usage text, shown when help is asked for and used to name an argument that is
// refused.
const KernelProgram kProgram = {
    "mkpdfcli",
    "usage: mkpdfcli PARAMFILE\n"
    "  Makes one PDF from the documents of the parameter file: KEY=value lines (PAPERSIZEID,\n"
    "  PAPERSIZENO, PAPERDIR, CENTERID, PAPERHIGHT, PAPERWIDTH, PPTFILE, SCALEID, YOHAKU, PAGENUM,\n"
    "  PAGENOSTT, PAGENO_UD, PAGENO_LCR), then FILES and one document path a line. PPTFILE names\n"
    "  the 520-byte PDF property file (the PDF's path, then the job options' path). With PAGENUM\n"
    "  the pages are numbered across the documents. The parameter file is copied to MakePDF.LOG\n"
    "  in the temporary folder and the copy kept when the run fails.\n"
    "  Exit codes: 0 done, 100 no parameter file given, 101 the parameter or property file\n"
    "  refused or unreadable, or no PDF job, 102 a document the PDF maker refused (shown in a\n"
    "  box) or no PDF made (a full disk); standard error and the log say which.\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  UiX11_Install();
  // A help request prints the usage and ends the run before any argument check or job.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  // An argument starting with "--" that is not a help request is refused as an unknown option, so
  // a parameter file whose name starts with "--" cannot be given.
  if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) return Kernel_BadArgument(kProgram, argv[1]);
  // Only one parameter file is taken; the second argument is the one named as bad.
  if (argc > 2) return Kernel_BadArgument(kProgram, argv[2]);
  // Registered before the run so that documents can be counted for PAGENUM numbering; without it
  // their kinds count 0 and a box says so.
  VekPageCount_Register();
  const MkPdfCliApi api{&MKPDF_Init, &MKPDF_PageNoSet, &MKPDF_Page2, &MKPDF_Fini};
  // No argument passes null, which the run turns into exit code 100.
  return MkPdfCli_Run(argc > 1 ? argv[1] : nullptr, api);
}
