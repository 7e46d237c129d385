// vekpen's road: the start checks, the host, the end.
#include "tools/pen/pen_command.h"

#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_host.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_start.h"

namespace {

const KernelProgram kVekpen{
    "vekpen",
    "usage: vekpen FRAMEFILE [MODE] [starter arguments...]\n"
    "The pen-group tool by layer and pen: maps the (layer, pen) pairs of the drawing of each\n"
    "sheet of FRAMEFILE to the device's VEK pens, in up to 50 rows per sheet.\n"
    "MODE 7: the job has no drawing; layers and pens are typed in.\n"
    "Exit code: 0 after OK (the sheets written back), 1 after Cancel or when FRAMEFILE\n"
    "cannot be read or cannot be written back, 2 for a sheet without pen groups, 3 when\n"
    "the application's own pens are kept, 4 when the colours come from the drawing.\n"
    "VEK_TOOLSCRIPT drives the windows step by step.\n"
    "       vekpen --help\n"};

}  // namespace

int VekPen_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekpen);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kVekpen, option);
  UiX11_Install();
  VekRes_Register();
  VekPen_RegisterTemplates();
  const int start = VekPen_Init(argc, argv);
  VekPenHostLayout layout;
  layout.main_proc = VekPenMain_Proc;
  layout.sheet_proc = VekPenSheet_Proc;
  layout.main_at_high = {50, 40};
  layout.main_at = {70, 30};
  layout.sheet_at_high = {10, 600};
  layout.sheet_at = {10, 450};
  layout.anchor_monitor = true;
  layout.monitor_at_high = {300, 390};
  layout.monitor_at = {250, 300};
  layout.monitor_size_high = {970, 550};
  layout.monitor_size = {750, 400};
  layout.combined_chosen = VekPenSheet_CombinedChosen;
  return VekPen_RunStartedJob("vekpen", start, VekPen_InitMessage, layout);
}
