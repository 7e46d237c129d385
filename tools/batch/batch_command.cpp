/*
 * Entry point of the vekbatch tool. It initialises the process, then lets VekFrame_CheckArguments
 * answer or refuse the command line using kVekbatch's name and usage text. Only after that does it
 * install the X11 user interface and the resources, so a refused or help call exits before any
 * window support exists. Last, it hands argc and argv to VekBatch_Run.
 */
#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "tools/batch/batch_dialog.h"
#include "tools/frame/frame_host.h"

namespace {

// Program name and usage text that the argument check uses. The exit codes it lists are the ones
// VekBatch_Run and its host return.
const KernelProgram kVekbatch{
    "vekbatch",
    "usage: vekbatch FRAMEFILE [ignored...]\n"
    "The batch placement tool: every sheet of FRAMEFILE takes the first sheet's paper and\n"
    "keeps its own origin, angle and scales; the print-now or print-later button writes\n"
    "them as batch-placed sheets (sub-kind 7) for the device's multi-sheet printing.\n"
    "Exit code: 1 without FRAMEFILE, 0 when it cannot be read or the sheets' pen-group\n"
    "modes differ (the file untouched), 100 cancelled or no drawing sheet, 101 or 102.\n"
    "VEK_TOOLSCRIPT drives the windows step by step.\n"
    "       vekbatch --help\n"};

}  // namespace

int VekBatch_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // The starter's own arguments after the frame file change nothing.
  if (const int refused = VekFrame_CheckArguments(kVekbatch, argc, argv); refused >= 0) return refused;
  // The interface and the resources must be installed before VekBatch_Run, which registers the
  // dialog template and opens windows.
  UiX11_Install();
  VekRes_Register();
  return VekBatch_Run(argc, argv);
}
