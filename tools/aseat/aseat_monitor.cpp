// The monitor drawing of the division tool: the machine frame (with the
// placed drawing when the figure monitor is on), the paper and the sheet
// frame, header rectangles over the sheet, and the division lines started.
#include <cstdio>

#include "platform/kernel/files.h"
#include "toolframe/dbcal.h"
#include "toolframe/drafts/drafts.h"
#include "tools/aseat/aseat_state.h"
#include "tools/division/div_mon.h"
#include "tools/drawedit/machine_frame_edit.h"
#include "tools/monitor/wnd_mon.h"

AutoDivState& ADiv_State() {
  static AutoDivState state;
  return state;
}

DBCB* ADiv_Monitor(AutoDivState* s) { return s->mon_open ? &s->mon : nullptr; }

void VekADiv_MonitorBuild(AutoDivState* s) {
  VekSheetRecord* r = s->record;
  if (!s->draft.empty()) DeleteFile(s->draft.c_str());
  char draft[MAX_PATH] = "";
  s->draft_with_figures = s->figure_monitor != 0;
  const int made = s->draft_with_figures
                       ? VekDb_Machine_and_Draft(r->drawing_path, &r->device, &s->work, &s->matrix, draft)
                       : MachineFrameDraft_Make(r->drawing_path, &r->device, &s->work, draft);
  if (!made) return;
  s->draft = draft;
  MachineFrameDraftEdit(draft, r->drawing_width, r->drawing_height, &s->work);
  DBCB db{};
  if (DB_OPEN(&db, draft) == 0) {
    const double rect[4] = {0, 0, r->drawing_width, r->drawing_height};
    DB_PUT_HEADRECT_A(&db, rect);
    DB_PUT_HEADRECT_B(&db, rect);
    DB_CLOSE(&db);
  }
  const int mirror = s->figure_monitor && s->work.mirror == 2 ? 1 : 0;
  WndMon_LoadDraft(draft, VekSheet_MachineId(r), mirror);
  s->mon_open = DB_OPEN(&s->mon, "*") == 0;
  DivMon_Begin(ADiv_Monitor(s), r->drawing_width, r->drawing_height, &s->matrix);
  DivTable_Init(&s->table, &s->work);
  char name[36] = "";
  VekSheet_SheetName(r, name, sizeof name);
  WndMon_SetTitle(name);
  WndMon_SetPointer(2);
  WndMon_SendPointerCommand(0);
  // A new drawing carries no grid yet.
  s->drawn_x = s->drawn_y = 0;
  s->prev_nx = s->prev_ny = 0;
  s->nx = s->ny = 0;
}

void VekADiv_MonitorFree(AutoDivState* s) {
  WndMon_UnloadDraft();
  if (!s->draft.empty()) {
    if (s->draft_with_figures)
      VekDb_Machine_and_DraftDel(s->record->drawing_path);
    else
      MachineFrameDraft_Del();
  }
  if (s->mon_open) DB_CLOSE(&s->mon);
  s->mon_open = false;
  if (!s->draft.empty()) DeleteFile(s->draft.c_str());
  s->draft.clear();
}
