/*
 * Finds, among up to four print conditions stored in a drawing, the first one whose machine
 * belongs to the same series as a machine key, and makes it a print sheet for that key.
 * VekPInfo_ReadPrintSheet turns the sheet's machine id into the key. VekPInfo_FindForMachine asks
 * VekPInfo_QueryUseThis which reader route to use, opens the drawing, scans the slots, closes the
 * drawing, and only then applies the drawing's frame size and binds the machine.
 * VekPInfo_AdoptSheet finishes the sheet and the pens are converted last. Values from the drawing
 * header are read at fixed byte offsets.
 */
#include "spooler/pinfo/pinfo_sheet.h"

#include <cstdint>
#include <cstring>

#include "maker/devinfo/devinfo.h"
#include "spooler/drawing_head.h"
#include "spooler/pinfo/draw_kind_id.h"
#include "spooler/pinfo/pen_entry.h"
#include "spooler/pinfo/pinfo_reader.h"
#include "tools/machines/machine_ids.h"
#include "toolframe/printsheet/sheet_versions.h"

namespace {

constexpr int kStoredMax = 4;
// Offset of the kind text in the header; the test fixture writes "SURVEY" padded to 16 bytes here.
constexpr int kHeadKindName = 54;
// Four doubles for the frame corners. With the fixture's frame (10, 20)-(130, 170) the extents
// come to 130-10 = 120 and 170-20 = 150.
constexpr int kHeadFrameX1 = 114;
constexpr int kHeadFrameY1 = 122;
constexpr int kHeadFrameX2 = 130;
constexpr int kHeadFrameY2 = 138;
constexpr uint16_t kPenModeFilled = 2;

// memcpy reads a double from any byte offset without needing alignment.
double HeadDouble(const uint8_t* header, int offset) {
  double value = 0;
  std::memcpy(&value, header + offset, sizeof value);
  return value;
}

// The drawing's header, zeroed first so that a short or failed read leaves
// nothing of an earlier drawing. False when the file cannot be read.
bool ReadHead(const char* path, uint8_t (&header)[kDrawingHeadSize]) {
  std::memset(header, 0, sizeof header);
  return VekDb_Head_DirectRead(path, header) != 0;
}

// All three texts are labelled, though VekPInfo_IsFromDrawing compares only info1.
void Label(VekPrintCondition* sheet) {
  VekPrn_SetText(sheet, kVekPrnTextInfo1, kVekPInfoLabel);
  VekPrn_SetText(sheet, kVekPrnTextInfo2, kVekPInfoLabel);
  VekPrn_SetText(sheet, kVekPrnTextInfo3, kVekPInfoLabel);
}

// The id is stored unsigned but tested signed, so a value with its top bit set, such as 0xFFFF
// (-1), also counts as missing.
bool KindIdMissing(const VekPrintCondition* sheet) {
  return static_cast<int16_t>(sheet->block.drawing_kind_id) <= 0;
}

bool IsVersion200(const VekPrintCondition* sheet) { return sheet->version_second == kVekPrintSheetVersion200; }

}  // namespace

bool VekPInfo_IsFromDrawing(const VekPrintCondition* sheet) {
  // Bounded by the size of info1, so a text without a terminator is still compared within the
  // field; a null sheet gives false.
  return sheet && std::strncmp(sheet->info1, kVekPInfoLabel, sizeof sheet->info1) == 0;
}

void VekPInfo_SetDrawingSize(const char* path, VekPrintCondition* sheet) {
  if (!sheet) return;
  uint8_t header[kDrawingHeadSize];
  // An unreadable header leaves the sheet wholly unchanged, including its label and file flags.
  if (!ReadHead(path, header)) return;
  sheet->extent_x = HeadDouble(header, kHeadFrameX2) - HeadDouble(header, kHeadFrameX1);
  sheet->extent_y = HeadDouble(header, kHeadFrameY2) - HeadDouble(header, kHeadFrameY1);
  Label(sheet);
  sheet->file_flags = 0;
}

void VekPInfo_RebindMachine(const char* path, int machine_key, VekPrintCondition* sheet) {
  if (!sheet) return;
  // The upgrade is given the sheet's old machine id, which is why it runs before the id is
  // overwritten on the next line.
  if (IsVersion200(sheet)) VekPrn_PrintSheetToVer300(sheet->machine_id, sheet);
  sheet->machine_id = machine_key;
  // Only output class 1 takes the key as its second machine id, a kind id and pen mode 2; a
  // class-2 condition keeps its stored values, as the tests check.
  if (VekPrn_OutputClass(sheet->output_code) == 1) {
    sheet->block.second_machine_id = machine_key;
    uint8_t header[kDrawingHeadSize];
    // The header is read only when the kind id is missing, because && short-circuits.
    if (KindIdMissing(sheet) && ReadHead(path, header)) {
      sheet->block.drawing_kind_id =
          static_cast<uint16_t>(VekImg_DrawIdOfName(reinterpret_cast<const char*>(header + kHeadKindName)));
    }
    sheet->block.tail.pen_mode = kPenModeFilled;
  }
  VekPrn_CommitPlacement(sheet);
}

