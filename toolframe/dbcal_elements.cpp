// Positioning, element data, headers and attribute registrations.
#include <algorithm>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_internal.h"

namespace {

// The most bytes one element record holds.
constexpr int kRecordMax = 65535;
// Code of DB_NEXT; Positioning checks the reply for a refusal only under this code.
constexpr int16_t kNext = 14;

int Positioning(DBCB* dbcb, int16_t code, int32_t element, bool with_element) {
  dbcal::Request request(dbcb, code);
  if (with_element) request.put<int32_t>(290, element);
  // This path goes through Client_TransactPrm instead of Request::plain. The reply's DBCB is
  // copied back before the DB_NEXT check, so a refused element still updates dbcb.
  if (Client_TransactPrm(&request.block, kDbcalRequestSize) < 0) return -1;
  *dbcb = request.block.dbcb;
  // DB_NEXT finishes the element being written; a non-zero answer means the
  // manager refused it and stored nothing, so no element number is valid.
  if (code == kNext && request.get<int32_t>(290) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! DB_NEXT() element refused rc[%d]\n", request.get<int32_t>(290));
    return -1;
  }
  return 0;
}

// Sends `size` argument bytes from 290 over Client_TransactAtr and returns the int16 that the
// reply holds at number_at. A failed transaction returns 0, which is why the registration callers
// treat 0 as failure.
int16_t Attribute(DBCB* dbcb, int16_t code, int number_at, const void* args, int size) {
  dbcal::Request request(dbcb, code);
  request.putBytes(290, args, size);
  if (Client_TransactAtr(&request.block, kDbcalRequestSize) < 0) return 0;
  *dbcb = request.block.dbcb;
  return request.get<int16_t>(number_at);
}

int16_t FourValues(DBCB* dbcb, int16_t code, int16_t a, int16_t b, int32_t c, int32_t d) {
  // Packs 2+2+4+4 bytes into 290..301 with no padding, so the number comes back at 302.
  uint8_t args[12];
  std::memcpy(args, &a, 2);
  std::memcpy(args + 2, &b, 2);
  std::memcpy(args + 4, &c, 4);
  std::memcpy(args + 8, &d, 4);
  return Attribute(dbcb, code, 302, args, sizeof args);
}

using dbcal::Load;

int RegisterLine(DBCB* dbcb, const uint8_t* h) {
  int32_t params[6];
  // Header layout: the value word at 6, the line kind at 8, and six int32 parameters from 10
  // through 33.
  std::memcpy(params, h + 10, sizeof params);
  return DB_PUT_ATT_LINE(dbcb, Load<int16_t>(h, 6), Load<int16_t>(h, 8), params) != 0 ? 0 : -1;
}

int RegisterSecond(DBCB* dbcb, int16_t code, const uint8_t* h, int at_words, int at_eight) {
  int16_t a = Load<int16_t>(h, at_words), b = Load<int16_t>(h, at_words + 2);
  int32_t c = Load<int32_t>(h, at_eight), d = Load<int32_t>(h, at_eight + 4);
  return FourValues(dbcb, code, a, b, c, d) != 0 ? 0 : -1;
}

// The attribute registrations that follow a new header, by element type.
int RegisterAttributes(DBCB* dbcb, const uint8_t* h) {
  // The header's first word, the element type, picks the registrations; unlisted types register
  // nothing and return 0. For type 5, a line is registered from bytes 6..33 and then a face from
  // the words at 34 and 36.
  int16_t type = Load<int16_t>(h, 0);
  switch (type) {
    case 1: return DB_PUT_ATT_POINT(dbcb, Load<int16_t>(h, 6)) != 0 ? 0 : -1;
    case 2: case 3: case 4: case 17: case 18: return RegisterLine(dbcb, h);
    case 5: case 6: case 15: case 16:
      if (RegisterLine(dbcb, h)) return -1;
      return DB_PUT_ATT_FACE(dbcb, Load<int16_t>(h, 34), Load<int16_t>(h, 36)) != 0 ? 0 : -1;
    case 7: case 8: case 19: return RegisterSecond(dbcb, 37, h, 6, 10);
    case 9: return RegisterSecond(dbcb, 39, h, 6, 10);
    case 10: case 11: case 12:
      if (RegisterLine(dbcb, h)) return -1;
      // The arrow values follow the line's: words at 34 and 36, and int32 values at 38 and 42.
      return RegisterSecond(dbcb, 41, h, 34, 38);
    default: return 0;
  }
}

}  // namespace

