// Pens, line types and paint attributes of the emitter.
#include <cmath>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/dib_ops.h"
#include "drawlib/paint.h"
#include "driver/common/drv_pens.h"
#include "driver/plot/draft_emitter.h"
#include "maker/idlist/idl_terms.h"
#include "tools/machines/pen_tables.h"

namespace {

// Sheet colours and pen rows exist for pens 1..10 only.
constexpr int kSheetPens = 10;

// Finds the 8-byte override row of a 1-based element number, so element 3 reads bytes 16..23. It
// returns false and leaves entry untouched when there is no table or the number lies outside
// 1..override_count.
const VekPrnPenBlock* PenBlock(const VekPrintCondition* sheet) { return &sheet->block; }

// Width in 1/100 mm of a width in mm, as the driver truncates it.
long HundredthsOf(double mm) { return static_cast<long>(mm * 100 + 0.5); }

bool OverrideEntry(const DraftRast* r, int32_t element, const uint8_t** entry) {
  if (!r->setup.overrides || element < 1 || static_cast<size_t>(element) > r->setup.override_count) return false;
  *entry = r->setup.overrides + 8 * static_cast<size_t>(element - 1);
  return true;
}

// Returns r to a solid line: no dash kind, no dash lengths and an empty dash table. Both the
// line-attribute and the paint paths call it, so a later line does not inherit an earlier dash
// pattern.
void ResetLineType(DraftRast* r) {
  r->line_kind = 0;
  r->a = r->b = r->c = 0;
  r->table_pairs = 0;
}

}  // namespace

