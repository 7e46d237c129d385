#include "driver/pmp/pmp_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "driver/pmp/pmp_file_writer.h"
#include "driver/pmp/pmp_text.h"
#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

namespace {

// A job's script runs to hundreds of megabytes for large drawings; one
// write per 64 kilobytes keeps the system calls out of the picture, and the
// buffer being filled stays in the core's own cache (a buffer of a megabyte
// did not, and its lines were filled from memory).
constexpr size_t kBufferBytes = 64u << 10;
// Buffers the file writer may hold before the filling waits for it: half a
// megabyte, some tens of milliseconds of a busy machine's scheduling.
constexpr size_t kRingDepth = 8;

}  // namespace

struct VekPmpScript {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::unique_ptr<PmpFileWriter> writer;  // null: the script is held in memory
  std::unique_ptr<char[]> own;            // a held script's buffer
  std::string held;                       // a held script's bytes of full buffers
  char* buffer = nullptr;  // the writer's buffer being filled
  size_t used = 0;
  uint64_t bytes = 0;
  DWORD failure = 0;
  std::string line;  // the line being built; keeps its capacity
  // The last pen, line-type, character-size and font lines, with the values
  // they were made of.
  static constexpr size_t kRepeatValues = 4;
  struct Repeat {
    int64_t values[kRepeatValues] = {};
    char line[(24 + 1) * (kRepeatValues + 1) + 2] = {};
    size_t size = 0;  // 0: none yet
  } repeats[4];

  VekPmpScript(HANDLE f, bool empty_first)
      : file(f),
        writer(std::make_unique<PmpFileWriter>(f, kBufferBytes, kRingDepth, empty_first)),
        buffer(writer->Current()) {}
  VekPmpScript() : own(new char[kBufferBytes]), buffer(own.get()) {}

  void fail(DWORD code) {
    if (failure == 0) failure = code ? code : ERROR_DISK_FULL;
  }
  // A full buffer goes to the file writer, and the next one of its ring is
  // filled meanwhile.
  bool flush() {
    if (failure) return false;
    if (!writer) {
      held.append(buffer, used);
      used = 0;
      return true;
    }
    const DWORD code = writer->Submit(used);
    buffer = writer->Current();
    used = 0;
    if (code) {
      fail(code);
      return false;
    }
    return true;
  }
  // Everything on the disk before the file closes.
  bool finish() {
    if (!writer) return failure == 0;
    if (const DWORD code = !failure && used ? writer->Submit(used) : 0) fail(code);
    used = 0;
    if (const DWORD code = writer->Finish()) fail(code);
    return failure == 0;
  }
  // Room for n bytes at the end of the buffer (flushing it first when
  // short), or null when the stream has failed or n exceeds the buffer.
  char* reserve(size_t n) {
    if (failure || n > kBufferBytes) return nullptr;
    if (kBufferBytes - used < n && !flush()) return nullptr;
    return buffer + used;
  }
  // Takes the n bytes formatted at reserve()'s place as one written line.
  int commit(size_t n) {
    used += n;
    bytes += n;
    return 1;
  }
  // Hands the built line on with its CR LF.
  int endLine() {
    line += "\r\n";
    return put(line.data(), line.size());
  }
  // Copies whole lines into the buffer, flushing it as it fills.
  int put(const char* p, size_t left) {
    if (failure) return 0;
    bytes += left;
    while (left) {
      if (used == kBufferBytes && !flush()) return 0;
      const size_t n = std::min(left, kBufferBytes - used);
      std::memcpy(buffer + used, p, n);
      used += n;
      p += n;
      left -= n;
    }
    return 1;
  }
};

namespace {

// "00" to "99": the digits of a script's numbers go out two at a time.
constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void PutPair(char* out, uint32_t v) { std::memcpy(out, kDigitPairs + 2 * v, 2); }

// 1 to 4 digits of v < 10000, no leading zeros.
inline size_t PutUpTo4(char* out, uint32_t v) {
  if (v < 100) {
    if (v < 10) {
      *out = static_cast<char>('0' + v);
      return 1;
    }
    PutPair(out, v);
    return 2;
  }
  const uint32_t high = v / 100, low = v % 100;
  if (high < 10) {
    *out = static_cast<char>('0' + high);
    PutPair(out + 1, low);
    return 3;
  }
  PutPair(out, high);
  PutPair(out + 2, low);
  return 4;
}

// Exactly 4 digits of v < 10000, leading zeros kept.
inline void Put4(char* out, uint32_t v) {
  PutPair(out, v / 100);
  PutPair(out + 2, v % 100);
}

}  // namespace

