// The sending side's file transfer on the job pipe: one file header and
// exactly ceil(size / 2048) data blocks, the last one zero-filled, so that
// no stale memory goes on the wire and the receiver's count always holds.
#pragma once

#include <cstdint>

#include "spooler/transfer/throw_block.h"
#include "spooler/transfer/throw_receive.h"

enum class VekThrowSendResult {
  kSent,
  kMissing,    // the file cannot be opened (nothing was written)
  kTooLarge,   // 2^31 bytes or more (nothing was written)
  kChanged,    // the file ended early or grew while it was sent: the stream is spoiled
  kBroken,     // a write failed
};

// Measures the file, fills the header's size, writes the header and the
// data in runs of up to 32 blocks. Files of 2^31 bytes or more are refused
// before anything is written.
VekThrowSendResult VekThrow_SendFileBlocks(VekThrowStream& stream, VekThrowFileHeader* header, const char* path);
