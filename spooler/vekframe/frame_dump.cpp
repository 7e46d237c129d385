// A frame file's records field by field: what the paper settings tool, its
// calculation-sheet dialog, the pasted-image slots and the pen tables set,
// each line led by the field's record offset.
#include <cstdio>
#include <cstring>

#include "platform/kernel/error_text.h"
#include "spooler/vekframe/frame_tool.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

// Offset of the print condition inside the record. The pens, pages and images sections list their
// fields as kPrint plus the field's offset within it.
constexpr int kPrint = 1158;  // record offset of the print sheet

// Formats one double with a printf spec into 64 characters; snprintf cuts off anything longer.
std::string fmt(const char* spec, double value) {
  char text[64];
  std::snprintf(text, sizeof text, spec, value);
  return text;
}

// Copies a fixed-size field out through FixedText_Get, passing the field's own size, then converts
// it with Kernel_MessageText for printing.
std::string text(const char* field, size_t size) {
  char out[320] = "";
  FixedText_Get(field, size, out, sizeof out);
  return Kernel_MessageText(out);
}

// Reads the raw byte at a record offset, for fields that are listed without a named member.
uint8_t byteAt(const VekSheetRecord& r, int offset) { return reinterpret_cast<const uint8_t*>(&r)[offset]; }

// Collects one line per field in the form "  OFFSET NAME VALUE", for example "  1694 machine 103".
struct Lines {
  std::string out;
  void add(int offset, const std::string& name, const std::string& value) {
    out += "  " + std::to_string(offset) + " " + name + " " + value + "\n";
  }
  void add(int offset, const std::string& name, long value) { add(offset, name, std::to_string(value)); }
  // %.9g prints 0.5 as 0.5 and 1/3 as 0.333333333.
  void real(int offset, const std::string& name, double value) { add(offset, name, fmt("%.9g", value)); }
};

// Lists the fields printed for every record, whatever its output class.
void placement(const VekSheetRecord& r, Lines& l) {
  const VekPrintCondition& p = r.print;
  l.add(81, "sheet name", text(r.sheet_name, sizeof r.sheet_name));
  // Read as 33 bytes straight from record offset 142, with no named member.
  l.add(142, "device name", text(reinterpret_cast<const char*>(&r) + 142, 33));
  l.add(186, "device kind", byteAt(r, 186));
  l.add(1522, "print items", p.print_items);
  l.add(1527, "placed mark", byteAt(r, 1527));
  l.add(1561, "double-sided", p.double_sided);
  l.add(1562, "binding side", p.binding_side);
  l.add(1563, "binding margin", p.binding_margin_mm);
  l.add(1571, "white-out width", byteAt(r, 1571));
  l.add(1592, "no margin", p.no_margin);
  l.add(1605, "rip output form", byteAt(r, 1605));
  l.add(1694, "machine", p.machine_id);
  l.real(1720, "origin x", p.x_offset);
  l.real(1728, "origin y", p.y_offset);
  l.add(1736, "rotation", fmt("%.6f", p.angle));
  l.real(1744, "scale x", p.x_scale);
  l.real(1752, "scale y", p.y_scale);
  l.add(1760, "placement value", p.placement_value);
  l.add(1762, "side", p.mirror);
  double m[16];
  // VekPrn_GetTransform fills 16 values from the print condition. They go on one line, separated
  // by spaces, under offset 1763.
  VekPrn_GetTransform(&p, m);
  std::string matrix;
  for (int i = 0; i < 16; ++i) matrix += (i ? " " : "") + fmt("%.9g", m[i]);
  l.add(1763, "matrix", matrix);
  l.add(1895, "placement method", p.alignment);
  l.add(1896, "enlarging", p.enlarge);
  l.add(1897, "shrinking", p.shrink);
  l.add(1918, "sheet kind", p.output_code);
  l.add(2944, "placement", p.placement_state);
  l.real(2949, "margin top/bottom", p.margin_y);
  l.real(2957, "margin left/right", p.margin_x);
  l.add(2965, "hardware setting", text(p.info1, sizeof p.info1));
  l.add(2995, "paper setting", text(p.info2, sizeof p.info2));
  l.add(3165, "scale id", p.scale_selection);
}

