/*
 * Computes where and at what scale a drawing lands on the paper. VekPrn_LayoutCalc checks the
 * output class, copies the sheet, and lets VekPrn_ScaleSetup turn the scale selection into either
 * a fixed scale (state 1, transform composed at once) or the automatic placement (state 2, margins
 * set). For state 2, PlaceAutomatically measures the paper area and subtracts the margins and the
 * binding margin. It then fits the drawing, turning it a quarter turn when its long side lies
 * across the area's, writes offsets, angle and scales, composes the transform and commits. Only a
 * run without refusal copies the working sheet back over the caller's.
 */
#include "toolframe/placement/layout.h"

#include <cmath>

#include "toolframe/geometry/fit_area.h"
#include "toolframe/geometry/geom_codes.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/placement/print_areas.h"
#include "toolframe/placement/prn_trace.h"

namespace {

// A quarter turn and three quarter turns in radians, the two angles a rotated placement can take.
constexpr double kAngleQuarter = 1.5707963267948966;
constexpr double kAngleThreeQuarters = 4.71238898038469;

bool HasPrinter(const char* printer_name) {
  return printer_name != nullptr && printer_name[0] != '\0';
}

const char* PrinterText(const char* printer_name) {
  return printer_name == nullptr ? "" : printer_name;
}

// A size counts only when it is finite and above kGeomTol; NaN and negative sizes fail.
bool Usable(double size) { return std::isfinite(size) && size > kGeomTol; }

// Composes the working values into the transform at 605; a transform that
// cannot be composed (values not finite) stays as it was.
int ComposeWorking(VekPrintCondition* sheet) {
  Mtx m;
  // Starts from the transform already stored in the sheet, so Mtx_Compose works on top of it.
  VekPrn_GetTransform(sheet, m.m);
  double x = sheet->x_offset, y = sheet->y_offset, angle = sheet->angle;
  double sx = sheet->x_scale, sy = sheet->y_scale;
  int code = Mtx_Compose(&m, x, y, angle, sx, sy);
  // The matrix is written back only when the code is 0; callers compare the returned code with 0.
  if (code == 0) VekPrn_SetTransform(sheet, m.m);
  return code;
}

void SetFixedScale(VekPrintCondition* sheet, double scale) {
  sheet->x_offset = 0;
  sheet->y_offset = 0;
  sheet->angle = 0;
  sheet->x_scale = scale;
  sheet->y_scale = scale;
  // State 1 marks the fixed scale: VekPrn_ScaleSetup composes the transform for it, and
  // VekPrn_LayoutCalc skips the automatic placement.
  sheet->placement_state = 1;
}

// Margins of the automatic placement.
void SetAutomaticMargins(VekPrintCondition* sheet, const char* printer_name) {
  int machine_id = sheet->machine_id;
  // A sheet asking for no margin, or a machine answering 1 to the pen/raster question, gets 0 on
  // both axes, and the printer is never asked.
  if (sheet->no_margin != 0 || VekPrn_PenRast(machine_id) == 1) {
    sheet->margin_y = 0;
    sheet->margin_x = 0;
    return;
  }
  if (HasPrinter(printer_name)) {
    double height = 0, width = 0;
    VekPrn_PaperSize(&sheet->paper, &height, &width);
    // The printer is asked in the paper's own orientation; equal sides count as portrait.
    int orientation = width > height ? 2 : 1;
    int left = 0, bottom = 0, right = 0, top = 0;
    if (VekPrn_WinPrinterMargins(printer_name, orientation, &left, &bottom, &right, &top)) {
      // Each margin is the mean of the two opposite strips: top 5 and bottom 13 give 9 mm, which
      // the fit later takes from both sides.
      sheet->margin_y = (top + bottom) / 2.0;
      sheet->margin_x = (left + right) / 2.0;
      return;
    }
    // Without the printer's values the placement would use whatever the
    // sheet held; place as if there were no printer instead.
    VekPrn_Trace("VEKPRINT.LIB ﾌﾟﾘﾝﾀ余白取得不可 PrnName[%s] 既定余白で配置\n", printer_name);
  }
  sheet->margin_y = kVekPrnDefaultMarginMm;
  sheet->margin_x = kVekPrnDefaultMarginMm;
}

// The paper area of the automatic placement (width x along x, y along y).
void PaperArea(const VekPrintCondition* sheet, int use_printable_area, const char* printer_name,
               double* x, double* y) {
  if (!use_printable_area) {
    // VekPrn_PaperSize writes height first, so y receives the height and x the width.
    VekPrn_PaperSize(&sheet->paper, y, x);
    return;
  }
  if (HasPrinter(printer_name)) {
    // On success the printer's printable area is the area; otherwise it falls through to the
    // machine's.
    if (VekPrn_PrinterPrintArea(printer_name, &sheet->paper, x, y)) return;
    VekPrn_Trace("VEKPRINT.LIB ﾌﾟﾘﾝﾀ印刷領域取得不可 PrnName[%s] 機種の印刷領域で配置\n",
                 printer_name);
  }
  // Also reached with use_printable_area and no printer; like VekPrn_PaperSize, it writes the
  // height first.
  VekPrn_MachinePrintArea(sheet->machine_id, &sheet->paper, y, x);
}

// The automatic placement on a working copy; 1 or a refusal code.
int PlaceAutomatically(VekPrintCondition* sheet, int use_printable_area,
                       const char* printer_name) {
  double w = sheet->extent_x;
  double h = sheet->extent_y;
  if (!Usable(w) || !Usable(h)) {
    VekPrn_Trace("VEKPRINT.LIB 配置不可 図面サイズ W[%g] H[%g]\n", w, h);
    return kVekPrnLayoutBadDrawing;
  }

  double area_x = 0, area_y = 0;
  PaperArea(sheet, use_printable_area, printer_name, &area_x, &area_y);
  // Alignment 1 keeps place 1; every other alignment passes place 5 to VekPrn_FitInArea.
  int place = sheet->alignment == 1 ? 1 : 5;
  // Roll paper narrower than the drawing's longer side is widened to kVekPrnRollWidthMm, and place
  // 5 becomes 4.
  if (sheet->paper.feed_kind == kVekFeedKindRoll && area_x < std::fmax(w, h)) {
    area_x = kVekPrnRollWidthMm;
    if (place == 5) place = 4;
  }

  double ox = sheet->margin_x;
  double oy = sheet->margin_y;
  // Margins come off both sides: 420 x 297 paper with 15 mm margins leaves 390 x 267.
  double usable_w = area_x - 2 * sheet->margin_x;
  double usable_h = area_y - 2 * sheet->margin_y;
  double binding = sheet->binding_margin_mm;
  // Binding side 1 puts the binding along x, moving the origin and narrowing the width; any other
  // side only shortens the height and leaves the origin.
  if (sheet->binding_side == 1) {
    ox += binding;
    usable_w -= binding;
  } else {
    usable_h -= binding;
  }
  if (!Usable(usable_w) || !Usable(usable_h) || !std::isfinite(ox) || !std::isfinite(oy)) {
    VekPrn_Trace("VEKPRINT.LIB 配置不可 用紙領域 X[%g] Y[%g] 使用可能 [%g]x[%g]\n", area_x,
                 area_y, usable_w, usable_h);
    return kVekPrnLayoutBadArea;
  }

  int shrink = sheet->shrink == 2;
  int enlarge = sheet->enlarge == 2;
  // Rotates when the area and the drawing have their long sides on different axes, e.g. a 300 x
  // 100 drawing in a 267 x 390 area; equal sides never rotate.
  bool rotate = (usable_w < usable_h && w > h) || (usable_h < usable_w && h > w);
  double fx = 0, fy = 0, fw = 0, fh = 0;
  if (!rotate) {
    VekPrn_FitInArea(ox, oy, usable_w, usable_h, w, h, place, shrink, enlarge, &fx, &fy, &fw, &fh);
    sheet->x_offset = fx;
    sheet->y_offset = fy;
    sheet->angle = 0;
    sheet->x_scale = fw / w;
    sheet->y_scale = fh / h;
  } else {
    // The rotated fit passes h x w, so the box fw x fh is the outline of the turned drawing.
    VekPrn_FitInArea(ox, oy, usable_w, usable_h, h, w, place, shrink, enlarge, &fx, &fy, &fw, &fh);
    // A taller drawing turns three quarters, with its origin at the box's upper corner (fy + fh);
    // a wider one turns a quarter, with its origin at fx + fw.
    if (w <= h) {
      sheet->angle = kAngleThreeQuarters;
      sheet->x_offset = fx;
      sheet->y_offset = fy + fh;
    } else {
      sheet->angle = kAngleQuarter;
      sheet->x_offset = fx + fw;
      sheet->y_offset = fy;
    }
    // The scales divide the box by the swapped sides: box width over drawing height, box height
    // over drawing width.
    sheet->x_scale = fw / h;
    sheet->y_scale = fh / w;
  }
  double xs = sheet->x_scale, ys = sheet->y_scale;
  double xo = sheet->x_offset, yo = sheet->y_offset;
  // Every value is checked, and the transform composed, before anything is committed; a refusal
  // here leaves only the working copy changed.
  if (!Usable(xs) || !Usable(ys) || !std::isfinite(xo) || !std::isfinite(yo) ||
      ComposeWorking(sheet) != 0) {
    VekPrn_Trace("VEKPRINT.LIB 配置不可 倍率 [%g] [%g]\n", xs, ys);
    return kVekPrnLayoutBadResult;
  }
  VekPrn_CommitPlacement(sheet);
  return 1;
}

}  // namespace

