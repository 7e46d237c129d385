/*
 * Implements the record list on global blocks. Every entry point first checks the pointer with
 * Valid. Creation makes a zeroed block, tags it with the magic and calls Reset for the first
 * arrays and buffer. Append grows the index arrays and the data buffer in whole steps, then copies
 * the record in and sets its offset and length. Get and GetData read the list back, and Destroy
 * frees the arrays, the buffer and the block.
 */
#include "drawlib/reclist.h"

#include <climits>
#include <cstring>

#include "drawlib/global_mem.h"
#include "platform/kernel/memory.h"
#include "toolframe/mem_blocks.h"

namespace {

bool Valid(const RecList* list) {
  // The live-block test comes first so that size and magic are read only from a live block, and
  // the size test comes before the magic so a smaller block is never read past its end.
  return Mem_IsValidBlock(list) && GlobalSize(const_cast<RecList*>(list)) >= sizeof(RecList) &&
         list->magic == kRecListMagic;
}

}  // namespace

RecList* RecList_CreateEx(int32_t record_step, int32_t byte_step) {
  if (record_step <= 0) record_step = kRecListDefaultRecordStep;
  if (byte_step <= 0) byte_step = kRecListDefaultByteStep;
  auto* list = static_cast<RecList*>(Mem_GlobalAllocZero(1, sizeof(RecList)));
  if (!list) return nullptr;
  list->magic = kRecListMagic;
  list->record_step = record_step;
  list->byte_step = byte_step;
  // The magic is already set because Reset refuses an untagged list; on failure the magic is
  // cleared again before the block is freed.
  if (RecList_Reset(list) != 0) {
    list->magic = 0;
    Mem_Free(list);
    return nullptr;
  }
  return list;
}

RecList* RecList_Create() { return RecList_CreateEx(kRecListDefaultRecordStep, kRecListDefaultByteStep); }

int RecList_IsValid(const RecList* list) { return Valid(list) ? 1 : 0; }

int32_t RecList_Count(const RecList* list) { return Valid(list) ? list->count : 0; }

int RecList_Append(RecList* list, const void* bytes, uint32_t length) {
  if (!Valid(list)) return kRecListErrAppendInvalid;
  // Offsets are i32: the data may never pass INT32_MAX bytes.
  if (static_cast<int64_t>(list->used_bytes) + length > INT32_MAX) return kRecListErrBufferGrow;

  if (list->count >= list->capacity) {
    int64_t step = list->record_step > 0 ? list->record_step : kRecListDefaultRecordStep;
    // Rounds up to the next step multiple above the count: with count 1024 and step 1024 this
    // gives 2048; with the step raised to 5000 it gives 5000.
    int64_t capacity = step * (list->count / step + 1);
    // The offsets array's byte size, capacity × 4, must stay within INT32_MAX.
    if (capacity > INT32_MAX / static_cast<int64_t>(sizeof(int32_t))) return kRecListErrArraysGrow;
    auto* offsets = static_cast<int32_t*>(Mem_ReAlloc(list->offsets, capacity * sizeof(int32_t)));
    if (!offsets) return kRecListErrArraysGrow;
    list->offsets = offsets;
    auto* lengths = static_cast<uint32_t*>(Mem_ReAlloc(list->lengths, capacity * sizeof(uint32_t)));
    // If only this grow fails, the larger offsets array is kept while capacity stays as it was, so
    // the list remains consistent and a later append can try again.
    if (!lengths) return kRecListErrArraysGrow;
    list->lengths = lengths;
    list->capacity = static_cast<int32_t>(capacity);
  }

  if (static_cast<int64_t>(list->free_bytes) < length) {
    int64_t step = list->byte_step > 0 ? list->byte_step : kRecListDefaultByteStep;
    // Grows by whole steps covering the shortfall: with 100 bytes free, a length of 5000 and a
    // step of 4096, the shortfall is 4900, so 4900/4096+1 = 2 steps, that is 8192 bytes.
    int64_t grow = step * ((static_cast<int64_t>(length) - list->free_bytes) / step + 1);
    int64_t capacity = list->data_capacity + grow;
    if (capacity > INT32_MAX) return kRecListErrBufferGrow;
    auto* data = static_cast<uint8_t*>(Mem_ReAlloc(list->data, static_cast<size_t>(capacity)));
    if (!data) return kRecListErrBufferGrow;
    list->data = data;
    list->data_capacity = static_cast<int32_t>(capacity);
    list->free_bytes = list->data_capacity - list->used_bytes;
  }

  uint8_t* at = list->data + list->used_bytes;
  // A zero-length record uses no bytes but still takes a slot, with its offset at used_bytes.
  if (length) {
    if (bytes) {
      std::memcpy(at, bytes, length);
    } else {
      std::memset(at, 0, length);
    }
  }
  list->offsets[list->count] = list->used_bytes;
  list->lengths[list->count] = length;
  list->used_bytes += static_cast<int32_t>(length);
  list->free_bytes = list->data_capacity - list->used_bytes;
  ++list->count;
  return 0;
}

int RecList_Get(const RecList* list, int32_t n, void* out, uint32_t* out_length) {
  if (!Valid(list)) return kRecListErrGetInvalid;
  if (n < 1 || n > list->count) return kRecListErrIndex;
  uint32_t length = list->lengths[n - 1];
  // `out` must hold `length` bytes; the caller can learn that length first by passing a null
  // `out`.
  if (out && length) std::memcpy(out, list->data + list->offsets[n - 1], length);
  if (out_length) *out_length = length;
  return 0;
}

int RecList_GetData(const RecList* list, const uint8_t** out_buffer, int32_t* out_used) {
  if (!Valid(list)) return kRecListErrGetDataInvalid;
  if (out_buffer) *out_buffer = list->data;
  if (out_used) *out_used = list->used_bytes;
  return 0;
}

int RecList_Reset(RecList* list) {
  if (!Valid(list)) return kRecListErrResetInvalid;
  int32_t record_step = list->record_step > 0 ? list->record_step : kRecListDefaultRecordStep;
  int32_t byte_step = list->byte_step > 0 ? list->byte_step : kRecListDefaultByteStep;
  // All three new blocks are allocated before any old one is freed, so a failed allocation leaves
  // the list unchanged.
  auto* offsets = static_cast<int32_t*>(Mem_GlobalAlloc(sizeof(int32_t) * static_cast<size_t>(record_step)));
  auto* lengths = static_cast<uint32_t*>(Mem_GlobalAlloc(sizeof(uint32_t) * static_cast<size_t>(record_step)));
  auto* data = static_cast<uint8_t*>(Mem_GlobalAlloc(static_cast<size_t>(byte_step)));
  if (!offsets || !lengths || !data) {
    Mem_Free(offsets);
    Mem_Free(lengths);
    Mem_Free(data);
    return kRecListErrResetAlloc;
  }
  Mem_Free(list->offsets);
  Mem_Free(list->lengths);
  Mem_Free(list->data);
  list->offsets = offsets;
  list->lengths = lengths;
  list->data = data;
  list->capacity = record_step;
  list->count = 0;
  list->data_capacity = byte_step;
  list->free_bytes = byte_step;
  list->used_bytes = 0;
  return 0;
}

void RecList_Destroy(RecList* list) {
  if (!Valid(list)) return;
  Mem_Free(list->offsets);
  Mem_Free(list->lengths);
  Mem_Free(list->data);
  // The block is zeroed, magic included, while it is still live and before it is freed.
  std::memset(list, 0, sizeof *list);
  Mem_Free(list);
}
