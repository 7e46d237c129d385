// vekqdml: a document's pages as the spooler prints them, rendered to PNG;
// `vekqdml sample DIR` writes documents to try.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "spooler/qdml/qdml_tool.h"

namespace {

// The usage text, shown for --help and on argument errors, also lists the exit codes 0, 1 and 2.
const KernelProgram kVekqdml{
    "vekqdml",
    "usage: vekqdml MID DOC DIR   convert DOC on machine MID (pages of images, PDF, .QDF/.CSF text,\n"
    "                             .DOC/.XLS) and render each page drawing into DIR/page-NNN.png;\n"
    "                             exit 0 with every page rendered, 1 when the document did not open or\n"
    "                             a page could not be rendered, 2 with no page\n"
    "       vekqdml sample DIR    write three.tif, two.pdf and text.qdf into DIR\n"
    "       vekqdml --help\n"};

// A folder that already exists counts as made, so a rerun into the same DIR goes on.
bool MakeFolder(const char* folder) {
  return CreateDirectory(folder, nullptr) || GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  // Help is answered before options are checked, so --help is not rejected as an unknown option.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekqdml);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kVekqdml, option);
  // The sample form takes exactly one folder; the name of the file that failed comes back through
  // failed.
  if (argc == 3 && std::strcmp(argv[1], "sample") == 0) {
    if (!MakeFolder(argv[2])) return Kernel_PrintPathError(kVekqdml.name, "create", argv[2], GetLastError());
    const char* failed = "";
    if (!QdmlTool_WriteSamples(argv[2], &failed))
      return Kernel_PrintError(kVekqdml.name, std::string("cannot write ") + failed + " in " + Kernel_UserPath(argv[2]));
    return 0;
  }
  if (argc != 4) return Kernel_UsageError(kVekqdml, argc < 4 ? "MID, DOC and DIR are needed" : "too many arguments");
  char* end = nullptr;
  // MID must be all decimal digits; an empty argument, trailing text such as x1 or a negative
  // number is rejected as a bad argument.
  const long mid = std::strtol(argv[1], &end, 10);
  if (!*argv[1] || *end || mid < 0) return Kernel_BadArgument(kVekqdml, argv[1]);
  // The output folder is made only after the arguments pass, so a bad call creates nothing.
  if (!MakeFolder(argv[3])) return Kernel_PrintPathError(kVekqdml.name, "create", argv[3], GetLastError());
  // The renderer's result becomes the process's exit code.
  return QdmlTool_RenderPages(static_cast<int>(mid), argv[2], argv[3]);
}
