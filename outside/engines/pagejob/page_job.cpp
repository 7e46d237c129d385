/*
 * Builds a print job of image pages. It reads each page's pixel size and resolution from an image
 * file and turns them into millimetres. Then it keeps the print sheet's page range and places each
 * page on the paper, either with the sheet's fixed offsets and scales or fitted inside its
 * margins. The script has the same initialise section the FTF writer uses, and then for each page
 * an image section and a draft section that carries the page number. An optional hook is told
 * after each page is written.
 */
#include "outside/engines/pagejob/page_job.h"

#include <algorithm>
#include <cstring>

#include "driver/plot/drv_job.h"
#include "driver/pmp/pmp_writer.h"
#include "drawlib/images/image_type.h"
#include "maker/imagefile/imagefile.h"
#include "spooler/state/vek_state.h"
#include "toolframe/geometry/fit_area.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

// For example, 2480 pixels at 11811 per metre gives 209.97 mm, and a resolution of zero or less
// gives 0.
double mmOf(long pixels, int32_t per_metre) { return per_metre > 0 ? pixels * 1000.0 / per_metre : 0.0; }

// This one hook serves every job, and null means no hook.
void (*g_page_written)(size_t index) = nullptr;

}  // namespace

std::vector<PageJobPage> PageJob_ImagePages(const char* document) {
  std::vector<PageJobPage> pages;
  int32_t count = 0;
  if (GetPageCntImageFile(document, &count) != 0) return pages;
  for (int i = 1; i <= count; ++i) {
    int32_t w = 0, h = 0, bits = 0, xppm = 0, yppm = 0;
    // A page whose information cannot be read is skipped, so page_no keeps the file's numbering
    // and may have gaps.
    if (GetImageFileInfoPage(document, i, &w, &h, &bits, &xppm, &yppm) != 0) continue;
    BITMAPINFOHEADER header{};
    header.biBitCount = static_cast<WORD>(bits);
    header.biXPelsPerMeter = xppm;
    header.biYPelsPerMeter = yppm;
    // The header only carries the resolution, so that Bmp_DefaultResolution can adjust it before
    // the sizes are derived from it.
    Bmp_DefaultResolution(&header);
    PageJobPage page;
    page.image = document;
    page.page_no = i;
    page.pixels_x = w;
    page.pixels_y = h;
    page.width_mm = mmOf(w, header.biXPelsPerMeter);
    page.height_mm = mmOf(h, header.biYPelsPerMeter);
    pages.push_back(page);
  }
  return pages;
}

std::vector<PageJobPage> PageJob_Range(const VekPrintCondition& sheet, const std::vector<PageJobPage>& pages) {
  // Only a page_range_flag of 2 narrows the list; any other value keeps every page.
  if (sheet.page_range_flag != 2) return pages;
  const int count = static_cast<int>(pages.size());
  const int first = std::max(1, static_cast<int>(sheet.block.body.pages.range_first));
  // The range is 1-based and inclusive, and counts positions in `pages`, not page_no. With 5 pages
  // and 2 to 9, pages 2 to 5 are kept; with an inverted range, none are.
  const int last = std::min(count, static_cast<int>(sheet.block.body.pages.range_last));
  if (first > last) return {};
  return std::vector<PageJobPage>(pages.begin() + (first - 1), pages.begin() + last);
}

