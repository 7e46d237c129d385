// Size-first spooler calls (EnumPrinters, EnumPorts, EnumJobs ...) into a
// block of the run-time heap: the structures' texts point into the same
// block, so a caller that is handed it frees everything with one std::free.
#pragma once

#include <cstdlib>
#include <memory>

#include "platform/kernel/errors.h"
#include "platform/kernel/win_types.h"

struct VekPrnFree {
  void operator()(void* p) const { std::free(p); }
};
using VekPrnBlock = std::unique_ptr<BYTE, VekPrnFree>;

// Asks for the size, then calls into a zero-filled block of that size,
// again when the answer grew in between. Null when the call fails.
template <typename Call>
VekPrnBlock VekPrn_SizeFirst(Call call, DWORD* out_size = nullptr) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed)) needed = needed ? needed : 1;  // nothing to list
  for (int tries = 0; tries < 4 && needed > 0; ++tries) {
    VekPrnBlock block(static_cast<BYTE*>(std::calloc(1, needed)));
    if (!block) return nullptr;
    DWORD size = needed;
    if (call(block.get(), size, &needed)) {
      if (out_size) *out_size = size;
      return block;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) return nullptr;
  }
  return nullptr;
}
