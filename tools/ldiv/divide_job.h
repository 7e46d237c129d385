// The long-sheet division job: the sheet's drawing, its print sheet and the
// division table go to the cutting program (VEKLSEAT.EXE) through a
// parameter file in the machine's temporary folder; the parts it leaves
// are mirrored back for a back-side sheet, turned back for a sheet that was
// turned to landscape, and listed in descending order when asked. The
// record becomes a long sheet (1718 = 3) only when all of it succeeded.
//
// VEKLSEAT.INF and TATEYOKO.CHG keep their fixed names: one division per
// machine at a time.
#pragma once

#include <string>

#include "platform/kernel/win_types.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/division/div_table.h"

constexpr char kLSeatProgram[] = "VEKLSEAT.EXE";
constexpr char kLSeatInfName[] = "VEKLSEAT.INF";
constexpr char kTurnedDrawingName[] = "TATEYOKO.CHG";
// The folder of the machine's temporary folder a division writes its parts
// in until all of it has succeeded.
constexpr char kLDivWorkFolderName[] = "LDIVWORK";
constexpr int16_t kLongSheetKind = 3;

// What a turn changed in the record, to give it back on every exit that
// does not divide.
struct DivTurn {
  bool turned = false;
  char drawing_path[81] = {};
  double width = 0, height = 0;        // record 118, 126
  double extent_x = 0, extent_y = 0;   // print condition 748, 740
  std::string turned_path;             // the turned drawing, deleted at the end
};

// Turns a portrait sheet (frame width below its height) so its long side
// runs along x: a copy of the drawing turned by 3/2 pi in TATEYOKO.CHG, the
// frame and extents swapped, the record naming the copy. A sheet that is
// not taller than wide, or a turn that fails (no manager, a path that does
// not fit; a trace line says which), leaves the record as it was with the
// flag clear. 1 turned, 0 not.
int DivideSheet_TurnSheet(VekSheetRecord* record, DivTurn* turn);
// Gives back what the turn changed (drawing path, frame, extents) and
// deletes the turned drawing.
void DivideSheet_UndoTurn(VekSheetRecord* record, DivTurn* turn);

struct DivJobOptions {
  const char* cutter = kLSeatProgram;  // the program started with the INF
  HWND dialog = 0;                     // told (WM_USER_WORKEND, wParam 1) before the post-processing
};

// Runs the division. 1 success (the parts listed in <dir>\<name>.END and
// record 1718 = 3), 0 failure with the record's 1718, the list and the
// parts of an earlier division as they were; *problem says why in words.
// The cutting program writes its list and parts in <dir>\LDIVWORK; they
// come beside the earlier ones only when the whole division succeeded.
int DivideSheet_Cut(const DivJobOptions& options, int descending, VekSheetRecord* record, const DivTable* table,
                    const DivTurn* turn, std::string* problem = nullptr);

