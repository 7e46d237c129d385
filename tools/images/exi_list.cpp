#include "tools/images/exi_list.h"

#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/global_mem.h"
#include "drawlib/images/paste_list.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "toolframe/dos_files.h"
#include "toolframe/mem_blocks.h"

namespace {

VekExiEntry DefaultEntry() {
  VekExiEntry e{};
  e.channel_mask = 7;
  return e;
}

uint8_t* Record(const VekExiList* list, int n) {
  return list->entries + static_cast<size_t>(n - 1) * kVekExiRecordBytes;
}

bool Valid(const VekExiList* list) {
  return list && Mem_IsValidBlock(list) && Mem_IsValidBlock(list->entries);
}

bool InRange(const VekExiList* list, int n) { return n >= 1 && n <= kVekExiSlots + list->file_count; }

// Bytes of an entry's leading fields that lie whole within its first
// `bytes` bytes: hue, saturation, brightness, mask, gamma, binarisation.
size_t WholeFields(size_t bytes) {
  static constexpr size_t kFieldEnds[] = {10, 9, 5, 4, 3, 2};
  for (size_t end : kFieldEnds)
    if (bytes >= end) return end;
  return 0;
}

// Reads up to bytes from the start of the file into out; what a missing or
// short file does not hold stays as it was. A record cut short gives the
// fields its bytes hold whole: the settings of the last image survive a file
// cut after its entry, and a field cut in two is never half read.
void ReadFilePart(const char* path, uint8_t* out, DWORD bytes) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD got = 0;
  std::string buffer(bytes, '\0');
  if (ReadFile(file, buffer.data(), bytes, &got, nullptr)) {
    const size_t whole = got - got % kVekExiRecordBytes;
    std::memcpy(out, buffer.data(), whole);
    std::memcpy(out + whole, buffer.data() + whole, WholeFields(got - whole));
  }
  CloseHandle(file);
}

// The whole file under "<path>.$$$", then renamed over path.
bool WriteWhole(const char* path, const uint8_t* data, DWORD bytes) {
  const std::string temp = std::string(path) + ".$$$";
  HANDLE file = CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
  ok = CloseHandle(file) && ok;
  if (ok && MoveFileEx(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFile(temp.c_str());
  return false;
}

}  // namespace

VekExiList* VekExi_Load(const char* drawing_path, VekPrintCondition* sheet) {
  if (!drawing_path || !*drawing_path || !sheet) return nullptr;
  VekPasteList* pastes = VekDb_PasteList_Open(drawing_path);
  if (!pastes) return nullptr;
  const int total = VekImg_PasteTotal(pastes);
  VekDb_PasteList_Free(pastes);

  auto* list = static_cast<VekExiList*>(Mem_GlobalAllocZero(1, sizeof(VekExiList)));
  if (!list) return nullptr;
  list->slot_count = kVekExiSlots;
  list->file_count = total > kVekExiSlots - 1 ? total - (kVekExiSlots - 1) : 0;
  list->sheet = sheet;
  list->entries = static_cast<uint8_t*>(
      Mem_GlobalAllocZero(static_cast<size_t>(kVekExiSlots + list->file_count), kVekExiRecordBytes));
  if (!list->entries) {
    Mem_Free(list);
    return nullptr;
  }
  const VekExiEntry defaults = DefaultEntry();
  for (int n = 1; n <= kVekExiSlots + list->file_count; ++n) std::memcpy(Record(list, n), &defaults, sizeof defaults);
  for (int n = 1; n <= kVekExiSlots; ++n) std::memcpy(Record(list, n), &sheet->image_slots[n - 1], sizeof(VekExiEntry));
  if (list->file_count > 0 &&
      VekDos_ChangeExt(drawing_path, ".EXI", list->exi_path, sizeof list->exi_path) == 0)
    ReadFilePart(list->exi_path, Record(list, kVekExiSlots + 1),
                 static_cast<DWORD>(list->file_count) * kVekExiRecordBytes);
  return list;
}

int VekExi_GetEntry(const VekExiList* list, VekExiEntry* out, int n) {
  if (!Valid(list) || !InRange(list, n)) return 0;
  if (out) std::memcpy(out, Record(list, n), sizeof *out);
  return 1;
}

int VekExi_SetEntry(VekExiList* list, const VekExiEntry* entry, int n) {
  if (!Valid(list) || !InRange(list, n) || !entry) return 0;
  std::memcpy(Record(list, n), entry, sizeof *entry);
  return 1;
}

int VekExi_Save(VekExiList* list) {
  if (!Valid(list) || !list->sheet) return 0;
  for (int n = 1; n <= kVekExiSlots; ++n)
    std::memcpy(&list->sheet->image_slots[n - 1], Record(list, n), sizeof(VekExiEntry));
  if (list->file_count <= 0) return 1;
  if (!list->exi_path[0] ||
      !WriteWhole(list->exi_path, Record(list, kVekExiSlots + 1),
                  static_cast<DWORD>(list->file_count) * kVekExiRecordBytes)) {
    DbgPrt_Printf("VekExi_Save: cannot write [%s]\n", list->exi_path);
    return 0;
  }
  list->sheet->file_flags |= kVekFileFlagImageList;
  return 1;
}

void VekExi_Free(VekExiList* list) {
  if (!Valid(list)) return;
  Mem_Free(list->entries);
  Mem_Free(list);
}
