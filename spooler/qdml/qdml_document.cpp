/*
 * Turns a document into drawings, one per page. Opening picks a converter by extension and opens a
 * conversion; if that fails, the operator is told why in a stop box. Each page drawing is a new
 * blank draft of the requested size, with the page image fitted into it as one added paste-list
 * element. Closing deletes every drawing made, whether it succeeded or not, then closes the
 * conversion. Pages may be asked for by number or through the next_page counter.
 */
#include "spooler/qdml/qdml_document.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawlib/drawing_file_check.h"
#include "drawlib/images/image_drafts.h"
#include "drawlib/images/paste_list.h"
#include "drawlib/meta_files.h"
#include "drawlib/temp_files.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "spooler/qdml/bmp_info.h"
#include "spooler/qdml/qdml_extension.h"
#include "spooler/qdml/qdml_message.h"
#include "spooler/printers/port_binding.h"
#include "toolframe/geometry/fit_area.h"
#include "toolframe/placement/print_areas.h"

namespace {

constexpr const char* kTitle = "文書解析";

// Code 0 says nothing. OLECONV's 7 and PDFCONV's -1 have their own texts, and any other code, this
// module's negatives included, is shown with the converter's name.
void TellWhy(const char* converter, int code) {
  if (code == 0) return;
  if (Kernel_EqualNoCase(converter, "OLECONV.EXE") && code == 7) {
    QdmlMsg_Stop("Microsoft Word / Microsoft Excel がインストールされていません", kTitle);
  } else if (Kernel_EqualNoCase(converter, "PDFCONV.EXE") && code == -1) {
    QdmlMsg_Stop("ＰＤＦの印刷に失敗しました。\nＰＤＦの印刷には Adobe Acrobat 4.0(R) が必要です\n", kTitle);
  } else {
    char text[512];
    std::snprintf(text, sizeof text, "ﾄﾞﾗｲﾊﾞ名[%s]が、エラーコード[%ld]を返しました", converter, static_cast<long>(code));
    QdmlMsg_Stop(text, kTitle);
  }
}

int32_t RoundI32(double value) { return static_cast<int32_t>(std::lround(value)); }

// The paste record's place and scale for the page image in the placed box.
bool FillRecord(PasteRecord* record, const char* image, bool bitmap, const BITMAPINFOHEADER& header,
                double x, double y, double w, double h, int page_w, int page_h) {
  // The image path must fit with its terminating zero; otherwise nothing is written.
  if (std::strlen(image) >= sizeof record->path) return false;
  std::snprintf(record->path, sizeof record->path, "%s", image);
  // For bitmaps the place is in pixels through the header's resolution: 10 mm at 11811 ppm gives
  // 118. The factors are the placed size over the page size, such as 200 / 210. Other images are
  // placed in hundredths of mm (10 mm gives 1000), with the placed mm as the factors.
  if (bitmap) {
    record->x = RoundI32(header.biXPelsPerMeter * x / 1000.0);
    record->y = RoundI32(header.biYPelsPerMeter * y / 1000.0);
    record->x_factor = w / page_w;
    record->y_factor = h / page_h;
  } else {
    record->x = RoundI32(x * 100.0);
    record->y = RoundI32(y * 100.0);
    record->x_factor = w;
    record->y_factor = h;
  }
  record->crop_flag = -1;
  record->spare = record->red = record->green = record->blue = 0;
  return true;
}

bool PasteImage(const char* drawing, const PasteRecord& filled) {
  VekPasteList* list = VekDb_PasteList_Open(drawing);
  // The element is added first; n, the total after the add, then indexes the new element, whose
  // kind, layer, coord and attr come from the list. Only the other fields are taken from the
  // filled record before the save.
  bool ok = list && VekDb_PasteList_Add(list);
  const int n = VekImg_PasteTotal(list);
  PasteRecord record{};
  ok = ok && VekDb_PasteList_Get(list, &record, n);
  if (ok) {
    const PasteRecord head = record;  // kind and layer of the new element
    record = filled;
    record.kind = head.kind, record.layer = head.layer, record.coord = head.coord, record.attr = head.attr;
    ok = VekDb_PasteList_Set(list, &record, n) && VekDb_PasteList_Save(list);
  }
  VekDb_PasteList_Free(list);
  return ok;
}

}  // namespace

