/*
 * Places each standard-input field of a 128-byte record by the model stored in that record.
 * GroupOf maps a model to one of five layouts, and kRows, indexed by field, gives each field's ini
 * key, byte width and offset per layout. Init writes the header at 0, 4 and 8 that the model
 * lookup reads, so it must run before Get and Set. Every field access goes through Offset, so a
 * model with no layout, or a layout without the field, reads 0 and refuses writes.
 */
#include "spooler/printobj/std_input.h"

#include <cstring>

namespace {

// The five layouts of the record, one per group of models.
enum ModelGroup { kGroupPrinter, kGroup8026, kGroupRaster, kGroup8551, kGroupPlotter, kGroupNone };

// Any model not listed, including 0, gives kGroupNone, which leaves that model without any field
// at all.
ModelGroup GroupOf(int model) {
  switch (model) {
    case 8021: case 8025: case 11001:
      return kGroupPrinter;
    case 8026:
      return kGroup8026;
    case 8501: case 8503: case 8552:
      return kGroupRaster;
    case 8551:
      return kGroup8551;
    // The plotters of the A0..A6 range keep their paper and scale like the
    // printers: without them a plotter's sheet made from a drawing had no
    // paper, and its placement was refused.
    case 11: case 17: case 20: case 61: case 63: case 64: case 65: case 66: case 67: case 97: case 99:
    case 101: case 203:
      return kGroupPlotter;
    default:
      return kGroupNone;
  }
}

// One row per field. The offset columns follow the ModelGroup order: printer, 8026, raster, 8551,
// plotter. For example, SERIES lies at 26 for 8021 but at 46 for 8551.
struct FieldRow {
  const char* key;
  int width;
  int offset[5];  // by ModelGroup; -1 none
};

// Indexed by VekStdField.
constexpr FieldRow kRows[kStdFieldCount] = {
    {"RASTER", 4, {-1, -1, -1, 14, -1}},
    {"QUALITY", 4, {-1, -1, 14, 30, -1}},
    {"COLOUR", 4, {-1, 14, 18, 34, -1}},
    {"MATERIAL", 4, {-1, -1, -1, 38, -1}},
    {"FEED", 4, {-1, -1, 26, 42, -1}},
    {"SERIES", 4, {26, 26, 30, 46, 26}},
    {"NUMBER", 4, {30, 30, 34, 50, 30}},
    {"ORIENTATION", 4, {34, 34, 38, 54, 34}},
    {"SCALE", 4, {38, 38, 42, 58, 38}},
    {"FIT", 1, {42, 42, 47, 66, 42}},
    {"LEVEL", 1, {-1, -1, 46, -1, -1}},
    {"RIPCOLOUR", 4, {-1, -1, -1, 18, -1}},
    {"DITHER", 4, {-1, -1, -1, 22, -1}},
    {"SHARPNESS", 4, {-1, -1, -1, 26, -1}},
    {"BACKLAYER", 1, {-1, -1, -1, 62, -1}},
    {"TRANSPARENCY", 2, {-1, -1, -1, 63, -1}},
    {"EDGE", 1, {-1, -1, -1, 65, -1}},
};

// Header offsets shared by every model. The table's offsets start at 14, clear of these three
// words.
constexpr int kMachineAt = 0;
constexpr int kModelAt = 4;
constexpr int kObjectAt = 8;

// memcpy is used because fields lie at unaligned offsets such as 63; values are in host byte
// order.
int32_t ReadI32(const VekStdInput* in, int at) {
  int32_t value;
  std::memcpy(&value, in->bytes + at, sizeof value);
  return value;
}

void WriteI32(VekStdInput* in, int at, int32_t value) { std::memcpy(in->bytes + at, &value, sizeof value); }

}  // namespace

const char* VekStdInput_Key(VekStdField field) {
  if (field < 0 || field >= kStdFieldCount) return nullptr;
  return kRows[field].key;
}

// The width is written before the column is read, so it is set even when the offset comes back -1;
// callers must check the offset first.
int VekStdInput_Offset(int model, VekStdField field, int* width) {
  ModelGroup group = GroupOf(model);
  if (field < 0 || field >= kStdFieldCount || group == kGroupNone) return -1;
  const FieldRow& row = kRows[field];
  if (width) *width = row.width;
  return row.offset[group];
}

int VekStdInput_MachineId(const VekStdInput* in) { return ReadI32(in, kMachineAt); }
int VekStdInput_Model(const VekStdInput* in) { return ReadI32(in, kModelAt); }
int VekStdInput_ObjectId(const VekStdInput* in) { return ReadI32(in, kObjectAt); }

void VekStdInput_Init(VekStdInput* in, int machine_id, int model, int object_id) {
  std::memset(in->bytes, 0, sizeof in->bytes);
  WriteI32(in, kMachineAt, machine_id);
  WriteI32(in, kModelAt, model);
  WriteI32(in, kObjectAt, object_id);
}

// Widths 1 and 2 are read unsigned and width 4 signed, so a negative value such as scale -2 keeps
// its sign only in a four-byte field.
int VekStdInput_Get(const VekStdInput* in, VekStdField field) {
  int width = 0;
  int at = VekStdInput_Offset(VekStdInput_Model(in), field, &width);
  if (at < 0) return 0;
  switch (width) {
    case 1:
      return in->bytes[at];
    case 2: {
      uint16_t value;
      std::memcpy(&value, in->bytes + at, sizeof value);
      return value;
    }
    default:
      return ReadI32(in, at);
  }
}

// Only the low bytes are kept: 300 in a one-byte field is stored as 44, and a later Get returns
// 44.
int VekStdInput_Set(VekStdInput* in, VekStdField field, int value) {
  int width = 0;
  int at = VekStdInput_Offset(VekStdInput_Model(in), field, &width);
  if (at < 0) return 0;
  switch (width) {
    case 1:
      in->bytes[at] = static_cast<uint8_t>(value);
      break;
    case 2: {
      uint16_t narrow = static_cast<uint16_t>(value);
      std::memcpy(in->bytes + at, &narrow, sizeof narrow);
      break;
    }
    default:
      WriteI32(in, at, value);
  }
  return 1;
}
