/*
 * Builds drawing-database requests on dbcal::Request. Each one copies the caller's DBCB into a
 * zeroed block, writes its arguments at fixed byte offsets, transacts, and reads its results from
 * the same block, handing the reply's DBCB back only on success. Element records travel in pieces
 * of at most dbcal::kPiece bytes, with one code for pieces that have more to follow and another
 * for the last piece. Attribute reads zero their outputs on failure, and the fill requests share
 * fillRequest's layout.
 */
#include "toolframe/dbcal_copy_requests.h"

#include <algorithm>
#include <cstring>

#include "toolframe/dbcal_internal.h"

namespace {

// Offsets in the block: the piece length word goes at 290 and the piece's bytes start at 292.
constexpr int kPieceLength = 290;
constexpr int kPieceBytes = 292;

// Pieces of a whole record: full ones with `more`, the last with `last`.
int transferElement(DBCB* dbcb, uint8_t* read_into, const uint8_t* write_from, int length, int16_t more,
                    int16_t last) {
  // A rejected length returns before any request is sent, so dbcb is left untouched.
  if (!dbcb || length < 1 || length > 65535) return -1;
  dbcal::Request request(dbcb, more);
  for (int done = 0; done < length;) {
    const int piece = std::min(dbcal::kPiece, length - done);
    // The code is chosen for each piece by how much remains. For 600 bytes, the first two pieces
    // of 256 go under `more` (600 and 344 remain) and the last 88 go under `last`. Exactly 256
    // bytes go as a single piece under `last`, since 256 is not more than kPiece.
    request.block.code = length - done > dbcal::kPiece ? more : last;
    request.put<int16_t>(kPieceLength, static_cast<int16_t>(piece));
    if (write_from) request.putBytes(kPieceBytes, write_from + done, piece);
    // The same block is reused for every piece, so each later piece is sent with whatever the
    // previous reply left in it. A failure returns at once: dbcb stays as it was, and on a read
    // only the earlier pieces are filled.
    if (request.transact() < 0) return -1;
    if (read_into) request.getBytes(kPieceBytes, read_into + done, piece);
    done += piece;
  }
  *dbcb = request.block.dbcb;
  return 0;
}

int32_t fillRequest(DBCB* dbcb, int16_t code, int32_t element, int32_t outline, const uint8_t* item_in,
                    uint8_t* item_out) {
  dbcal::Request request(dbcb, code);
  // Layout shared by every fill request: element at 290, outline at 294, the item from 298 through
  // 347, and the result read at 348.
  request.put<int32_t>(290, element);
  request.put<int32_t>(294, outline);
  if (item_in) request.putBytes(298, item_in, kDbFillItemSize);
  if (request.plain(dbcb) != 0) return -1;
  if (item_out) request.getBytes(298, item_out, kDbFillItemSize);
  return request.get<int32_t>(348);
}

// Two i16 values and a double of a symbol-like attribute (mark, arrow).
int twoValuesAndSize(DBCB* dbcb, int16_t code, int16_t number, int16_t* v1, int16_t* v2, double* size) {
  dbcal::Request request(dbcb, code);
  // The number goes at 302, the offset where the mark and arrow puts read their number back. The
  // reply holds the two words at 290 and 292 and the double at 294.
  request.put<int16_t>(302, number);
  const bool ok = request.plain(dbcb) == 0;
  if (v1) *v1 = ok ? request.get<int16_t>(290) : 0;
  if (v2) *v2 = ok ? request.get<int16_t>(292) : 0;
  if (size) *size = ok ? request.get<double>(294) : 0.0;
  return ok ? 0 : -1;
}

}  // namespace

int DB_READ_ELEMENT(DBCB* dbcb, void* buffer, int length) {
  if (!buffer) return -1;
  return transferElement(dbcb, static_cast<uint8_t*>(buffer), nullptr, length, 17, 977);
}

int DB_WRITE_ELEMENT(DBCB* dbcb, const void* buffer, int length) {
  if (!buffer) return -1;
  return transferElement(dbcb, nullptr, static_cast<const uint8_t*>(buffer), length, 18, 976);
}

