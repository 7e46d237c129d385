/*
 * Implements the entries that read and write a drawing's stored print conditions, and registers
 * them by name in the kernel's built-in module table. Opens and closes go straight to DB_OPEN_LONG
 * and DB_CLOSE. The condition calls each fill a zeroed DbcalRequest and send it with
 * Client_TransactBuf, moving a condition of up to 2048 bytes in 256-byte parts through
 * TransactPart. One mutex guards the claim predicate that QueryUsethisProc reads and the test
 * setter replaces. The tests write in this order: open, CHKDEF, one INFDEF per condition, then
 * close.
 */
#include "spooler/spinfo/spinfo.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "toolframe/dbcal.h"

namespace {

// Request codes for Client_TransactBuf: CHKREP sends kCheckStored, CHKDEF sends kBeginWrite, and
// TransactPart sends one of the two part codes.
constexpr int16_t kCheckStored = 971;
constexpr int16_t kBeginWrite = 972;
constexpr int16_t kWritePart = 973;
constexpr int16_t kReadPart = 974;
// A full condition of 2048 bytes takes eight transactions of 256 bytes.
constexpr int kConditionSize = 2048;
constexpr int kPartSize = 256;
// Offsets in the request block: the condition number, the part's offset and
// length, the part's bytes.
constexpr int kArgNumber = 291;
constexpr int kArgOffset = 292;
constexpr int kArgLength = 294;
constexpr int kArgData = 296;

// An empty g_claim means no drawing is claimed.
std::mutex g_claim_lock;
std::function<bool(const char*)> g_claim;

// One part of condition n: the request block with the number, offset and
// length set. Reading gives the part's bytes back at kArgData.
bool TransactPart(DBCB* dbcb, int16_t code, int n, int offset, int length, uint8_t* data) {
  DbcalRequest block{};
  auto* bytes = reinterpret_cast<uint8_t*>(&block);
  // Only the low byte of n is stored. ConditionArgsValid has already kept n within 1..4.
  bytes[kArgNumber] = static_cast<uint8_t>(n);
  // The offset stays below 2048 and the length is at most 256, so both fit in int16. memcpy writes
  // them unaligned, in host byte order.
  const int16_t at = static_cast<int16_t>(offset);
  const int16_t count = static_cast<int16_t>(length);
  std::memcpy(bytes + kArgOffset, &at, 2);
  std::memcpy(bytes + kArgLength, &count, 2);
  // Only a write carries bytes out. A read's part comes back in the same block and is copied out
  // only when the transaction did not fail.
  if (code == kWritePart) std::memcpy(bytes + kArgData, data, length);
  if (Client_TransactBuf(dbcb, code, &block) < 0) return false;
  if (code == kReadPart) std::memcpy(data, bytes + kArgData, length);
  return true;
}

// A size of 0 passes, so the loops move nothing and the call returns 0.
bool ConditionArgsValid(const DBCB* dbcb, int n, const void* buffer, int32_t size) {
  return dbcb && buffer && n >= 1 && n <= 4 && size >= 0;
}

// Each entry is stored as a FARPROC. Callers cast it back to its exact signature after
// GetProcAddress.
template <typename F>
FARPROC Proc(F* function) {
  return reinterpret_cast<FARPROC>(function);
}

}  // namespace

int Q2sPInfo_QueryUsethisProc(const char* path) {
  std::lock_guard<std::mutex> guard(g_claim_lock);
  // A null path, or no predicate, gives 0 without calling the predicate.
  return path && g_claim && g_claim(path) ? 1 : 0;
}

int Q2sPInfo_DB_OPEN_forRead(DBCB* dbcb, const char* path) {
  if (!dbcb || !path) return 1;
  // Mode 0 is used only after the file is seen to exist.
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return 1;
  return DB_OPEN_LONG(dbcb, path, 0);
}

int Q2sPInfo_DB_OPEN_LONG(DBCB* dbcb, const char* path, int32_t mode) {
  if (!dbcb || !path) return 1;
  return DB_OPEN_LONG(dbcb, path, mode);
}

int Q2sPInfo_DB_CLOSE(DBCB* dbcb) { return dbcb ? DB_CLOSE(dbcb) : -1; }

