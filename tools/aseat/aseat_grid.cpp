// The grid on the monitor: column and row lines, the parts' elements found
// at their centres, the list of parts and the highlight of the selected.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/msg_box.h"
#include "tools/aseat/aseat_dialog.h"
#include "tools/aseat/aseat_state.h"
#include "tools/aseat/size_rules.h"
#include "tools/dbops/hilite_batch.h"
#include "tools/division/div_mon.h"
#include "tools/monitor/wnd_mon.h"

namespace {

void Highlight(AutoDivState* s) {
  DBCB* mon = ADiv_Monitor(s);
  if (!mon || !s->hilite) return;
  for (int i = 0; i < s->nx * s->ny && i < kADivMaxParts; ++i) {
    if (s->parts[i] == -1 || s->parts[i] == 0) continue;
    Mon_HiliteBegin(mon, (s->selection >> i) & 1u ? 1 : 0);
    Mon_HiliteAdd(mon, s->parts[i]);
    Mon_HiliteEnd(mon);
  }
  WndMon_Redraw();
}

void DrawGrid(AutoDivState* s, double x, double y) {
  DBCB* mon = ADiv_Monitor(s);
  if (x != s->drawn_x) {
    // From the previous count down: its first step lies one past the last
    // line, which the module ignores.
    for (int k = s->prev_nx; k >= 1; --k) DivMon_DeleteLine(mon, &s->table, k);
    s->table.count = 0;
    for (int k = 1; k < s->nx; ++k) {
      s->table.count = static_cast<uint16_t>(k);
      DivTable_Line(&s->table, k)->x = k * x;
      DivMon_DrawLine(mon, &s->table, k);
    }
  }
  if (y != s->drawn_y) {
    for (int k = s->prev_ny; k >= 1; --k) DivMon_DeleteRowLine(mon, &s->table, k);
    for (int k = 1; k < s->ny; ++k) {
      int32_t element = -1;
      DivMon_DrawRowLine(mon, &s->table, k, k * y, &element);
    }
  }
  s->drawn_x = x;
  s->drawn_y = y;
}

// Each part's element is its label: the figure the search at the part's
// centre is meant to find. This manager's search goes by extents, and a
// text's extent is its base line, which lies half a label height below the
// centre: the division-line module names the label of every part instead.
void FindParts(AutoDivState* s) {
  for (int32_t& e : s->parts) e = -1;
  for (int row = 0; row < s->ny; ++row)
    for (int column = 0; column < s->nx; ++column) s->parts[row * s->nx + column] = DivMon_LabelElement(row, column);
  WndMon_Redraw();
}

void FillList(HWND dialog, AutoDivState* s) {
  s->hilite = false;
  SendDlgItemMessageA(dialog, kADivIdParts, LB_RESETCONTENT, 0, 0);
  for (int row = 1; row <= s->ny; ++row) {
    for (int column = 1; column <= s->nx; ++column) {
      char text[32];
      std::snprintf(text, sizeof text, " %d - %d ", row, column);
      const LRESULT at = SendDlgItemMessageA(dialog, kADivIdParts, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      SendDlgItemMessageA(dialog, kADivIdParts, LB_SETSEL, TRUE, at);
    }
  }
  const int listed = static_cast<int>(SendDlgItemMessageA(dialog, kADivIdParts, LB_GETCOUNT, 0, 0));
  if (listed != s->nx * s->ny) {
    char text[128];
    std::snprintf(text, sizeof text, "ﾘｽﾄに表示すべき数(%d)と登録された数(%d)が違います", s->nx * s->ny, listed);
    Msg_PrintError(dialog, text);
  }
  s->hilite = true;
}

}  // namespace

int ADiv_PartAt(AutoDivState* s, double x, double y, double aperture) {
  DBCB* mon = ADiv_Monitor(s);
  if (!mon) return -1;
  // What the search under the aperture finds first of the parts' elements.
  for (int32_t e = DB_SEARCH_AREA(mon, x, y, aperture); e != -1; e = DB_SEARCH_NEXT(mon))
    for (int i = 0; e != 0 && i < s->nx * s->ny; ++i)
      if (s->parts[i] == e) return i;
  // Else the label whose text box (base line to one label height above it)
  // holds the point within the aperture.
  for (int i = 0; i < s->nx * s->ny; ++i) {
    uint8_t head[kDbHeadSize];
    if (s->parts[i] <= 0 || DB_SEEK(mon, s->parts[i]) || DB_HEAD(mon, head, nullptr)) continue;
    double size = 0, x1 = 0, y1 = 0, x2 = 0;
    std::memcpy(&size, head + 10, 8);
    std::memcpy(&x1, head + 18, 8);
    std::memcpy(&y1, head + 26, 8);
    std::memcpy(&x2, head + 34, 8);
    if (x >= std::min(x1, x2) - aperture && x <= std::max(x1, x2) + aperture && y >= y1 - aperture &&
        y <= y1 + size + aperture)
      return i;
  }
  return -1;
}

void ADiv_ShowSize(HWND dialog, const AutoDivState* s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2lf", s->x);
  SetDlgItemTextA(dialog, kADivIdSizeX, text);
  std::snprintf(text, sizeof text, "%.2lf", s->y);
  SetDlgItemTextA(dialog, kADivIdSizeY, text);
}

bool VekADiv_ApplySize(HWND dialog, AutoDivState* s, double x, double y) {
  if (x == s->drawn_x && y == s->drawn_y) return true;
  int64_t nx = 0, ny = 0;
  VekADiv_CountParts(s->width, s->height, x, y, &nx, &ny);
  const char* message = nullptr;
  if (VekADiv_ApplyLimits(nx, ny, &message) != kADivApplyOk) {
    Msg_PrintError(dialog, message);
    return false;
  }
  s->x = x;
  s->y = y;
  s->prev_nx = s->nx;
  s->prev_ny = s->ny;
  s->nx = static_cast<int>(nx);
  s->ny = static_cast<int>(ny);
  ADiv_ShowSize(dialog, s);
  DrawGrid(s, x, y);
  FindParts(s);
  FillList(dialog, s);
  s->selection = 0;
  for (int i = 0; i < s->nx * s->ny; ++i) s->selection |= 1u << i;
  Highlight(s);
  return true;
}

void ADiv_SelectionChanged(HWND dialog, AutoDivState* s) {
  const int n = static_cast<int>(SendDlgItemMessageA(dialog, kADivIdParts, LB_GETCOUNT, 0, 0));
  s->selection = 0;
  int selected = 0;
  for (int i = 0; i < n && i < kADivMaxParts; ++i) {
    if (SendDlgItemMessageA(dialog, kADivIdParts, LB_GETSEL, i, 0) > 0) {
      s->selection |= 1u << i;
      ++selected;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", selected, s->nx * s->ny);
  SetDlgItemTextA(dialog, kADivIdCount, text);
  Highlight(s);
}