size_t Pmp_FormatInt(char* out, int64_t value) {
  // Page numbers fit 32 bits (the readers scan them into 32-bit longs).
  // Their digits are made in groups of four from the front, each group's
  // divisions independent of the others': a general conversion first counts
  // the digits and then divides by a hundred in one chain, and the digits
  // were a tenth of a large sheet's time.
  if (value < INT32_MIN || value > INT32_MAX)
    return static_cast<size_t>(std::to_chars(out, out + 32, value).ptr - out);
  char* p = out;
  uint32_t u = static_cast<uint32_t>(value);
  if (value < 0) {
    *p++ = '-';
    u = 0u - u;
  }
  if (u < 10000) return static_cast<size_t>(p - out) + PutUpTo4(p, u);
  if (u < 100000000) {
    p += PutUpTo4(p, u / 10000);
    Put4(p, u % 10000);
    return static_cast<size_t>(p + 4 - out);
  }
  const uint32_t rest = u % 100000000;
  p += PutUpTo4(p, u / 100000000);
  Put4(p, rest / 10000);
  Put4(p + 4, rest % 10000);
  return static_cast<size_t>(p + 8 - out);
}

size_t Pmp_FormatReal(char* out, double value) {
  // Whole numbers of 32 bits (a text's angle of 0 above all) are their
  // digits and six zeros: the general conversion took as long as the rest
  // of a text's record. Minus zero keeps its sign through the general one.
  if (value >= -2147483648.0 && value <= 2147483647.0) {
    const int32_t whole = static_cast<int32_t>(value);
    if (static_cast<double>(whole) == value && (whole != 0 || !std::signbit(value))) {
      const size_t n = Pmp_FormatInt(out, whole);
      std::memcpy(out + n, ".000000", 7);
      return n + 7;
    }
  }
  // "%lf" of the largest double has 309 digits before the point.
  return static_cast<size_t>(std::to_chars(out, out + 400, value, std::chars_format::fixed, 6).ptr - out);
}

namespace {

void appendInt(std::string& line, int64_t v) {
  char text[32];
  line.append(text, Pmp_FormatInt(text, v));
}

void appendReal(std::string& line, double v) {
  char text[400];
  line.append(text, Pmp_FormatReal(text, v));
}

// Appends "[text]" with the text made safe for one line; limit counts the
// field's zero (0: none).
void appendBracketed(std::string& line, std::string_view text, int limit) {
  line += '[';
  Pmp_AppendLineSafe(line, text, limit > 0 ? static_cast<size_t>(limit - 1) : text.size());
  line += ']';
}

bool begin(VekPmpScript* s) {
  if (!s) return false;
  s->line.clear();
  return true;
}

std::string_view field(const char* text, size_t size) { return {text, strnlen(text, size)}; }

}  // namespace

VekPmpScript* VekPmp_Create(const char* path) {
  // A script left by a former run is cut to nothing by the file writer's
  // thread before its first write, not here: see PmpFileWriter. A file
  // without bytes (a device among them) has nothing to cut.
  HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  return new VekPmpScript(file, existed && (!GetFileSizeEx(file, &size) || size.QuadPart != 0));
}

BOOL VekPmp_Close(VekPmpScript* script) {
  if (!script) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  script->finish();
  if (script->writer && !CloseHandle(script->file)) script->fail(GetLastError());
  const DWORD failure = script->failure;
  delete script;
  if (failure) {
    SetLastError(failure);
    return FALSE;
  }
  return TRUE;
}

VekPmpScript* VekPmp_CreateHeld() { return new VekPmpScript(); }

void VekPmp_TakeHeld(VekPmpScript* script, std::string* out) {
  if (!script || script->writer) return;
  script->flush();
  out->swap(script->held);
  script->held.clear();
}

int VekPmp_WriteBytes(VekPmpScript* script, const char* bytes, size_t size) {
  return script ? script->put(bytes, size) : 0;
}

DWORD VekPmp_Failure(const VekPmpScript* script) { return script ? script->failure : ERROR_INVALID_HANDLE; }

