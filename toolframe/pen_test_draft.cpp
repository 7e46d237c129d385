// The pen-test drawing and its print sheet. The drawing is new and
// temporary, so it is written whole by the drawing library rather than
// element by element through the manager.
#include "toolframe/pen_test_draft.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "toolframe/dos_files.h"
#include "toolframe/temp_names.h"

namespace {

// Layout in drawing units: the header text sits at y 81, and each used pen takes the next row 8
// lower, with row text starting at x 10.
constexpr double kHeaderY = 81;
constexpr double kRowStep = 8;
constexpr double kTextX = 10;
constexpr double kTextHeight = 4;
constexpr double kCharWidth = kTextHeight / 2;  // one byte of a monospaced text
// Each pen line starts kLineGap past the header's estimated end and is kLineLength long.
constexpr double kLineGap = 10;
constexpr double kLineLength = 60;
constexpr int16_t kLayer = 1;
constexpr int kMaxPens = 10;

// The sheet's drawing path with `extension`, or a temporary name of the
// sheet's machine where that place will not do; false when there is no
// drawing.
// The machine id in a sheet record.
constexpr int kPenTestMachineField = 1694;

// The drawing path is the record's leading zero-terminated text, read up to kPenTestPathField
// bytes. The machine id is the int32 at byte 1694. out_path is emptied first, and the result is
// true only when TmpFile_DraftPath returns 1.
bool SiblingPath(const char* extension, const void* sheet_record, char* out_path) {
  if (out_path) out_path[0] = 0;
  if (!sheet_record || !out_path || !extension) return false;
  const char* field = static_cast<const char*>(sheet_record);
  std::string drawing(field, strnlen(field, kPenTestPathField));
  if (drawing.empty()) return false;
  int32_t machine_id = 0;
  std::memcpy(&machine_id, field + kPenTestMachineField, sizeof machine_id);
  return TmpFile_DraftPath(drawing.c_str(), extension, machine_id, out_path) == 1;
}

// Tests bit pen % 8 of byte pen / 8; for example, pen 10 is bit 2 of byte 1.
bool PenInUse(const VekPrintCondition* sheet, int pen) {
  return (sheet->pen_use_bits[pen / 8] >> (pen % 8)) & 1;
}

// Formats one row to the column widths of the mode's header, keeping only the colour's low 16
// bits. Mode 2 has pen, thickness and colour. Mode 4 adds the pen number, holder kind and holder
// pen. Other modes have holder kind and holder pen but no pen number.
std::string RowText(int mode, int pen, const VekPenAttrRow& r) {
  char text[96];
  const int colour = r.colour & 0xFFFF;
  if (mode == 2) {
    std::snprintf(text, sizeof text, "%6d%8d%7d", pen, r.thickness, colour);
  } else if (mode == 4) {
    std::snprintf(text, sizeof text, "%6d%5d%9d%13d%7d%7d", pen, r.pen_number, r.holder_kind, r.thickness,
                  colour, r.holder_pen);
  } else {
    std::snprintf(text, sizeof text, "%6d%14d%13d%7d%7d", pen, r.holder_kind, r.thickness, colour,
                  r.holder_pen);
  }
  return text;
}

// Collects records into a new drawing and tracks the bounding box (x1,y1)-(x2,y2) of every point
// written; the first point sets the box.
struct Builder {
  DrawDbDrawing d;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;

