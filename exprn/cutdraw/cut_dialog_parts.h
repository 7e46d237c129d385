// What the cut and pick dialogs do alike: the beep of a region that took
// nothing, the far distance of the inside tests, and the polygon's pending
// vertices with their rubber band.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/dbcal.h"
#include "tools/cut/cut_work_store.h"

// Beep(300, 100): nothing taken, or a table full.
void CutDlg_Beep();
void CutDlg_EnableItem(HWND dialog, int id, bool enable);

// 3 x max(50000, the larger side of the drawing's header rectangle A).
double CutDlg_FarDistance(DBCB* monitor);

// Appends a vertex and shows it in the polygon rubber band; with the table
// full it beeps and changes nothing (false).
bool CutDlg_AddVertex(CutWorkStore* store, double x, double y);
// Takes the newest vertex back from the table and the rubber band; the
// band is hidden when none is left.
void CutDlg_DropVertex(CutWorkStore* store);

// The bounding box (x1, y1, x2, y2) of vertices 1..n, from 99999.99999
// and -99999.99999.
void CutDlg_VertexBox(const CutWorkStore& store, int n, double box[4]);
