// vekdxf: the DXF converter for operators and tests, the same conversion as
// xchgcad with Unix-style options.
#include <string>
#include <vector>

#include "outside/xchgcad/dxf_args.h"
#include "outside/xchgcad/dxf_cli.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// The name heads every message, usage error and progress line below; the text is what
// Kernel_ShowUsage prints for a help request.
const KernelProgram kVekdxf{
    "vekdxf",
    "usage: vekdxf [options] IN.dxf OUT.DRW\n"
    "       vekdxf --info IN.dxf\n"
    "  --paper A0..A5|B0..B5|WxH   paper (the drawing is fitted and centred on it)\n"
    "  --orient portrait|landscape  paper orientation (default: as the drawing lies)\n"
    "  --scale S        lengths times S after units (default: fitted to the paper, else 1)\n"
    "  --survey         x northing, y easting: x and y exchanged\n"
    "  --layout NAME    a paper-space layout instead of the model\n"
    "  --all-layers     also layers that are off, frozen or not plotted, and Defpoints\n"
    "  --codepage ANSI_nnn   code page of texts before R2007 (default: the file's, else ANSI_932)\n"
    "  --max-elements N  refuse drawings of more elements, a polyline counting by its vertices (default 5000000)\n"
    "  -f               replace an existing OUT\n"
    "  --info           what the file holds; writes nothing\n"
    "  --quiet          no progress line (shown on a terminal for work over 2 s)\n"
    "  --progress       progress lines even when standard error is no terminal\n"
    "  exit 0 done, 1 command line or environment, 2 input not readable, 3 not DXF or malformed,\n"
    "  4 output not writable, 5 DWG, 6 a limit exceeded, 7 nothing to draw\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help is looked for before the arguments are parsed, so a help request never reaches
  // Dxf_ParseToolArgs and cannot fail as a usage error.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekdxf);
  std::vector<std::string> args(argv, argv + argc);
  DxfToolArgs parsed;
  std::string error;
  if (!Dxf_ParseToolArgs(args, &parsed, &error)) {
    return Dxf_UsageError(kVekdxf, error);
  }
  // The --info path reads and describes the input only: it returns before the root check, the
  // existing-output check and the progress line, so it needs none of them.
  if (parsed.info) {
    std::string bytes, text;
    int rc = Dxf_ReadInput(parsed.in, &bytes, &error);
    if (rc != kDxfDone) {
      Dxf_Message(kVekdxf.name, "error", error);
      return rc;
    }
    DxfReport report;
    rc = Dxf_Info(bytes, Dxf_ArgText(parsed.in), parsed.options.codepage, &text, &report);
    if (rc != kDxfDone) {
      Dxf_Message(kVekdxf.name, "error", report.error);
      return rc;
    }
    // Anything already buffered on standard output is flushed before the report goes out through
    // Dxf_Message.
    std::fflush(stdout);
    // The text's final character is removed, and a line break is put in front of it, so the report
    // begins on a line of its own; an empty text is left as it is.
    if (!text.empty()) text.pop_back();
    Dxf_Message(kVekdxf.name, "", "\n" + text);
    return kDxfDone;
  }
  if (!Dxf_HaveRoot(kVekdxf.name)) return kDxfUsage;
  // Without -f, an existing OUT stops the run with kDxfUnwritable before any conversion work
  // starts. A path whose attributes cannot be read counts as absent.
  if (!parsed.replace && GetFileAttributes(parsed.out.c_str()) != INVALID_FILE_ATTRIBUTES) {
    Dxf_Message(kVekdxf.name, "error", Kernel_UserPath(parsed.out.c_str()) + " exists; -f replaces it");
    return kDxfUnwritable;
  }
  KernelProgressLine progress(kVekdxf.name, parsed.progress);
  // A null stage closes the progress line; any other stage updates it with done and total. The
  // lambda holds progress by reference, so it is only valid during Dxf_RunConversion below, while
  // progress is still alive.
  parsed.options.progress = [&](const char* stage, uint64_t done, uint64_t total) {
    if (stage) progress.Update(stage, done, total);
    else progress.Finish();
  };
  // This is the same call xchgcad makes, except that the last argument is false here and true
  // there.
  return Dxf_RunConversion(kVekdxf.name, parsed.in, parsed.out, parsed.options, false);
}