  void grow(double x, double y) {
    if (!any) {
      x1 = x2 = x;
      y1 = y2 = y;
      any = true;
    }
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  // The width is estimated at kCharWidth per byte, so a double-byte character counts twice, and
  // the box reaches the top of the text. Nothing is appended when the attribute handle is not
  // positive.
  bool text(int16_t pen, double x, double y, const std::string& s) {
    uint8_t height[24] = {};
    std::memcpy(height, &kTextHeight, sizeof kTextHeight);
    int16_t attr = DrawDb_RegisterAttr(&d, kAttrText, pen, 0, height);
    double end = x + kCharWidth * static_cast<double>(s.size());
    DrawDbRecordBuilder r(7, kLayer, 1, attr);
    r.F64(x).F64(y).F64(end).F64(y).F64(0).Text(s);
    grow(x, y);
    grow(end, y + kTextHeight);
    return attr > 0 && DrawDb_Append(&d, r.Bytes()) > 0;
  }
  bool line(int16_t pen, double xa, double ya, double xb, double yb) {
    int16_t attr = DrawDb_RegisterAttr(&d, kAttrLine, pen, 0, nullptr);
    DrawDbRecordBuilder r(2, kLayer, 1, attr);
    r.F64(xa).F64(ya).F64(xb).F64(yb);
    grow(xa, ya);
    grow(xb, yb);
    return attr > 0 && DrawDb_Append(&d, r.Bytes()) > 0;
  }
};

}  // namespace

// Mode 4 for model codes 61, 62, 81 and 82, mode 2 for device class 2, and mode 3 otherwise or for
// a null device.
int VekDb_PenTestMode(const VekDeviceDef* device) {
  if (!device) return 3;
  switch (VekDevDef_ModelCode(device)) {
    case 61: case 62: case 81: case 82: return 4;
    default: break;
  }
  return VekDevDef_DeviceClass(device) == 2 ? 2 : 3;
}

const char* VekDb_PenTestHeader(int mode) {
  switch (mode) {
    case 2: return "VEKﾍﾟﾝ    太さ     色  ";
    case 4: return "VEKﾍﾟﾝ ﾎﾙﾀﾞ   ﾎﾙﾀﾞ種         太さ     色   ｽﾄｯｶ";
    default: return "VEKﾍﾟﾝ        ﾎﾙﾀﾞ種         太さ     色   ｽﾄｯｶ";
  }
}

// Writes the header row, then one row text and one line for each of pens 1 to kMaxPens that is in
// use. Rows close up over unused pens, and pattern 2 adds the row number after each line. Any
// failed record returns 0, with out_path still holding the chosen path.
int VekDb_PenTestDraft(const char* extension, const void* sheet_record, const VekDeviceDef* device,
                       const VekPrintCondition* sheet, char* out_path, int pattern) {
  if (!sheet || !SiblingPath(extension, sheet_record, out_path)) return 0;
  const int mode = VekDb_PenTestMode(device);
  const std::string header = VekDb_PenTestHeader(mode);
  Builder b;
  DrawDb_InitNewDefaults(&b.d);
  DrawDb_DefineLayer(&b.d, kLayer, "", nullptr, 0);
  DrawDb_SetHeadItem(&b.d, 'A', "ＫＯＲベースＸ");
  bool ok = b.text(1, kTextX, kHeaderY, header);
  // Example: a 30-byte header gives line_x = 10 + 2 * 30 + 10 = 80.
  const double line_x = kTextX + kCharWidth * static_cast<double>(header.size()) + kLineGap;
  int row = 0;
  for (int pen = 1; pen <= kMaxPens && ok; ++pen) {
    if (!PenInUse(sheet, pen)) continue;
    ++row;
    // Row 1 is at y 73 and row 2 at y 65, whichever pens they belong to.
    const double y = kHeaderY - kRowStep * row;
    ok = b.text(static_cast<int16_t>(pen), kTextX, y, RowText(mode, pen, *VekPrn_PenRow(sheet, pen))) &&
         b.line(static_cast<int16_t>(pen), line_x, y + kTextHeight / 2, line_x + kLineLength, y + kTextHeight / 2);
    if (ok && pattern == 2)
      ok = b.text(static_cast<int16_t>(pen), line_x + kLineLength + kLineGap / 2, y, std::to_string(row));
  }
  if (!ok) return 0;
  // The frame and header rectangle B both take the box of everything written.
  DrawDb_SetFrame(&b.d, b.x1, b.y1, b.x2, b.y2);
  const double rect[4] = {b.x1, b.y1, b.x2, b.y2};
  std::memcpy(b.d.items.rect_b, rect, sizeof rect);
  std::string error;
  // On a failed save the error is printed, out_path is emptied and 0 is returned.
  if (!DrawDb_Save(out_path, b.d, &error)) {
    std::printf("VekDb_PenTestDraft Error [%s] %s\n", out_path, error.c_str());
    out_path[0] = 0;
    return 0;
  }
  return 1;
}

// Sets the sheet to a one-to-one placement: scale selection -1, zero offsets and angle, unit
// scales, no mirror and the identity transform, committed after the transform is set. The pen
// table then maps pens 1 to 10 each to itself, and the layer-pen table is cleared. The device is
// not used.
int VekPrn_PenTestPrintSheet(const char* extension, const void* sheet_record, const VekDeviceDef*,
                             VekPrintCondition* sheet, char* out_path) {
  if (!sheet || !SiblingPath(extension, sheet_record, out_path)) return 0;
  static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  sheet->scale_selection = -1;
  sheet->placement_state = 1;
  sheet->x_offset = sheet->y_offset = sheet->angle = 0;
  sheet->x_scale = sheet->y_scale = 1;
  sheet->mirror = 0;
  VekPrn_SetTransform(sheet, kIdentity);
  VekPrn_CommitPlacement(sheet);
  VekPrnBlockPens& pens = sheet->block.body.pens;
  pens.pen_table_count = kMaxPens;
  for (int n = 1; n <= kMaxPens; ++n) pens.pen_table[n - 1] = {static_cast<int16_t>(n), static_cast<int16_t>(n)};
  pens.layer_pen_count = 0;
  return 1;
}
