// A drawing's 2048-byte header read and written directly in its file, the
// STEP test, and the questions the spooler asks the drawing-database
// manager about a drawing's elements.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

constexpr int kDrawingHeadSize = 2048;
constexpr int kHeadExtendLevel = 386;    // length-prefixed text
constexpr int kHeadBackgroundFlag = 1620;
constexpr int kHeadBackgroundPath = 1621;
constexpr int kHeadBackgroundPathSize = 257;
constexpr int kHeadPasteCount = 1890;    // i16

// 1 when the file was opened (a short read is traced and still answers 1,
// the rest of the buffer as it was); 0 when it is missing or cannot be
// opened.
int VekDb_Head_DirectRead(const char* path, void* header);
// The same, giving the bytes read (0..2048), or -1 when the file is missing
// or cannot be opened.
int VekDb_Head_DirectReadCount(const char* path, void* header);
// Writes the first 2048 bytes of an existing file: 1, or 0.
int VekDb_Head_DirectWrite(const char* path, const void* header);
// 1 when the header's extension level is "STEP" in any case, else 0.
int VekDb_IsStepDrawing(const char* path);

// Request 432: the next element of a kind after `start`; 0, or -1 when the
// request failed (then *next is -1 and the values 0).
int DB_LAYVIEW(DBCB* dbcb, int32_t start, uint16_t zero1, uint16_t zero2, uint16_t zero3,
               uint16_t zero4, uint16_t kind, int32_t* next, uint16_t* value1, uint16_t* value2,
               uint16_t* value3);
// The next element of the kind after `start`; negative when there is none.
int32_t VekDb_NextOfKind(DBCB* dbcb, int32_t start, int kind);
// The n-th pasted-image element (n below 2: the first) and its 327-byte
// record; the negative search result when there are fewer.
int32_t VekDb_ReadPasteRecord(DBCB* dbcb, int n, void* record);
// The first text element after `start` whose font number is 100 or more;
// -1 when none or a read fails.
int32_t VekDb_FindTrueTypeText(DBCB* dbcb, int32_t start);
// 1 when the drawing holds such a text (its number in *element), else 0.
int VekDb_HasTrueTypeText(const char* path, int32_t* element);
