// Which elements of the monitor drawing a pick takes, and how they are
// recorded in the pick's work store: the cursor pick with its candidate
// cursor, the rectangle, circle and polygon picks, the reference point of
// the first pick, and the highlighting and region figures of a group.
//
// Every search is the plain one (409 about a point, 415 for a region; 421
// when the drawing's header byte 1184 is 1): a back-side sheet is shown as
// its mirrored draft, so the plain searches find what the operator marked
// there. The back-side flags are kept in the calls for that reason only.
#pragma once

#include <cstdint>
#include <memory>

#include "exprn/cutdraw/cut_outline.h"
#include "toolframe/dbcal.h"
#include "tools/cut/cut_region.h"
#include "tools/cut/cut_work_store.h"

// A pick's click record: the click point; never drawn nor written.
constexpr int16_t kPickRecordClick = 5;

// The candidate cursor of the last cursor pick.
struct PickCursor {
  double x = 0, y = 0, aperture = 0;
  int16_t pointer = 0;  // the monitor's pointer kind at the pick (6: groups)
  int32_t first = -1;   // the first hit (with the group pointer, its group)
  int32_t current = -1;
  int back = 0;
};

// The process-wide pick state: the work store at the pick's sizes (its
// vertex table is the polygon's), the candidate cursor, the attributes and
// header word of the region figures, and the far distance of the ray test.
struct PickState {
  std::unique_ptr<CutWorkStore> store;
  PickCursor cursor;
  CutOutlineAttrs attrs;
  double far = 0;
};
PickState& Pick_State();
// Empties the store, clears the cursor and registers the figures'
// attributes in the monitor drawing. False when the store cannot be had.
bool Pick_Reset(DBCB* monitor);

// Whether the pick must leave the element alone: a group holds it, or it is
// the figure of one of the store's region records.
bool Pick_Held(int32_t element);

// The picks. `ref` (x, y) is the pick's reference point, set as the first
// pick of a store without groups sets it. *taken is 1 when the pick took
// something; *stored 0 when the store refused a number (it is full).
void Pick_Cursor(DBCB* monitor, double x, double y, double aperture, double ref[2], int* taken, int* stored,
                 int back);
// kind 1 rectangle, 2 circle; the clicks are {x, y, aperture}.
void Pick_Box(DBCB* monitor, int kind, const double first[3], const double second[3], double ref[2], int* taken,
              int* stored, int back);
// The store's vertex list as the polygon.
void Pick_Polygon(DBCB* monitor, double ref[2], int* taken, int* stored, int back);

// The next candidate of the candidate cursor (wrapping to the search's
// start at its end), -1 without one. *wrapped (may be null) is set when the
// search started again.
int32_t Pick_NextHit(DBCB* monitor, bool* wrapped = nullptr);

// Adds the element and, for a group figure, its members to the newest
// group, then highlights the group. *stored 0 when the store refused one.
void Pick_AddElement(DBCB* monitor, int32_t element, int* stored);

// The reference point from the element of the first hit and the click c.
void Pick_RefPoint(DBCB* monitor, int32_t element, double cx, double cy, double ref[2]);

// The region's area pick after its records were stored: the hits tested,
// taken ones added; the group dropped when none or the store refused one.
// kind 1 rectangle, 2 circle, 3 polygon.
void Pick_Area(DBCB* monitor, const CutArea& area, int kind, int* taken, int* stored);

// The tests of one hit: a rectangle or circle record, or the newest
// group's polygon edges.
bool Pick_InBox(DBCB* monitor, int32_t element, const CutRegion& region);
bool Pick_InPolygon(DBCB* monitor, int32_t element);

// Highlights a group's elements (on) or takes it back (off).
void PickGroup_Highlight(DBCB* monitor, int group, bool on);
// Draws the group's region records in the monitor drawing (their element
// numbers kept in the records) or deletes those figures.
void PickGroup_ShowShapes(DBCB* monitor, int group, bool show);
