/*
 * Runs the drawrast stage from the command line: it answers a lone help argument with the usage
 * text, refuses any option, reads the parameter file named by the first argument and turns the
 * drawing into the primitive file. Each failure code becomes one sentence on standard error naming
 * the file involved, and the code itself is the exit status.
 */
#include <cstdio>

#include "platform/kernel/file_reason.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "raster/drawrast/drawrast.h"

namespace {

// The exit codes listed in this text must match the kDrawRast constants that the switch below and
// the run return.
const KernelProgram kProgram = {
    "drawrast",
    "usage: drawrast PARAMETER-FILE\n"
    "  Writes the vectors of the drawing that the parameter file names as the\n"
    "  primitive text file for drw2dib, in the target bitmap's pixels.\n"
    "  Exit 0 written; 11 no argument or a bad parameter file; 21 the parameter\n"
    "  file cannot be opened; 4 print sheet; 6 target bitmap; 7 colour pallet;\n"
    "  22 the primitive file cannot be written; 1 fonts, drawing or pen file.\n"};

}  // namespace

int DrawRast_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  return DrawRast_Run(argc, argv);
}

int DrawRast_Run(int argc, char** argv) {
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) {
    Kernel_BadArgument(kProgram, option);
    return kDrawRastBadParam;
  }
  if (argc < 2) {
    std::printf("DrawRast.EXE  <ﾊﾟﾗﾒｰﾀﾌｧｲﾙﾌﾙﾊﾟｽ>\n");
    return kDrawRastBadParam;
  }
  DrawRastParam block;
  int rc = DraftRast_ReadParam(argv[1], &block);
  // The conversion runs only after the parameter file was read, so the block's paths named in the
  // switch below are filled.
  if (rc == 0) rc = DraftRast_Txt2Bmp(block);
  // Flushing first keeps the stage's own diagnostics ahead of the standard-error line when both
  // streams share a terminal.
  std::fflush(stdout);
  // The lines above on standard output are the stage's own; the failure in
  // words, with the path as given, goes to standard error.
  const char* what = nullptr;
  const char* path = argv[1];
  // A code not listed here, such as the success code 0, leaves what null so nothing is printed;
  // the pallet case keeps the parameter file's path.
  switch (rc) {
    case kDrawRastNoParam:
      what = "cannot open the parameter file";
      break;
    case kDrawRastBadParam:
      what = "cannot use the parameter file (fewer than 8 lines, a line too long or no offset)";
      break;
    case kDrawRastNoSheet:
      what = "cannot read the print sheet", path = block.sheet;
      break;
    case kDrawRastNoTarget:
      what = "cannot read the target bitmap's header", path = block.target;
      break;
    case kDrawRastNoPallet:
      what = "cannot read the colour pallet of the sheet's machine (sheet folder, <mid>.RGB) for";
      break;
    case kDrawRastNoOutput:
      what = "cannot write the primitive text file", path = block.primitive;
      break;
    case kDrawRastNoDatabase:
      what = "cannot load the fonts, the drawing or the pen property file", path = block.drawing;
      break;
  }
  // A parameter file that cannot be opened is said with the reason.
  const std::string why = rc == kDrawRastNoParam ? ": " + Kernel_WhyNotRead(path) : std::string();
  if (what) std::fprintf(stderr, "drawrast: %s %s%s\n", what, path, why.c_str());
  return rc;
}
