// A document's own pages as one page job of the printer output stage: each
// page an image placed on the print sheet's paper, never turned, then
// DRVVKPRN runs the script. The document engine PRNQDML prints through it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/plot/drv_variant.h"
#include "driver/pmp/pmp_writer.h"
#include "toolframe/printsheet/print_condition.h"

struct PageJobPage {
  std::string image;   // the page's image file
  int page_no = 0;     // the page in a many-page image file; 0 for a converter's page
  double width_mm = 0, height_mm = 0;
  long pixels_x = 0, pixels_y = 0;
};

// The pages of an image file (without a converter): the file itself with
// each page's number, its size from the image's resolution (a resolution of
// 0 takes the image library's default). Empty when the file has none.
std::vector<PageJobPage> PageJob_ImagePages(const char* document);
// The pages the print sheet asks for: all, or with byte 204 = 2 the range at
// 1031..1033 clamped to the document.
std::vector<PageJobPage> PageJob_Range(const VekPrintCondition& sheet, const std::vector<PageJobPage>& pages);
// The image keys of a page placed on the sheet's paper (1/100 mm).
struct PageJobPlacement {
  long sx, sy, ex, ey;
};
PageJobPlacement PageJob_Place(const VekPrintCondition& sheet, const PageJobPage& page);
// The job's start and its initialise section with the header values given
// (the page jobs of other engines open their scripts the same way).
void PageJob_WriteInitialize(VekPmpScript* script, const VekPmpInitRecord& init);
// Writes the page script: 1, or 0 when it cannot be written. Stops before a
// page when the machine's stop flag is set (*stopped then true).
// `PageJob_SetPageWrittenHook` names a function called after each page's
// part with the page's index from 0 (null: none), so that a test can stop
// the job between two pages as the operator can.
void PageJob_SetPageWrittenHook(void (*hook)(size_t index));
// The page numbers are placed by the margins of the engine's build
// (`variant`): the PDF maker's build keeps zero margins for its machine.
int PageJob_WriteScript(const char* path, const VekPrintCondition& sheet, const char* property_file,
                        const std::vector<PageJobPage>& pages, const VekDrvVariant& variant, bool* stopped);
