// The state of vekpen's dialog 12000 that its sub-dialogs share: the
// editing object of the current sheet and the rows of the list.
#pragma once

#include <memory>

#include "platform/user/user_types.h"
#include "toolframe/printsheet/print_condition.h"
#include "tools/pen/pen_edit.h"
#include "tools/pen/pen_lists.h"
#include "tools/pen/pen_rows.h"

// What differs between the tools that share dialog 12000's code: vekpen
// lists layers and pens with number edits, vekpenwd line widths alone.
struct VekPenMainTool {
  bool layers = true;  // the layer list and the number edits
  // The lists of a new sheet (not the VEK pens and rows).
  void (*fill_lists)(HWND dialog, VekPenEdit& edit) = nullptr;
  VekPenListEntry (*row_entry)(int r, const VekPenRow& row, int vek_entries) = VekPen_RowEntry;
  void (*not_set)(HWND dialog) = nullptr;
  void (*pick)(HWND dialog, LPARAM point) = nullptr;
  void (*next)(HWND dialog) = nullptr;
  // The not-set list's choice (the first row of its work table).
  void (*chosen)(HWND dialog, const VekLayerPenEntry& pair) = nullptr;
  // A new sheet was switched to (the edit object is made).
  void (*switched)(VekPenEdit& edit) = nullptr;
};

struct VekPenMainState {
  HWND dialog = 0;
  std::unique_ptr<VekPenEdit> edit;
  VekPenRowTable rows;
  HWND sub = 0;  // the open sub-dialog (12400 or 2300), one at a time
};

VekPenMainState& VekPenMain_State();
// The tool's parts of dialog 12000 (vekpen's unless set).
void VekPenMain_SetTool(const VekPenMainTool& tool);
const VekPenMainTool& VekPenMain_Tool();

// List helpers the tools' parts use.
void VekPenMain_FillList(HWND dialog, int id, const VekPenList& list);
void VekPenMain_AppendEntry(HWND dialog, int id, const VekPenListEntry& entry);
// Selects the entry with the data; false (no selection) when none has it.
bool VekPenMain_SelectData(HWND dialog, int id, long data);
void VekPenMain_EnableStoreButtons(HWND dialog);
// vekpen's not-set list and pick, for a tool that keeps them.
void VekPenMain_LayerPenNotSet(HWND dialog);
void VekPenMain_LayerPenPick(HWND dialog, LPARAM point);
void VekPenMain_LayerPenNext(HWND dialog);
// The not-set list dialog 12400 filled with entries and shown; 0 when it
// cannot be made (the dialogs are enabled again).
HWND VekPenMain_OpenNotSet(HWND dialog, const VekPenList& entries);
// Runs the element walk of the not-set lists: the monitor drawing in a
// session, its elements with their layers and pens; false when it cannot
// be opened.
bool VekPenMain_WalkElements(VekPenEdit& edit, void (*each)(int32_t element, int16_t layer, int16_t pen, void* context),
                             void* context);
// The not-set list found nothing (or could not run): the box, the dialogs
// enabled again, the marks and the work table gone.
void VekPenMain_NothingNotSet(HWND dialog, bool opened);
// The work table the not-set list decides by and hands its choice in, held
// from the list's start to its end (the list ended, found nothing, or
// dialog 12000 went): emptied and filled with the rows. Null when none can
// be had: its box is shown and the dialogs are enabled again.
VekPrnBlockPens* VekPenMain_OpenWork(HWND dialog);
// The work table of the running not-set list; null when none runs.
VekPrnBlockPens* VekPenMain_Work();
// The work table given back (dialog 12000 ends).
void VekPenMain_CloseWork();
// The first element of a search whose pen can be read becomes the picked
// one (marked); its layer and pen, false and a beep when none.
bool VekPenMain_TakeCandidate(int32_t first, int16_t* layer, int16_t* pen);
// Selects the pair in the layer and pen lists (added when missing).
void VekPenMain_SelectPair(HWND dialog, int layer, int pen);
// The check drawing (WM_USER_PENCMD 3).
void VekPenMain_SubCommand(HWND dialog, int command);
// A sub-dialog ended (WM_USER_PENSUBEND).
void VekPenMain_SubEnded(HWND dialog, HWND sub, LPARAM lp);
// vekpen's parts: layers and pens, their not-set list and picks.
VekPenMainTool VekPenMain_LayerPenTool();