PageJobPlacement PageJob_Place(const VekPrintCondition& s, const PageJobPage& page) {
  double paper_h = 0, paper_w = 0;
  // The paper size comes back with the height first.
  VekPrn_PaperSize(&s.paper, &paper_h, &paper_w);
  double x = 0, y = 0, sx = 1, sy = 1;
  if (s.placement_state == 1) {
    x = s.x_offset, y = s.y_offset, sx = s.x_scale, sy = s.y_scale;
  } else {
    // VekPrn_Layout cannot serve: it stops for documents, and its scale
    // choice drops the margins under the no-margin byte.
    double w = 0, h = 0;
    VekPrn_FitInArea(s.margin_x, s.margin_y, paper_w - 2 * s.margin_x, paper_h - 2 * s.margin_y, page.width_mm,
                     page.height_mm, s.alignment == 2 ? 5 : 1, s.shrink == 2, s.enlarge == 2, &x, &y, &w, &h);
    // The scales come from the fitted size, and a page with no size keeps a scale of 1.
    sx = page.width_mm > 0 ? w / page.width_mm : 1;
    sy = page.height_mm > 0 ? h / page.height_mm : 1;
  }
  PageJobPlacement p;
  // Offsets and ends are in hundredths of a millimetre, truncated. For example, x = 10 and a 190
  // mm page at scale 1 give 1000 to 20000.
  p.sx = static_cast<long>(x * 100);
  p.sy = static_cast<long>(y * 100);
  p.ex = p.sx + static_cast<long>(page.width_mm * sx * 100);
  p.ey = p.sy + static_cast<long>(page.height_mm * sy * 100);
  return p;
}

void PageJob_WriteInitialize(VekPmpScript* script, const VekPmpInitRecord& init) {
  VekPmp_WriteWord(script, PmpWord::kStart);
  VekPmp_WriteSection(script, 100);
  VekPmp_WriteHeader(script, init);
  VekPmp_WriteWord(script, PmpWord::kGoInitialize);
  VekPmp_WriteSection(script, 199);
}

void PageJob_SetPageWrittenHook(void (*hook)(size_t index)) { g_page_written = hook; }

int PageJob_WriteScript(const char* path, const VekPrintCondition& sheet, const char* property_file,
                        const std::vector<PageJobPage>& pages, const VekDrvVariant& variant, bool* stopped) {
  *stopped = false;
  VekPmpScript* script = VekPmp_Create(path);
  if (!script) return 0;
  VekPmpInitRecord init;
  VekPmp_InitRecordOfSheet(&sheet, property_file, &init);
  PageJob_WriteInitialize(script, init);
  for (size_t i = 0; i < pages.size(); ++i) {
    // The stop flag is read before each page. Once it is set, no further page is written and END
    // is left out.
    if (VekState_StopGet(sheet.machine_id)) {
      *stopped = true;
      break;
    }
    if (i > 0) VekPmp_WriteWord(script, PmpWord::kPageChange);
    const PageJobPage& page = pages[i];
    const PageJobPlacement at = PageJob_Place(sheet, page);
    VekPmpImageRecord image;
    std::strncpy(image.filename, page.image.c_str(), sizeof image.filename - 1);
    image.offset_sx = at.sx;
    image.offset_sy = at.sy;
    image.offset_ex = at.ex;
    image.offset_ey = at.ey;
    // The clip end is the last pixel index: 2480 pixels give 2479.
    image.clip_ex = page.pixels_x > 0 ? page.pixels_x - 1 : 0;
    image.clip_ey = page.pixels_y > 0 ? page.pixels_y - 1 : 0;
    image.kakudo_id = 1;  // pages are never turned
    image.seethrough = 1;
    image.seethrough_range = 0;
    image.page_no = page.page_no;
    VekPmp_WriteSection(script, 300);
    VekPmp_WriteImageKeys(script, image);
    VekPmp_WriteSection(script, 399);
    VekPmp_WriteSection(script, 400);
    VekPmp_WriteWord(script, PmpWord::kGoDraft);
    // The number written is the page's position in this job, i + 1, not its page_no.
    VekPmp_WritePageNumberOf(script, variant, &sheet, property_file, static_cast<long>(i + 1));
    VekPmp_WriteWord(script, PmpWord::kFinishDraft);
    VekPmp_WriteSection(script, 499);
    // The hook runs after both of the page's sections are written, with the page's index in
    // `pages`.
    if (g_page_written) g_page_written(i);
  }
  if (!*stopped) VekPmp_WriteWord(script, PmpWord::kEnd);
  return VekPmp_Close(script) ? 1 : 0;
}
