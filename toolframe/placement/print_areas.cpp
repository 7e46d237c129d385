/*
 * Works out margins and printable areas in whole mm from two sources. For a named printer it
 * queries the platform's page caps and converts the unprintable pixel strips to mm. For a machine
 * it takes the output kind from a locked cache table, or else from the device definition's common
 * record, and applies fixed margin rules for each kind. The cache table and the pen/raster query
 * are process-wide state that callers can replace, and machine ids are keyed by their absolute
 * value. The print areas subtract these margins from the size that VekPrn_PaperSize gives.
 */
#include "toolframe/placement/print_areas.h"

#include <atomic>
#include <limits>
#include <map>
#include <mutex>

#include "base/devdef/device_def.h"
#include "maker/devinfo/devinfo.h"
#include "platform/print/page_caps.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

// Pixels to whole mm at the given resolution.
int PixelsToMm(int pixels, int dpi) {
  // dpi times 1/2.54 is dots per cm, so this gives cm times 10: 120 pixels at 600 dpi is 0.508 cm,
  // 5.08 mm, rounded to 5.
  double mm = pixels / (dpi * 0.39370078740157477) * 10;
  return static_cast<int>(Math_RoundHalfAway(mm));
}

void Put(int* out, int value) {
  if (out != nullptr) *out = value;
}

// Output kinds entered through VekPrn_SetMachineOutputKind, keyed by the definition id; the mutex
// guards every access.
struct OutputKindTable {
  std::mutex lock;
  std::map<int, int> kinds;
};

OutputKindTable& Kinds() {
  // A function-local static, built on first use.
  static OutputKindTable table;
  return table;
}

// Atomic, so installing a query while placements read it is well defined; nullptr selects the
// device information library.
std::atomic<VekPrnPenRastQuery> g_pen_rast{nullptr};

// Definitions are looked up by the absolute id; |INT_MIN| does not exist and
// no machine has that id, so it stays as it is.
int DefinitionId(int machine_id) {
  // For example, -7001 looks up 7001.
  if (machine_id < 0 && machine_id != std::numeric_limits<int>::min()) return -machine_id;
  return machine_id;
}

}  // namespace

int VekPrn_WinPrinterMargins(const char* printer_name, int orientation, int* left, int* bottom,
                             int* right, int* top) {
  if (printer_name == nullptr || printer_name[0] == '\0') return 0;
  PrnPageCaps caps;
  if (PrnCaps_Query(printer_name, orientation, &caps) != 0) return 0;
  // Checked here because PixelsToMm divides by these resolutions.
  if (caps.dpi_x <= 0 || caps.dpi_y <= 0) return 0;
  Put(left, PixelsToMm(caps.physical_offset_x, caps.dpi_x));
  Put(top, PixelsToMm(caps.physical_offset_y, caps.dpi_y));
  // The right strip is whatever lies beyond the left offset plus the printable width; the bottom
  // strip is worked out the same way along y.
  Put(right, PixelsToMm(caps.physical_width - caps.physical_offset_x - caps.printable_width,
                        caps.dpi_x));
  Put(bottom, PixelsToMm(caps.physical_height - caps.physical_offset_y - caps.printable_height,
                         caps.dpi_y));
  return 1;
}

int VekPrn_PrinterPrintArea(const char* printer_name, const VekPaperDesc* paper,
                            double* out_width, double* out_height) {
  if (printer_name == nullptr || printer_name[0] == '\0') return 0;
  double height = 0;
  double width = 0;
  VekPrn_PaperSize(paper, &height, &width);
  int orientation = width > height ? 2 : 1;
  int left = 0, bottom = 0, right = 0, top = 0;
  if (!VekPrn_WinPrinterMargins(printer_name, orientation, &left, &bottom, &right, &top)) {
    return 0;
  }
  // The margins are whole mm, so rounding only matters for a fractional paper: custom 210.4 wide
  // less 5 and 5 gives 200.
  if (out_width != nullptr) *out_width = static_cast<double>(Math_RoundHalfAway(width - left - right));
  if (out_height != nullptr) {
    *out_height = static_cast<double>(Math_RoundHalfAway(height - bottom - top));
  }
  return 1;
}

int VekPrn_MachineMargins(int machine_id, int orientation, int* m1, int* m2, int* m3, int* m4) {
  int kind = VekPrn_MachineOutputKind(machine_id);
  int a = 0, b = 0, c = 0, d = 0;
  if (kind == 4) {
    // Ids below 1 have their own values, and the orientation changes some of them.
    if (machine_id < 1) {
      a = 6, b = orientation == 1 ? 6 : 13, c = 5, d = 6;
    } else {
      a = 5, b = 6, c = 5, d = 6;
    }
  } else if (kind == 5) {
    if (machine_id < 1) {
      if (orientation == 1) {
        a = 6, b = 7, c = 6, d = 13;
      } else {
        a = 6, b = 13, c = 6, d = 7;
      }
    } else if (machine_id == 8042 || machine_id == 8043) {
      a = 5, b = 5, c = 14, d = 3;
    } else {
      a = 5, b = 6, c = 5, d = 6;
    }
  }
  Put(m1, a);
  Put(m2, b);
  Put(m3, c);
  Put(m4, d);
  return kind;
}

int VekPrn_MachinePrintArea(int machine_id, const VekPaperDesc* paper, double* out_height,
                            double* out_width) {
  double height = 0;
  double width = 0;
  int known = VekPrn_PaperSize(paper, &height, &width);
  // A square paper counts as orientation 2 here.
  int orientation = height > width ? 1 : 2;
  int m1 = 0, m2 = 0, m3 = 0, m4 = 0;
  VekPrn_MachineMargins(machine_id, orientation, &m1, &m2, &m3, &m4);
  if (out_height != nullptr) *out_height = height - (m3 + m4);
  if (out_width != nullptr) *out_width = width - (m1 + m2);
  // The paper's known flag is returned, not the output kind, so an undefined machine still gives
  // the bare paper size.
  return known;
}

int VekPrn_MachineOutputKind(int machine_id) {
  int key = DefinitionId(machine_id);
  OutputKindTable& table = Kinds();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.kinds.find(key);
    // The lock is released before the definition is read, so the file read does not block other
    // lookups.
    if (found != table.kinds.end()) return found->second;
  }
  VekDevCommon common;
  int status = -1;
  // status stays -1 unless the read sets it; any status other than 0 counts as no definition.
  device_common_read(key, &common, &status);
  if (status != 0) return -1;
  // Read results are not entered into the table, so each call without a table entry reads the
  // definition again.
  return common.output_kind;
}

void VekPrn_SetMachineOutputKind(int machine_id, int output_kind) {
  OutputKindTable& table = Kinds();
  std::lock_guard<std::mutex> guard(table.lock);
  table.kinds[DefinitionId(machine_id)] = output_kind;
}

void VekPrn_ClearMachineOutputKinds() {
  OutputKindTable& table = Kinds();
  std::lock_guard<std::mutex> guard(table.lock);
  table.kinds.clear();
}

void VekPrn_SetPenRastQuery(VekPrnPenRastQuery query) { g_pen_rast.store(query); }

int VekPrn_PenRast(int machine_id) {
  VekPrnPenRastQuery query = g_pen_rast.load();
  // An installed query answers for every machine, and the library is not asked.
  if (query != nullptr) return query(machine_id);
  return DevInf_VekMachine_IdCheckPenRast(machine_id);
}
