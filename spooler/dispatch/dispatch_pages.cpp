#include "spooler/dispatch/dispatch_pages.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/images/paste_list.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "spooler/drawing_head.h"
#include "spooler/qdml/qdml_document.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "spooler/sheetdefs/sheet_layout.h"
#include "platform/kernel/path_split.h"

namespace {

// Paper kind of a sheet whose paper is the size of its document.
constexpr int kDocumentSizePaper = 99;

std::string DrawingOf(const VekSheetRecord* record) {
  char path[sizeof record->drawing_path + 1] = "";
  VekSheet_DrawingPath(record, path, sizeof path);
  return path;
}

// The header's background image, or "" when the drawing has none.
std::string BackgroundOf(const unsigned char* head) {
  if (head[kHeadBackgroundFlag] == 0) return "";
  const char* path = reinterpret_cast<const char*>(head + kHeadBackgroundPath);
  return std::string(path, strnlen(path, kHeadBackgroundPathSize - 1));
}

// The frame (header rectangle A: x1, y1, x2, y2) of a drawing.
bool FrameOf(const std::string& drawing, double* width, double* height) {
  constexpr int kHeadFrame = 114;
  unsigned char head[kDrawingHeadSize] = {};
  if (VekDb_Head_DirectReadCount(drawing.c_str(), head) != kDrawingHeadSize) return false;
  double rect[4];
  std::memcpy(rect, head + kHeadFrame, sizeof rect);
  *width = rect[2] - rect[0];
  *height = rect[3] - rect[1];
  return *width > 0 && *height > 0;
}

bool SameName(const std::string& a, const std::string& b) { return Kernel_EqualNoCase(a, b); }

}  // namespace

bool VekSpool_SecondName(const std::string& received, const std::string& second) {
  if (SameName(received, second)) return false;
  DeleteFile(second.c_str());
  if (CreateHardLink(second.c_str(), received.c_str(), nullptr)) return true;
  return CopyFile(received.c_str(), second.c_str(), TRUE) != 0;
}

bool VekSpool_IsPagedDocument(const VekSheetRecord* record) {
  return record && VekSheet_Kind(record) == kVekSheetDocument &&
         record->print.block.body.pages.document_sub_kind == 6;
}

std::string MultiImgChange(const char* page_drawing, const char* document) {
  const std::string mid = Path_WithExt(document ? document : "", ".MID");
  const std::string mii = Path_WithExt(document ? document : "", ".MII");
  // The page drawing's path goes into the sheet record: one that does not
  // fit would be cut and name another file.
  if (mid.empty() || mii.empty() || mid.size() >= sizeof(VekSheetRecord::drawing_path)) return "";
  if (!CopyFile(page_drawing, mid.c_str(), FALSE)) {
    DbgPrt_Printf("MultiImgChange !CopyFile[%s,%s]\n", page_drawing, mid.c_str());
    return "";
  }
  unsigned char head[kDrawingHeadSize] = {};
  if (VekDb_Head_DirectReadCount(mid.c_str(), head) != kDrawingHeadSize) return "";
  VekPasteList* list = VekDb_PasteList_Open(mid.c_str());
  if (!list) return "";
  const std::string background = BackgroundOf(head);
  std::vector<PasteRecord> pastes(static_cast<size_t>(VekImg_PasteTotal(list)));
  bool ok = true;
  for (size_t i = 0; ok && i < pastes.size(); ++i) {
    ok = VekDb_PasteList_Get(list, &pastes[i], static_cast<int>(i + 1)) != 0;
    PasteRecord_Terminate(&pastes[i]);
  }
  std::string image = background;
  for (const PasteRecord& paste : pastes)
    if (image.empty()) image = paste.path;
  if (!ok || image.empty() || SameName(image, mii) || !CopyFile(image.c_str(), mii.c_str(), FALSE)) {
    DbgPrt_Printf("MultiImgChange !CopyFile[%s,%s]\n", image.c_str(), mii.c_str());
    VekDb_PasteList_Free(list);
    return "";
  }
  bool changed = false;
  for (size_t i = 0; ok && i < pastes.size(); ++i) {
    if (image != pastes[i].path) continue;
    std::snprintf(pastes[i].path, sizeof pastes[i].path, "%s", mii.c_str());
    ok = VekDb_PasteList_Set(list, &pastes[i], static_cast<int>(i + 1)) != 0;
    changed = true;
  }
  if (ok && changed) ok = VekDb_PasteList_Save(list) != 0;
  VekDb_PasteList_Free(list);
  // The save wrote the background it had read: the header is set after it.
  if (ok && !background.empty()) {
    ok = VekDb_Head_DirectReadCount(mid.c_str(), head) == kDrawingHeadSize;
    std::memset(head + kHeadBackgroundPath, 0, kHeadBackgroundPathSize);
    std::memcpy(head + kHeadBackgroundPath, mii.data(), mii.size());
    ok = ok && VekDb_Head_DirectWrite(mid.c_str(), head) != 0;
  }
  return ok ? mid : "";
}

