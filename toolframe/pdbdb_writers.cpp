// Single-element writers and data strings.
#include <cstring>
#include <vector>

#include "toolframe/pdbdb.h"
#include "toolframe/pdbdb_internal.h"

namespace pdbdb {

// Reads the current coordinate system first, so on failure the header is untouched. Otherwise it
// writes words at offsets 0, 2, 4 and 6: type, the layer from DB_IsNullKey (32767 for pen -1, else
// 1), the system and the pen.
bool Begin(DBCB* dbcb, Header& h, int16_t type, int16_t pen) {
  int coord = DB_GET_CURCOORD(dbcb);
  if (coord < 0) return false;
  h.put<int16_t>(0, type);
  h.put<int16_t>(2, DB_IsNullKey(pen));
  h.put<int16_t>(4, static_cast<int16_t>(coord));
  h.put<int16_t>(6, pen);
  return true;
}

// The order is append, header, data, then DB_NEXT. After that the end position is one past the new
// element, so its number is end - 1. A zero or negative length writes no data, and any failure
// leaves *number at -1.
int Write(DBCB* dbcb, const Header& h, const void* data, int length, int32_t* number) {
  if (number) *number = -1;
  if (DB_APPEND(dbcb) || DB_PUT_HEAD(dbcb, h.bytes, 0)) return -1;
  if (length > 0 && DB_WRITE_DATA(dbcb, data, length)) return -1;
  if (DB_NEXT(dbcb)) return -1;
  int32_t element = 0;
  DB_EOF(dbcb, &element);
  if (number) *number = element - 1;
  return 0;
}

}  // namespace pdbdb

namespace {

using pdbdb::Begin;
using pdbdb::Header;
using pdbdb::Write;

// Makes an int16 length prefix followed by the bytes, with no terminating zero. Text longer than
// 32767 bytes is cut so the length fits. text must not be null.
std::vector<uint8_t> DataString(const char* text) {
  size_t n = std::strlen(text);
  if (n > 32767) n = 32767;
  std::vector<uint8_t> data(2 + n);
  int16_t length = static_cast<int16_t>(n);
  std::memcpy(data.data(), &length, 2);
  std::memcpy(data.data() + 2, text, n);
  return data;
}

}  // namespace

int16_t DB_IsNullKey(int16_t pen) { return pen == -1 ? 32767 : 1; }

// Polyline header: line kind at offset 8, the two parameters at 10 and 14, and words 1 and 0 at 34
// and 36. length is passed as the data byte count, so it counts bytes, not points.
int VekDb_PutPolyline(DBCB* dbcb, int32_t* number, int16_t pen, int16_t line_kind, int32_t param1,
                      int32_t param2, const double* points, int length) {
  Header h;
  if (!Begin(dbcb, h, 6, pen)) return -1;
  h.put<int16_t>(8, line_kind);
  h.put<int32_t>(10, param1);
  h.put<int32_t>(14, param2);
  h.put<int16_t>(34, 1);
  h.put<int16_t>(36, 0);
  return Write(dbcb, h, points, length, number);
}

// Same kind 6, but offsets 34 and 36 hold the pen and the face, and offsets 8 to 17 stay zero.
int VekDb_PutPolylineAt(DBCB* dbcb, int32_t* number, int16_t pen, int16_t face, const double* points,
                        int length) {
  Header h;
  if (!Begin(dbcb, h, 6, pen)) return -1;
  h.put<int16_t>(34, pen);
  h.put<int16_t>(36, face);
  return Write(dbcb, h, points, length, number);
}

int VekDb_PutCircle(DBCB* dbcb, int32_t* number, int16_t pen, double x, double y, double radius) {
  Header h;
  if (!Begin(dbcb, h, 4, pen)) return -1;
  h.put<double>(34, x);
  h.put<double>(42, y);
  h.put<double>(50, radius);
  // Centre and radius live in the header, so a circle has no data.
  return Write(dbcb, h, nullptr, 0, number);
}

