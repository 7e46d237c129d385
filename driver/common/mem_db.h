// The plot driver's memory drawing database: one drawing loaded into the
// driver's build of the display list (96-byte attribute nodes, the pool
// sized to the drawing's attributes), in the order of the print sheet's pen
// terms (V2IDAR's id list), with what the renderer's drawers read beside
// each element: attributes, extended text values, dash patterns, holes,
// groups and the members of group-bounded fills; the symbol tables and
// stroke fonts of the suite; the drawing's pen override file. One per
// process. The raster stage loads through the same pass with its own order,
// filter and progress.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlib/render/node_view.h"
#include "drawlib/render/prim_sink.h"
#include "maker/drawdb/dbcb.h"
#include "toolframe/displaylist/display_list.h"
#include "toolframe/printsheet/print_condition.h"

// How a load walks the drawing.
struct MemDbLoad {
  // The pen terms (print condition 762): elements in the id list's groups
  // 1..50, then every pasted image. Null: drawing order.
  const void* terms = nullptr;
  int machine_id = 0;  // whose temporary folder holds the id-list file
  int mirror = 0;
  // 1 to load an element (signed kind, layer, record); null: absolute kinds
  // 1..13 and 16..20.
  int (*take)(int kind, int layer, const uint8_t* record, int length, void* user) = nullptr;
  // Once per listed element before it is read; non-zero stops the load
  // (what is loaded stays).
  int (*step)(void* user) = nullptr;
  void* user = nullptr;
};

// Codes.
constexpr int kMemDbOk = 0;
constexpr int kMemDbNotLoaded = 1;    // the drawing could not be loaded
constexpr int kMemDbNoOverride = 5;   // the pen override file is named but cannot be used

// Opens the symbol tables and stroke fonts, makes the list and loads the
// drawing; then the pen override file (the drawing's ".PPP"): read when the
// sheet asks for it (bit 0 of byte 367), else, or when it cannot be read,
// 5 with a trace line (the passes then run without overrides).
int DraftRast_MemDBInit(const char* drawing, const VekPrintCondition* sheet, const MemDbLoad& load);
// Unloads the drawing, closes the override file, the tables and fonts.
void DraftRast_MemDBClose();
// Loads the drawing (any loaded one first unloaded). 0, 1 when not opened.
int DraftRast_MemDBLoad(const char* drawing, const MemDbLoad& load);
// 0 done, 1 nothing loaded. Deletes the id-list file.
int DraftRast_MemDBUnload();
// The load pass over an open drawing into the list.
void DraftRast_LoadPass(DBCB* dbcb, const MemDbLoad& load);

// What the load left.
DisplayList* DraftRast_MemDBList();
int DraftRast_MemDBLoaded();
int DraftRast_MemDBHeadInfo();  // the drawing's head-info flag
int DraftRast_MemDBStep();      // a STEP drawing
int DraftRast_MemDBHasFills();  // the list holds a fill (kind 16)
// The frame (OGET_PFRAME).
void DraftRast_MemDBFrame(double* min_x, double* min_y, double* max_x, double* max_y);
// The pen override entries (8 bytes each, entry n for element n from 1).
const std::vector<uint8_t>& DraftRast_MemDBOverrides();
// The attribute slots the list has room for.
int DraftRast_MemDBAttrCapacity();

// A node as the drawers see it.
using MemDbElement = NodeElement;
void DraftRast_MemDBView(const DlNode& node, MemDbElement* out);
