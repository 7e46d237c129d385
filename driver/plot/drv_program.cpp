/*
 * Checks the command line of the plot driver and hands it to the job. The variant's zero-margins
 * flag picks the name and usage text, drvvkt or drvvk. Help, options and extra arguments are dealt
 * with here, before any resources are registered.
 */
#include "driver/plot/drv_program.h"

#include <string>

#include "driver/plot/drv_job.h"
#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

int VekDrv_ProgramMain(const VekDrvVariant& variant, int argc, char** argv) {
  const bool vkt = variant.pdf_maker_zero_margins != 0;
  const KernelProgram program{
      vkt ? "drvvkt" : "drvvk",
      vkt ? "usage: drvvkt PARAMFILE\n"
            "       the plot driver of the PDF maker: writes the page script of the job the\n"
            "       driver parameter file names and runs the machine's output program once per\n"
            "       copy. Exit 0 done, 1 ended on an error or an output that was not put\n"
            "       out, 11 no argument, 12 the output program ended by a signal, 100 stopped.\n"
          : "usage: drvvk PARAMFILE\n"
            "       the plot driver: writes the page script of the job the driver parameter\n"
            "       file names and runs the machine's output program once per copy.\n"
            "       Exit 0 done, 1 ended on an error or an output that was not put out,\n"
            "       11 no argument, 12 the output program ended by a signal, 100 stopped.\n"};
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(program);
  // Only a word starting with '-' and longer than one character counts as an option, so a lone "-"
  // is let through as an argument.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != 0) return Kernel_BadArgument(program, argv[i]);
  // With more than one argument, the second is named; a call with no argument still reaches
  // VekDrv_Main.
  if (argc > 2) return Kernel_BadArgument(program, argv[2]);
  // Runs only once the command line has been accepted, just before the job.
  VekRes_Register();
  return VekDrv_Main(variant, argc, argv);
}