int VekDb_PutText(DBCB* dbcb, int32_t* number, int16_t pen, double size, double value50, double x1,
                  double y1, double x2, double y2, const char* text) {
  if (number) *number = -1;
  // A null or empty text writes nothing yet returns 0 with *number at -1, so check the number, not
  // the result.
  if (!text || !*text) return 0;
  Header h;
  if (!Begin(dbcb, h, 7, pen)) return -1;
  h.put<int16_t>(8, 2);
  h.put<double>(10, size);
  h.put<double>(18, x1);
  h.put<double>(26, y1);
  h.put<double>(34, x2);
  h.put<double>(42, y2);
  h.put<double>(50, value50);
  std::vector<uint8_t> data = DataString(text);
  return Write(dbcb, h, data.data(), static_cast<int>(data.size()), number);
}

// Kind 10 with exactly two points as 32 bytes of data. The parameters are stored only for a
// non-zero line kind; otherwise those bytes stay zero.
int VekDb_PutLeader(DBCB* dbcb, int32_t* number, int16_t pen, int16_t line_kind, int32_t param1,
                    int32_t param2, double arrow_size, double x1, double y1, double x2, double y2) {
  Header h;
  if (!Begin(dbcb, h, 10, pen)) return -1;
  h.put<int16_t>(8, line_kind);
  if (line_kind != 0) {
    h.put<int32_t>(10, param1);
    h.put<int32_t>(14, param2);
  }
  h.put<int16_t>(34, 3);
  h.put<int16_t>(36, 2);
  h.put<double>(38, arrow_size);
  const double points[4] = {x1, y1, x2, y2};
  return Write(dbcb, h, points, sizeof points, number);
}

// Registers a line attribute and a face attribute, then writes one data block: a 10-byte head (6,
// 32767, 1, line, face) and an 80-byte outline. A zero attribute handle gives -1, and no element
// number is reported.
int VekDb_PutRectangle(DBCB* dbcb, double x1, double y1, double x2, double y2) {
  const int32_t no_pitch[6] = {};
  int16_t line = DB_PUT_ATT_LINE(dbcb, 1, 1, no_pitch);
  int16_t face = DB_PUT_ATT_FACE(dbcb, 0, 0);
  if (line == 0 || face == 0) return -1;
  uint8_t record[10 + 80];
  const int16_t head[5] = {6, 32767, 1, line, face};
  // Five corners with the first repeated to close the outline: (x1,y1), (x2,y1), (x2,y2), (x1,y2),
  // (x1,y1).
  const double points[10] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
  std::memcpy(record, head, sizeof head);
  std::memcpy(record + 10, points, sizeof points);
  if (DB_APPEND(dbcb) || DB_WRITE_DATA(dbcb, record, sizeof record) || DB_NEXT(dbcb)) return -1;
  return 0;
}

int VekDb_WriteDataString(DBCB* dbcb, const char* text) {
  // A null text writes a string of length zero.
  std::vector<uint8_t> data = DataString(text ? text : "");
  return DB_WRITE_DATA(dbcb, data.data(), static_cast<int>(data.size()));
}

// Reads the int16 length, then at most size - 1 bytes so the terminator always fits; length 20
// with size 8 reads 7 bytes. Bytes beyond that stay unread in the element. A length of zero or
// less leaves out empty and returns 0. A failed read empties out and returns -1.
int VekDb_ReadDataString(DBCB* dbcb, char* out, int size) {
  if (!out || size < 1) return -1;
  out[0] = 0;
  int16_t length = 0;
  if (DB_READ_DATA(dbcb, &length, 2)) return -1;
  if (length <= 0) return 0;
  int n = length < size - 1 ? length : size - 1;
  if (DB_READ_DATA(dbcb, out, n)) {
    out[0] = 0;
    return -1;
  }
  out[n] = 0;
  return 0;
}
