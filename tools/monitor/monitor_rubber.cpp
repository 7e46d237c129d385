// The marker overlay: a rubber band over the view whose fixed points the
// tools give in drawing units.
#include "tools/monitor/monitor_object.h"

int Mon_RubberBegin(HMONITORVIEW mon, int kind) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (m->marker) return -2;
  m->marker = Rubber_Create(Mon_Dc(m), kind);
  return m->marker ? 0 : -3;
}

int Mon_RubberAddPoint(HMONITORVIEW mon, double x, double y) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (!m->marker) return -2;
  Mon_Dc(m);
  int px = 0, py = 0;
  Mon_WorldToClient(m, x, y, &px, &py);
  return Rubber_AddPoint(m->marker, POINT{px, py}) == 0 ? 0 : -3;
}

int Mon_RubberRemoveLast(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (!m->marker) return -2;
  Mon_Dc(m);
  Rubber_RemoveLast(m->marker);
  return 0;
}

int Mon_RubberEnd(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (!m->marker) return -2;
  Mon_Dc(m);
  Rubber_End(m->marker);
  m->marker = nullptr;
  // The fixed edges a band leaves behind go with the repaint.
  Mon_Repaint(m);
  return 0;
}

int Mon_RubberActive(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  return m->marker ? 1 : 0;
}
