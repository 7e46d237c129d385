/*
 * Builds the cut and pick requests on one 740-byte request block. Each call fills fields at fixed
 * offsets, sends a single transaction with its request code, and reads the reply out of the same
 * block. DB_REWRITE is different: it sends a copy of the caller's control block and copies the
 * returned block back. VekDb_AppendData uses the client's positioning calls in a fixed order:
 * append, write the header, write the data, step to the next element, then read the end position
 * to number the new element.
 */
#include "tools/dbops/cut_requests.h"

#include <cstring>


namespace {

// A request block with its fields at offsets of the whole 740 bytes.
struct Block {
  DbcalRequest req{};
  template <typename T>
  void Put(int offset, T value) {
    // The value is copied byte by byte with memcpy, so odd offsets such as 290 or 294 need no
    // alignment.
    std::memcpy(reinterpret_cast<uint8_t*>(&req) + offset, &value, sizeof value);
  }
  template <typename T>
  T Get(int offset) const {
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&req) + offset, sizeof value);
    return value;
  }
  const uint8_t* At(int offset) const { return reinterpret_cast<const uint8_t*>(&req) + offset; }
  // The transaction; the context comes back from a reply that arrived.
  int Send(DBCB* dbcb, int16_t code) { return Client_TransactBuf(dbcb, code, &req) < 0 ? -1 : 0; }
};

constexpr int16_t kRewrite = 15;
constexpr int16_t kGetLayer = 56;
constexpr int16_t kGetExtVal = 1407;
constexpr int16_t kPutExtVal = 1408;

// Layer definition fields in the block.
constexpr int kLayerState = 290;
constexpr int kLayerName = 292;
constexpr int kLayerNameField = 17;  // length byte and 16 characters
constexpr int kLayerValues = 309;
constexpr int kLayerWords = 389;

}  // namespace

int DB_REWRITE(DBCB* dbcb) {
  if (!dbcb) return -1;
  Block b;
  b.req.code = kRewrite;
  b.req.dbcb = *dbcb;
  // Only on success does the returned control block replace the caller's; on failure the caller's
  // block is left untouched.
  if (Client_TransactPrm(&b.req, kDbcalRequestSize) < 0) return -1;
  *dbcb = b.req.dbcb;
  return 0;
}

int DB_GET_EXTVAL(DBCB* dbcb, int32_t element, double* a, int32_t* n, double* b, double* c) {
  if (!dbcb) return -1;
  Block r;
  // The element number goes at 290. The reply holds a, b and c at 294, 302 and 310, the count at
  // 318, and the manager's result at 322.
  r.Put<int32_t>(290, element);
  if (r.Send(dbcb, kGetExtVal) != 0) return -1;
  if (a) *a = r.Get<double>(294);
  if (b) *b = r.Get<double>(302);
  if (c) *c = r.Get<double>(310);
  if (n) *n = r.Get<int32_t>(318);
  return r.Get<int32_t>(322);
}

int DB_PUT_EXTVAL(DBCB* dbcb, int32_t element, double a, int32_t n, double b, double c) {
  if (!dbcb) return -1;
  Block r;
  r.Put<int32_t>(290, element);
  r.Put<double>(294, a);
  r.Put<double>(302, b);
  r.Put<double>(310, c);
  r.Put<int32_t>(318, n);
  if (r.Send(dbcb, kPutExtVal) != 0) return -1;
  // The put request's result is read at 326, not at 322 as for the get.
  return r.Get<int32_t>(326);
}

int DB_GET_LAYER(DBCB* dbcb, int16_t layer, DbLayerDef* out) {
  if (!out) return -1;
  // The definition is zeroed before the dbcb check, so a null dbcb also returns -1 with the
  // definition zeroed.
  std::memset(out, 0, sizeof *out);
  if (!dbcb) return -1;
  Block r;
  r.Put<int16_t>(290, layer);
  if (r.Send(dbcb, kGetLayer) != 0) return -1;
  out->state = r.Get<int16_t>(kLayerState);
  // The length byte comes from the peer: a name never runs past its field.
  DB_GetPascalStr(r.At(kLayerName), kLayerNameField, out->name, sizeof out->name);
  // Twenty int32 values fill bytes 309 to 388, and the two words start at 389.
  std::memcpy(out->values, r.At(kLayerValues), sizeof out->values);
  std::memcpy(out->words, r.At(kLayerWords), sizeof out->words);
  return 0;
}

int VekDb_ReadXY(DBCB* dbcb, double out[2]) { return DB_READ_DATA(dbcb, out, 16); }

int VekDb_AppendData(DBCB* dbcb, int32_t* number, int16_t key, int16_t value, int32_t v1, int32_t v2,
                     const void* data, int length) {
  // This is set to -1 before any check, so every early return leaves -1 in *number.
  if (number) *number = -1;
  if (!dbcb || length < 0 || (length > 0 && !data)) return -1;
  const int coord = DB_GET_CURCOORD(dbcb);
  if (coord < 0) return -1;
  uint8_t head[kDbHeadSize] = {};
  auto put = [&head](int offset, auto v) { std::memcpy(head + offset, &v, sizeof v); };
  put(0, int16_t{6});
  // The layer word is 32767 when key is -1, else 1.
  put(2, static_cast<int16_t>(key == -1 ? 32767 : 1));
  put(4, static_cast<int16_t>(coord));
  put(6, key);
  put(8, value);
  put(10, v1);
  put(14, v2);
  // 18..33 stay zero
  put(34, int16_t{1});
  put(36, int16_t{0});
  if (DB_APPEND(dbcb) || DB_PUT_HEAD(dbcb, head, 0)) return -1;
  if (length > 0 && DB_WRITE_DATA(dbcb, data, length)) return -1;
  if (DB_NEXT(dbcb)) return -1;
  int32_t after = 0;
  DB_EOF(dbcb, &after);
  // The end position after stepping past the new element, less one, is that element's number: an
  // end of 11 gives element 10.
  if (number) *number = after - 1;
  return 0;
}
