/*
 * Entry point of the automatic division tool. It initialises the process and lets the frame's
 * argument check answer help or refused arguments. It then installs the presenter and registers
 * the resources before the run takes argc and argv.
 */
#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "tools/aseat/aseat_dialog.h"
#include "tools/frame/frame_host.h"

namespace {

const KernelProgram kVekaseat{
    "vekaseat",
    "usage: vekaseat FRAMEFILE [ignored...]\n"
    "The automatic division tool: lays a grid of equal parts over the first sheet of\n"
    "FRAMEFILE (a raster sheet) and divides its drawing into the selected parts: part\n"
    "drawings <name>.Ann, print sheets <name>.Snn and the list <name>.ADV in the machine's\n"
    "temporary folder. Exit code: 1 without FRAMEFILE, 0 when it cannot be read,\n"
    "100 cancelled or the division failed, 101 or 102 divided.\n"
    "VEK_TOOLSCRIPT drives the windows step by step.\n"
    "       vekaseat --help\n"};

}  // namespace

int VekADiv_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // The starter's own arguments after the frame file change nothing.
  if (const int refused = VekFrame_CheckArguments(kVekaseat, argc, argv); refused >= 0) return refused;
  UiX11_Install();
  VekRes_Register();
  return VekADiv_Run(argc, argv);
}
