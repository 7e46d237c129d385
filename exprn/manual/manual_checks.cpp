/*
 * Checks for manual drawing that each device point an order would reach lies within the paper
 * width and height of the device definition. The composite checks test their points in a fixed
 * order with short-circuit &&, so only the first point outside shows its box.
 */
#include "exprn/manual/manual_checks.h"

#include <cmath>

#include "base/devdef/device_def.h"
#include "toolframe/msg_box.h"

int Manual_CheckPoint(HWND dialog, const VekDeviceDef* def, double x, double y) {
  double w = VekDevDef_PaperWidthMm(def);
  double h = VekDevDef_PaperHeightMm(def);
  // Written so that a point that is not a number fails as well.
  if (x >= 0 && x <= w && y >= 0 && y <= h) return 1;
  Msg_PrintError(dialog, "装置有効作画範囲を越えています");
  return 0;
}

int Manual_CheckLine(HWND dialog, const VekDeviceDef* def, double x1, double y1, double x2, double y2) {
  return Manual_CheckPoint(dialog, def, x1, y1) && Manual_CheckPoint(dialog, def, x2, y2);
}

int Manual_CheckTextBox(HWND dialog, const VekDeviceDef* def, double angle, double height, double x1,
                        double y1, double x2, double y2) {
  // The height is offset at right angles to the baseline; for angle 0, a is pi/2, so u is 0 and v
  // is the height, which puts the top edge straight above the baseline.
  double a = angle + M_PI / 2;
  double u = std::cos(a) * height, v = std::sin(a) * height;
  return Manual_CheckPoint(dialog, def, x1, y1) && Manual_CheckPoint(dialog, def, x2, y2) &&
         Manual_CheckPoint(dialog, def, x1 + u, y1 + v) && Manual_CheckPoint(dialog, def, x2 + u, y2 + v);
}

int Manual_CheckMark(HWND dialog, const VekDeviceDef* def, double x, double y, int kind, double size) {
  if (kind == 1) return Manual_CheckPoint(dialog, def, x, y);
  // For a kind other than 1 with size 4 at (10,10), the points checked are (12,10), (10,12),
  // (8,10) and (10,8).
  double s = size / 2;
  return Manual_CheckPoint(dialog, def, x + s, y) && Manual_CheckPoint(dialog, def, x, y + s) &&
         Manual_CheckPoint(dialog, def, x - s, y) && Manual_CheckPoint(dialog, def, x, y - s);
}
