/*
 * Fills device definitions and writes the VEKMACHI files. The setters mark bits in the common and
 * pen records of a VekDeviceDef; holder settings go through byte offsets taken from
 * VekDev_HolderLayout. VekMachi_WriteFiles splits an array of machines into an index file and four
 * record files, COM, PRM, PEN and FON, each holding one record per machine in the same order.
 */
#include "drawlib/device_def_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/pen_attr.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "base/devdef/pstr.h"

void VekDevDef_SetText(char* field, size_t capacity, const char* text) {
  if (!field || capacity == 0) return;
  // The whole field is zeroed first, so any bytes past the copied text end up 0.
  std::memset(field, 0, capacity);
  if (!text) return;
  const size_t length = std::min(std::strlen(text), capacity);
  std::memcpy(field, text, length);
  const int written = PStr_FromCStr(field, capacity);
  // PStr_FromCStr leaves the bytes behind the text as they were.
  if (written > 0 && static_cast<size_t>(written) < capacity)
    std::memset(field + written, 0, capacity - written);
}

// Sets bit n % 8 of byte n / 8 and returns 1; example: n = 10 sets mask 0x04 in byte 1. Returns 0
// for null bytes, a negative n or a byte past length.
int BitSet_Set(int n, unsigned char* bytes, int length) {
  if (!bytes || n < 0 || n / 8 >= length) return 0;
  bytes[n / 8] = static_cast<unsigned char>(bytes[n / 8] | (1u << (n % 8)));
  return 1;
}

int VekDevDef_SetSheetKind(VekDeviceDef* def, int kind) {
  // Only kinds 1..23 are accepted, so bit 0 of sheet_kinds is never set here.
  if (kind < 1 || kind > 23) return 0;
  return BitSet_Set(kind, def->common.sheet_kinds, sizeof def->common.sheet_kinds);
}

// Holder layouts give byte offsets into the pen record, so it is addressed as raw bytes.
static unsigned char* PenBytes(VekDeviceDef* def) { return reinterpret_cast<unsigned char*>(&def->pen); }

int VekDevDef_SetHolder(VekDeviceDef* def, int kind) {
  const VekHolderLayout* layout = VekDev_HolderLayout(kind);
  if (!layout) return 0;
  PenBytes(def)[layout->flag] = 1;
  return 1;
}

int VekDevDef_AllowThick(VekDeviceDef* def, int kind, int code) {
  const VekHolderLayout* layout = VekDev_HolderLayout(kind);
  // A holder whose thickness set has length 0 accepts no code, and code 0 is refused.
  if (!layout || !layout->thick_len || code < 1) return 0;
  return BitSet_Set(code, PenBytes(def) + layout->thick, layout->thick_len);
}

int VekDevDef_AllowColor(VekDeviceDef* def, int kind, int code) {
  const VekHolderLayout* layout = VekDev_HolderLayout(kind);
  if (!layout || !layout->color_len || code < 1) return 0;
  return BitSet_Set(code, PenBytes(def) + layout->color, layout->color_len);
}

int VekDevDef_SetFeedKind(VekDeviceDef* def, int feed_kind) {
  // The set is one byte, so only feed kinds 0..7 can be marked.
  return BitSet_Set(feed_kind, &def->pen.feed_kinds, 1);
}

int VekDevDef_SetMaterial(VekDeviceDef* def, int material) {
  if (material < 1 || material > 54) return 0;
  return BitSet_Set(material, def->pen.materials, sizeof def->pen.materials);
}

int VekMachi_WriteBytes(const char* path, const void* bytes, size_t size) {
  // CREATE_ALWAYS replaces any existing file, and a share mode of 0 keeps others out while it is
  // written.
  HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  // For a size of 0 WriteFile is skipped, which leaves an empty file.
  const BOOL ok = size == 0 || WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
  // A short write counts as failure; the handle is closed in either case.
  return ok && (size == 0 || written == size) ? 1 : 0;
}

int VekMachi_WriteIndex(const char* path, const VekMachIdxEntry* entries, int count) {
  if (count < 0) return 0;
  return VekMachi_WriteBytes(path, entries, sizeof(VekMachIdxEntry) * count);
}

int VekMachi_WriteRecords(const char* path, const void* records, int count) {
  if (count < 0) return 0;
  return VekMachi_WriteBytes(path, records, static_cast<size_t>(kVekDevRecordSize) * count);
}

int VekMachi_WriteFiles(const char* folder, const VekMachiMachine* machines, int count) {
  // 32767 is the largest count whose record numbers fit in the int16_t slots of the index.
  if (!folder || count < 0 || count > 32767) return 0;
  std::vector<VekMachIdxEntry> index(count);
  std::vector<unsigned char> com(static_cast<size_t>(count) * kVekDevRecordSize);
  std::vector<unsigned char> prm(com.size()), pen(com.size()), fon(com.size());
  for (int i = 0; i < count; ++i) {
    const VekDeviceDef& def = machines[i].def;
    // Every machine's four records sit at position i in each file, so all four record numbers are
    // i.
    index[i] = {machines[i].mid, static_cast<int16_t>(i), static_cast<int16_t>(i), static_cast<int16_t>(i),
                static_cast<int16_t>(i)};
    const size_t at = static_cast<size_t>(i) * kVekDevRecordSize;
    std::memcpy(&com[at], &def.common, kVekDevRecordSize);
    std::memcpy(&prm[at], &def.prm, kVekDevRecordSize);
    std::memcpy(&pen[at], &def.pen, kVekDevRecordSize);
    std::memcpy(&fon[at], &def.font, kVekDevRecordSize);
  }
  const std::string base = std::string(folder) + "/VEKMACHI.";
  // && stops at the first file that fails, and files already written stay on disk; the order is
  // IDX, COM, PRM, PEN, then FON.
  return VekMachi_WriteIndex((base + "IDX").c_str(), index.data(), count) &&
         VekMachi_WriteRecords((base + "COM").c_str(), com.data(), count) &&
         VekMachi_WriteRecords((base + "PRM").c_str(), prm.data(), count) &&
         VekMachi_WriteRecords((base + "PEN").c_str(), pen.data(), count) &&
         VekMachi_WriteRecords((base + "FON").c_str(), fon.data(), count);
}
