/*
 * Turns a STEP/SXF document into a drawing. The STEP module gives the document's paper size, which
 * is snapped before a blank draft of that size is made. The document is then pasted onto the draft
 * as one full-size image, and the draft is converted at a level chosen by its extension.
 */
#include "docprint/docjob/step_convert.h"

#include <cstring>

#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/doc_kinds.h"
#include "drawlib/images/image_drafts.h"
#include "drawlib/images/paste_list.h"
#include "maker/stepfile/q3stpprt.h"
#include "platform/kernel/modules.h"

namespace {

using PaperSizeFn = int (*)(const char*, double*, double*);

// One paste record: the document itself, at the origin, full size.
bool pasteDocument(const char* step_file, const char* drawing, double first, double second) {
  VekPasteList* list = VekDb_PasteList_Open(drawing);
  if (!list) return false;
  PasteRecord record;
  bool ok = VekDb_PasteList_Add(list) && VekDb_PasteList_Get(list, &record, 1);
  // A path longer than the record's field fails the paste rather than being cut short. The list is
  // freed either way.
  if (ok && std::strlen(step_file) < sizeof record.path) {
    std::memset(record.path, 0, sizeof record.path);
    std::strcpy(record.path, step_file);
    record.x = 0;
    record.y = 0;
    record.crop_flag = -1;
    std::memset(reinterpret_cast<unsigned char*>(&record) + 42, 0, 4);
    record.y_factor = second;
    // The factors are the paper's own sizes, for example 420 across and 297 high for an A3 sheet
    // lying.
    record.x_factor = first;
    ok = VekDb_PasteList_Set(list, &record, 1) && VekDb_PasteList_Save(list);
  } else {
    ok = false;
  }
  VekDb_PasteList_Free(list);
  return ok;
}

}  // namespace

int CadConv_StepToDrawing(const char* step_file, const char* drawing) {
  HMODULE library = LoadLibraryA(kStpModuleName);
  if (!library) return 0;
  auto paper_size = reinterpret_cast<PaperSizeFn>(GetProcAddress(library, "stp_GetPaperSizeFast"));
  double first = 0.0, second = 0.0;
  int result = 0;
  // A missing entry or a nonzero size result leaves the result 0. The module is still freed.
  if (paper_size && paper_size(step_file, &first, &second) == 0) {
    Paper_SnapToAB(&second, &first, 1.0);
    if (VekDb_MakeBlankDraft(first, second, drawing, 0) && pasteDocument(step_file, drawing, first, second)) {
      const int level = DocJob_Extension(step_file) == ".P21" ? 5 : 4;
      result = DocJob_LevelConvert(drawing, level) ? 1 : 0;
    }
  }
  FreeLibrary(library);
  return result;
}
