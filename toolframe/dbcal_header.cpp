// Layers, coordinate systems, header items, the header block and point
// conversions.
#include <algorithm>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_internal.h"

namespace {


// A length-prefixed text put: refused (nothing sent) when it does not fit.
int PutText(DBCB* dbcb, int16_t code, int offset, int field, const char* text, int16_t word,
            int word_at) {
  // The text is written straight into the block. When it does not fit, nothing is sent and dbcb
  // stays unchanged.
  dbcal::Request request(dbcb, code);
  if (DB_PutPascalStr(request.at(offset), field, text) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! code[%d] text longer than its field [%d]\n", code, field - 1);
    return -1;
  }
  // A word_at of 0 means the item has no word. Items A and B put their word at 307, right after
  // their 17-byte field.
  if (word_at) request.put<int16_t>(word_at, word);
  return request.plain(dbcb);
}

int GetText(DBCB* dbcb, int16_t code, int offset, int field, char* out, int16_t* word, int word_at,
            int16_t line = 0, bool with_line = false) {
  dbcal::Request request(dbcb, code);
  // Only head lines send a request argument: the line number at 290.
  if (with_line) request.put<int16_t>(290, line);
  bool ok = request.plain(dbcb) == 0;
  if (out) {
    // On failure the text is emptied and the word zeroed; a word_at of 0 always yields 0.
    if (ok) DB_GetPascalStr(request.at(offset), field, out, field);
    else out[0] = 0;
  }
  if (word) *word = ok && word_at ? request.get<int16_t>(word_at) : 0;
  return ok ? 0 : -1;
}

int PutRect(DBCB* dbcb, int16_t code, const double rect[4]) {
  dbcal::Request request(dbcb, code);
  // Four doubles, 32 bytes at 290; GetRect reads the same span and zeroes the rectangle on
  // failure.
  request.putBytes(290, rect, 32);
  return request.plain(dbcb);
}

int GetRect(DBCB* dbcb, int16_t code, double rect[4]) {
  dbcal::Request request(dbcb, code);
  if (request.plain(dbcb)) {
    std::fill(rect, rect + 4, 0.0);
    return -1;
  }
  request.getBytes(290, rect, 32);
  return 0;
}

// The range must lie inside the 2048-byte header block, so an offset of 2000 allows n up to 48.
bool RangeOk(int offset, int n) { return offset >= 0 && n >= 0 && offset + n <= dbcal::kHeadBlockSize; }

// Shared by both conversions: the system goes at 290, the point goes in at in_at, and the result
// is read from out_at. x and y are overwritten only on success.
int Convert(DBCB* dbcb, int16_t code, int16_t system, double* x, double* y, int in_at, int out_at) {
  dbcal::Request request(dbcb, code);
  request.put<int16_t>(290, system);
  request.put<double>(in_at, *x);
  request.put<double>(in_at + 8, *y);
  // 294: non-zero when the system is undefined or cannot convert; the point
  // stays as it was.
  if (request.plain(dbcb) || request.get<int32_t>(294) != 0) return -1;
  *x = request.get<double>(out_at);
  *y = request.get<double>(out_at + 8);
  return 0;
}

}  // namespace

int DB_DEF_LAYER(DBCB* dbcb, int16_t layer, const char* name, const int32_t values[18]) {
  dbcal::Request request(dbcb, 52);
  request.put<int16_t>(290, layer);
  // The name goes in a 17-byte length-prefixed field at 292..308, and a name that does not fit
  // returns -1 with nothing sent. Without values, the 72 bytes at 309 go as zeros, since the block
  // starts zeroed.
  if (DB_PutPascalStr(request.at(292), 17, name) != 0) return -1;
  if (values) request.putBytes(309, values, 72);
  return request.plain(dbcb);
}

int DB_PUT_COORD(DBCB* dbcb, int16_t number, const char* name, int16_t a, int16_t b,
                 const double values[9]) {
  dbcal::Request request(dbcb, 62);
  request.put<int16_t>(290, number);
  if (DB_PutPascalStr(request.at(292), 17, name) != 0) return -1;
  // The two words go at 309 and 311, and the nine doubles from 313 through 384.
  request.put<int16_t>(309, a);
  request.put<int16_t>(311, b);
  request.putBytes(313, values, 72);
  return request.plain(dbcb);
}

int DB_GET_COORD(DBCB* dbcb, int16_t number, char* name, int16_t* a, int16_t* b, double values[9],
                 uint16_t* undefined) {
  dbcal::Request request(dbcb, 64);
  request.put<int16_t>(290, number);
  // The first byte of the name field is cleared before sending.
  request.put<uint8_t>(292, 0);
  bool ok = request.plain(dbcb) == 0;
  if (name) {
    if (ok) DB_GetPascalStr(request.at(292), 17, name, 17);
    else name[0] = 0;
  }
  if (a) *a = ok ? request.get<int16_t>(309) : 0;
  if (b) *b = ok ? request.get<int16_t>(311) : 0;
  if (values) {
    if (ok) request.getBytes(313, values, 72);
    else std::fill(values, values + 9, 0.0);
  }
  // The undefined flag comes from 385; a failed request reports 1.
  if (undefined) *undefined = ok ? request.get<uint16_t>(385) : 1;
  return ok ? 0 : -1;
}