int VekPrn_ScaleSetup(VekPrintCondition* sheet, const char* printer_name) {
  if (sheet == nullptr) return kVekPrnLayoutNoSheet;
  int selection = sheet->scale_selection;
  VekPrn_Trace("VEKPRINT.LIB ﾏﾄﾘｯｸｽ計算 ScaleID[%d] PrnName[%s]\n", selection,
               PrinterText(printer_name));
  // -3 and -2 differ only in enlarge: both allow shrinking (2), and only -3 also allows enlarging.
  if (selection == -3 || selection == -2) {
    sheet->placement_state = 2;
    sheet->alignment = 2;
    sheet->enlarge = selection == -3 ? 2 : 1;
    sheet->shrink = 2;
    SetAutomaticMargins(sheet, printer_name);
  } else if (selection == -1) {
    SetFixedScale(sheet, 1.0);
  } else if (selection > 0) {
    // n percent as a factor, e.g. 150 gives 1.5 on both axes.
    SetFixedScale(sheet, selection * 0.01);
  }
  // Also composes for selection 0 or another value when the sheet already held state 1.
  if (sheet->placement_state == 1) ComposeWorking(sheet);
  // Returns 0 from every branch after the null check; a transform that could not be composed is
  // not reported.
  return 0;
}

int VekPrn_LayoutCalc(VekPrintCondition* sheet, int use_printable_area, const char* printer_name) {
  if (sheet == nullptr) return kVekPrnLayoutNoSheet;
  int output_class = VekPrn_OutputClass(sheet->output_code);
  // Any class but 1 is returned before the sheet is copied or touched.
  if (output_class != 1) return output_class;

  // Work on a copy: a refused placement leaves the caller's sheet as it was.
  VekPrintCondition work = *sheet;
  VekPrn_ScaleSetup(&work, printer_name);
  // State 2 comes from selection -3 or -2, or from a sheet already in state 2 under another
  // selection.
  if (work.placement_state == 2) {
    int code = PlaceAutomatically(&work, use_printable_area, printer_name);
    // The refusal codes are negative; returning here skips the copy back, so the caller's sheet
    // stays unchanged.
    if (code < 0) return code;
  }
  *sheet = work;
  return output_class;
}

// Full paper, no printer: the margins are 0 or the 15 mm default, and the area is the whole paper.
int VekPrn_Layout(VekPrintCondition* sheet) { return VekPrn_LayoutCalc(sheet, 0, nullptr); }
