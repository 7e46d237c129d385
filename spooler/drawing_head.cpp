/*
 * Reads and writes a drawing's fixed-size header straight from its file with the C runtime, and
 * asks the drawing-database manager for the next element of a kind through request 432, packed
 * into a DbcalRequest block. VekDb_NextOfKind wraps that request. VekDb_ReadPasteRecord and
 * VekDb_FindTrueTypeText walk the elements with it and read records through the DB_ calls on an
 * open DBCB, and VekDb_HasTrueTypeText opens and closes that DBCB around its search. Failures of
 * the direct file calls are traced with printf.
 */
#include "spooler/drawing_head.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "drawlib/drawing_file_check.h"
#include "drawlib/paste_records.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "toolframe/dos_files.h"

namespace {

// Element kinds passed to request 432; the text kind is also checked against the kind stored in
// the record read.
constexpr int kPasteKind = 20;
constexpr int kTextKind = 7;

}  // namespace

int VekDb_Head_DirectReadCount(const char* path, void* header) {
  if (!path || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
    std::printf("VekDb_Head_DirectRead _access Error\n");
    return -1;
  }
  FILE* file = crt_fopen(path, "rb");
  if (!file) {
    std::printf("VekDb_Head_DirectRead fopen Error\n");
    return -1;
  }
  // A short read is traced but is not a failure: the count tells the caller how many bytes are
  // valid.
  size_t got = std::fread(header, 1, kDrawingHeadSize, file);
  if (got < static_cast<size_t>(kDrawingHeadSize)) std::printf("VekDb_Head_DirectRead fread Error\n");
  std::fclose(file);
  return static_cast<int>(got);
}

int VekDb_Head_DirectRead(const char* path, void* header) {
  // Only the open failures (-1) give 0; a short or even empty file still gives 1.
  return VekDb_Head_DirectReadCount(path, header) < 0 ? 0 : 1;
}

int VekDb_Head_DirectWrite(const char* path, const void* header) {
  if (!path || !VekDos_FileExistQuiet(path)) {
    std::printf("VekDb_Head_DirectWrite fstat\n");
    return 0;
  }
  FILE* file = crt_fopen(path, "rb+");
  if (!file) {
    std::printf("VekDb_Head_DirectWrite fopen\n");
    return 0;
  }
  // The "rb+" mode neither creates nor truncates, so only the first 2048 bytes are replaced and
  // the rest of the file is kept.
  if (std::fwrite(header, 1, kDrawingHeadSize, file) != static_cast<size_t>(kDrawingHeadSize)) {
    std::printf("VekDb_Head_DirectWrite fwrite\n");
    std::fclose(file);
    return 0;
  }
  // fclose flushes the buffered write, so a failure here means the header may not have reached the
  // file.
  if (std::fclose(file) != 0) {
    std::printf("VekDb_Head_DirectWrite fclose[%s]\n", path);
    return 0;
  }
  return 1;
}

int VekDb_IsStepDrawing(const char* path) {
  // Cleared first: a short header must not leave earlier bytes to be read.
  uint8_t header[kDrawingHeadSize] = {};
  if (!VekDb_Head_DirectRead(path, header)) return 0;
  char level[256];
  // A length byte at kHeadExtendLevel, then the text; the length is at most 255, so the text and
  // its terminator fit the 256-byte buffer.
  int length = header[kHeadExtendLevel];
  std::memcpy(level, header + kHeadExtendLevel + 1, length);
  level[length] = 0;
  // The compare ignores case, so "step" and "Step" also count.
  return strcasecmp(level, "STEP") == 0 ? 1 : 0;
}