void VekPInfo_DrawKindOf(int kind, const char* path, int* id) {
  if (!id) return;
  // Any kind other than 1 gets the general id without reading the header.
  if (kind != 1) {
    *id = kVekDrawKindGeneral;
    return;
  }
  uint8_t header[kDrawingHeadSize];
  // If the header cannot be read, *id keeps whatever value the caller passed in.
  if (ReadHead(path, header)) *id = VekImg_DrawIdOfName(reinterpret_cast<const char*>(header + kHeadKindName));
}

void VekPInfo_AdoptSheet(VekPrintCondition* sheet, int machine_key, int names_flag, int kind,
                         const char* path) {
  if (!sheet) return;
  if (IsVersion200(sheet)) VekPrn_PrintSheetToVer300(machine_key, sheet);
  sheet->several_names = static_cast<uint8_t>(names_flag);
  sheet->block.second_machine_id = machine_key;
  sheet->machine_id = machine_key;
  if (KindIdMissing(sheet)) {
    // The current id is passed in so that an unreadable header leaves it unchanged.
    int id = static_cast<int16_t>(sheet->block.drawing_kind_id);
    VekPInfo_DrawKindOf(kind, path, &id);
    sheet->block.drawing_kind_id = static_cast<uint16_t>(id);
  }
  VekPrn_CommitPlacement(sheet);
  // Here pen mode 2 is set whatever the output class, and only after the placement is committed.
  sheet->block.tail.pen_mode = kPenModeFilled;
  sheet->background_marks[0] = 0;
  Label(sheet);
  sheet->file_flags = 0;
}

int VekPInfo_FindForMachine(const char* path, int machine_key, VekPrintCondition* out) {
  if (!path || !out) return 0;
  VekPInfoReader reader;
  // The route must be chosen before the open, which reads use_library.
  reader.use_library = VekPInfo_QueryUseThis(path);
  // A failed open has already undone itself, so the function returns here without a close.
  if (VekPInfo_DbOpen(&reader, path) != 0) return 0;
  VekPrintCondition condition;
  int match = 0;
  if (VekPInfo_PrtJknChkRep(&reader)) {
    // The key's series is looked up once and compared with the series of each stored machine id.
    const int target = DevInf_GetSeleaseMID(machine_key);
    for (int n = 1; n <= kStoredMax; ++n) {
      // Cleared before each read: a read that fails must show no machine
      // id, not the one of the condition read before it.
      std::memset(&condition, 0, sizeof condition);
      VekPInfo_PrtJknInfRep(&reader, n, 0, &condition, sizeof condition);
      const int mid = condition.machine_id;
      // A machine id below 1 ends the scan. This covers an empty slot, a condition stored without
      // a machine, and a failed read, since the buffer was zeroed first.
      if (mid < 1) break;
      if (DevInf_GetSeleaseMID(mid) == target) {
        match = n;
        break;
      }
    }
  }
  // The drawing is closed before the match is used. condition still holds the matching slot,
  // because the loop broke right after reading it.
  VekPInfo_DbClose(&reader);
  if (match == 0) return 0;
  *out = condition;
  VekPInfo_SetDrawingSize(path, out);
  VekPInfo_RebindMachine(path, machine_key, out);
  return match;
}

int VekPInfo_ReadPrintSheet(const char* path, VekPrintCondition* sheet) {
  if (!path || !sheet) return 0;
  // Maps the sheet's machine id to its key; with the fixture, machine 101 gives key 8026 and
  // machine 777 gives 0.
  const int machine_key = VekPrn_DmyPenLookup(sheet->machine_id);
  VekPrintCondition work;
  std::memset(&work, 0, sizeof work);
  if (VekPInfo_FindForMachine(path, machine_key, &work) == 0) return 0;
  // Kind 1 makes a missing kind id come from the header's kind text; names_flag keeps the caller's
  // several_names.
  VekPInfo_AdoptSheet(&work, machine_key, sheet->several_names, 1, path);
  *sheet = work;
  // *sheet is written only after a match, so on 0 the caller's sheet is unchanged.
  VekPrn_PenConv8026(sheet, 1);
  return 1;
}
