#include "raster/vekrast/job_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/devdef/device_def.h"
#include "maker/drawdb/reader.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/printsheet/fixed_text.h"
#include "toolframe/printsheet/sheet_path.h"
#include "toolframe/printsheet/sheet_versions.h"

namespace {

// Record byte 1605: the output form of the RIP machines (1 and 4 plain,
// 3 CMYK, else RGB).
constexpr size_t kOutputFormOffset = 1605 - offsetof(VekSheetRecord, print);
constexpr int16_t kIsoHolder = 20, kIsoQuarterMillimetre = 3;

}  // namespace

bool VekRast_MakeRecord(const VekRastJobOptions& options, VekSheetRecord* record, std::string* error) {
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  std::string path, why;
  if (!VekSheet_DrawingPathFor(options.drawing.c_str(), &path, &why)) {
    *error = "the drawing " + Kernel_UserPath(options.drawing.c_str()) + ": " + why;
    return false;
  }
  const char* full = path.c_str();
  const std::string file_name = Path_FileName(path);
  if (!device_machine_read(options.machine_id, &record->device)) {
    *error = "machine " + std::to_string(options.machine_id) + " is not defined in the suite root";
    return false;
  }
  DBCB dbcb{};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const bool framed = ODB_OPEN_forREAD(&dbcb, full) == 0 && OGET_PFRAME(&dbcb, &x1, &y1, &x2, &y2) == 0;
  ODB_CLOSE(&dbcb);
  const double width = x2 - x1, height = y2 - y1;
  if (!framed || !(width > 0) || !(height > 0)) {
    *error = "not a drawing with a frame: " + Kernel_UserPath(options.drawing.c_str());
    return false;
  }
  VekSheet_SetDrawingPath(record, full);
  char name[sizeof record->sheet_name] = {};
  FixedText_Put(name, sizeof name, file_name.c_str());
  VekSheet_SetSheetName(record, name);
  record->drawing_width = width;
  record->drawing_height = height;

  VekPrintCondition& sheet = record->print;
  VekPrn_SheetDefaults(kVekSheetDrawing, &sheet);
  sheet.machine_id = options.machine_id;
  sheet.block.second_machine_id = options.machine_id;
  FixedText_Put(sheet.name, sizeof sheet.name, file_name.c_str());
  sheet.copies = 1;
  sheet.print_items = 0x01 | 0x04;  // vectors and images
  sheet.pen_use_bits[0] = sheet.pen_use_bits[1] = 0xFF;
  // Pens 1..10 of 0.25 mm (ISO holder, code 3) in pallet colours 1..10: a
  // line of a pixel would be lost when the raster is scaled down.
  for (int pen = 1; pen <= 10; ++pen) {
    VekPenAttrRow& row = sheet.block.body.pens.rows[pen - 1];
    row.pen_number = static_cast<int16_t>(pen);
    row.holder_kind = kIsoHolder;
    row.thickness = kIsoQuarterMillimetre;
    row.colour = pen;
    row.holder_pen = static_cast<int16_t>(pen);
  }
  for (uint8_t& bits : sheet.group_pen_use_bits) bits = 0xFF;
  sheet.extent_x = width;
  sheet.extent_y = height;
  // A0 landscape: every sample fits at any quarter turn.
  sheet.paper.paper_kind = kVekPaperKindA;
  sheet.paper.size.series.orientation = 2;
  sheet.paper.size.series.number = 0;

  // The fixed placement: the frame scaled and turned about the origin, then
  // moved so that its box starts at the margin. The scale selection 0 keeps
  // it when the controller lays the sheet out again.
  const double angle = std::remainder(options.rotate_deg, 360.0) * M_PI / 180.0;
  const double s = options.scale, c = std::cos(angle), n = std::sin(angle);
  double min_x = 0, min_y = 0;
  const std::pair<double, double> corners[] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
  for (const auto& [px, py] : corners) {
    min_x = std::min(min_x, s * (px * c - py * n));
    min_y = std::min(min_y, s * (px * n + py * c));
  }
  // Exact quarter turns keep their cosines and sines exact.
  auto snap = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
  min_x = snap(min_x), min_y = snap(min_y);
  sheet.scale_selection = 0;
  sheet.placement_state = 1;
  sheet.x_offset = kVekRastPaperMargin - min_x;
  sheet.y_offset = kVekRastPaperMargin - min_y;
  sheet.angle = angle < 0 ? angle + 2 * M_PI : angle;
  sheet.x_scale = s;
  sheet.y_scale = s;
  Mtx m;
  Mtx_Identity(&m);
  Mtx_Compose(&m, sheet.x_offset, sheet.y_offset, sheet.angle, s, s);
  VekPrn_SetTransform(&sheet, m.m);
  VekPrn_CommitPlacement(&sheet);

  if (options.form >= 0) reinterpret_cast<uint8_t*>(&sheet)[kOutputFormOffset] = static_cast<uint8_t>(options.form);
  if (options.gamma > 0)
    for (VekSheetImageSlot& slot : sheet.image_slots) slot.gamma = static_cast<float>(options.gamma);
  return true;
}
