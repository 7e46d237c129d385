#include "driver/plot/drv_machine.h"

#include <cmath>
#include <cstdlib>

#include "base/devdef/device_def.h"
#include "driver/plot/drv_trace.h"
#include "maker/devinfo/devinfo.h"
#include "platform/gdi/gdi.h"
#include "platform/print/printer_info.h"
#include "spooler/printers/port_binding.h"
#include "spooler/machine/machine.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/placement/print_areas.h"
#include "tools/machines/machine_ids.h"
#include "tools/printerfiles/printer_ppt.h"
#include "tools/printerfiles/printer_query.h"

namespace {

struct ResolutionCache {
  bool valid = false;
  long mid = 0;
  int divisor = 0;
  double ppm = 0;
};
ResolutionCache& Cache() {
  static ResolutionCache cache;
  return cache;
}

std::string& JobPropertyFile() {
  static std::string path;
  return path;
}

// Pixels per metre (x) of the printer a printer-driver machine prints on:
// for the PDF maker's machine the PostScript converter printer, else the
// display; for the others the printer of the job's property file with its
// stored settings. 0 when it cannot be asked.
double PrinterResolution(long mid) {
  // Only information contexts are asked for: the plot driver makes no
  // printer DC, and so links none of the printing code.
  Prn_RegisterInfo();
  HDC dc = 0;
  char printer[256] = {};
  if (mid == kVekPdfMakerMid) {
    dc = VekPort_ConverterPrinter("PS", printer) ? CreateICA("WINSPOOL", printer, nullptr, nullptr)
                                                 : CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  } else {
    DEVMODEA* devmode = nullptr;
    if (JobPropertyFile().empty() || !VekPrn_PptRead(JobPropertyFile().c_str(), &devmode)) return 0;
    if (VekPrn_PptPrinterName(devmode, printer) == 0 && printer[0])
      dc = CreateICA("WINSPOOL", printer, nullptr, devmode);
    std::free(devmode);
  }
  if (!dc) return 0;
  int x = 0, y = 0;
  const int rc = VekPrn_DevicePixelsPerMeter(dc, &x, &y);
  DeleteDC(dc);
  return rc == 0 && x > 0 ? double(x) : 0;
}

}  // namespace

int VekDrv_IsRipMid(long mid) { return VekDev_IsRipMachine(int(mid)); }

int VekDrv_PrintableArea(const VekDrvVariant& variant, long mid, const char* ppt_path, int orientation,
                         double margins[4]) {
  for (int i = 0; i < 4; ++i) margins[i] = 0;
  if (mid == kVekPdfMakerMid && variant.pdf_maker_zero_margins) return 1;
  if (!DevInf_VekMachine_IdCheck_PrintDriverUse(int(mid))) {
    int m[4] = {0, 0, 0, 0};
    VekPrn_MachineMargins(int(mid), orientation, &m[0], &m[1], &m[2], &m[3]);
    for (int i = 0; i < 4; ++i) margins[i] = m[i];
    return 1;
  }
  // A printer-driver machine places within what its printer can print: the
  // printer the job's property file names.
  if (!ppt_path || !*ppt_path) return 0;
  DEVMODEA* devmode = nullptr;
  if (!VekPrn_PptRead(ppt_path, &devmode)) {
    VekDrv_Trace("VekDrv_PrintableArea Mid=%ld: printer property file [%s] cannot be read; zero margins\n", mid,
                 ppt_path);
    return 0;
  }
  char printer[256] = {};
  const int named = VekPrn_PptPrinterName(devmode, printer);
  std::free(devmode);
  int left = 0, bottom = 0, right = 0, top = 0;
  if (named != 0 || !printer[0] || !VekPrn_WinPrinterMargins(printer, orientation, &left, &bottom, &right, &top)) {
    VekDrv_Trace("VekDrv_PrintableArea Mid=%ld: no margins of printer [%s] ([%s]); zero margins\n", mid, printer,
                 ppt_path);
    return 0;
  }
  margins[0] = left;
  margins[1] = bottom;
  margins[2] = right;
  margins[3] = top;
  return 1;
}

double VekDrv_DeviceResolution(const VekPrintCondition* sheet) {
  const long mid = sheet->machine_id;
  const int divisor = sheet->resolution_divisor;
  ResolutionCache& cache = Cache();
  if (cache.valid && cache.mid == mid && cache.divisor == divisor) return cache.ppm;
  // A printer-driver machine draws at its printer's resolution; one whose
  // printer cannot be asked falls back on its definition, as the others.
  double ppm = DevInf_VekMachine_IdCheck_PrintDriverUse(int(mid)) ? PrinterResolution(mid) : 0;
  VekDeviceDef def;
  if (ppm <= 0 && device_machine_read(int(mid), &def)) {
    const double pitch = VekDevDef_DotPitchMm(&def);
    // A definition without a dot pitch has no resolution: 0, never a
    // division by (nearly) zero.
    if (std::fabs(pitch) > 0.00001) {
      ppm = double(Math_RoundHalfAway(1000.0 / pitch));
      if (divisor >= 1 && divisor <= 10) ppm = double(Math_RoundHalfAway(ppm / divisor));
    }
  }
  cache = {true, mid, divisor, ppm};
  return ppm;
}

void VekDrv_ForgetDeviceResolution() { Cache().valid = false; }

void VekDrv_UsePropertyFile(const char* ppt_path) {
  JobPropertyFile() = ppt_path ? ppt_path : "";
  VekDrv_ForgetDeviceResolution();
}

int VekDrv_OutputProgram(const VekDrvVariant& variant, long mid, std::string* name) {
  name->clear();
  if (DevInf_VekMachine_IdCheck_PrintDriverUse(int(mid))) {
    *name = variant.printer_program;
    return 1;
  }
  int output_class = 0;
  VekDev_OutputClass(int(mid), &output_class);
  switch (output_class) {
    case 1: *name = "DRVVKPRN.EXE"; break;
    case 2: case 4: case 5: *name = "LIPSOUT3.EXE"; break;
    case 3: *name = mid == 8118 ? "DRVIMOUT.EXE" : "DRVGPOUT.EXE"; break;
    case 6: case 8: *name = "DRVIMOUT.EXE"; break;
    default: return 0;
  }
  return 1;
}