int DB_COUNT_COORD(DBCB* dbcb) {
  dbcal::Request request(dbcb, 65);
  if (request.plain(dbcb)) return -1;
  return request.get<int16_t>(290);
}

// Items A and B use a 17-byte text field with a word at 307; C and D use a 256-byte field with no
// word.
int DB_PUT_HEADITEM_A(DBCB* dbcb, const char* text, int16_t word) { return PutText(dbcb, 83, 290, 17, text, word, 307); }
int DB_GET_HEADITEM_A(DBCB* dbcb, char* text, int16_t* word) { return GetText(dbcb, 84, 290, 17, text, word, 307); }
int DB_PUT_HEADITEM_B(DBCB* dbcb, const char* text, int16_t word) { return PutText(dbcb, 85, 290, 17, text, word, 307); }
int DB_GET_HEADITEM_B(DBCB* dbcb, char* text, int16_t* word) { return GetText(dbcb, 86, 290, 17, text, word, 307); }
int DB_PUT_HEADITEM_D(DBCB* dbcb, const char* text) { return PutText(dbcb, 91, 290, 256, text, 0, 0); }
int DB_GET_HEADITEM_D(DBCB* dbcb, char* text) { return GetText(dbcb, 92, 290, 256, text, nullptr, 0); }
int DB_PUT_HEADITEM_C(DBCB* dbcb, const char* text) { return PutText(dbcb, 103, 290, 256, text, 0, 0); }
int DB_GET_HEADITEM_C(DBCB* dbcb, char* text) { return GetText(dbcb, 104, 290, 256, text, nullptr, 0); }

int DB_PUT_HEADLINE(DBCB* dbcb, int16_t line, const char* text) {
  dbcal::Request request(dbcb, 93);
  request.put<int16_t>(290, line);
  // The line number comes before the text, so the text field starts at 292. An overlong text
  // returns -1 without the message PutText prints.
  if (DB_PutPascalStr(request.at(292), 256, text) != 0) return -1;
  return request.plain(dbcb);
}
int DB_GET_HEADLINE(DBCB* dbcb, int16_t line, char* text) {
  return GetText(dbcb, 94, 292, 256, text, nullptr, 0, line, true);
}

int DB_PUT_HEADRECT_A(DBCB* dbcb, const double rect[4]) { return PutRect(dbcb, 87, rect); }
int DB_GET_HEADRECT_A(DBCB* dbcb, double rect[4]) { return GetRect(dbcb, 88, rect); }
int DB_PUT_HEADRECT_B(DBCB* dbcb, const double rect[4]) { return PutRect(dbcb, 89, rect); }
int DB_GET_HEADRECT_B(DBCB* dbcb, double rect[4]) { return GetRect(dbcb, 90, rect); }

int DB_READ_HEADBLOCK(DBCB* dbcb, int offset, void* buffer, int n) {
  auto* out = static_cast<uint8_t*>(buffer);
  // An out-of-range request sends nothing and zeroes the whole buffer when n is positive.
  if (!RangeOk(offset, n)) {
    if (n > 0) std::memset(out, 0, n);
    return -1;
  }
  dbcal::Request request(dbcb, 121);
  for (int done = 0; done < n;) {
    int piece = std::min(dbcal::kPiece, n - done);
    request.block.code = 121;
    // Each piece names its own header offset: offset 100 with n 600 sends 256, 256 and 88 bytes at
    // 100, 356 and 612.
    request.put<int16_t>(290, static_cast<int16_t>(offset + done));
    request.put<uint16_t>(292, static_cast<uint16_t>(piece));
    if (request.transact() < 0) {
      std::memset(out + done, 0, n - done);
      return -1;
    }
    request.getBytes(294, out + done, piece);
    done += piece;
  }
  // With n of 0 no request was sent, so dbcb is kept as it was.
  if (n > 0) *dbcb = request.block.dbcb;
  return 0;
}

int DB_WRITE_HEADBLOCK(DBCB* dbcb, int offset, const void* data, int n) {
  // Nothing at all is written when the range leaves the block.
  if (!RangeOk(offset, n)) return -1;
  auto* in = static_cast<const uint8_t*>(data);
  dbcal::Request request(dbcb, 122);
  for (int done = 0; done < n;) {
    int piece = std::min(dbcal::kPiece, n - done);
    request.block.code = 122;
    request.put<int16_t>(290, static_cast<int16_t>(offset + done));
    request.put<uint16_t>(292, static_cast<uint16_t>(piece));
    request.putBytes(294, in + done, piece);
    if (request.transact() < 0) return -1;
    done += piece;
  }
  if (n > 0) *dbcb = request.block.dbcb;
  return 0;
}

int DB_GET_HEADWORD512(DBCB* dbcb) {
  int16_t word = 0;
  // Reads two bytes from header offset 512 as one int16.
  if (DB_READ_HEADBLOCK(dbcb, 512, &word, 2)) return -1;
  return word;
}

int DB_DRAFT_TO_REAL(DBCB* dbcb, int16_t system, double* x, double* y) {
  // The draft point goes in at 401 and the real point is read from 385. DB_REAL_TO_DRAFT uses the
  // same two fields the other way round.
  return Convert(dbcb, 132, system, x, y, 401, 385);
}
int DB_REAL_TO_DRAFT(DBCB* dbcb, int16_t system, double* x, double* y) {
  return Convert(dbcb, 133, system, x, y, 385, 401);
}