int Q2sPInfo_PRTJKN_CHKREP(DBCB* dbcb) {
  if (!dbcb) return 0;
  DbcalRequest block{};
  if (Client_TransactBuf(dbcb, kCheckStored, &block) < 0) return 0;
  // The reply's first argument byte decides the answer, and any nonzero value counts as stored.
  return reinterpret_cast<const uint8_t*>(&block)[kDbcalArgs] != 0 ? 1 : 0;
}

int Q2sPInfo_PRTJKN_INFREP(DBCB* dbcb, int16_t n, int, void* buffer, int32_t size) {
  // Example: a size of 300 reads a part of 256 at offset 0, then a part of 44 at offset 256. A
  // negative size zeroes nothing and is refused below.
  const int total = std::min(size, kConditionSize);
  auto* out = static_cast<uint8_t*>(buffer);
  // The buffer is cleared before validation, so refused calls also leave it zeroed.
  if (out && total > 0) std::memset(out, 0, total);
  if (!ConditionArgsValid(dbcb, n, buffer, size)) return -1;
  for (int offset = 0; offset < total; offset += kPartSize) {
    const int length = std::min(kPartSize, total - offset);
    if (!TransactPart(dbcb, kReadPart, n, offset, length, out + offset)) {
      // Never half a condition: the caller would take its first parts.
      std::memset(out, 0, total);
      return -1;
    }
  }
  return 0;
}

int Q2sPInfo_PRTJKN_CHKDEF(DBCB* dbcb) {
  if (!dbcb) return -1;
  DbcalRequest block{};
  return Client_TransactBuf(dbcb, kBeginWrite, &block) < 0 ? -1 : 0;
}

int Q2sPInfo_PRTJKN_INFDEF(DBCB* dbcb, int16_t n, int, const void* buffer, int32_t size) {
  if (!ConditionArgsValid(dbcb, n, buffer, size)) return -1;
  // Example: a size of 2048 writes eight parts at offsets 0, 256, … 1792.
  const int total = std::min(size, kConditionSize);
  uint8_t part[kPartSize];
  for (int offset = 0; offset < total; offset += kPartSize) {
    const int length = std::min(kPartSize, total - offset);
    // The part is copied to a local buffer because TransactPart takes non-const data.
    std::memcpy(part, static_cast<const uint8_t*>(buffer) + offset, length);
    // On failure, parts already sent stay written.
    if (!TransactPart(dbcb, kWritePart, n, offset, length, part)) return -1;
  }
  return 0;
}

void VekSpInfo_SetClaimForTests(std::function<bool(const char*)> claim) {
  std::lock_guard<std::mutex> guard(g_claim_lock);
  g_claim = std::move(claim);
}

HMODULE VekSpInfo_Register() {
  const HMODULE module = Kernel_AddBuiltinModule(kSpInfoModuleName);
  if (module == 0) return 0;
  const std::pair<const char*, FARPROC> entries[] = {
      {"Q2sPInfo_QueryUsethisProc", Proc(&Q2sPInfo_QueryUsethisProc)},
      {"Q2sPInfo_DB_OPEN_forRead", Proc(&Q2sPInfo_DB_OPEN_forRead)},
      {"Q2sPInfo_DB_OPEN_LONG", Proc(&Q2sPInfo_DB_OPEN_LONG)},
      {"Q2sPInfo_DB_CLOSE", Proc(&Q2sPInfo_DB_CLOSE)},
      {"Q2sPInfo_PRTJKN_CHKREP", Proc(&Q2sPInfo_PRTJKN_CHKREP)},
      {"Q2sPInfo_PRTJKN_INFREP", Proc(&Q2sPInfo_PRTJKN_INFREP)},
      {"Q2sPInfo_PRTJKN_CHKDEF", Proc(&Q2sPInfo_PRTJKN_CHKDEF)},
      {"Q2sPInfo_PRTJKN_INFDEF", Proc(&Q2sPInfo_PRTJKN_INFDEF)},
  };
  // Every call adds all eight names again, so it restores entries that were removed.
  for (const auto& [name, proc] : entries) Kernel_AddModuleProc(module, name, proc);
  return module;
}