uint64_t VekPmp_Bytes(const VekPmpScript* script) { return script ? script->bytes : 0; }

int VekPmp_WriteWord(VekPmpScript* s, PmpWord word) {
  if (!begin(s)) return 0;
  s->line += Pmp_WordText(word);
  return s->endLine();
}

int VekPmp_WriteSection(VekPmpScript* s, int number) {
  if (!s) return 0;
  for (const PmpSection& section : Pmp_Sections()) {
    if (number != section.start_number && number != section.end_number) continue;
    begin(s);
    s->line += number == section.start_number ? section.start_word : section.end_word;
    return s->endLine();
  }
  return 0;
}

namespace {

// "%lf" of the largest double: 309 digits, the point and six decimals.
constexpr size_t kRealBytes = 400;
constexpr size_t kIntBytes = 24;

// Most bytes a record's line can take, CR LF included.
size_t RecordBound(const PmpRecordSpec& spec, std::initializer_list<PmpValue> values) {
  size_t bound = kIntBytes + 2;
  for (const PmpField& f : spec.fields) bound += 1 + (f.literal ? std::strlen(f.literal) : 0);
  for (const PmpValue& v : values) bound += v.kind == PmpValue::Kind::kText ? v.t.size() + 2 : kRealBytes;
  return bound;
}

// Formats the record's line, CR LF included, into out (RecordBound bytes);
// its length, or 0 for a value of the wrong kind or count.
size_t FormatRecord(const PmpRecordSpec& spec, std::initializer_list<PmpValue> values, char* out) {
  char* p = out + Pmp_FormatInt(out, spec.code);
  const PmpValue* next = values.begin();
  for (const PmpField& f : spec.fields) {
    *p++ = ' ';
    if (f.form == PmpFieldForm::kLiteral) {
      const size_t n = std::strlen(f.literal);
      std::memcpy(p, f.literal, n);
      p += n;
      continue;
    }
    if (next == values.end()) return 0;
    const PmpValue& v = *next++;
    switch (f.form) {
      case PmpFieldForm::kInteger:
        if (v.kind != PmpValue::Kind::kInt) return 0;
        p += Pmp_FormatInt(p, v.i);
        break;
      case PmpFieldForm::kReal:
      case PmpFieldForm::kRealOrZero:
        if (v.kind == PmpValue::Kind::kReal)
          p += Pmp_FormatReal(p, v.r);
        else if (f.form == PmpFieldForm::kRealOrZero && v.kind == PmpValue::Kind::kInt && v.i == 0)
          *p++ = '0';
        else
          return 0;
        break;
      case PmpFieldForm::kText:
        if (v.kind != PmpValue::Kind::kText) return 0;
        *p++ = '[';
        p += Pmp_CopyLineSafe(p, v.t, v.t.size());
        *p++ = ']';
        break;
      case PmpFieldForm::kLiteral:
        break;
    }
  }
  if (next != values.end()) return 0;
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<size_t>(p - out);
}

}  // namespace

int VekPmp_WriteRecord(VekPmpScript* s, PmpRecord record, std::initializer_list<PmpValue> values) {
  if (!s || s->failure) return 0;
  const PmpRecordSpec& spec = Pmp_RecordSpec(record);
  const size_t bound = RecordBound(spec, values);
  // The records of a sheet run to millions of lines: each is formatted
  // straight into the stream's buffer, and counts only once it is whole, so
  // a value of the wrong kind leaves nothing behind.
  if (char* out = s->reserve(bound)) {
    const size_t n = FormatRecord(spec, values, out);
    return n ? s->commit(n) : 0;
  }
  // A line longer than the buffer (a text of megabytes) is made apart.
  s->line.resize(bound);
  const size_t n = FormatRecord(spec, values, s->line.data());
  return n ? s->put(s->line.data(), n) : 0;
}

