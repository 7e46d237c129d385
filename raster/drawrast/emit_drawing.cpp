// The element loop of the raster stage: which elements are drawn, their pen
// records, and the drawers through the stage's sink.
#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/render/drawers.h"
#include "driver/common/drv_pens.h"
#include "driver/common/mem_db.h"
#include "maker/idlist/idl_terms.h"
#include "raster/drawrast/drawrast_run.h"
#include "tools/machines/pen_tables.h"

namespace {

// The sheet holds its own colours for pens 1..10 only (278 + 4 (rank - 1)).
constexpr int kSheetColourRanks = 10;

bool DotKind(int holder_kind) { return holder_kind == 16 || holder_kind == 17 || holder_kind == 19; }

// The rank of an element's layer and pen among the sheet's pen terms, -1
// when it is not printed.
int Rank(const VekPrintCondition* sheet, int layer, int pen) {
  if (sheet->pen_select_mode == 2 && sheet->pen_select_values[3] == 2) pen = 1;
  const int rank = Idl_RankTermsLayPenNo(&sheet->block, layer, pen);
  if (rank == -1 || !Idl_RankTermsLayPenCheck(&sheet->block, rank)) return -1;
  return VekPrn_PenIsOutput(sheet, rank) ? rank : -1;
}

// A text stored with a negative kind is drawn as its positive kind: the
// view takes a copy of the record with the sign cleared.
void AsPositiveKind(const DlNode& node, ElementView* view, std::vector<uint8_t>* copy) {
  copy->assign(node.data(), node.data() + node.length());
  const int16_t positive = int16_t(-node.kind());
  std::memcpy(copy->data(), &positive, 2);
  view->record = copy->data();
  view->kind = positive;
}

}  // namespace

SinkDetail DrawRast_Detail(const DrawRastRun& run) {
  SinkDetail d;
  // Every mark, symbol, arrowhead, line symbol and text is drawn whole,
  // however small it comes out on the target.
  d.pixel = 0;
  d.mark_circle_below = 0;
  d.arrow_line_only_at = 0;
  d.lsym_band_below = 0;
  d.text_frame_at = 0;
  // Curves: three pieces a millimetre of extent; clothoids every 1.14 mm.
  d.spline_piece = 1.0 / 3.0;
  d.spline_end_span = 1;
  d.clothoid_step = 1.14;
  d.clothoid_from_start = 1;
  d.lsym_by_stroke = 1;
  d.mirror = 0;
  d.show_text = 1;
  // TrueType characters are the text writer's; the drawers stroke the rest.
  d.truetype = 0;
  // Characters the stroke fonts lack are TrueType pieces in the fallback's
  // face, as on the monitor and the plotters; the rasteriser sets TrueType
  // texts in plain mode only, so elsewhere they keep their box.
  d.glyph_fallback = run.plain == 1;
  d.text_mode = run.text_mode & 1 ? 2 : 1;
  d.step = run.text_mode & 2 ? 1 : 0;
  return d;
}

void DraftRast_PenRecord(DrawRastRun* run, int32_t element, int rank) {
  const VekPrintCondition* sheet = run->sheet;
  if (element >= 1 && static_cast<size_t>(element) <= run->pens.size() / 8) {
    const uint8_t* entry = run->pens.data() + 8 * static_cast<size_t>(element - 1);
    int16_t hundredths;
    std::memcpy(&hundredths, entry + 4, 2);
    DrawRast_PenLine(run->w, entry[0], entry[1], entry[2], DrawRast_PenPixels(run->w, hundredths / 100.0));
    return;
  }
  int red = 0, green = 0, blue = 0;
  if (sheet->pen_colours_from_sheet == 1 && rank >= 1 && rank <= kSheetColourRanks) {
    const uint8_t* colour = sheet->pen_colours + 4 * (rank - 1);
    red = colour[0];
    green = colour[1];
    blue = colour[2];
  } else {
    int number = 0;
    VekPrn_PenColorNo(sheet, rank, &number);
    if (number >= 1 && number <= 15) {
      red = run->pallet[number - 1].r;
      green = run->pallet[number - 1].g;
      blue = run->pallet[number - 1].b;
    }
  }
  VekPenAttrRow row{};
  VekPen_MachinePenAttr(&sheet->block, sheet->block.tail.pen_groups, rank, &row);
  const double width = DraftRast_PenRowWidth(&row);
  // Dot holders give their width in dots, which are the target's pixels.
  long pixels = DotKind(row.holder_kind) ? static_cast<long>(std::lround(width)) : DrawRast_PenPixels(run->w, width);
  DrawRast_PenLine(run->w, red, green, blue, pixels < 1 ? 1 : pixels);
}