// Mixes each channel toward white by density percent: (1 − d/100)·255 + d/100·channel, rounded and
// clamped to 0..255. For example, density 40 turns channel 0 into 0.6·255 = 153, density 100 keeps
// the channel, and density 0 gives 255.
void VekDrv_LightenColor(int* red, int* green, int* blue, double density) {
  const double c = density / 100.0;
  for (int* channel : {red, green, blue}) {
    int64_t v = Math_RoundHalfAway((1.0 - c) * 255.0 + c * *channel);
    *channel = static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// Takes colour and width in priority order: the element's override row, then the memo of the last
// layer and pen read from the sheet, then the sheet itself, which refreshes the memo. The width is
// in 1/100 mm and is raised to at least 1. The result is written to the script and kept on r.
void DraftRast_SelectPen(DraftRast* r, int32_t element, int layer, int pen) {
  const VekPrintCondition* sheet = r->setup.sheet;
  int red = 0, green = 0, blue = 0;
  long width = 0;
  const uint8_t* entry = nullptr;
  if (OverrideEntry(r, element, &entry)) {
    red = entry[0];
    green = entry[1];
    blue = entry[2];
    int16_t w;
    // Bytes 4..5 of the override row hold the width as a 16-bit value, and memcpy reads it without
    // an aligned load. Byte 3 is not read.
    std::memcpy(&w, entry + 4, 2);
    width = w;
  } else if (r->pen_memo.valid && r->pen_memo.layer == layer && r->pen_memo.pen == pen) {
    red = r->pen_memo.red;
    green = r->pen_memo.green;
    blue = r->pen_memo.blue;
    width = r->pen_memo.width;
  } else if (sheet) {
    const int rank = Idl_RankTermsLayPenNo(PenBlock(sheet), layer, pen);
    // The sheet holds colours and rows for pens 1..10; a higher rank (pen
    // groups) reads its pen from the machine's pen table instead of bytes
    // past the sheet's rows.
    if (sheet->pen_colours_from_sheet == 1 && rank >= 1 && rank <= kSheetPens) {
      // Each sheet colour takes four bytes, and the first three are red, green and blue.
      const uint8_t* colour = sheet->pen_colours + 4 * (rank - 1);
      red = colour[0];
      green = colour[1];
      blue = colour[2];
      const VekPenAttrRow* row = VekPrn_PenRow(sheet, rank);
      // A rank with no pen row gets width 0, which is raised to 1 below.
      width = row ? HundredthsOf(DraftRast_PenWidthPx(row->holder_kind, row->thickness)) : 0;
    } else {
      int colour = 0;
      VekPrn_PenColorNo(sheet, rank, &colour);
      // Only colour numbers 1..15 index the palette; any other number leaves the pen black.
      if (colour >= 1 && colour <= 15) {
        red = r->setup.pallet[colour - 1][0];
        green = r->setup.pallet[colour - 1][1];
        blue = r->setup.pallet[colour - 1][2];
      }
      const double mm = DraftRast_PenWidthMm(PenBlock(sheet), rank);
      VekPenAttrRow row{};
      if (rank >= 1) VekPen_MachinePenAttr(PenBlock(sheet), PenBlock(sheet)->tail.pen_groups, rank, &row);
      // Holder kinds 16 and 17 scale by the device's ppm. For example, 0.3 mm at device_ppm 1000
      // gives 0.3·100/1000·1000 = 30. Other holders round the mm width to hundredths.
      if (rank >= 1 && (row.holder_kind == 16 || row.holder_kind == 17))
        width = r->setup.device_ppm > 0 ? static_cast<long>(mm * 100 / r->setup.device_ppm * 1000) : 0;
      else
        width = HundredthsOf(mm);
    }
    // The memo keeps the width before the minimum of 1 and before white-edge widening, so both are
    // applied again on every call.
    r->pen_memo = {true, layer, pen, red, green, blue, width};
  }
  if (width < 1) width = 1;
  if (r->white_edges) {
    red = green = blue = 255;
    // White-edge mode draws white and widens by the sheet's white_edge_width times 10. r keeps the
    // widened width.
    width += (sheet ? sheet->white_edge_width : 0) * 10;
  }
  VekPmp_Pen(r->setup.script, red, green, blue, width);
  r->red = red;
  r->green = green;
  r->blue = blue;
  r->width = width;
}

// Stores attr, clears the dashes, then writes a line type. Any attribute that is not kind 2 is
// rewritten as a solid kind-2 line, so later calls see a line attribute.
void DraftRast_SetLineAttr(DraftRast* r, int32_t /*element*/, const DraftRastAttr& attr) {
  r->attr = attr;
  ResetLineType(r);
  VekPmpScript* s = r->setup.script;
  if (attr.kind != 2) {
    r->attr.kind = 2;
    r->attr.line_kind = 0;
    VekPmp_LineType(s, 0, 0, 0, 0);
    return;
  }
  const int kind = attr.line_kind;
  if (kind == 5 || kind == 6) {
    // Kind 5 keeps four on/off pairs of its first eight values, kind 6 as
    // many pairs as it has values; the table holds five.
    const int values = attr.dash_values ? (kind == 5 ? std::min(attr.dash_count, 8) : attr.dash_count) : 0;
    // At most five pairs are kept. Kind 5 with 12 values uses 8 of them, giving 4 pairs. Kind 6
    // with 11 values gives 5 pairs and drops the odd value. Without dash_values there are 0 pairs.
    const int pairs = std::min(values / 2, 5);
    // All ten slots are written and the unused ones are zeroed, so a short pattern keeps nothing
    // of an earlier one. For these kinds line_kind stays 0 and the script gets a solid type.
    for (int i = 0; i < 10; ++i)
      r->table[i] = i < 2 * pairs ? static_cast<double>(DraftRast_ToPageLength(r, attr.dash_values[i])) : 0.0;
    r->table_pairs = pairs;
    VekPmp_LineType(s, 0, 0, 0, 0);
    return;
  }
  if (kind < 1 || kind > 4) {
    // Unknown kinds draw solid; the writer spells them as the readers scan.
    VekPmp_LineType(s, 0, 0, 0, 0);
    return;
  }
  r->line_kind = kind;
  if (kind == 1) {
    // Dotted: half a millimetre on, half off, on the paper.
    const double scale = DraftRast_ToPageLength(r, 1000.0) / 100000.0;
    r->a = r->b = scale > 0 ? 0.5 / scale : 0.5;
    VekPmp_LineType(s, 1, HundredthsOf(0.5), HundredthsOf(0.5), 0);
    return;
  }
  // Kinds 2..4 keep their three lengths on r in drawing units. The script gets them converted to
  // page lengths.
  r->a = attr.lengths[0];
  r->b = attr.lengths[1];
  r->c = attr.lengths[2];
  VekPmp_LineType(s, kind, DraftRast_ToPageLength(r, r->a), DraftRast_ToPageLength(r, r->b),
                  DraftRast_ToPageLength(r, r->c));
}

// Returns 1 and writes nothing when attr is not a kind-3 paint or when its pattern kind lies
// outside 1..3. Otherwise it writes the paint and returns 0.
int DraftRast_SetPaint(DraftRast* r, int32_t element, const DraftRastAttr& attr) {
  if (attr.kind != 3) return 1;
  int red = 0, green = 0, blue = 0;
  const uint8_t* entry = nullptr;
  if (OverrideEntry(r, element, &entry)) {
    red = entry[0];
    green = entry[1];
    blue = entry[2];
  } else if (attr.face_colour != -1) {
    // A face_colour of −1 means none. Otherwise the value is packed 0x00BBGGRR, so 0x0080FF20
    // gives red 0x20, green 0xFF and blue 0x80.
    red = attr.face_colour & 0xFF;
    green = (attr.face_colour >> 8) & 0xFF;
    blue = (attr.face_colour >> 16) & 0xFF;
  } else {
    uint8_t pr = 0, pg = 0, pb = 0;
    VekDev_Read_HPCPAINT_RGB(attr.paint_colour, &pr, &pg, &pb);
    red = pr;
    green = pg;
    blue = pb;
  }
  int kind = 0, density = 0;
  double angle = 0, pitch = 0, width = 0;
  PPattern_Get(attr.pattern, &kind, &density, &angle, &pitch, &width);
  // Pattern kind 0 becomes a solid fill at density 100 with no hatch angle, pitch or width.
  if (kind == 0) {
    kind = 1;
    density = 100;
    angle = pitch = width = 0;
  }
  if (kind < 1 || kind > 3) {
    DbgPrt_Printf("塗り潰し種別(1:ﾍﾞﾀ 2:ﾊｯﾁﾝｸﾞ 3:ｸﾛｽﾊｯﾁﾝｸﾞ) = %d\n", kind);
    DbgPrt_Printf("塗り潰しがヘンです\n");
    return 1;
  }
  // Pitch and width go to the script in hundredths, so 2.5 becomes 250.
  const long pitch100 = static_cast<long>(Math_RoundHalfAway(pitch * 100));
  const long width100 = static_cast<long>(Math_RoundHalfAway(width * 100));
  if (kind == 1) {
    const VekPrintCondition* sheet = r->setup.sheet;
    const int mid = r->setup.mid;
    if (r->setup.rip && sheet && sheet->rip_vector_merge == 1) {
      // The RIP merges vectors itself: colour and density as they are.
    } else if (r->setup.rip) {
      // Density is raised to 0.85d + 15.01 and truncated, so 50 becomes 57 and 100 stays 100 after
      // the cap. A density of 0 stays 0 because of the test. Machines 8651 and 8653 skip this
      // step.
      if (mid != 8651 && mid != 8653 && density > 0) density = static_cast<int>(density * 0.85 + 15.01);
      if (density > 100) density = 100;
      // Without RIP output, density is folded into the colour and sent as 100.
      if (!r->setup.rip_output) {
        VekDrv_LightenColor(&red, &green, &blue, density);
        density = 100;
      }
    } else if (r->setup.output_class == 2 || r->setup.output_class == 4) {
      // LIPS-class machines print paint as a grey level of black.
      VekDrv_LightenColor(&red, &green, &blue, density);
      // The darkness of the lightened colour becomes the density, and the fill is drawn in black.
      density = Dib_Darkness(red, green, blue);
      red = green = blue = 0;
    } else {
      VekDrv_LightenColor(&red, &green, &blue, density);
      density = 100;
    }
  }
  VekPmp_Paint(r->setup.script, red, green, blue, kind, density, angle, pitch100, width100);
  r->red = red;
  r->green = green;
  r->blue = blue;
  // After a paint, r's attribute reads as kind 2 with its dash state cleared, so the next line
  // starts solid.
  r->attr.kind = 2;
  ResetLineType(r);
  return 0;
}