int DB_LAYVIEW(DBCB* dbcb, int32_t start, uint16_t zero1, uint16_t zero2, uint16_t zero3,
               uint16_t zero4, uint16_t kind, int32_t* next, uint16_t* value1, uint16_t* value2,
               uint16_t* value3) {
  // The block is zeroed, so every offset not set below is sent as 0.
  DbcalRequest block{};
  auto* bytes = reinterpret_cast<uint8_t*>(&block);
  block.code = 432;
  block.dbcb = *dbcb;
  // The request fields sit at fixed byte offsets of the block: start at 290, the four words at 294
  // to 301 and the kind at 306. The answer comes back in the same block, with next at 302.
  std::memcpy(bytes + 290, &start, 4);
  const uint16_t words[4] = {zero1, zero2, zero3, zero4};
  std::memcpy(bytes + 294, words, sizeof words);
  std::memcpy(bytes + 306, &kind, 2);
  bool ok = Client_Transact(&block, kDbcalRequestSize) >= 0;
  // The caller's DBCB takes the manager's answer only on success.
  if (ok) *dbcb = block.dbcb;
  // Reads a 16-bit answer field, or 0 when the request failed.
  auto word = [&](int offset) {
    uint16_t v = 0;
    if (ok) std::memcpy(&v, bytes + offset, 2);
    return v;
  };
  if (next) {
    *next = -1;
    if (ok) std::memcpy(next, bytes + 302, 4);
  }
  if (value1) *value1 = word(294);
  if (value2) *value2 = word(298);
  if (value3) *value3 = word(306);
  return ok ? 0 : -1;
}

int32_t VekDb_NextOfKind(DBCB* dbcb, int32_t start, int kind) {
  int32_t next = -1;
  DB_LAYVIEW(dbcb, start, 0, 0, 0, 0, static_cast<uint16_t>(kind), &next, nullptr, nullptr, nullptr);
  return next;
}

int32_t VekDb_ReadPasteRecord(DBCB* dbcb, int n, void* record) {
  // An n of 0 or less is taken as 1. For n of 3 the loop searches three times from element 0, each
  // search starting after the previous hit.
  if (n < 1) n = 1;
  int32_t element = 0;
  for (int i = 0; i < n; ++i) {
    element = VekDb_NextOfKind(dbcb, element, kPasteKind);
    if (element < 0) return element;
  }
  // Any DB_ call that answers nonzero gives -1; DB_NEXT runs after the read.
  if (DB_SEEK(dbcb, element) || DB_READ_DATA(dbcb, record, kPasteRecordSize) || DB_NEXT(dbcb)) {
    return -1;
  }
  return element;
}

int32_t VekDb_FindTrueTypeText(DBCB* dbcb, int32_t start) {
  for (int32_t n = VekDb_NextOfKind(dbcb, start, kTextKind); n >= 0;
       n = VekDb_NextOfKind(dbcb, n, kTextKind)) {
    uint8_t record[50];
    // First only the record's leading 2 bytes, its kind, which must be the text kind.
    if (DB_SEEK(dbcb, n) || DB_READ_DATA(dbcb, record, 2)) return -1;
    int16_t kind;
    std::memcpy(&kind, record, 2);
    if (dbcb->end_flag || kind != kTextKind) return -1;
    // Then the remaining 48 bytes; the record's attribute number is at bytes 6 and 7.
    if (DB_READ_DATA(dbcb, record + 2, 48) || dbcb->end_flag) return -1;
    int16_t attribute;
    std::memcpy(&attribute, record + 6, 2);
    int16_t pen = 0, font = 0;
    double height = 0;
    if (DB_GET_ATT_SYMB(dbcb, attribute, &pen, &font, &height)) return -1;
    // A font number of 100 or more ends the search with this element.
    if (font >= 100) return n;
    // The database is put back at the element before the next search by kind.
    if (DB_SEEK(dbcb, n)) return -1;
  }
  return -1;
}

int VekDb_HasTrueTypeText(const char* path, int32_t* element) {
  if (element) *element = -1;
  // Only a drawing the manager may open for writing is asked about.
  if (!path || !VekDb_IsDrawingFileRW(path)) return 0;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, path) != 0) return 0;
  int32_t found = VekDb_FindTrueTypeText(&dbcb, 0);
  // Closed before the result is handed out, whatever the search found.
  DB_CLOSE(&dbcb);
  if (element) *element = found;
  return found >= 0 ? 1 : 0;
}
