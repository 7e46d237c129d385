/*
 * Database requests over the manager's request block. Each request puts its fields at byte offsets
 * from 290 on, sends the block and reads the answers from the same block. DB_GET_EXTVAL,
 * DB_PUT_EXTVAL and DB_GET_LAYER work this way; DB_REWRITE sends the block itself.
 * VekDb_CopyExtValues chains a get on one drawing with a put on another, and the VekDb helpers
 * write point data or a whole element with a head built here.
 */
#include "exprn/dbops/cut_requests.h"

#include <cstring>

#include "drawlib/cutgeometry/cut_geometry.h"
#include "toolframe/dbcal_internal.h"

namespace {

// Request codes understood by the manager.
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

// Sends the block with Client_TransactPrm instead of plain and copies the control block it returns
// over the caller's.
int DB_REWRITE(DBCB* dbcb) {
  if (!dbcb) return -1;
  dbcal::Request request(dbcb, kRewrite);
  if (Client_TransactPrm(&request.block, kDbcalRequestSize) < 0) return -1;
  *dbcb = request.block.dbcb;
  return 0;
}

// Element at 290, a 294, b 302, c 310, n 318. Each output pointer may be null. Returns the int at
// 322, or -1 when the request fails.
int DB_GET_EXTVAL(DBCB* dbcb, int32_t element, double* a, int32_t* n, double* b, double* c) {
  dbcal::Request request(dbcb, kGetExtVal);
  request.put<int32_t>(290, element);
  if (request.plain(dbcb) != 0) return -1;
  if (a) *a = request.get<double>(294);
  if (b) *b = request.get<double>(302);
  if (c) *c = request.get<double>(310);
  if (n) *n = request.get<int32_t>(318);
  return request.get<int32_t>(322);
}

// Same layout as the get request, but the result is read at 326.
int DB_PUT_EXTVAL(DBCB* dbcb, int32_t element, double a, int32_t n, double b, double c) {
  dbcal::Request request(dbcb, kPutExtVal);
  request.put<int32_t>(290, element);
  request.put<double>(294, a);
  request.put<double>(302, b);
  request.put<double>(310, c);
  request.put<int32_t>(318, n);
  if (request.plain(dbcb) != 0) return -1;
  return request.get<int32_t>(326);
}

int DB_GET_LAYER(DBCB* dbcb, int16_t layer, DbLayerDef* out) {
  if (!out) return -1;
  // out is cleared first, so a failed request leaves it zeroed.
  std::memset(out, 0, sizeof *out);
  dbcal::Request request(dbcb, kGetLayer);
  request.put<int16_t>(290, layer);
  if (request.plain(dbcb) != 0) return -1;
  out->state = request.get<int16_t>(kLayerState);
  // The length byte comes from the peer: a name never runs past its field.
  DB_GetPascalStr(request.at(kLayerName), kLayerNameField, out->name, sizeof out->name);
  request.getBytes(kLayerValues, out->values, sizeof out->values);
  request.getBytes(kLayerWords, out->words, sizeof out->words);
  return 0;
}

// One or two points, read as 16 or 32 bytes of doubles into the caller's array.
int VekDb_ReadXY(DBCB* dbcb, double out[2]) { return DB_READ_DATA(dbcb, out, 16); }
int VekDb_ReadXYXY(DBCB* dbcb, double out[4]) { return DB_READ_DATA(dbcb, out, 32); }

int VekDb_WriteXY(DBCB* dbcb, double x, double y) {
  const double xy[2] = {x, y};
  return DB_WRITE_DATA(dbcb, xy, sizeof xy);
}

int VekDb_WriteXYXY(DBCB* dbcb, double x1, double y1, double x2, double y2) {
  const double xyxy[4] = {x1, y1, x2, y2};
  return DB_WRITE_DATA(dbcb, xyxy, sizeof xyxy);
}

int VekDb_AppendData(DBCB* dbcb, int32_t* number, int16_t key, int16_t value, int32_t v1, int32_t v2,
                     const void* data, int length) {
  // number stays -1 on every failure path.
  if (number) *number = -1;
  // Length 0 writes an element with a head only; a negative length, or data missing while length >
  // 0, is refused.
  if (!dbcb || length < 0 || (length > 0 && !data)) return -1;
  const int coord = DB_GET_CURCOORD(dbcb);
  if (coord < 0) return -1;
  uint8_t head[kDbHeadSize] = {};
  auto put = [&head](int offset, auto v) { std::memcpy(head + offset, &v, sizeof v); };
  // Kind 6; the layer is 32767 when key is -1 and 1 otherwise; the current coordinate system is
  // stored at offset 4.
  put(0, int16_t{6});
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
  // After DB_NEXT the end count is one past the new element: 12 gives element 11. If DB_EOF leaves
  // after at 0, number reads -1.
  int32_t after = 0;
  DB_EOF(dbcb, &after);
  if (number) *number = after - 1;
  return 0;
}

int VekDb_CopyExtValues(DBCB* source, DBCB* result, int32_t s, int32_t t, const Mtx* matrix) {
  double a = 0, b = 0, c = 0;
  int32_t n = 0;
  // A source element without extended values counts as success (0); only a failed put returns -1.
  // Length c is scaled by the matrix.
  if (DB_GET_EXTVAL(source, s, &a, &n, &b, &c) != 0) return 0;
  return DB_PUT_EXTVAL(result, t, a, n, b, Mtx_ScaleLength(matrix, c)) == 0 ? 0 : -1;
}
