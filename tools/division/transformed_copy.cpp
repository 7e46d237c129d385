/*
 * Maps element records in place through a matrix, kind by kind, and copies a whole drawing into
 * another through it. VekDb_CopyTransformed first carries over layer 1 and any coordinate systems
 * the target lacks, then opens a session on both drawings and runs VekDb_CopyPrimitive. That loop
 * walks the source from rewind to its end and reads each record into one buffer. It maps the
 * record, re-registers its attributes through a cache shared by the whole copy, and appends it.
 * After the append it copies fill outlines for kinds 6 and 16 and extended values for kinds 7 and
 * 8. Records too short or too long become appended-and-deleted holes, so target numbers stay equal
 * to source numbers.
 */
#include "tools/division/transformed_copy.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/cutgeometry/cut_geometry.h"
#include "toolframe/dbcal_copy_requests.h"
#include "tools/dbops/cut_requests.h"
#include "tools/dbops/result_copies.h"
#include "tools/division/div_mon.h"
#include "tools/drawedit/element_copy.h"

namespace {

// Upper bound on a record's length; a longer record is copied as a hole instead of being read.
constexpr int kBufferSize = 65546;
constexpr int kFillItemsAt = 60;   // a filled area's outline items
constexpr int kFillModeAt = 10;
constexpr int kPasteRecordSize = 327;

template <typename T>
T Load(const uint8_t* r, int at) {
  T v;
  std::memcpy(&v, r + at, sizeof v);
  return v;
}
template <typename T>
void Store(uint8_t* r, int at, T v) {
  std::memcpy(r + at, &v, sizeof v);
}

// Each mapping step first checks that its field fits inside length and silently skips it
// otherwise, so a truncated record is mapped only as far as its bytes go.
struct Mapper {
  uint8_t* r;
  int length;
  const Mtx* m;
  // The matrix's rotation angle, added to every stored angle.
  double turn;

  bool Has(int end) const { return end <= length; }
  void Point(int at) {
    if (!Has(at + 16)) return;
    double x = Load<double>(r, at), y = Load<double>(r, at + 8);
    Mtx_ApplyPoint(m, &x, &y);
    Store(r, at, x);
    Store(r, at + 8, y);
  }
  void Length(int at) {
    if (Has(at + 8)) Store(r, at, Mtx_ScaleLength(m, Load<double>(r, at)));
  }
  void FloatLength(int at) {
    if (Has(at + 4)) Store(r, at, static_cast<float>(Mtx_ScaleLength(m, Load<float>(r, at))));
  }
  void Angle(int at) {
    if (Has(at + 8)) Store(r, at, Load<double>(r, at) + turn);
  }
  void Points(int from, int stride) {
    // Maps consecutive points until the next pair would run past the end; a 58-byte polyline
    // record maps points at 10, 26 and 42, since 42 + 16 = 58.
    for (int at = from; at + 16 <= length; at += stride) Point(at);
  }
};

void MapFillItems(Mapper& k) {
  // Mode 4 outlines are items of their own; other modes (-4 names other
  // elements by number) stay as they are, as do the three doubles at +12.
  if (!k.Has(kFillModeAt + 2) || Load<int16_t>(k.r, kFillModeAt) != 4) return;
  // Items sit back to back from offset 60; a trailing partial item is not touched.
  for (int at = kFillItemsAt; at + kDbFillItemSize <= k.length; at += kDbFillItemSize) {
    // The item kind is its first i16 and its geometry starts at +2: kinds 2 and 6 hold two points,
    // kind 3 three, kind 4 a centre and a radius.
    switch (Load<int16_t>(k.r, at)) {
      case 2:
      case 6:
        k.Point(at + 2);
        k.Point(at + 18);
        break;
      case 3:
        k.Point(at + 2);
        k.Point(at + 18);
        k.Point(at + 34);
        break;
      case 4:
        k.Point(at + 2);
        k.Length(at + 18);
        break;
      default:
        break;
    }
  }
}

// A pasted image: its anchor in 1/100 drawing units, its factors and its
// rotation follow the matrix like any other figure.
void MapPaste(Mapper& k) {
  // 327 - 257 + 1 = 71 bytes, enough for the angle at 62..69; shorter paste records are left as
  // they are.
  if (!k.Has(kPasteRecordSize - 257 + 1)) return;
  // The anchor is converted to drawing units, mapped and rounded back: 1500, 2500 gives (15, 25).
  double x = Load<int32_t>(k.r, 8) / 100.0, y = Load<int32_t>(k.r, 12) / 100.0;
  Mtx_ApplyPoint(k.m, &x, &y);
  Store(k.r, 8, static_cast<int32_t>(std::lround(x * 100.0)));
  Store(k.r, 12, static_cast<int32_t>(std::lround(y * 100.0)));
  k.Length(46);
  k.Length(54);
  k.Angle(62);
}

// A placeholder that takes a skipped element's number in the target.
int AppendHole(DBCB* target) {
  // A 24-byte record of kind 1 takes the next number, then is deleted so the number is used but
  // holds no live element.
  uint8_t record[24] = {};
  Store<int16_t>(record, 0, 1);
  if (DB_WRITE_ELEMENT(target, record, sizeof record) || DB_NEXT(target)) return -1;
  int32_t after = 0;
  DB_EOF(target, &after);
  DB_DELETE(target, after - 1);
  return 0;
}

}  // namespace