namespace {

// Records of integers only (the drawing records, pens, line types) are most
// of a script: they skip the general values' kinds and bounds. A record
// whose table entry is not N integers writes nothing, as the general path.
template <size_t N>
int WriteInts(VekPmpScript* s, PmpRecord record, const int64_t (&v)[N]) {
  if (!s || s->failure) return 0;
  const PmpRecordSpec& spec = Pmp_RecordSpec(record);
  if (spec.fields.size() != N) return 0;
  char* out = s->reserve((kIntBytes + 1) * (N + 1) + 2);
  if (!out) return 0;
  // Pens and line types come before every element (sizes and fonts before
  // every text), mostly as the one before had them: such a line is copied
  // as it was formatted.
  VekPmpScript::Repeat* repeat = nullptr;
  if constexpr (N <= VekPmpScript::kRepeatValues) {
    switch (record) {
      case PmpRecord::kPen: repeat = &s->repeats[0]; break;
      case PmpRecord::kLineType: repeat = &s->repeats[1]; break;
      case PmpRecord::kCharSize: repeat = &s->repeats[2]; break;  // texts' size and font
      case PmpRecord::kFontNumber: repeat = &s->repeats[3]; break;
      default: break;
    }
  }
  if (repeat && repeat->size && std::equal(v, v + N, repeat->values)) {
    std::memcpy(out, repeat->line, repeat->size);
    return s->commit(repeat->size);
  }
  char* p = out + Pmp_FormatInt(out, spec.code);
  for (size_t i = 0; i < N; ++i) {
    if (spec.fields[i].form != PmpFieldForm::kInteger) return 0;
    *p++ = ' ';
    p += Pmp_FormatInt(p, v[i]);
  }
  *p++ = '\r';
  *p++ = '\n';
  const size_t size = static_cast<size_t>(p - out);
  if (repeat) {
    std::copy(v, v + N, repeat->values);
    std::memcpy(repeat->line, out, size);
    repeat->size = size;
  }
  return s->commit(size);
}

}  // namespace

int VekPmp_Pen(VekPmpScript* s, int red, int green, int blue, long width) {
  return WriteInts(s, PmpRecord::kPen, {red, green, blue, width});
}
int VekPmp_Dot(VekPmpScript* s, long x, long y) { return WriteInts(s, PmpRecord::kDot, {x, y}); }
int VekPmp_Line(VekPmpScript* s, long x1, long y1, long x2, long y2) {
  return WriteInts(s, PmpRecord::kLine, {x1, y1, x2, y2});
}
int VekPmp_Arc3(VekPmpScript* s, long xs, long ys, long xm, long ym, long xe, long ye) {
  return WriteInts(s, PmpRecord::kArc3, {xs, ys, xm, ym, xe, ye});
}
int VekPmp_Circle(VekPmpScript* s, long xc, long yc, long r) {
  return WriteInts(s, PmpRecord::kCircle, {xc, yc, r});
}
int VekPmp_Text(VekPmpScript* s, long x1, long y1, long x2, long y2, double angle, std::string_view text) {
  return VekPmp_WriteRecord(s, PmpRecord::kText, {x1, y1, x2, y2, angle, text});
}
int VekPmp_OutlineStart(VekPmpScript* s, long x, long y, long r) {
  return VekPmp_WriteRecord(s, PmpRecord::kOutlineStart, {x, y, r});
}
int VekPmp_HoleStart(VekPmpScript* s) { return VekPmp_WriteRecord(s, PmpRecord::kHoleStart, {}); }
int VekPmp_HoleEnd(VekPmpScript* s) { return VekPmp_WriteRecord(s, PmpRecord::kHoleEnd, {}); }
int VekPmp_OutlineEnd(VekPmpScript* s) { return VekPmp_WriteRecord(s, PmpRecord::kOutlineEnd, {}); }
int VekPmp_ArcCentre(VekPmpScript* s, long xs, long ys, long xc, long yc, long xe, long ye, int dir) {
  return WriteInts(s, PmpRecord::kArcCentre, {xs, ys, xc, yc, xe, ye, dir});
}
int VekPmp_Stamp(VekPmpScript* s, long x1, long y1, long x2, long y2, std::string_view text) {
  return VekPmp_WriteRecord(s, PmpRecord::kStamp, {x1, y1, x2, y2, text});
}
int VekPmp_LineType(VekPmpScript* s, int kind, long p1, long p2, long p3) {
  if (kind < 0 || kind > 4) return WriteInts(s, PmpRecord::kLineType, {0, 0, 0, 0});
  return WriteInts(s, PmpRecord::kLineType, {kind, p1, p2, p3});
}
int VekPmp_Paint(VekPmpScript* s, int red, int green, int blue, int kind, long density, double angle,
                 long pitch, long width) {
  return VekPmp_WriteRecord(s, PmpRecord::kPaint, {red, green, blue, kind, density, angle, pitch, width});
}
int VekPmp_CharSize(VekPmpScript* s, long width, long height) {
  return WriteInts(s, PmpRecord::kCharSize, {width, height});
}
int VekPmp_Face(VekPmpScript* s, std::string_view face) { return VekPmp_WriteRecord(s, PmpRecord::kFace, {face}); }
int VekPmp_TextStyle(VekPmpScript* s, int bits) { return WriteInts(s, PmpRecord::kTextStyle, {bits}); }
int VekPmp_TextMode(VekPmpScript* s, int bits) { return WriteInts(s, PmpRecord::kTextMode, {bits}); }
int VekPmp_FontNumber(VekPmpScript* s, int number, int kind) {
  return WriteInts(s, PmpRecord::kFontNumber, {number, kind});
}

