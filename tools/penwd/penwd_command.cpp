// vekpenwd's road: the start checks, the host, the end.
#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_host.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_start.h"
#include "tools/penwd/penwd_dialog.h"
#include "tools/penwd/penwd_start.h"

namespace {

// Printed for --help and used by Kernel_BadArgument when an option is not recognised.
const KernelProgram kVekpenwd{
    "vekpenwd",
    "usage: vekpenwd FRAMEFILE [MODE] [starter arguments...]\n"
    "The pen-group tool by line width: maps the line-width numbers of a drawing whose colours\n"
    "and widths come from its data to the device's VEK pens, for each sheet of FRAMEFILE.\n"
    "MODE 7: the job has no drawing.\n"
    "Exit code: 0 after OK (the sheets written back), 1 after Cancel or when FRAMEFILE\n"
    "cannot be read or cannot be written back, 2 for a sheet without pen groups, 3 for a\n"
    "sheet with the application's own pens, 4 when the colours do not come from the drawing.\n"
    "VEK_TOOLSCRIPT drives the windows step by step.\n"
    "       vekpenwd --help\n"};

}  // namespace

int VekPenWd_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help and option errors return before any window system or resource is set up.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekpenwd);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kVekpenwd, option);
  // The presenter, the resources and this tool's layouts must be registered before the job runs,
  // because the host builds dialogs 12000 and 12400 from them.
  UiX11_Install();
  VekRes_Register();
  VekPenWd_RegisterTemplates();
  // The start code is not returned here; it goes to VekPen_RunStartedJob together with
  // VekPenWd_InitMessage.
  const int start = VekPenWd_Init(argc, argv);
  // Installs the width-list callbacks into the shared main dialog before the host lays it out.
  VekPenMain_SetTool(VekPenWd_Tool());
  VekPenHostLayout layout;
  layout.main_proc = VekPenMain_Proc;
  layout.sheet_proc = VekPenSheet_Proc;
  // Each position and size comes in a pair, one with _high and one without; the host decides which
  // of the two applies.
  layout.main_at_high = {360, 650};
  layout.main_at = {310, 480};
  layout.sheet_at_high = {10, 640};
  layout.sheet_at = {20, 480};
  layout.monitor_size_high = {1250, 580};
  layout.monitor_size = {1000, 420};
  // The host asks the shared sheet dialog whether the combined entry is chosen.
  layout.combined_chosen = VekPenSheet_CombinedChosen;
  return VekPen_RunStartedJob("vekpenwd", start, VekPenWd_InitMessage, layout);
}
