/*
 * Reads a drawing's frame rectangle through the drawing database reader and works out the box it
 * covers on paper. VekPrn_CalcFrameOnPaper first calls VekDb_ReadFrame, keeps only the frame's
 * extent (its own corner position is dropped) and scales that extent by the sheet's scales. It
 * then passes the scaled size to Math_RotatedBox and moves the resulting box by the sheet's
 * offsets.
 */
#include "spooler/printers/frame_on_paper.h"

#include <algorithm>

#include "drawlib/drawing_file_check.h"
#include "maker/drawdb/reader.h"
#include "toolframe/geometry/plane.h"

int VekDb_ReadFrame(const char* path, double* x_min, double* y_min, double* x_max, double* y_max) {
  // The drawing-file check runs before the database is set up, so a file that is not a drawing
  // never reaches ODB_OPEN_forREAD.
  if (!path || !*path || !VekDb_IsDrawingFile(path, 0)) return 0;
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  // Once ODBX_DLL_INIT has run, every exit must go through ODBX_DLL_FIN, including this failed
  // open.
  if (ODB_OPEN_forREAD(&dbcb, path) != 0) {
    ODBX_DLL_FIN(&dbcb);
    return 0;
  }
  double frame[4] = {};
  OGET_PFRAME(&dbcb, &frame[0], &frame[1], &frame[2], &frame[3]);
  // The file is closed before the library is finished, which is the reverse of the set-up order.
  ODB_CLOSE(&dbcb);
  ODBX_DLL_FIN(&dbcb);
  if (x_min) *x_min = frame[0];
  if (y_min) *y_min = frame[1];
  if (x_max) *x_max = frame[2];
  if (y_max) *y_max = frame[3];
  return 1;
}

void Math_RotatedBox(double width, double height, double angle, double* min_x, double* min_y, double* max_x,
                     double* max_y) {
  double xs[4] = {0, width, 0, width}, ys[4] = {0, 0, height, height};
  // Corner 0 is the origin and stays put under the turn, so only corners 1 to 3 are rotated.
  // Example: width 10, height 5, a quarter turn: (10,0) becomes (0,10), (0,5) becomes (-5,0) and
  // (10,5) becomes (-5,10), giving the box x -5..0, y 0..10.
  for (int i = 1; i < 4; ++i) Math_RotateVector(&xs[i], &ys[i], angle, 1);
  if (min_x) *min_x = *std::min_element(xs, xs + 4);
  if (min_y) *min_y = *std::min_element(ys, ys + 4);
  if (max_x) *max_x = *std::max_element(xs, xs + 4);
  if (max_y) *max_y = *std::max_element(ys, ys + 4);
}

int VekPrn_CalcFrameOnPaper(const char* path, const VekPrintCondition* sheet, double* x0, double* y0, double* x1,
                            double* y1) {
  if (!path || !sheet) return 0;
  double fx0, fy0, fx1, fy1;
  if (!VekDb_ReadFrame(path, &fx0, &fy0, &fx1, &fy1)) return 0;
  // Example: a frame 0..200 by 0..100 with both scales 0.5 gives a box of 100 by 50 before it is
  // turned.
  const double width = (fx1 - fx0) * sheet->x_scale, height = (fy1 - fy0) * sheet->y_scale;
  double bx0, by0, bx1, by1;
  Math_RotatedBox(width, height, sheet->angle, &bx0, &by0, &bx1, &by1);
  const double dx = sheet->x_offset, dy = sheet->y_offset;
  if (x0) *x0 = bx0 + dx;
  if (y0) *y0 = by0 + dy;
  if (x1) *x1 = bx1 + dx;
  if (y1) *y1 = by1 + dy;
  return 1;
}
