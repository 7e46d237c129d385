// Record list: a growable list of variable-length byte records addressed by a
// 1-based index, kept in one data buffer with an offset and a length per
// record. The list object is a global block (GlobalAlloc) tagged with a magic
// number, so every call refuses a pointer that is not a live list: the
// validity test asks the kernel's set of live blocks and never reads a freed
// or foreign pointer.
#pragma once

#include <cstdint>

constexpr uint32_t kRecListMagic = 0x11111112u;
constexpr int32_t kRecListDefaultRecordStep = 1024;
constexpr int32_t kRecListDefaultByteStep = 4096;

// Fields in the order the suite knows them. Callers may raise the two steps
// for one batch of appends (so the list grows once) and restore them after.
struct RecList {
  uint32_t magic;
  int32_t record_step;    // index slots added at a time
  int32_t byte_step;      // data bytes added at a time
  int32_t capacity;       // index slots allocated
  int32_t count;          // records held
  int32_t* offsets;       // per slot: the record's offset in data
  uint32_t* lengths;      // per slot: the record's length
  int32_t data_capacity;  // bytes allocated for data
  int32_t free_bytes;     // data_capacity - used_bytes
  int32_t used_bytes;
  uint8_t* data;
};

// Result codes.
constexpr int kRecListErrAppendInvalid = -9582;
constexpr int kRecListErrBufferGrow = -9583;   // also: beyond what i32 offsets hold
constexpr int kRecListErrGetInvalid = -9584;
constexpr int kRecListErrIndex = -9585;
constexpr int kRecListErrArraysGrow = -9801;
constexpr int kRecListErrGetDataInvalid = -9802;
constexpr int kRecListErrResetInvalid = -9808;
constexpr int kRecListErrResetAlloc = -9809;

// A new list (0 for either step means its default), arrays and buffer
// allocated at once; null when the block or the first allocation fails.
RecList* RecList_CreateEx(int32_t record_step, int32_t byte_step);
RecList* RecList_Create();

// 1 when the pointer is the start of a live global block whose first word is
// the magic; else 0.
int RecList_IsValid(const RecList* list);

// The record count, 0 for an invalid list.
int32_t RecList_Count(const RecList* list);

// Appends one record, copied from `bytes`, or zero-filled when `bytes` is
// null. 0; -9582 invalid list; -9801 the arrays cannot grow; -9583 the
// buffer cannot grow or the data would pass what i32 offsets hold.
int RecList_Append(RecList* list, const void* bytes, uint32_t length);

// Copies record n (1-based) into `out` (room for its length) and/or gives
// its length; either output may be null. 0; -9584 invalid list; -9585 n is 0
// or above the count.
int RecList_Get(const RecList* list, int32_t n, void* out, uint32_t* out_length);

// The whole data buffer (owned by the list) and its used size; either output
// may be null. 0; -9802 invalid list.
int RecList_GetData(const RecList* list, const uint8_t** out_buffer, int32_t* out_used);

// New arrays of the record step's size and a buffer of the byte step's size,
// the old ones freed, the list emptied. 0; -9808 invalid list; -9809 an
// allocation failed (the list is then as it was).
int RecList_Reset(RecList* list);

// Frees the arrays, the buffer and the list itself (its magic cleared first).
// An invalid pointer is left alone.
void RecList_Destroy(RecList* list);
