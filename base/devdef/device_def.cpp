/*
 * Reads device definitions from the product folder's files. ReadRecord finds a mid in the index
 * and copies the 256-byte record that the index names from one data file; the four readers differ
 * only in the RecordReader they pass. device_machine_read chains all four into one 1024-byte
 * VekDeviceDef, and the VekDevDef_ accessors read fields and bit sets from it. Failures go to the
 * debug trace through Note, and only while a monitor listens.
 */
#include "base/devdef/device_def.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/devdef/bit_set.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/trace_pipe.h"
#include "base/devdef/pstr.h"

namespace {

// A reader's failure goes to the debug trace: standard output is the
// program's own (a list, a report), and its caller says the failure in
// words.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formatting is skipped when no monitor listens; vsnprintf cuts a longer text to the buffer.
void Note(const char* format, ...) {
  if (!Kernel_TraceListening()) return;
  char text[2 * MAX_PATH + 128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Kernel_TraceSend(text);
}

// What tells the four readers apart.
struct RecordReader {
  const char* data_name;
  // Selects which of the index entry's record numbers picks the record in data_name.
  int16_t VekMachIdxEntry::*record;
  const char* seek_failed;
  const char* read_failed;
  const char* open_failed;  // null: the common reader's own message
};

const RecordReader kCommon = {"VEKMACHI.COM", &VekMachIdxEntry::com_record, "d_common_read !fseek\n",
                              "d_common_read !fread\n", nullptr};
const RecordReader kPrm = {"VEKMACHI.PRM", &VekMachIdxEntry::prm_record, "device_prm_read fseek Error\n",
                           "device_prm_read fread Error\n", "device_prm_read fopen Error\n"};
const RecordReader kPen = {"VEKMACHI.PEN", &VekMachIdxEntry::pen_record,
                           "device_stkhold_read fseek Error\n", "device_stkhold_read fread Error\n",
                           "device_stkhold_read fopen Error\n"};
const RecordReader kFon = {"VEKMACHI.FON", &VekMachIdxEntry::fon_record,
                           "device_strfont_read fseek Error\n", "device_strfont_read fread Error\n",
                           "device_strfont_read fopen Error\n"};

// The path is the folder, a backslash, then the name; snprintf cuts it at 2 * MAX_PATH - 1 bytes.
std::string InProductFolder(const char* name) {
  char dir[MAX_PATH] = {};
  VekIni_GetVekDir(dir);
  char path[2 * MAX_PATH];
  std::snprintf(path, sizeof path, "%s\\%s", dir, name);
  return path;
}

// Opens the files afresh on every call: a changed definition counts at the
// next lookup.
void ReadRecord(const RecordReader& reader, int mid, void* dest, int* status) {
  // status is set to -1 up front, so every early return reports failure. A mid absent from the
  // index also reports failure, and it notes nothing.
  if (status) *status = -1;
  const std::string index_path = InProductFolder("VEKMACHI.IDX");
  const std::string data_path = InProductFolder(reader.data_name);
  FILE* index = crt_fopen(index_path.c_str(), "rb");
  FILE* data = crt_fopen(data_path.c_str(), "rb");
  if (!index || !data) {
    if (reader.open_failed)
      Note("%s", reader.open_failed);
    else
      Note("d_common_read !fopen mid=%ld [%s][%s]\n", static_cast<long>(mid), index_path.c_str(),
                  data_path.c_str());
    // Whichever file did open is closed before returning.
    if (index) std::fclose(index);
    if (data) std::fclose(data);
    return;
  }
  VekMachIdxEntry entry;
  bool found = false;
  // Entries are scanned in file order and the first one with the mid wins; a trailing piece
  // shorter than 12 bytes ends the scan.
  while (std::fread(&entry, sizeof entry, 1, index) == 1) {
    if (entry.mid == mid) {
      found = true;
      break;
    }
  }
  if (found) {
    // A negative record number is a seek before the file's start.
    const long offset = static_cast<long>(entry.*reader.record) * kVekDevRecordSize;
    if (offset < 0 || std::fseek(data, offset, SEEK_SET) != 0) {
      Note("%s", reader.seek_failed);
    } else if (std::fread(dest, 1, kVekDevRecordSize, data) != static_cast<size_t>(kVekDevRecordSize)) {
      // A short read may already have overwritten part of dest; status stays -1.
      Note("%s", reader.read_failed);
    } else if (status) {
      *status = 0;
    }
  }
  std::fclose(index);
  std::fclose(data);
}

}  // namespace

void device_common_read(int mid, void* dest256, int* status) {
  // Zero-filling first means a failed read leaves a record of zeros, and the conversions below run
  // over it anyway, since they do not check status.
  std::memset(dest256, 0, kVekDevRecordSize);
  ReadRecord(kCommon, mid, dest256, status);
  // Each text is converted within its own field, whatever its length byte
  // claims, so a damaged record cannot spill into the next field.
  auto* common = static_cast<VekDevCommon*>(dest256);
  PStr_ToCStr(common->name, sizeof common->name);
  PStr_ToCStr(common->short_name, sizeof common->short_name);
  PStr_ToCStr(common->text85, sizeof common->text85);
  PStr_ToCStr(common->text98, sizeof common->text98);
  PStr_ToCStr(common->text111, sizeof common->text111);
  PStr_ToCStr(common->cut_frame_name, sizeof common->cut_frame_name);
  PStr_ToCStr(common->roll_frame_name, sizeof common->roll_frame_name);
}

// These three readers take the destination as it comes, so on failure it may hold stale or partial
// bytes.
void device_prm_read(int mid, void* dest256, int* status) { ReadRecord(kPrm, mid, dest256, status); }

void device_stkhold_read(int mid, void* dest256, int* status) { ReadRecord(kPen, mid, dest256, status); }

void device_strfont_read(int mid, void* dest256, int* status) { ReadRecord(kFon, mid, dest256, status); }

int device_machine_read(int mid, void* dest1024) {
  auto* bytes = static_cast<unsigned char*>(dest1024);
  int status = 0;
  // The records go to offsets 0, 256, 512 and 768 in VekDeviceDef's order. The first failure stops
  // the chain and leaves the later parts as they were. Because status is then -1, the note reads
  // Error=-1.
  device_common_read(mid, bytes, &status);
  if (status != 0) {
    Note("device_common_read Error=%d \n", status);
    return 0;
  }
  device_prm_read(mid, bytes + 256, &status);
  if (status != 0) {
    Note("device_prm_read Error=%d \n", status);
    return 0;
  }
  device_stkhold_read(mid, bytes + 512, &status);
  if (status != 0) {
    Note("device_stkhold_read Error=%d \n", status);
    return 0;
  }
  device_strfont_read(mid, bytes + 768, &status);
  if (status != 0) {
    Note("device_strfont_read Error=%d \n", status);
    return 0;
  }
  return 1;
}

int VekDevDef_ModelCode(const VekDeviceDef* def) { return def->common.model_code; }
const char* VekDevDef_Name(const VekDeviceDef* def) { return def->common.name; }
const char* VekDevDef_ShortName(const VekDeviceDef* def) { return def->common.short_name; }
int VekDevDef_DeviceClass(const VekDeviceDef* def) { return def->common.device_class; }
int VekDevDef_ConnectionKind(const VekDeviceDef* def) { return def->common.connection_kind; }
int VekDevDef_PrintingDeviceKind(const VekDeviceDef* def) { return def->common.printing_device_kind; }
int VekDevDef_OutputKind(const VekDeviceDef* def) { return def->common.output_kind; }

int VekDevDef_AcceptsSheetKind(const VekDeviceDef* def, int kind) {
  // Minimum 1 makes kind 0 fail; three bytes hold kinds up to 23, so kind 24 fails on length.
  return BitSet_Test(kind, def->common.sheet_kinds, sizeof def->common.sheet_kinds, 1) ? 1 : 0;
}

int VekDevDef_IsPrintingDevice(const VekDeviceDef* def) {
  // The field is a signed byte, so a stored value of 128 or more reads negative and fails the
  // range.
  const int kind = def->common.printing_device_kind;
  return kind >= 1 && kind <= 10;
}

int VekDevDef_UsesPrinterQueue(const VekDeviceDef* def) {
  const int kind = def->common.connection_kind;
  return kind == 10 || kind == 11 || kind == 14;
}

int VekDevDef_HasDeviceMain(const VekDeviceDef* def) {
  const int kind = def->common.output_kind;
  return !(kind == 4 || kind == 5 || kind == 6);
}

const char* VekDevDef_CutFrameName(const VekDeviceDef* def) { return def->common.cut_frame_name; }
const char* VekDevDef_RollFrameName(const VekDeviceDef* def) { return def->common.roll_frame_name; }

double VekDevDef_PaperWidthMm(const VekDeviceDef* def) { return def->prm.width_mm; }
double VekDevDef_PaperHeightMm(const VekDeviceDef* def) { return def->prm.height_mm; }
double VekDevDef_DotPitchMm(const VekDeviceDef* def) { return def->prm.dot_pitch_mm; }

int VekDevDef_PenCount(const VekDeviceDef* def) { return def->pen.pen_count; }
int VekDevDef_NumberedStockers(const VekDeviceDef* def) { return def->pen.numbered_stockers; }
int VekDevDef_DotStocker(const VekDeviceDef* def) { return def->pen.dot_stocker; }

int VekDevDef_AcceptsFeedKind(const VekDeviceDef* def, int feed_kind) {
  // With one byte and minimum 0, feed kinds 0 to 7 are testable and 8 and up read 0.
  return BitSet_Test(feed_kind, &def->pen.feed_kinds, 1, 0) ? 1 : 0;
}

int VekDevDef_HasMaterial(const VekDeviceDef* def, int material) {
  // Seven bytes hold bits up to 55, so this cap keeps 55 out. For example, material 54 tests bit 6
  // of byte 6, and 0 fails the minimum.
  if (material > 54) return 0;
  return BitSet_Test(material, def->pen.materials, sizeof def->pen.materials, 1) ? 1 : 0;
}

int VekMachi_ReadIndex(VekMachIdxEntry* entries, int max) {
  // The index is opened afresh on each call, like the record readers do.
  FILE* index = crt_fopen(InProductFolder("VEKMACHI.IDX").c_str(), "rb");
  if (!index) return -1;
  int count = 0;
  VekMachIdxEntry entry;
  // max bounds the count even when entries is null, so counting every entry needs a max at least
  // that large.
  while (count < max && std::fread(&entry, sizeof entry, 1, index) == 1) {
    if (entries) entries[count] = entry;
    ++count;
  }
  std::fclose(index);
  return count;
}
