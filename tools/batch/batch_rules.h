// The batch placement tool's rules apart from its dialog: the paper
// choices, the pen-group check, the sheets' entries with their own
// placement, the clipboard-figure check and the batch placement written
// into every drawing record.
#pragma once

#include <string>
#include <vector>

#include "toolframe/geometry/mtx.h"
#include "toolframe/printsheet/sheet_record.h"

// Record offsets the tool writes beside the print condition's named fields.
constexpr size_t kBatchPaperOffset = 1698;  // 14-byte paper description and the 6 bytes after it
constexpr size_t kBatchPaperBytes = 20;
constexpr size_t kBatchCmykOffset = 1577;   // CMYK request
constexpr size_t kBatchPenModeOffset = 1623;  // 1: the data's colours and widths are used
constexpr int kBatchSubKind = 7;             // sheet sub-kind: batch-placed

// One sheet of the frame file; filled only for drawing sheets.
struct BatchEntry {
  bool drawing = false;
  char name[81] = {};
  VekSheetRecord* record = nullptr;
  Mtx matrix{};
  double origin_x = 0, origin_y = 0;
  double angle = 0;  // degrees
  double scale_x = 1, scale_y = 1;
};

// Paper choices of the size list: text and item data (kind x 65536 + size
// number); the last is the free size, named by the printer on a
// printer-driver sheet.
struct BatchPaperChoice {
  std::string text;
  int data;
};
std::vector<BatchPaperChoice> VekBatch_PaperChoices(bool printer_driver);
constexpr int kBatchFreePaper = 0x10000;

// 1 when every record's pen-group mode byte equals the first record's;
// else the warning box "一括配置" and 0.
int VekBatch_CheckPenMode(VekSheetRecord* block, int count);

// Whether a record is a drawing sheet (sheet kind 1918 = 1).
bool VekBatch_IsDrawing(const VekSheetRecord* record);
// The entries in record order: each drawing sheet laid out by its own print
// condition, its matrix rebuilt from its origin, angle and scales (and
// written back into the record), its entry filled.
std::vector<BatchEntry> VekBatch_MakeEntries(VekSheetRecord* first, int count);
// The entry's matrix from its origin, angle (degrees) and scales.
void VekBatch_ComposeEntry(BatchEntry* entry);

// An angle typed in degrees: whole turns off, then clamped to 0..360.
double VekBatch_NormalizeAngle(double degrees);

// Every drawing record gets the first record's paper (20 bytes), scale rule
// 0, placement 1, sub-kind 7, its entry's origin, angle, scales and matrix,
// double-sided 0, the placement committed; CMYK 1 when the first record's
// machine is of series 8501, 8503, 8551 or 8552. Other records keep every
// byte.
void VekBatch_Apply(VekSheetRecord* first, int count, const std::vector<BatchEntry>& entries);

// Whether the drawing pastes an image whose file is a metafile (a drawing
// that cannot be read has none).
bool VekBatch_PastesMetafile(const char* drawing_path);
