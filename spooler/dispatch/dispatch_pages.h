// A multi-page TIFF document printed page by page: each page becomes a
// drawing beside the document (".MID", its page image copied to ".MII"),
// and the sheet's record, for that page, becomes the drawing's sheet.
#pragma once

#include <string>

#include "toolframe/printsheet/sheet_record.h"

// A second name for a received document, under which an engine or the
// page reader reads it while the received name stays what the reservation
// list names (a spooler that ends meanwhile saves a job whose file is
// there): a hard link, else a copy. A name left by a run that ended before
// removing it is replaced. False when neither could be made. The caller
// removes the second name when the reading ends.
bool VekSpool_SecondName(const std::string& received, const std::string& second);

// Sheet kind 12 with document sub-kind 6.
bool VekSpool_IsPagedDocument(const VekSheetRecord* record);

enum VekPageResult : int {
  kVekPageMade = 0,
  kVekPageNone = 1,    // the document has no such page: its pages have ended
  kVekPageFailed = 2,  // the page exists but could not be made
};

// Page `page` (from 1) of the record's document made into the drawing
// "<document>.MID", and `record` turned into that drawing's sheet: kind 1,
// the drawing's kind id, extents, pen block and size, the page's number,
// a document-size paper (kind 99) become the drawing's size at 1:1, laid
// out again for `printer` (null: the paper's full size).
VekPageResult VekSpool_MakePageSheet(int machine_id, int page, const char* printer, VekSheetRecord* record);

// Copies the page drawing to the document's ".MID" and the page's image
// (its background, else its first pasted image) to ".MII", then points the
// copy's references to that image at the ".MII". The ".MID" path, or empty
// when a name does not fit a sheet record or a copy failed.
std::string MultiImgChange(const char* page_drawing, const char* document);