int VekPmp_WriteKey(VekPmpScript* s, const PmpKey& key, const PmpValue& value) {
  if (!begin(s)) return 0;
  s->line += key.name;
  s->line += " = ";
  switch (key.form) {
    case PmpKeyForm::kInteger:
    case PmpKeyForm::kSmall:
      if (value.kind != PmpValue::Kind::kInt) return 0;
      appendInt(s->line, value.i);
      break;
    case PmpKeyForm::kReal:
      if (value.kind != PmpValue::Kind::kReal) return 0;
      appendReal(s->line, value.r);
      break;
    case PmpKeyForm::kText:
      if (value.kind != PmpValue::Kind::kText) return 0;
      appendBracketed(s->line, value.t, key.text_field);
      break;
  }
  return s->endLine();
}

namespace {

// Writes a group of keys in table order; the values come in the same order.
int writeKeys(VekPmpScript* s, std::span<const PmpKey> keys, std::initializer_list<PmpValue> values) {
  if (!s || values.size() != keys.size()) return 0;
  int ok = 1;
  const PmpValue* v = values.begin();
  for (const PmpKey& key : keys) ok &= VekPmp_WriteKey(s, key, *v++);
  return ok;
}

}  // namespace

int VekPmp_WriteHeader(VekPmpScript* s, const VekPmpInitRecord& r) {
  return writeKeys(s, Pmp_HeaderKeys(),
                   {r.vek_id, r.copies, field(r.title, sizeof r.title), r.paper_x, r.paper_y, r.free_size,
                    r.scale_x, r.scale_y, r.doubleface, r.bind_pos, r.bind_size, r.image_max_res,
                    field(r.property_file, sizeof r.property_file), r.vector_merge, r.vector_line_endcap,
                    r.vector_line_join, r.cutter, field(r.plotter_code, sizeof r.plotter_code), r.mirror,
                    field(r.material_code, sizeof r.material_code), r.dither_pat, r.dither_mode,
                    field(r.header_file, sizeof r.header_file), field(r.port, sizeof r.port), r.book,
                    r.monochrome});
}

int VekPmp_WriteImageKeys(VekPmpScript* s, const VekPmpImageRecord& r) {
  if (!s) return 0;
  const std::string_view path = field(r.filename, sizeof r.filename);
  if (Pmp_HasLineBreak(path)) {
    // The path would end the key's line; a printer reading the rest as
    // records is worse than a missing image.
    DbgPrt_Printf("イメージのパスに改行があるため出力しません FileName[%.*s]\n", static_cast<int>(path.size()),
                  path.data());
    return 0;
  }
  const int ok = writeKeys(s, Pmp_ImageKeys(),
                           {path, r.rgb_red, r.rgb_green, r.rgb_blue, r.offset_sx, r.offset_sy, r.offset_ex,
                            r.offset_ey, r.clip_sx, r.clip_sy, r.clip_ex, r.clip_ey, r.kakudo_id, r.clr_2_flg,
                            field(r.cms_filename, sizeof r.cms_filename), r.cms_gammut, r.sharpness_type,
                            r.sharpness_rate, r.transparency, r.seethrough, r.seethrough_range});
  const int page = r.page_no > 0 ? writeKeys(s, std::span<const PmpKey>(&Pmp_ImagePageKey(), 1), {r.page_no}) : 1;
  return VekPmp_WriteWord(s, PmpWord::kGoImage) & ok & page;
}

int VekPmp_WriteCmsKeys(VekPmpScript* s) { return writeKeys(s, Pmp_CmsKeys(), {"", 0}); }
