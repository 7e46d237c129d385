/*
 * Makes a copied drawing's image references independent of where the copy lives. After the file is
 * copied, the background path in its header and each pasted-image record's path are rewritten in
 * absolute form, resolved by Path_MakeSiblingName against the source drawing's location. The
 * header is read and written directly, while the records go through the drawing manager opened on
 * the copy; the header's paste count decides how many records are visited.
 */
#include "raster/drawing_copy.h"

#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/paste_records.h"
#include "platform/kernel/crt.h"
#include "spooler/dos_path.h"
#include "spooler/drawing_head.h"
#include "toolframe/dbcal.h"
#include "toolframe/dos_files.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasDrive(const char* p) {
  return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

// A zero-terminated text of a fixed field, or false when the field holds no
// zero.
bool FieldText(const uint8_t* field, size_t size, std::string* out) {
  // A field filled to its end with no terminator is refused rather than read past its size.
  const void* zero = std::memchr(field, 0, size);
  if (!zero) return false;
  out->assign(reinterpret_cast<const char*>(field), static_cast<const uint8_t*>(zero) - field);
  return true;
}

// The absolute form of an image path; false (traced) when it cannot be
// formed or does not fit its 257-byte field.
bool Absolute(const char* source, const std::string& path, char* out) {
  char full[MAX_PATH + 1] = {};
  if (!Path_MakeSiblingName(source, path.c_str(), full, sizeof full)) {
    DbgPrt_PrintfNmp("VekDb_FileCopy  絶対パス失敗 [%s]\n", path.c_str());
    return false;
  }
  // The path and its terminator must both fit, so a length equal to the field size is refused.
  if (std::strlen(full) >= static_cast<size_t>(kPasteRecordPathSize)) {
    DbgPrt_PrintfNmp("VekDb_FileCopy  絶対パスが長すぎます [%d]\n", static_cast<int>(std::strlen(full)));
    return false;
  }
  std::strcpy(out, full);
  return true;
}

}  // namespace

int Path_MakeSiblingName(const char* base, const char* path, char* out, size_t size) {
  if (!path || !out || size == 0) return 0;
  out[0] = 0;
  // Capped so the result never uses more than 260 bytes, even when the caller offers a larger
  // buffer.
  size_t limit = size < static_cast<size_t>(MAX_PATH) ? size : static_cast<size_t>(MAX_PATH);
  std::string target;
  if (!base) {
    target = path;
  } else {
    if (!*base) return 0;
    char folder[MAX_PATH + 1];
    if (Path_DriveDir(base, folder, sizeof folder) != 0) return 0;
    if (HasDrive(path) || (IsSeparator(path[0]) && IsSeparator(path[1]))) {
      target = path;  // already names its drive or server
    } else if (IsSeparator(path[0])) {
      // The root of the base's drive.
      target.assign(folder, HasDrive(folder) ? 2 : 0);
      target.append(path);
    } else {
      target = folder;
      // An empty folder resolves the path against the current folder: a.bmp becomes .\a.bmp before
      // crt_fullpath.
      if (target.empty()) target = ".\\";
      target.append(path);
    }
  }
  return crt_fullpath(out, target.c_str(), limit) ? 1 : 0;
}

int VekDb_FileCopy(const char* copy, const char* source) {
  uint8_t header[kDrawingHeadSize] = {};
  int count = 0;
  // Only a header read whole is written back or trusted for its count.
  if (VekDb_Head_DirectReadCount(copy, header) == kDrawingHeadSize) {
    if (header[kHeadBackgroundFlag]) {
      std::string old_path;
      char full[kHeadBackgroundPathSize];
      if (!FieldText(header + kHeadBackgroundPath, kHeadBackgroundPathSize, &old_path)) {
        DbgPrt_PrintfNmp("VekDb_FileCopy  背景パス不正\n");
      } else if (Absolute(source, old_path, full)) {
        // Zeroing the whole field first leaves no bytes of a longer old path after the new path's
        // terminator.
        std::memset(header + kHeadBackgroundPath, 0, kHeadBackgroundPathSize);
        std::memcpy(header + kHeadBackgroundPath, full, std::strlen(full));
        VekDb_Head_DirectWrite(copy, header);
      }
    }
    int16_t pasted;
    // Read through memcpy so that the count's offset in the byte array needs no alignment.
    std::memcpy(&pasted, header + kHeadPasteCount, 2);
    count = pasted;
  }
  // A header that could not be read whole leaves the count at 0, and a negative count is treated
  // the same way: the manager is never opened and 1 is returned.
  if (count <= 0) return 1;

  DBCB dbcb{};
  if (DB_OPEN(&dbcb, copy) != 0) return 0;
  // Records are numbered from 1. One that cannot be read or resolved is skipped, and the rest are
  // still processed.
  for (int n = 1; n <= count; ++n) {
    uint8_t record[kPasteRecordSize] = {};
    int32_t position = VekDb_ReadPasteRecord(&dbcb, n, record);
    if (position < 0) {
      DbgPrt_PrintfNmp("VekDb_FileCopy  !GetBitMap i=%ld lPid=%ld\n", static_cast<long>(n),
                       static_cast<long>(position));
      continue;
    }
    std::string old_path;
    char full[kPasteRecordPathSize];
    if (!FieldText(record + kPasteRecordPath, kPasteRecordPathSize, &old_path)) continue;
    if (!Absolute(source, old_path, full)) continue;
    DbgPrt_PrintfNmp("                    元  [%s] No=%d\n", old_path.c_str(), n);
    DbgPrt_PrintfNmp("                    絶対[%s] lPid=%ld\n", full, static_cast<long>(position));
    std::memset(record + kPasteRecordPath, 0, kPasteRecordPathSize);
    std::memcpy(record + kPasteRecordPath, full, std::strlen(full));
    // The record is written back at the position that its read reported.
    VekDb_PasteRec_Replace(&dbcb, position, record);
  }
  DB_CLOSE(&dbcb);
  return 1;
}

void VekDb_CopyDrawing(const char* source, const char* target) {
  if (!VekDos_CopyFile(source, target)) return;
  VekDos_ClearReadOnly(target);
  VekDb_FileCopy(target, source);
}
