// The load of a drawing's elements into a display list, one routine for
// every list a drawing is loaded into (the monitor's, the plot driver's
// memory database), so that an element carries the same attributes and
// values on the screen and on paper: its record, the attributes of its
// kind's classes (pens with their records, a face's paint colour under the
// drawing-palette switch), its dash pattern, its text extension and its
// holes. Which elements a list takes, and the order it reads them in, stay
// with the list; so do the groups (see fill_groups.h for their members).
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "drawlib/render/prim_sink.h"
#include "drawlib/render/record_fields.h"
#include "maker/drawdb/dbcb.h"
#include "toolframe/displaylist/display_list.h"

// The segments of each hole of a filled area, in order.
using RenderHoles = std::vector<std::vector<std::array<uint8_t, 50>>>;

// What a load keeps beside the list, by record position.
struct RenderLoadLists {
  std::unordered_map<int32_t, RenderSymbExt> ext;
  std::unordered_map<int32_t, RenderDash> dashes;
  std::unordered_map<int32_t, RenderHoles> holes;

  void Clear();
  // Segment `segment` (from 1) of hole `hole` (from 1) of element `number`:
  // true and its 50 bytes, false past the last.
  bool HoleSegment(int32_t number, int hole, int segment, uint8_t out[50]) const;
};

// A list's elements as fills look up their groups and members: the records
// alone, and the holes the load kept.
class ListElementSource : public ElementSource {
 public:
  // `list` answers the list at each call (a load may make a new one).
  ListElementSource(const DisplayList* (*list)(), const RenderLoadLists* lists) : list_(list), lists_(lists) {}
  bool Element(int32_t number, ElementView* out) const override;
  bool HoleSegment(int32_t number, int hole, int segment, uint8_t out[50]) const override;

 private:
  const DisplayList* (*list_)();
  const RenderLoadLists* lists_;
};

// One load's attribute and value store. Opens the load's attribute cache
// and closes it when it ends: one load at a time.
class RenderElementLoad {
 public:
  RenderElementLoad(DBCB* dbcb, DisplayList* list, RenderLoadLists* lists);
  ~RenderElementLoad();
  RenderElementLoad(const RenderElementLoad&) = delete;
  RenderElementLoad& operator=(const RenderElementLoad&) = delete;

  // What the list needs beside a taken element's record (at `position`, of
  // absolute kind `kind`): its attributes and its values.
  void Store(int kind, int32_t position, const RecordFields& rec);
  // The values alone: dash pattern (line kinds), text extension (texts and
  // symbols), holes (faces). Dash patterns and text extensions are asked
  // only when `dashes` and `extensions` say the drawing has any.
  static void StoreValues(DBCB* dbcb, int kind, int32_t position, RenderLoadLists* lists, bool dashes = true,
                          bool extensions = true);

 private:
  void StoreAttributes(int kind, const RecordFields& rec);

  DBCB* dbcb_;
  DisplayList* list_;
  RenderLoadLists* lists_;
  // Whether the drawing has dash patterns and text extensions at all: most
  // have neither, and asking for them element by element was a few per cent
  // of a large load.
  bool dashes_ = true;
  bool extensions_ = true;
  // What the list last stored in each attribute slot (by the tag of the
  // class that stored it), and per number the classes the drawing has no
  // attribute of: the drawing's attributes do not change during a load,
  // and most elements share a few, so each is looked up and stored once.
  std::vector<uint8_t> tag_ = std::vector<uint8_t>(65536, 0);
  std::vector<uint8_t> absent_ = std::vector<uint8_t>(65536, 0);  // bit 1 << tag
};
