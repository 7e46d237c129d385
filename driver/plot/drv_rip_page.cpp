#include "driver/plot/drv_rip_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/devdef/device_def.h"
#include "driver/plot/drv_trace.h"
#include "platform/user/msgbox.h"
#include "spooler/printers/frame_on_paper.h"
#include "spooler/printers/port_binding.h"
#include "spooler/printers/std_papers.h"
#include "spooler/vek_str.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/placement/layout.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

constexpr long kCoatedPaper = 9;  // the material the RIP falls back to

// Extent (x, y) of the sheet's frame as placed on its paper; false when the
// print sheet or the drawing's frame cannot be read.
bool PlacedFrameExtent(const VekDrvSheetEntry& entry, double* x, double* y) {
  VekPrintCondition sheet{};
  if (!VekPrn_QueryPrintingSheet(entry.sheet, &sheet)) return false;
  VekPrn_Layout(&sheet);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!VekPrn_CalcFrameOnPaper(entry.drawing, &sheet, &x0, &y0, &x1, &y1)) return false;
  // A damaged sheet can hold scales that are no numbers; such a frame lands
  // nowhere rather than making the page of the whole job.
  if (!std::isfinite(x0 + y0 + x1 + y1)) return false;
  *x = x1 - x0;
  *y = y1 - y0;
  return true;
}

}  // namespace

int VekDrv_RipPageSize(const VekDrvSheetEntry* entries, size_t count, double extra_length, long* paper_x,
                       long* paper_y) {
  double largest_x = 0, largest_y = 0;
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    if (!PlacedFrameExtent(entries[i], &x, &y)) continue;
    largest_x = any ? std::max(largest_x, x) : x;
    largest_y = any ? std::max(largest_y, y) : y;
    any = true;
  }
  if (!any) return 0;
  long x = long(Math_RoundHalfAway(largest_x)) + 20;
  const long y = long(Math_RoundHalfAway(largest_y)) + 20;
  if (std::fabs(extra_length) > 0.00001) x = long(double(x) + extra_length + 1);
  *paper_x = x;
  *paper_y = y;
  return 1;
}

void VekDrv_RipPort(long mid, char* port, size_t size) {
  if (size) port[0] = '\0';
  char name[256] = {};
  if (mid == 8651 || mid == 8653) {
    const int rc = VekPort_PortName(int(mid), name);
    if (rc != 0) {
      VekDrv_Trace("VekDrv_RipPort Mid=%ld: no port (%d)\n", mid, rc);
      return;
    }
  } else if (mid >= 8655 && mid <= 8667) {
    char printer[256] = {};
    const int rc = VekPort_FindPrinterForDevice(int(mid), printer, 0);
    if (rc != 0 || !printer[0]) {
      VekDrv_Trace("VekDrv_RipPort Mid=%ld: no printer (%d)\n", mid, rc);
      return;
    }
    if (std::snprintf(name, sizeof name, "PRINTER:%s", printer) >= int(sizeof name)) name[0] = '\0';
  } else {
    return;
  }
  // A cut port would name another port or printer: none rather than that.
  if (std::strlen(name) >= size || !name[0]) {
    VekDrv_Trace("VekDrv_RipPort Mid=%ld: port name too long\n", mid);
    return;
  }
  std::memcpy(port, name, std::strlen(name) + 1);
}

int VekDrv_RipMaterialCheck(long mid, long paper_code, long number, char* material_code, size_t size) {
  VekDeviceDef def;
  if (!device_machine_read(int(mid), &def)) return 0;
  if (paper_code >= 1 && paper_code <= 54 && VekDevDef_HasMaterial(&def, int(paper_code))) return 0;
  char name[kVekPrnMaterialNameSize] = {};
  VekPrn_PaperMaterialName(int(paper_code), name);
  VekStr_Trim(name);
  char text[400];
  std::snprintf(text, sizeof text,
                "ＲＩＰエンジン出力で使用できない用紙材質[%s]が選択されています。出力モードを強制的に[コート紙]に変更し、"
                "印刷を続行します。",
                name);
  MessageBoxA(0, text, "ＲＩＰ印刷エンジン", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
  std::snprintf(material_code, size, "%ld-%ld-%ld", mid, kCoatedPaper, number);
  return 1;
}