void DraftRast_EmitDrawing(DrawRastRun* run) {
  static bool running = false;
  DisplayList* list = DraftRast_MemDBList();
  if (running || !list || !DraftRast_MemDBLoaded()) return;
  running = true;
  const VekPrintCondition* sheet = run->sheet;
  RastSink sink(run->w, DrawRast_Detail(*run), run->text_mode);
  MemDbElement element;
  std::vector<uint8_t> copy;
  for (const DlNode* node = list->First(); node; node = list->Next(node)) {
    const int kind = node->kind(), layer = node->layer();
    const int abs_kind = kind < 0 ? -kind : kind;
    if (layer < 1 || layer > 999 || !((abs_kind >= 1 && abs_kind <= 12) || (abs_kind >= 16 && abs_kind <= 19)))
      continue;
    // Only texts are stored with negative kinds.
    if (kind < 0 && abs_kind != 7 && abs_kind != 8) continue;
    DraftRast_MemDBView(*node, &element);
    ElementView& view = element.view;
    const int rank = Rank(sheet, layer, view.attr ? view.attr->pen : 0);
    if (rank == -1) continue;
    bool box = false, pen_only = false;
    if (abs_kind == 7 || abs_kind == 8) {
      if (sheet->pen_select_mode == 2) {
        const int mode = kind > 0 ? sheet->pen_select_values[1] : sheet->pen_select_values[2];
        if (mode != 1 && mode != 3) continue;
        box = mode == 3;
      } else if (kind < 0) {
        pen_only = true;
      }
    }
    // An element of a band goes out only when it may reach the band.
    DrawRast_Hold(run->w);
    DraftRast_PenRecord(run, view.number, rank);
    if (!pen_only && abs_kind != 16) {
      if (kind < 0) AsPositiveKind(*node, &view, &copy);
      if (abs_kind == 7 || abs_kind == 8) DrawRast_Text(run, sink, view, box);
      else Render_Element(view, sink);
    }
    DrawRast_Release(run->w);
  }
  running = false;
}

long DraftRast_EmitOutlineTexts(DrawRastRun* run, DrawRastOutlineRank rank_of) {
  DisplayList* list = DraftRast_MemDBList();
  if (!list || !DraftRast_MemDBLoaded()) return 0;
  MemDbElement element;
  std::vector<uint8_t> copy;
  long written = 0;
  for (const DlNode* node = list->First(); node; node = list->Next(node)) {
    const int kind = node->kind(), layer = node->layer();
    const int abs_kind = kind < 0 ? -kind : kind;
    if (layer < 1 || layer > 999 || (abs_kind != 7 && abs_kind != 8)) continue;
    DraftRast_MemDBView(*node, &element);
    ElementView& view = element.view;
    const RenderAttr* attr = view.attr && view.attr->kind == kRenderAttrText ? view.attr : nullptr;
    const int rank = rank_of(run->sheet, layer, attr ? attr->pen : 0, attr ? attr->value : 0);
    if (rank <= 0) continue;
    if (kind < 0) AsPositiveKind(*node, &view, &copy);
    DrawRast_Hold(run->w);
    DraftRast_PenRecord(run, view.number, rank);
    DrawRast_TrueTypeText(run, view);
    DrawRast_Release(run->w);
    ++written;
  }
  return written;
}