int DB_GET_ATT_POINT(DBCB* dbcb, int16_t number, int16_t* value) {
  // Each attribute read uses the code one above its put (31 here). It sends the number at the
  // offset where that put reads its number back (292).
  dbcal::Request request(dbcb, 32);
  request.put<int16_t>(292, number);
  const bool ok = request.plain(dbcb) == 0;
  if (value) *value = ok ? request.get<int16_t>(290) : 0;
  return ok ? 0 : -1;
}

int DB_GET_ATT_LINE(DBCB* dbcb, int16_t number, int16_t* value, int16_t* line_kind, double pitches[3]) {
  dbcal::Request request(dbcb, 34);
  request.put<int16_t>(318, number);
  const bool ok = request.plain(dbcb) == 0;
  if (value) *value = ok ? request.get<int16_t>(290) : 0;
  if (line_kind) *line_kind = ok ? request.get<int16_t>(292) : 0;
  if (pitches)
    for (int i = 0; i < 3; ++i) pitches[i] = ok ? request.get<double>(294 + 8 * i) : 0.0;
  return ok ? 0 : -1;
}

int DB_GET_ATT_FACE(DBCB* dbcb, int16_t number, int16_t* value1, int16_t* value2) {
  dbcal::Request request(dbcb, 36);
  request.put<int16_t>(294, number);
  const bool ok = request.plain(dbcb) == 0;
  if (value1) *value1 = ok ? request.get<int16_t>(290) : 0;
  if (value2) *value2 = ok ? request.get<int16_t>(292) : 0;
  return ok ? 0 : -1;
}

int DB_GET_ATT_TEXT(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* font, double* height) {
  return DB_GET_ATT_SYMB(dbcb, number, pen, font, height);
}

int DB_GET_ATT_MARK(DBCB* dbcb, int16_t number, int16_t* value1, int16_t* value2, double* size) {
  return twoValuesAndSize(dbcb, 40, number, value1, value2, size);
}

int DB_GET_ATT_ARROW(DBCB* dbcb, int16_t number, int16_t* value1, int16_t* value2, double* size) {
  return twoValuesAndSize(dbcb, 42, number, value1, value2, size);
}

int DB_UNDEF_LAYER(DBCB* dbcb, int16_t layer) {
  dbcal::Request request(dbcb, 54);
  request.put<int16_t>(290, layer);
  return request.plain(dbcb);
}

int32_t DB_FILL_COUNT(DBCB* dbcb, int32_t element) {
  dbcal::Request request(dbcb, 1461);
  request.put<int32_t>(290, element);
  if (request.plain(dbcb) != 0) return -1;
  return request.get<int32_t>(348);
}

int32_t DB_FILL_GET_FIRST(DBCB* dbcb, int32_t element, int32_t outline, uint8_t item[kDbFillItemSize]) {
  // Items are fetched with 1446 for the first and 1447 for the next. The puts use 1448 and 1449,
  // and 1450 ends the outline.
  return fillRequest(dbcb, 1446, element, outline, nullptr, item);
}
int32_t DB_FILL_GET_NEXT(DBCB* dbcb, int32_t element, int32_t outline, uint8_t item[kDbFillItemSize]) {
  return fillRequest(dbcb, 1447, element, outline, nullptr, item);
}
int32_t DB_FILL_PUT_FIRST(DBCB* dbcb, int32_t element, int32_t outline, const uint8_t item[kDbFillItemSize]) {
  return fillRequest(dbcb, 1448, element, outline, item, nullptr);
}
int32_t DB_FILL_PUT_NEXT(DBCB* dbcb, int32_t element, int32_t outline, const uint8_t item[kDbFillItemSize]) {
  return fillRequest(dbcb, 1449, element, outline, item, nullptr);
}
int32_t DB_FILL_END(DBCB* dbcb, int32_t element, int32_t outline) {
  return fillRequest(dbcb, 1450, element, outline, nullptr, nullptr);
}

int32_t VekDb_SearchNext(DBCB* dbcb) { return DB_SEARCH_NEXT(dbcb); }
void MDB_HiliteResetBegin() { MDB_HiliteOff2(); }
void MDB_HiliteResetEnd() { MDB_HiliteOff3(); }