// The page-oriented layout of the pen block (calculation sheets, texts,
// documents).
void pages(const VekSheetRecord& r, Lines& l) {
  // The pages view of the block body. pens() reads the same body through its pens view, and
  // DumpText calls only one of the two for a record.
  const VekPrnBlockPages& b = r.print.block.body.pages;
  // For example, date on is listed at 1158 + 787 + 5 = 1950.
  const int at = kPrint + 787;  // record offset of the block's body
  const uint8_t* settings = reinterpret_cast<const uint8_t*>(&r) + 1361;
  std::string bytes;
  // The 13 bytes from offset 1361 are printed as decimals separated by spaces.
  for (int i = 0; i < 13; ++i) bytes += (i ? " " : "") + std::to_string(settings[i]);
  l.add(1361, "page settings", bytes);
  l.add(1673, "sheet to print", text(r.print.name2, sizeof r.print.name2));
  l.add(at + 5, "date on", b.date_on);
  l.add(at + 6, "date form", b.date_form);
  l.add(at + 8, "date vertical", b.date_vertical);
  l.add(at + 10, "date horizontal", b.date_horizontal);
  l.add(at + 12, "top title on", b.top_title_on);
  l.add(at + 17, "top title horizontal", b.top_title_horizontal);
  // The brackets make an empty title and any leading or trailing spaces visible.
  l.add(at + 19, "top title", "[" + text(b.top_title, sizeof b.top_title) + "]");
  l.add(at + 100, "bottom title on", b.bottom_title_on);
  l.add(at + 105, "bottom title horizontal", b.bottom_title_horizontal);
  l.add(at + 107, "bottom title", "[" + text(b.bottom_title, sizeof b.bottom_title) + "]");
  l.add(at + 196, "first page number", b.first_page_number);
  l.add(at + 216, "page number on", b.page_number_on);
  l.add(at + 217, "page number vertical", b.page_number_vertical);
  l.add(at + 219, "page number horizontal", b.page_number_horizontal);
  l.add(at + 221, "text before", "[" + text(b.page_prefix, sizeof b.page_prefix) + "]");
  l.add(at + 232, "text after", "[" + text(b.page_suffix, sizeof b.page_suffix) + "]");
  l.add(at + 243, "all pages", b.all_pages);
  l.add(at + 244, "first page", b.range_first);
  l.add(at + 246, "last page", b.range_last);
}

// The pen rows and tables of drawings.
void pens(const VekSheetRecord& r, Lines& l) {
  const VekPrintCondition& p = r.print;
  const VekPrnBlockPens& b = p.block.body.pens;
  l.add(kPrint + 785, "drawing kind", p.block.drawing_kind_id);
  l.add(kPrint + 1666, "pen groups", p.block.tail.pen_groups);
  for (int n = 1; n <= 10; ++n) {
    const VekPenAttrRow& row = b.rows[n - 1];
    char line[160];
    std::snprintf(line, sizeof line, "number %d holder %d thickness %d colour %d stocker %d", row.pen_number,
                  row.holder_kind, row.thickness, int(row.colour), row.holder_pen);
    // Pen rows lie 34 bytes apart from the body's start. Pen 3, for example, is listed at 1158 +
    // 787 + 68 = 2013.
    l.add(kPrint + 787 + 34 * (n - 1), "pen " + std::to_string(n), line);
  }
  l.add(kPrint + 1127, "pen table count", b.pen_table_count);
  // Entries are listed up to the stored count. The cap of 50 matches the space between offsets
  // 1128 and 1328, 4 bytes an entry, and keeps the loop inside the table whatever count is stored.
  for (int i = 0; i < b.pen_table_count && i < 50; ++i) {
    const VekPenTableEntry e = b.pen_table[i];
    l.add(kPrint + 1128 + 4 * i, "pen table", std::to_string(e.pen) + " -> " + std::to_string(e.vek_pen));
  }
  l.add(kPrint + 1328, "layer pen count", b.layer_pen_count);
  // Layer pen entries are 6 bytes apart, with the same cap of 50.
  for (int i = 0; i < b.layer_pen_count && i < 50; ++i) {
    const VekLayerPenEntry e = b.layer_pens[i];
    l.add(kPrint + 1329 + 6 * i, "layer pen",
          std::to_string(e.layer) + " " + std::to_string(e.pen) + " -> " + std::to_string(e.vek_pen));
  }
}

// The 11 image slots are listed 10 bytes apart from kPrint + 1897.
void images(const VekSheetRecord& r, Lines& l) {
  const VekPrintCondition& p = r.print;
  l.add(kPrint + 367, "file flags", p.file_flags);
  for (int i = 0; i < 11; ++i) {
    const VekSheetImageSlot s = p.image_slots[i];
    char line[160];
    std::snprintf(line, sizeof line, "hue %d saturation %d brightness %d mask %d gamma %g binarisation %d",
                  s.hue_shift, s.saturation, s.brightness, s.channel_mask, double(s.gamma), s.binarisation);
    l.add(kPrint + 1897 + 10 * i, "image " + std::to_string(i + 1), line);
  }
}

}  // namespace

// For each record, the placement fields come first, then the pages layout when the output class is
// 2 or the pen layout otherwise, then the image slots. Each record's lines follow a heading such
// as "sheet 1: PATH", numbered from 1.
std::string FrameTool_DumpText(const VekSheetRecord* records, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const VekSheetRecord& r = records[i];
    Lines l;
    placement(r, l);
    if (VekPrn_OutputClass(r.print.output_code) == 2) {
      pages(r, l);
    } else {
      pens(r, l);
    }
    images(r, l);
    out += "sheet " + std::to_string(i + 1) + ": " + text(r.drawing_path, sizeof r.drawing_path) + "\n" + l.out;
  }
  return out;
}