const char* QdmlDoc_ConverterFor(const char* document) {
  const char* dot = Qdml_Extension(document);
  // A path with no extension, or a null one, gets no converter.
  if (!*dot) return "";
  if (Kernel_EqualNoCase(dot, ".QDF")) return "DRVQDML1.EXE";
  if (Kernel_EqualNoCase(dot, ".CSF")) return "DRVQDML2.EXE";
  if (Kernel_EqualNoCase(dot, ".DOC") || Kernel_EqualNoCase(dot, ".XLS")) return "OLECONV.EXE";
  if (Kernel_EqualNoCase(dot, ".PDF")) return "PDFCONV.EXE";
  return "";
}

QdmlDocument* QdmlDoc_Open(int machine_id, const char* document) {
  auto* doc = new QdmlDocument;
  doc->machine_id = machine_id;
  // A null document is kept as "", which QdmlConv_Open turns down with kQdmlNoInput.
  std::snprintf(doc->document, sizeof doc->document, "%s", document ? document : "");
  std::snprintf(doc->converter, sizeof doc->converter, "%s", QdmlDoc_ConverterFor(document));
  int code = 0;
  doc->conversion = QdmlConv_Open(machine_id, doc->converter, doc->document, &code);
  if (doc->conversion) return doc;
  TellWhy(doc->converter, code);
  // doc->conversion is null here, and QdmlConv_Close returns at once for null.
  QdmlDoc_Close(doc);
  return nullptr;
}

int QdmlDoc_MakePageDrawing(QdmlDocument* doc, int page, int width, int height, char* out_path, int flag) {
  if (out_path) out_path[0] = 0;
  if (!doc) return 0;
  // Only counted calls move next_page, and only on success, so a failure leaves it at the page
  // that failed.
  const bool counted = page < 1;
  if (counted) page = doc->next_page;

  char image[kQdmlPathSize];
  int page_w = 0, page_h = 0;
  if (!QdmlConv_GetPage(doc->conversion, page, image, &page_w, &page_h)) return 0;
  BITMAPINFOHEADER header{};
  const bool bitmap = VekBmp_GetInfo(image, &header) == 0;
  // If either side is below 1, both come from the page.
  if (width < 1 || height < 1) width = page_w, height = page_h;

  char drawing[kQdmlPathSize];
  if (!TmpFile_Create(doc->machine_id, "001", drawing)) return 0;
  // Recorded before anything can fail, so QdmlDoc_Close deletes it even for a page that was not
  // made. The file is then deleted so the blank draft is made anew under that name.
  doc->drawings.emplace_back(drawing);
  DeleteFile(drawing);
  if (!VekDb_MakeBlankDraft(width, height, drawing, flag) || !VekDb_IsDrawingFileRW(drawing)) return 0;

  double x = 0, y = 0, w = 0, h = 0;
  // x, y, w, h are the box in drawing mm where the page is fitted.
  Math_FitRectInBox(0, 0, width, height, page_w, page_h, 5, 1, 1, &x, &y, &w, &h);
  char printer[256];
  int left = 0, bottom = 0, right = 0, top = 0;
  // Orientation 2 is asked for when the placed box is wider than it is tall.
  if (Kernel_EqualNoCase(doc->converter, "PDFCONV.EXE") && VekPort_ConverterPrinter("EMF", printer) &&
      VekPrn_WinPrinterMargins(printer, w > h ? 2 : 1, &left, &bottom, &right, &top)) {
    // The converter printer could not print its margins: the page keeps
    // its centre and loses them.
    x += (left + right) / 2.0, y += (top + bottom) / 2.0;
    // Example: margins left 5 and right 5 move x by 5 and shrink w by 10.
    w -= left + right, h -= top + bottom;
  }
  PasteRecord record{};
  if (!FillRecord(&record, image, bitmap, header, x, y, w, h, page_w, page_h) || !PasteImage(drawing, record))
    return 0;
  if (out_path) std::snprintf(out_path, kQdmlPathSize, "%s", drawing);
  if (counted) ++doc->next_page;
  return 1;
}

void QdmlDoc_Close(QdmlDocument* doc) {
  if (!doc) return;
  // Drawings are deleted before the conversion closes.
  for (const std::string& drawing : doc->drawings) DeleteFile(drawing.c_str());
  QdmlConv_Close(doc->conversion);
  delete doc;
}
