// The outline texts of a raster job: texts whose characters are TrueType
// characters, which the raster road draws into the target itself (the
// vector stages leave them out). Planning counts them and gathers their
// colours; the outline-font stage draws the same texts, so both take them
// from here.
#pragma once

#include <cstdint>
#include <vector>

#include "maker/drawdb/dbcb.h"
#include "raster/job/raster_job.h"
#include "toolframe/printsheet/print_condition.h"

// A text of this font class has outline characters: class 100 or more, or
// a negative setting (either part) of its class on the print sheet
// (classes 0, 1, 2, 10, 11, 12 at 1632.., class 98 at 1662 and 99 at 1644).
bool RastPlan_OutlineFont(const VekPrintCondition* sheet, int font);

// The pen rank a text on this layer with this pen prints with, or 0 when
// the print sheet's pen filter leaves it out. With the one-pen selection
// (byte 211 is 2) byte 213 of 0, 2 or 4 leaves every text out and byte 215
// decides: 2 pen 1 (when it prints), 1 the ranked pen, else none.
int RastPlan_OutlineTextRank(const VekPrintCondition* sheet, int layer, int pen);

// An element record (its 8-byte head at least) of the open drawing: the
// rank when it is an outline text that prints (kind 7 or 8, either sign),
// else 0. *pen receives the text's pen.
int RastPlan_OutlineTextElement(DBCB* dbcb, const VekPrintCondition* sheet, const uint8_t* record, int32_t length,
                                int16_t* pen);

// The distinct colours of the drawing's printing outline texts, in the
// order met, at most 256 when the sheet takes its pens from the drawing
// (byte 465 is 1), else 16. A text's colour: its ".PPP" record when the
// sheet has pen properties (byte 367 bit 0); else, with pens from the
// drawing, the drawing's pen colour (white when undefined) through the
// machine's colour definition file; else the pen colour number of the
// machine's pen row in the machine's ".CLR" table (black outside 1..15 or
// without the file).
std::vector<RasterTextColour> RastPlan_OutlineTextColours(const RasterJob& job, DBCB* dbcb);