void VekDb_MapElementRecord(uint8_t* record, int length, const Mtx* matrix) {
  // Without two bytes there is no kind to switch on.
  if (!record || length < 2) return;
  Mapper k{record, length, matrix, Mtx_RotateAngle(matrix)};
  // The absolute value is taken, so a negative kind is mapped like its positive one.
  switch (std::abs(static_cast<int>(Load<int16_t>(record, 0)))) {
    case 1:
    case 9:
      k.Point(8);
      break;
    case 2:
    case 7:
      k.Point(8);
      k.Point(24);
      break;
    case 3:
      k.Point(8);
      k.Point(24);
      k.Point(40);
      break;
    case 4:
      k.Point(8);
      k.Length(24);
      break;
    case 5:
      k.Point(10);
      k.Length(26);
      break;
    case 6:
    case 10:
      k.Points(10, 16);
      break;
    case 8:
      k.Point(8);
      k.Angle(24);
      break;
    case 11:
      k.Point(10);
      k.Point(26);
      break;
    case 12:
      k.Point(10);
      k.Point(26);
      k.Point(42);
      break;
    case 16:
      MapFillItems(k);
      break;
    case 17:
      // Spline nodes are 32 bytes each from offset 8: a point, an angle, then two float lengths.
      for (int at = 8; at + 32 <= length; at += 32) {
        k.Point(at);
        k.Angle(at + 16);
        k.FloatLength(at + 24);
        k.FloatLength(at + 28);
      }
      break;
    case 18:
      // Length, start (point, radius, offset), end (point, radius,
      // offset), then the axis's start and end points.
      k.Length(8);
      k.Point(16);
      k.Length(32);
      k.Length(40);
      k.Point(48);
      k.Length(64);
      k.Length(72);
      k.Point(80);
      k.Point(96);
      break;
    case 19:
      k.Point(10);
      k.Angle(26);
      break;
    case 20:
      MapPaste(k);
      break;
    default:
      break;
  }
}

int VekDb_CopyPrimitive(DBCB* source, DBCB* target, const Mtx* matrix) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBufferSize]);
  if (!buffer) {
    DbgPrt_Printf("VekDb_CopyPrimitive  !malloc\n");
    return -1;
  }
  VekAttCopyCache cache;
  // The target is put into append mode and the source is rewound, so the loop starts at the
  // source's first element.
  if (DB_APPEND(target) || DB_REWIND(source)) return -1;
  for (;;) {
    int32_t element = 0;
    // A nonzero result ends the walk; otherwise element holds the current source number, used
    // below for outlines and extended values.
    if (DB_EOF(source, &element)) break;
    const int length = DB_DATALEN(source);
    // A hole is appended rather than skipping the element, so every later element keeps its source
    // number in the target.
    if (length < 2 || length > kBufferSize) {
      if (AppendHole(target)) return -1;
    } else {
      uint8_t* record = buffer.get();
      if (DB_READ_ELEMENT(source, record, length)) return -1;
      // The kind is kept here because the outline and extended-value steps below depend on it.
      const int kind = std::abs(static_cast<int>(Load<int16_t>(record, 0)));
      VekDb_MapElementRecord(record, length, matrix);
      if (VekDb_CopyElementAttributes(source, target, matrix, &cache, record, length)) return -1;
      if (DB_WRITE_ELEMENT(target, record, length) || DB_NEXT(target)) return -1;
      int32_t after = 0;
      DB_EOF(target, &after);
      // The number just appended, which matches element because numbering stays aligned.
      const int32_t written = after - 1;
      if (kind == 6 || kind == 16) VekDb_CopyFillOutlines(source, target, element, written, matrix);
      if (kind == 7 || kind == 8) VekDb_CopyExtValues(source, target, element, written, matrix);
    }
    if (DB_NEXT(source)) return -1;
  }
  return 0;
}

int VekDb_CopyTransformed(DBCB* source, DBCB* target, const Mtx* matrix) {
  DbLayerDef from{}, to{};
  // Layer 1 is copied only when the target's state is 0: a positive source state defines it, a
  // negative one undefines it.
  if (DB_GET_LAYER(source, 1, &from) == 0 && DB_GET_LAYER(target, 1, &to) == 0 && to.state == 0) {
    if (from.state > 0)
      DB_DEF_LAYER(target, from.state, from.name, from.values);
    else if (from.state < 0)
      DB_UNDEF_LAYER(target, 1);
  }
  const int systems = DB_COUNT_COORD(source);
  for (int16_t n = 1; n <= systems; ++n) {
    char name[17] = {};
    int16_t a = 0, b = 0;
    double values[9] = {};
    uint16_t undefined = 1;
    // Source systems that cannot be read or are undefined are skipped.
    if (DB_GET_COORD(source, n, name, &a, &b, values, &undefined) != 0 || undefined) continue;
    char other[17] = {};
    int16_t oa = 0, ob = 0;
    double ovalues[9] = {};
    uint16_t missing = 0;
    // A system the target already defines is kept as the target has it.
    if (DB_GET_COORD(target, n, other, &oa, &ob, ovalues, &missing) == 0 && !missing) continue;
    DB_PUT_COORD(target, n, name, a, b, values);
  }
  // When a session cannot be begun, the source's session is ended before returning -1.
  if (DB_SESSION_BEGIN(source) || DB_SESSION_BEGIN(target)) {
    DB_SESSION_END(source);
    return -1;
  }
  const int rc = VekDb_CopyPrimitive(source, target, matrix);
  DB_SESSION_END(target);
  DB_SESSION_END(source);
  return rc;
}