int DB_SEEK(DBCB* dbcb, int32_t element) { return Positioning(dbcb, 11, element, true); }
int DB_REWIND(DBCB* dbcb) { return Positioning(dbcb, 12, 0, false); }
int DB_APPEND(DBCB* dbcb) { return Positioning(dbcb, 13, 0, false); }
int DB_NEXT(DBCB* dbcb) { return Positioning(dbcb, kNext, 0, false); }

int DB_READ_DATA(DBCB* dbcb, void* buffer, int n) {
  // An n of zero or less returns 0 at once, with no request sent and dbcb unchanged.
  if (n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  dbcal::Request request(dbcb, 17);
  for (int done = 0; done < n;) {
    int piece = std::min(dbcal::kPiece, n - done);
    // Every piece goes under code 17; unlike DB_READ_ELEMENT, there is no separate code for the
    // last piece.
    request.block.code = 17;
    request.put<uint16_t>(290, static_cast<uint16_t>(piece));
    if (request.transact() < 0) {
      // The bytes not yet read are zeroed. Earlier pieces keep what they received, and dbcb stays
      // unchanged.
      std::memset(out + done, 0, n - done);
      return -1;
    }
    request.getBytes(292, out + done, piece);
    done += piece;
  }
  *dbcb = request.block.dbcb;
  return 0;
}

int DB_WRITE_DATA(DBCB* dbcb, const void* data, int n) {
  if (n <= 0) return 0;
  // More than a record holds is refused whole before anything is sent: the
  // manager would keep nothing of it, and a cut record is worse than none.
  if (n > kRecordMax) {
    DbgPrt_Printf("dbcal.lib  Error! DB_WRITE_DATA() %d bytes, more than a record holds\n", n);
    return -1;
  }
  auto* in = static_cast<const uint8_t*>(data);
  dbcal::Request request(dbcb, 18);
  for (int done = 0; done < n;) {
    int piece = std::min(dbcal::kPiece, n - done);
    request.block.code = 18;
    request.put<uint16_t>(290, static_cast<uint16_t>(piece));
    request.putBytes(292, in + done, piece);
    // A failure part way through leaves the earlier pieces already sent and dbcb unchanged.
    if (request.transact() < 0) return -1;
    done += piece;
  }
  *dbcb = request.block.dbcb;
  return 0;
}

int DB_DELETE(DBCB* dbcb, int32_t element) {
  dbcal::Request request(dbcb, 21);
  request.put<int32_t>(290, element);
  if (request.plain(dbcb)) return -1;
  const DbDisplayOps* ops = DbDisplay_Ops();
  // After a successful delete on a monitor database, the display is also told to drop the element,
  // but only when it provides del_prm.
  if (dbcb->monitor_flag && ops && ops->del_prm) ops->del_prm(element);
  return 0;
}

int DB_GET_CURCOORD(DBCB* dbcb) {
  dbcal::Request request(dbcb, 23);
  if (request.plain(dbcb)) return -1;
  return request.get<int16_t>(290);
}

int DB_SET_CURCOORD(DBCB* dbcb, int16_t number) {
  dbcal::Request request(dbcb, 24);
  request.put<int16_t>(290, number);
  return request.plain(dbcb);
}

int DB_HEAD(DBCB* dbcb, void* header, int16_t* extra) {
  dbcal::Request request(dbcb, 26);
  if (request.plain(dbcb)) {
    // On failure the header and extra are zeroed rather than left as they were.
    if (header) std::memset(header, 0, kDbHeadSize);
    if (extra) *extra = 0;
    return -1;
  }
  if (header) request.getBytes(290, header, kDbHeadSize);
  if (extra) *extra = request.get<int16_t>(426);
  return 0;
}

int DB_PUT_HEAD(DBCB* dbcb, const void* header, int16_t extra) {
  dbcal::Request request(dbcb, 27);
  request.putBytes(290, header, kDbHeadSize);
  request.put<int16_t>(426, extra);
  if (request.plain(dbcb)) return -1;
  // Once the header is stored, the attribute values it carries are registered by element type. The
  // function returns the registrations' result, so a stored header can still yield -1.
  return RegisterAttributes(dbcb, static_cast<const uint8_t*>(header));
}

int DB_MIRROR(DBCB* dbcb, double x1, double y1, double x2, double y2) {
  dbcal::Request request(dbcb, 29);
  const double line[4] = {x1, y1, x2, y2};
  // The mirror line is sent as four doubles, 32 bytes from 290.
  request.putBytes(290, line, sizeof line);
  return request.plain(dbcb);
}

int DB_TRANSFORM(DBCB* dbcb, const double matrix[16]) {
  dbcal::Request request(dbcb, 30);
  request.putBytes(290, matrix, 128);
  return request.plain(dbcb);
}

// The value goes at 290 and the number comes back at 292, with 0 meaning failure.
int16_t DB_PUT_ATT_POINT(DBCB* dbcb, int16_t value) { return Attribute(dbcb, 31, 292, &value, 2); }

int16_t DB_PUT_ATT_LINE(DBCB* dbcb, int16_t value, int16_t line_kind, const int32_t params[6]) {
  // The argument bytes start zeroed, so kinds 0 and 1, or a null params, send zero parameters. The
  // number comes back at 318, right after the 28 argument bytes.
  uint8_t args[28] = {};
  std::memcpy(args, &value, 2);
  std::memcpy(args + 2, &line_kind, 2);
  // Solid and invisible lines carry no pitches.
  if (params && line_kind != 0 && line_kind != 1) std::memcpy(args + 4, params, 24);
  return Attribute(dbcb, 33, 318, args, sizeof args);
}

int16_t DB_PUT_ATT_FACE(DBCB* dbcb, int16_t value1, int16_t value2) {
  int16_t args[2] = {value1, value2};
  // Two words at 290..293; the number comes back at 294.
  return Attribute(dbcb, 35, 294, args, sizeof args);
}

int16_t DB_PUT_ATT_TEXT(DBCB* dbcb, int16_t a, int16_t b, int32_t c, int32_t d) {
  return FourValues(dbcb, 37, a, b, c, d);
}
int16_t DB_PUT_ATT_MARK(DBCB* dbcb, int16_t a, int16_t b, int32_t c, int32_t d) {
  return FourValues(dbcb, 39, a, b, c, d);
}
int16_t DB_PUT_ATT_ARROW(DBCB* dbcb, int16_t a, int16_t b, int32_t c, int32_t d) {
  return FourValues(dbcb, 41, a, b, c, d);
}

int DB_GET_ATT_SYMB(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* font, double* height) {
  dbcal::Request request(dbcb, 38);
  request.put<int16_t>(302, number);
  bool ok = request.plain(dbcb) == 0;
  if (pen) *pen = ok ? request.get<int16_t>(290) : 0;
  if (font) *font = ok ? request.get<int16_t>(292) : 0;
  if (height) *height = ok ? request.get<double>(294) : 0.0;
  return ok ? 0 : -1;
}

int DB_EOF(const DBCB* dbcb, int32_t* element) {
  // Answered from the caller's DBCB alone; no request is sent.
  if (element) *element = DB_PositionToElement(dbcb->position);
  return dbcb->end_flag;
}

// The range is inclusive: data_start 10 and data_end 19 give 10.
int DB_DATALEN(const DBCB* dbcb) { return static_cast<int>(dbcb->data_end) - dbcb->data_start + 1; }
int DB_IsMonitorDb(const DBCB* dbcb) { return dbcb->monitor_flag; }
int DB_SessionFlag(const DBCB* dbcb) { return dbcb->session_flag; }
// One is taken off for each full 128: position 127 gives 127, 128 gives 127, and 300 gives 298.
int32_t DB_PositionToElement(int32_t position) { return position - position / 128; }
