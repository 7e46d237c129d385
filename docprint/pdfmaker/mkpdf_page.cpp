/*
 * Writes one page record and the job's number place into a document's print sheet, then calls
 * VekPrn_Layout so the placement fields set here are laid out. Only after that is scale_selection
 * given its final value, and only when the layout's output_code is not 1.
 */
#include "docprint/pdfmaker/mkpdf_page.h"

#include "toolframe/placement/layout.h"

void MkPdf_ApplyPageSettings(const MkpdfPageRecord& page, const MkpdfNumberPlace& place, int count, int index,
                             VekPrintCondition* s) {
  s->book_page_count = static_cast<uint16_t>(count);
  s->book_page_index = static_cast<uint16_t>(index);
  // A range needs both ends from 1. First 3 with last 0 leaves the range flag at 1.
  const bool range = page.first_page >= 1 && page.last_page >= 1;
  const bool numbers = page.first_number > 0;
  s->page_numbering = numbers ? 1 : 0;
  if (numbers) {
    s->page_number_row = static_cast<uint8_t>(place.vertical);
    s->page_number_column = static_cast<uint8_t>(place.horizontal);
    // Shifted so that page first_page carries first_number. First page 3 with number 1 gives 1 -
    // (3 - 1) = -1.
    s->page_number_start =
        static_cast<int16_t>(range ? page.first_number - (page.first_page - 1) : page.first_number);
  }
  s->page_range_flag = range ? 2 : 1;
  if (range) {
    s->block.body.pages.range_first = static_cast<int16_t>(page.first_page);
    s->block.body.pages.range_last = static_cast<int16_t>(page.last_page);
  }
  s->scale_selection = 0;
  // Scale 0 keeps the sheet's placement. Id -2 and every id other than -1 and 0 centre with no
  // margin and differ only in enlarge.
  switch (page.scale_id) {
    case -2:
      s->no_margin = 1, s->placement_state = 2, s->alignment = 2, s->shrink = 2, s->enlarge = 1;
      break;
    case -1:
      s->x_offset = 0, s->y_offset = 0, s->angle = 0, s->x_scale = 1.0, s->y_scale = 1.0;
      s->no_margin = 0, s->placement_state = 1;
      if (page.centring == 2) s->placement_state = 2, s->alignment = 2, s->shrink = 1, s->enlarge = 1;
      break;
    case 0:
      break;
    default:
      s->no_margin = 1, s->placement_state = 2, s->alignment = 2, s->enlarge = 2, s->shrink = 2;
      break;
  }
  s->margin_y = page.margin;
  s->margin_x = page.margin;
  if (page.paper_width > 0 && page.paper_height > 0) {
    s->paper.paper_kind = kVekPaperKindCustom;
    s->paper.size.custom.width_mm = static_cast<float>(page.paper_width);
    s->paper.size.custom.height_mm = static_cast<float>(page.paper_height);
  }
  s->colour_mode = 1;
  VekPrn_Layout(s);
  // Ids -2 and -1 are kept; any other id, 0 included, becomes -3.
  if (s->output_code != 1) s->scale_selection = static_cast<int16_t>(page.scale_id == -2 ? -2 : page.scale_id == -1 ? -1 : -3);
}
