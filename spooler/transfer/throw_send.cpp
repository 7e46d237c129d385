#include "spooler/transfer/throw_send.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/crt.h"

VekThrowSendResult VekThrow_SendFileBlocks(VekThrowStream& stream, VekThrowFileHeader* header, const char* path) {
  FILE* file = path ? crt_fopen(path, "rb") : nullptr;
  if (!file) return VekThrowSendResult::kMissing;
  // Read in runs of up to 64 KB: a stdio buffer would only add calls.
  std::setvbuf(file, nullptr, _IONBF, 0);
  int64_t size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = ftello(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return VekThrowSendResult::kMissing;
  }
  if (size > 0x7FFFFFFF) {
    std::fclose(file);
    return VekThrowSendResult::kTooLarge;
  }
  header->size = static_cast<int32_t>(size);
  if (!stream.Write(header, sizeof *header)) {
    std::fclose(file);
    return VekThrowSendResult::kBroken;
  }
  char* const run = VekThrow_RunBuffer<kVekThrowSending>();
  int64_t blocks = VekThrow_BlockCount(size), remaining = size;
  VekThrowSendResult result = VekThrowSendResult::kSent;
  while (blocks > 0 && result == VekThrowSendResult::kSent) {
    int64_t count = blocks < kVekThrowRunBlocks ? blocks : kVekThrowRunBlocks;
    size_t bytes = static_cast<size_t>(count) * kVekThrowBlockSize;
    size_t want = remaining < static_cast<int64_t>(bytes) ? static_cast<size_t>(remaining) : bytes;
    size_t got = std::fread(run, 1, want, file);
    // The filler beyond the file's end is zero, never what the buffer held.
    std::memset(run + got, 0, bytes - got);
    if (got != want) {
      result = VekThrowSendResult::kChanged;
      break;
    }
    if (!stream.Write(run, bytes)) result = VekThrowSendResult::kBroken;
    remaining -= static_cast<int64_t>(want);
    blocks -= count;
  }
  // A file that grew while it was read would send bytes the size did not
  // announce; the job stops rather than send a different file.
  if (result == VekThrowSendResult::kSent && std::fgetc(file) != EOF) result = VekThrowSendResult::kChanged;
  std::fclose(file);
  return result;
}
