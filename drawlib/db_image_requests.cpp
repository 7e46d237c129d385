/*
 * Builds database-manager requests: each fills a zeroed DbcalRequest with a request code and
 * fields at fixed byte offsets, then Send copies the caller's DBCB in, calls Client_Transact and
 * copies the returned DBCB back out.
 */
#include "drawlib/db_image_requests.h"

#include <cstring>

#include "base/dbgprt/dbgprt.h"

namespace {

template <typename T>
void Put(DbcalRequest& block, int offset, T value) {
  // memcpy writes at any byte offset, including unaligned ones such as 551.
  std::memcpy(reinterpret_cast<uint8_t*>(&block) + offset, &value, sizeof value);
}

int Send(DBCB* dbcb, DbcalRequest& block) {
  block.dbcb = *dbcb;
  // On failure the caller's DBCB is left as it was.
  if (Client_Transact(&block, kDbcalRequestSize) < 0) return -1;
  *dbcb = block.dbcb;
  return 0;
}

}  // namespace

int DB_Put_IMAGE_File_Inf(DBCB* dbcb, const char* path, int32_t a, int32_t b, uint8_t c, uint8_t d,
                          uint8_t e, uint8_t f) {
  size_t length = path ? std::strlen(path) : 0;
  // The path runs from 294 up to the placement at 551.
  if (length > static_cast<size_t>(kDbImagePathMax)) {
    DbgPrt_Printf("DB_Put_IMAGE_File_Inf path too long [%d]\n", static_cast<int>(length));
    return -1;
  }
  DbcalRequest block{};
  block.code = 114;
  // A null or empty path sends an all-zero path field.
  if (length) std::memcpy(reinterpret_cast<uint8_t*>(&block) + 294, path, length);
  Put<int32_t>(block, 551, a);
  Put<int32_t>(block, 555, b);
  const uint8_t placement[4] = {c, d, e, f};
  std::memcpy(reinterpret_cast<uint8_t*>(&block) + 559, placement, 4);
  return Send(dbcb, block);
}

int DB_Put_IMAGE_File_PasteCount(DBCB* dbcb, int16_t count) {
  DbcalRequest block{};
  block.code = 118;
  Put<int16_t>(block, 290, count);
  return Send(dbcb, block);
}
