// Which printer an engine prints on and with which settings. The operator's
// choice (the sheet's printer property file) comes first; a printer that is
// named but not installed stops the print rather than sending the document
// somewhere else.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "driver/printout/prn_output.h"
#include "maker/devinfo/devinfo.h"
#include "outside/engines/engines.h"
#include "platform/print/devmode.h"
#include "platform/print/printers.h"
#include "platform/print/winspool.h"
#include "spooler/sheetdefs/sheet_paper.h"
#include "tools/printerfiles/printer_ppt.h"

// Both the refusals and the final job depend on where the name came from: a property file supplies
// both the name and the settings, otherwise only a name is found and the printer's defaults are
// used.
int Engine_ChoosePrinter(const VekPrintCondition& sheet, const std::string& property_file, EnginePrintJob* job,
                         int* code, std::string* why) {
  DEVMODEA dm{};
  bool have_settings = false;
  std::string name;
  const int machine_id = sheet.machine_id;
  if (!property_file.empty()) {
    DEVMODEA* read = nullptr;
    // A property file that cannot be read counts as bad input (1), not as a printer failure.
    if (!VekPrn_PptRead(property_file.c_str(), &read)) {
      *code = kEngineBadInput;
      *why = "no printer settings in the printer property file " + property_file;
      return 0;
    }
    dm = *read;
    // The settings are copied out, then the returned block is released with std::free.
    std::free(read);
    have_settings = true;
    name = Prn_DevModeName(dm);
  } else {
    char driver[256] = "";
    // The driver name from device information is used when it is not empty; otherwise the default
    // printer is used, or "" when there is none.
    if (DevInf_GetPrintDriverName(machine_id, driver, sizeof driver) > 0) name = driver;
    else name = Prn_DefaultPrinterName().value_or("");
  }
  *code = kEngineNotPrinted;
  if (name.empty()) {
    *why = "no printer to print on";
    return 0;
  }
  std::optional<PrnPrinter> printer = Prn_FindPrinter(name);
  if (!printer) {
    *why = "the printer " + name + " is not installed";
    return 0;
  }
  if (!have_settings && !Prn_DefaultDevMode(*printer, &dm)) {
    *why = "no settings for the printer " + name;
    return 0;
  }
  double width = 0, height = 0;
  VekPrn_PaperSizeOfSheet(&sheet.paper, &width, &height);
  // Paper is asked for only when both sizes are at least 1 mm, rounded to whole mm (209.6 x 297.2
  // gives 210 x 297); when no such paper exists this is only logged.
  if (width >= 1 && height >= 1 &&
      !DrvOut_SelectPaper(printer->name.c_str(), &dm, static_cast<int>(std::lround(width)),
                          static_cast<int>(std::lround(height))))
    DbgPrt_Printf("%s: no paper of %.0f x %.0f mm, the printer's own paper is used\n", printer->name.c_str(), width,
                  height);
  const int copies = sheet.copies;
  // A copy count of zero or less prints one copy.
  dm.dmCopies = static_cast<short>(copies > 0 ? copies : 1);
  dm.dmFields |= DM_COPIES;

  job->printer = printer->name;
  job->machine_id = machine_id;
  char title[32] = "";
  VekPrn_GetText(&sheet, kVekPrnTextName, title, sizeof title);
  // An empty sheet name keeps whatever title the caller already set in the job.
  if (title[0]) job->title = title;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&dm);
  // The job carries the DEVMODEA as sizeof dm raw bytes.
  job->devmode.assign(bytes, bytes + sizeof dm);
  return 1;
}
