// vekpenau's road: the start (records and work copies), the host, the end
// (records written, work copies copied back after OK, deleted always).
#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_host.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_start.h"
#include "tools/penau/penau_dialog.h"
#include "tools/penau/penau_job.h"

namespace {

// The usage text Kernel_ShowUsage prints and Kernel_BadArgument refers to.
const KernelProgram kVekpenau{
    "vekpenau",
    "usage: vekpenau FRAMEFILE MODE [starter arguments...] /P2:LISTFILE\n"
    "The pen tool for print-condition files: edits the colour-dependent or layer pens\n"
    "(colours and widths) of the .PSH files that LISTFILE's [CALL] PSH_1.. name for the\n"
    "sheets of FRAMEFILE, on work copies that are copied back only after OK.\n"
    "MODE 7: the job has no drawing.\n"
    "Exit code: 0 after OK, 1 after Cancel, without /P2: or when FRAMEFILE cannot be read\n"
    "or written back, 2 for a sheet without pen groups.\n"
    "VEK_TOOLSCRIPT drives the windows step by step.\n"
    "       vekpenau --help\n"};

}  // namespace

// Order matters: process set-up, help and argument checks, then the X11 front end, resources and
// templates before the start reads records and makes work copies; the host runs only after a good
// start, and Finish always follows it.
int VekPenAu_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekpenau);
  // --help has already been handled, so any other double-dash argument is refused.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] == '-') return Kernel_BadArgument(kVekpenau, argv[i]);
  UiX11_Install();
  VekRes_Register();
  VekPenAu_RegisterTemplates();
  const int start = VekPenAu_Init(argc, argv);
  // A failed start has already deleted its work copies; its code becomes the exit code.
  if (start != kVekPenStartOk) {
    VekPenAu_InitMessage(start);
    return start;
  }
  // Positions and sizes come in two sets, the *_high fields and the plain ones, for the main
  // dialog, the sheet dialog and the monitor.
  VekPenHostLayout layout;
  layout.main_proc = VekPenAuMain_Proc;
  layout.sheet_proc = VekPenSheet_Proc;
  layout.main_at_high = {810, 800};
  layout.main_at = {670, 500};
  layout.sheet_at_high = {0, 830};
  layout.sheet_at = {0, 610};
  layout.monitor_size_high = {1200, 610};
  layout.monitor_size = {1000, 440};
  layout.combined_chosen = VekPenSheet_CombinedChosen;
  layout.cabinet_name = true;
  const int code = VekPen_RunPenHost(layout);
  // Only a host result of 0 (OK) writes anything back; a failed write turns even an OK into exit
  // code 1.
  if (VekPenAu_Finish(code == 0) != 0) return 1;
  return code;
}
