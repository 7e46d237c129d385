/*
 * Appends bytes to a caller's fixed buffer at the stream's position.
 */
#include "driver/common/mem_stream.h"

#include <cstring>

int MemStream_Write(MemStream* stream, const void* bytes, uint64_t length) {
  if (!stream || !stream->buffer || stream->position > stream->size || (length && !bytes)) return -9343;
  if (stream->mode != kMemStreamWrite) return -9348;
  // Written as size - position, so position + length cannot overflow; position <= size was checked
  // above.
  if (length > stream->size - stream->position) return -9345;
  if (length) std::memcpy(stream->buffer + stream->position, bytes, length);
  stream->position += length;
  return 0;
}
