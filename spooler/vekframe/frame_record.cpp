// Sheet records for files, as the spooler makes them when a job arrives.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/devdef/device_def.h"
#include "maker/drawdb/reader.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "spooler/vekframe/frame_tool.h"
#include "toolframe/printsheet/fixed_text.h"
#include "toolframe/printsheet/sheet_path.h"

namespace {

// Replaces out's contents with the bytes of value in memory order. The resize drops anything out
// held before.
template <typename T>
void putValue(T value, std::vector<uint8_t>* out) {
  out->resize(sizeof value);
  std::memcpy(out->data(), &value, sizeof value);
}

// Base 0 lets "0x10" read as hex and "010" as octal. errno catches long long overflow, and the low
// and high bounds are inclusive.
bool wholeNumber(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (*end || errno || value < low || value > high) return false;
  *out = value;
  return true;
}

}  // namespace

// Parses "OFF=[TYPE:]V" with u8 as the default type. "1623=1" gives one byte of 1 at offset 1623,
// and "20=i16:-1" gives two bytes at 20.
bool FrameTool_ParseSet(const std::string& text, FrameToolSet* out) {
  const size_t eq = text.find('=');
  long long offset = 0;
  if (eq == std::string::npos || !wholeNumber(text.substr(0, eq), 0, kVekSheetRecordSize - 1, &offset)) return false;
  std::string type = "u8", value = text.substr(eq + 1);
  const size_t colon = value.find(':');
  if (colon != std::string::npos) {
    type = value.substr(0, colon);
    value = value.substr(colon + 1);
  }
  long long whole = 0;
  if (type == "u8" && wholeNumber(value, 0, 255, &whole)) {
    putValue(uint8_t(whole), &out->bytes);
  } else if (type == "i16" && wholeNumber(value, -32768, 65535, &whole)) {
    putValue(int16_t(whole), &out->bytes);
  } else if (type == "i32" && wholeNumber(value, -2147483648LL, 4294967295LL, &whole)) {
    putValue(int32_t(whole), &out->bytes);
  } else if (type == "f64" && !value.empty()) {
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (*end) return false;
    putValue(number, &out->bytes);
  } else {
    return false;
  }
  out->offset = int(offset);
  // The bytes must end inside the record. A u8 at kVekSheetRecordSize - 1 fits, while an f64 there
  // does not.
  return size_t(offset) + out->bytes.size() <= kVekSheetRecordSize;
}

bool FrameTool_MakeRecord(int mid, const std::string& given, const FrameToolSheetOptions& options,
                          VekSheetRecord* record, std::string* error) {
  // Every field the steps below leave alone stays zero.
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  std::string file, why;
  if (!VekSheet_DrawingPathFor(given.c_str(), &file, &why)) {
    *error = why + ": " + Kernel_UserPath(given.c_str());
    return false;
  }
  if (!device_machine_read(mid, &record->device)) {
    *error = "machine " + std::to_string(mid) + " is not defined in the suite root";
    return false;
  }
  VekSheet_SetDrawingPath(record, file.c_str());
  char name[sizeof record->sheet_name] = {};
  FixedText_Put(name, sizeof name, Path_FileName(file).c_str());
  VekSheet_SetSheetName(record, name);
  VekPrintCondition& sheet = record->print;
  // For a drawing, the frame is read from the file before the print condition is made. Its width
  // and height come from the frame corners, so a frame from (0, 0) to (400, 280) gives 400 x 280.
  if (options.sheet_kind == kVekSheetDrawing) {
    const std::string why = Kernel_WhyUnreadable(file.c_str());
    if (!why.empty()) {
      *error = "cannot read the drawing " + Kernel_UserPath(file.c_str()) + ": " + why;
      return false;
    }
    DBCB dbcb{};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool framed = ODB_OPEN_forREAD(&dbcb, file.c_str()) == 0 && OGET_PFRAME(&dbcb, &x1, &y1, &x2, &y2) == 0;
    // Closed whether or not the open and the read succeeded.
    ODB_CLOSE(&dbcb);
    if (!framed || VekPrn_MakeForDrawing(mid, file.c_str(), &sheet) != 0) {
      *error = "not a drawing: " + Kernel_UserPath(file.c_str());
      return false;
    }
    record->drawing_width = x2 - x1;
    record->drawing_height = y2 - y1;
  } else {
    // Other sheet kinds take the defaults for that kind on machine mid, and no drawing is read.
    VekPrn_QuzDefReadKind(mid, 0, options.sheet_kind, &sheet);
  }
  // Set after the condition is made, so these values override whatever it held.
  sheet.machine_id = mid;
  sheet.output_code = uint16_t(options.sheet_kind);
  // A face of 0 leaves the mirror fields as the condition made them.
  if (options.face) sheet.mirror = sheet.committed_mirror = uint8_t(options.face);
  if (options.drawing_kind >= 0) sheet.block.drawing_kind_id = uint16_t(options.drawing_kind);
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  // Sets are applied last, in order, so they override every field set above. ParseSet has bounded
  // offset plus size by the record size.
  for (const FrameToolSet& set : options.sets) std::memcpy(bytes + set.offset, set.bytes.data(), set.bytes.size());
  return true;
}
