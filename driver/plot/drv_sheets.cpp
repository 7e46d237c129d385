// The content of a page job: the sections of each sheet with their passes,
// in the order the output programs expect, and the page-number stamp.
#include <cstring>

#include "driver/plot/drv_images.h"
#include "driver/plot/drv_job.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/drv_pass.h"
#include "driver/plot/drv_trace.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

// A pair of section numbers written around one pass in the page script, and the pass they hold.
struct Section {
  int start, end, pass;
};

// Section order of a job: RIP output puts images first, then white edges,
// paint and vectors; every other machine paint, images, vectors.
const Section kRipOrder[] = {{300, 399, kVekDrvPassImage},
                             {400, 499, kVekDrvPassWhiteEdge},
                             {200, 299, kVekDrvPassPaint},
                             {400, 499, kVekDrvPassVector}};
const Section kPlainOrder[] = {{200, 299, kVekDrvPassPaint},
                               {300, 399, kVekDrvPassImage},
                               {400, 499, kVekDrvPassVector}};

// Whether a pass of the current sheet runs.
bool PassRuns(const VekDrvJob* job, int pass) {
  // Bits of print_items: 1 vectors, 2 paint, 4 images. White edges also need bit 1 plus a RIP
  // white-edge machine. For example, items 5 runs images and vectors but no paint.
  const uint8_t items = job->sheet.print_items;
  switch (pass) {
    case kVekDrvPassPaint: return items & 2;
    case kVekDrvPassImage: return items & 4;
    case kVekDrvPassVector: return items & 1;
    case kVekDrvPassWhiteEdge: return (items & 1) && VekDrv_IsRipWhiteEdge(job);
  }
  // A pass number not listed here never runs.
  return false;
}

// The body of one pass on the loaded drawing.
void PassBody(VekDrvJob* job, const VekDrvSheetEntry& entry, int pass) {
  VekPmpScript* s = job->script;
  switch (pass) {
    case kVekDrvPassPaint:
      VekPmp_WriteCmsKeys(s);
      VekPmp_WriteWord(s, PmpWord::kGoPaint);
      DraftRast_ElementPass(job, pass);
      VekPmp_WriteWord(s, PmpWord::kFinishPaint);
      break;
    case kVekDrvPassImage:
      VekPmp_WriteBackgroundImage(job, entry.drawing);
      if (VekDrv_DrawingPasteCount(entry.drawing) > 0) DraftRast_ElementPass(job, pass);
      break;
    // Vector and white-edge passes share this body: CMS keys, then the element pass between the go
    // and finish draft words.
    default:
      VekPmp_WriteCmsKeys(s);
      VekPmp_WriteWord(s, PmpWord::kGoDraft);
      DraftRast_ElementPass(job, pass);
      VekPmp_WriteWord(s, PmpWord::kFinishDraft);
      break;
  }
}

}  // namespace

void VekPmp_WriteSheet(VekDrvJob* job, const VekDrvSheetEntry& entry) {
  // A sheet that fails preparation writes nothing, not even section numbers. The drawing is loaded
  // once for all of the sheet's sections.
  if (!VekDrv_PrepareSheet(job, entry, 1)) return;
  VekDrv_LoadDrawing(job, entry.drawing);
  const Section* order = VekDrv_IsRipOutput(job) ? kRipOrder : kPlainOrder;
  // This count must match the length of the chosen table: 4 entries in kRipOrder, 3 in
  // kPlainOrder.
  const int sections = VekDrv_IsRipOutput(job) ? 4 : 3;
  for (int k = 0; k < sections; ++k) {
    const Section& section = order[k];
    if (VekDrv_IsStopped(job)) break;
    // A pass that does not run leaves out its section numbers as well.
    if (!PassRuns(job, section.pass)) continue;
    VekPmp_WriteSection(job->script, section.start);
    // A drawing that could not be loaded leaves its sections empty.
    PassBody(job, entry, section.pass);
    VekPmp_WriteSection(job->script, section.end);
  }
  VekDrv_UnloadDrawing();
}

// Writes one pass of one sheet and loads and unloads that sheet's drawing itself. It is used when
// several sheets share a page, so each section collects that pass from every sheet.
void VekPmp_WritePass(VekDrvJob* job, const VekDrvSheetEntry& entry, int pass) {
  if (VekDrv_IsStopped(job)) return;
  if (!VekDrv_PrepareSheet(job, entry, 1)) return;
  if (!PassRuns(job, pass)) return;
  VekDrv_LoadDrawing(job, entry.drawing);
  PassBody(job, entry, pass);
  VekDrv_UnloadDrawing();
}

int VekPmp_NextDoubleFaced(VekDrvJob* job, size_t index) {
  // Read before job->sheet is overwritten below. When the next print sheet cannot be read, this
  // returns 0 and leaves job->sheet as it was.
  const int double_sided = job->sheet.double_sided;  // of the sheet printed before
  VekPrintCondition next{};
  if (!VekPrn_QueryPrintingSheet(job->param.sheets[index].sheet, &next)) return 0;
  job->sheet = next;
  // After a double-sided sheet on a non-RIP machine, only the page is turned. Otherwise the page
  // is put out and the next sheet gets a fresh initialise section.
  if (double_sided && !VekDrv_IsRipMid(job->mid)) {
    VekPmp_WriteWord(job->script, PmpWord::kPageChange);
  } else {
    VekPmp_WriteWord(job->script, PmpWord::kOutput);
    VekPmp_WriteInitialize(job, index, 0);
  }
  return 1;
}

void VekDrv_WriteSheets(VekDrvJob* job, int first, int count) {
  if (VekDrv_IsStopped(job)) return;
  // For a single sheet, count is ignored and the sheet at first is written whole.
  if (job->param.header.count == 1) {
    VekPmp_WriteSheet(job, job->param.sheets[size_t(first)]);
  } else {
    const Section* order = VekDrv_IsRipOutput(job) ? kRipOrder : kPlainOrder;
    const int sections = VekDrv_IsRipOutput(job) ? 4 : 3;
    for (int k = 0; k < sections && !VekDrv_IsStopped(job); ++k) {
      // A section's start is written even when no sheet runs its pass. On a stop, its end is left
      // out.
      VekPmp_WriteSection(job->script, order[k].start);
      for (int i = first; i < first + count && !VekDrv_IsStopped(job); ++i)
        VekPmp_WritePass(job, job->param.sheets[size_t(i)], order[k].pass);
      if (!VekDrv_IsStopped(job)) VekPmp_WriteSection(job->script, order[k].end);
    }
  }
  if (VekDrv_IsStopped(job)) return;
  // The page-number stamp goes in a vector section of its own after the sheets. It is written only
  // when the first sheet's print sheet can be read and nothing has stopped the job.
  VekPrintCondition first_sheet{};
  if (!VekPrn_QueryPrintingSheet(job->param.sheets[size_t(first)].sheet, &first_sheet)) return;
  VekPmp_WriteSection(job->script, 400);
  VekPmp_WriteWord(job->script, PmpWord::kGoDraft);
  VekPmp_WritePageNumber(job);
  VekPmp_WriteWord(job->script, PmpWord::kFinishDraft);
  VekPmp_WriteSection(job->script, 499);
}