VekPageResult VekSpool_MakePageSheet(int machine_id, int page, const char* printer, VekSheetRecord* record) {
  const std::string document = DrawingOf(record);
  // A received document carries the reservation list's name; its pages are
  // read under a second name of its kind, removed at once after.
  const std::string tif = Path_WithExt(document, ".TIF");
  if (tif.empty()) return kVekPageFailed;
  const bool second = !SameName(tif, document);
  if (second && !VekSpool_SecondName(document, tif)) {
    DbgPrt_Printf("VekDriverPrintStart !link[%s,%s]\n", document.c_str(), tif.c_str());
    return kVekPageFailed;
  }
  VekPageResult result = kVekPageFailed;
  std::string drawing;
  if (QdmlDocument* doc = QdmlDoc_Open(machine_id, tif.c_str())) {
    char made[kQdmlPathSize] = "";
    if (QdmlDoc_MakePageDrawing(doc, page, 0, 0, made, 0)) {
      drawing = MultiImgChange(made, document.c_str());
      result = drawing.empty() ? kVekPageFailed : kVekPageMade;
    } else if (page < 1 || static_cast<size_t>(page) > doc->conversion->pages.size()) {
      result = kVekPageNone;
    }
    QdmlDoc_Close(doc);
  }
  if (second && !DeleteFile(tif.c_str())) DbgPrt_Printf("VekDriverPrintStart !remove[%s]\n", tif.c_str());
  if (result != kVekPageMade) return result;

  VekPrintCondition own{};
  if (VekPrn_MakeForDrawing(machine_id, drawing.c_str(), &own) != 0) return kVekPageFailed;
  if (own.extent_x <= 0 || own.extent_y <= 0) {
    // A drawing without a paper rectangle has no extents in its header: the
    // page's size is its frame.
    double width = 0, height = 0;
    if (!FrameOf(drawing, &width, &height)) return kVekPageFailed;
    own.extent_x = width;
    own.extent_y = height;
  }
  VekSheet_SetDrawingPath(record, drawing.c_str());
  record->drawing_kind_id = own.block.drawing_kind_id;
  record->drawing_width = own.extent_x;
  record->drawing_height = own.extent_y;
  VekPrintCondition& sheet = record->print;
  sheet.extent_x = own.extent_x;
  sheet.extent_y = own.extent_y;
  std::memcpy(&sheet.block, &own.block, sizeof sheet.block);
  sheet.output_code = kVekSheetDrawing;
  sheet.file_kb = own.file_kb;
  // Page n carries the document's first number plus n - 1.
  sheet.page_number_start = static_cast<int16_t>(sheet.page_number_start + page - 1);
  if (sheet.paper.paper_kind == kDocumentSizePaper) {
    VekPaper_SetCustom(&sheet.paper, static_cast<float>(own.extent_x), static_cast<float>(own.extent_y));
    sheet.scale_selection = -1;
  }
  VekSheet_ClearLink(record);
  VekPrn_LayoutForPrinter(&sheet, printer);
  return kVekPageMade;
}
