// Searches and the process-wide search cursor.
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_internal.h"

namespace {

// The most ids one reply may carry; DB_SEARCH_NEXT rejects a larger count.
constexpr int kBatchMax = 100;

// Holds the request block reused by every search, the condition DB_SEARCH_NEXT resends, and the
// ids of the last batch not yet returned (batch[next] up to count).
struct SearchCursor {
  DbcalRequest block{};
  uint8_t condition[kDbSearchConditionSize]{};
  int32_t batch[kBatchMax]{};
  int count = 0;
  int next = 0;
};

// One cursor for the process, shared by every DBCB: starting a search on any drawing discards
// another search's unread batch.
SearchCursor g_cursor;

// Only the argument area is overwritten; the rest of the block keeps the previous transaction's
// bytes until Client_TransactBuf sets code and DBCB.
void Arguments(const void* data, size_t n) {
  std::memcpy(reinterpret_cast<uint8_t*>(&g_cursor.block) + kDbcalArgs, data, n);
}

// A search by a 42-byte condition: kept for the batches that follow.
int32_t ConditionSearch(DBCB* dbcb, int16_t code, const void* condition) {
  // Copies sizeof condition bytes from the caller, which must provide that many.
  std::memcpy(g_cursor.condition, condition, sizeof g_cursor.condition);
  g_cursor.count = g_cursor.next = 0;
  Arguments(g_cursor.condition, sizeof g_cursor.condition);
  if (Client_TransactBuf(dbcb, code, &g_cursor.block) < 0) return -1;
  // Returns the int32 at 332 of the reply, or -1 on a transport failure.
  return dbcal::Load<int32_t>(&g_cursor.block, 332);
}

// A search by centre and radius, kept as a circle condition: form word 1,
// the three doubles, zeros behind.
int32_t CircleSearch(DBCB* dbcb, int16_t code, double x, double y, double radius) {
  const double area[3] = {x, y, radius};
  std::memset(g_cursor.condition, 0, sizeof g_cursor.condition);
  int16_t form = 1;
  std::memcpy(g_cursor.condition, &form, 2);
  std::memcpy(g_cursor.condition + 2, area, sizeof area);
  g_cursor.count = g_cursor.next = 0;
  // The first request carries only the 24 bytes of the three doubles, while DB_SEARCH_NEXT later
  // sends the full stored condition with its form word.
  Arguments(area, sizeof area);
  if (Client_TransactBuf(dbcb, code, &g_cursor.block) < 0) return -1;
  return dbcal::Load<int32_t>(&g_cursor.block, 314);
}

// The element 413 asked about, for 414.
int32_t g_group_element = 0;
// Set only by a successful DB_BRACKET_OPEN and read by DB_CLOSE through DB_BracketIsOpen.
bool g_bracket_open = false;

}  // namespace

int32_t DB_SEARCH_AREA(DBCB* dbcb, double x, double y, double radius) { return CircleSearch(dbcb, 409, x, y, radius); }
int32_t DB_SEARCH_AREA_BACK(DBCB* dbcb, double x, double y, double radius) {
  return CircleSearch(dbcb, 416, x, y, radius);
}
int32_t DB_SEARCH_COND(DBCB* dbcb, const void* condition) { return ConditionSearch(dbcb, 411, condition); }
int32_t DB_SEARCH_REGION(DBCB* dbcb, const void* region) { return ConditionSearch(dbcb, 415, region); }
int32_t DB_SEARCH_REGION_ALT(DBCB* dbcb, const void* region) { return ConditionSearch(dbcb, 421, region); }
int32_t DB_SEARCH_REGION_BACK(DBCB* dbcb, const void* region) { return ConditionSearch(dbcb, 422, region); }

// The element is remembered even when the request fails, and DB_GROUP_NEXT sends it, so
// DB_GROUP_OF must come first.
int32_t DB_GROUP_OF(DBCB* dbcb, int32_t element) {
  g_group_element = element;
  dbcal::Request request(dbcb, 413);
  request.put<int32_t>(290, element);
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(294);
}

int32_t DB_GROUP_NEXT(DBCB* dbcb, int32_t group) {
  dbcal::Request request(dbcb, 414);
  request.put<int32_t>(290, g_group_element);
  request.put<int32_t>(294, group);
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(294);
}

int DB_BRACKET_OPEN(DBCB* dbcb) {
  dbcal::Request request(dbcb, 301);
  if (request.plain(dbcb)) return -1;
  g_bracket_open = true;
  return 0;
}

int DB_BRACKET_CLOSE(DBCB* dbcb) {
  // Ended even when the request fails: the manager forgets a bracket with
  // the open it belongs to, and a later close must not send it again.
  g_bracket_open = false;
  dbcal::Request request(dbcb, 302);
  return request.plain(dbcb);
}

int DB_BracketIsOpen() { return g_bracket_open ? 1 : 0; }

// Hands out buffered ids first; when the buffer is empty it sends 408 with the stored condition
// and reads a count at 336 and the ids from 338. With a count of 3 it returns batch[0] now and
// batch[1] and batch[2] on the next two calls, then fetches again.
int32_t DB_SEARCH_NEXT(DBCB* dbcb) {
  if (g_cursor.next < g_cursor.count) return g_cursor.batch[g_cursor.next++];
  g_cursor.count = g_cursor.next = 0;
  Arguments(g_cursor.condition, sizeof g_cursor.condition);
  if (Client_TransactBuf(dbcb, 408, &g_cursor.block) < 0) return -1;
  int count = dbcal::Load<int16_t>(&g_cursor.block, 336);
  if (count < 0 || count > kBatchMax) {
    DbgPrt_Printf("dbcal.lib  Error! DB_SEARCH_NEXT() count[%d]\n", count);
    return -1;
  }
  // An empty batch, a bad count and a transport failure all return -1.
  if (count == 0) return -1;
  std::memcpy(g_cursor.batch, reinterpret_cast<const uint8_t*>(&g_cursor.block) + 338,
              count * sizeof(int32_t));
  g_cursor.count = count;
  g_cursor.next = 1;
  return g_cursor.batch[0];
}

// The name may hold 16 characters at most (a 17-byte field); the result is read at 307.
int32_t DB_FIND_GROUP(DBCB* dbcb, const char* name) {
  dbcal::Request request(dbcb, 417);
  if (DB_PutPascalStr(request.at(290), 17, name) != 0) return -1;
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(307);
}
