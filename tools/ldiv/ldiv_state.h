// What dialog 14000 and its sub-dialogs share: the sheet, its working
// placement, the division table and the monitor drawing. One tool per
// process, so one state.
#pragma once

#include <string>
#include <thread>

#include "toolframe/dbcal.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/division/div_table.h"
#include "tools/frame/paper_set.h"
#include "tools/ldiv/divide_job.h"

struct VekLDivState {
  VekSheetRecord* record = nullptr;
  VekPrintCondition saved{};
  bool saved_taken = false;
  PaperSet set{};
  DivTable table{};
  DivTurn turn;
  int focus = 0;
  int parts = 0;
  std::string frame_draft;
  std::string placed_draft;  // the drawing whose ".D01" the figure monitor shows
  bool figure_monitor = false;
  int32_t snapped[2] = {-1, -1};  // the drawing's lines a click snapped to, highlighted
  DBCB mon{};
  bool mon_open = false;
  std::thread worker;
  int job_result = 0;
  std::string job_problem;  // why the division failed, in words
  bool divided = false;
  HWND sub = 0;  // the open sub-dialog
  int32_t manager = 0;  // the manager holding the monitor drawing, by its process
};

VekLDivState& VekLDiv_State();
// The monitor drawing, null while none is open.
DBCB* LDiv_Monitor();
// A monitor click as a point of the monitor drawing: with the figure
// monitor on and a circle or figure pointer, snapped to the drawing's lines
// (their intersection, else the nearer end of the first) and the snapped
// lines highlighted; the previous highlight is taken off. False without a
// monitor.
bool LDiv_PickPoint(LPARAM point, double* x, double* y);

// A number "%4.3f" into a field; a field read as a number (false when it
// holds none).
void LDiv_SetNumber(HWND dialog, int id, double value);
bool LDiv_ReadNumber(HWND dialog, int id, double* value);
// The tool's notice box.
void LDiv_Info(HWND dialog, const char* text);

// The sub-dialogs' common start (figure-pick pointer, placed centred on the
// cursor, focus on the line field) and end (highlight off, the end reported
// to dialog 14000 itself: a popup's owner is the host, which would take the
// message as the tool's end).
void LDiv_SubDialogBegin(HWND dialog, int line_field);
void LDiv_SubDialogEnd(int template_id);
// What the sub-dialogs answer alike: a click on the monitor goes to click,
// closing ends the sub-dialog; FALSE for every other message.
INT_PTR LDiv_SubDialogMessage(HWND dialog, UINT msg, LPARAM lp, int template_id, void (*click)(HWND, LPARAM));

INT_PTR VekLDivMove_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void VekLDiv_RegisterMoveTemplate();
INT_PTR VekLDivStretch_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void VekLDiv_RegisterStretchTemplate();
