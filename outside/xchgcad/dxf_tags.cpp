/*
 * Reads a whole DXF image into a DxfTags table of group code and value tags. Dxf_ReadTags picks
 * the form: a DWG signature is refused, the binary sentinel sends the bytes to ReadBinary, and
 * anything else goes to ReadAscii. Both readers push each tag through TagSink, which keeps numbers
 * in the tag and appends text and binary chunks to the shared pool. Both stop at the first bad
 * group and leave a message with its position in `error`. BinaryKind's code ranges fix the binary
 * value widths and, through Dxf_ValueType, how an ASCII value is parsed, so the two forms agree on
 * each code's type.
 */
#include "outside/xchgcad/dxf_tags.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // and a zero byte: 22 bytes
// The 21 characters of kBinarySentinel plus the literal's terminating zero; the first group of a
// binary file starts at this offset.
constexpr size_t kBinarySentinelSize = 22;

bool InRange(int c, int lo, int hi) { return c >= lo && c <= hi; }

// Strips spaces and tabs at both ends and a carriage return at the end only, so values from CRLF
// files compare like those from LF files.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Shows at most 40 bytes of a value in an error message, with control bytes as '?' and a longer
// value marked with "...", so one long line cannot flood the message.
std::string Quote(std::string_view s) {
  std::string q = "\"";
  for (char c : s.substr(0, 40)) q += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  if (s.size() > 40) q += "...";
  return q + "\"";
}

// Parses a whole text as a C-locale double (no locale: strtod is called
// after Kernel_InitProcess set LC_NUMERIC "C", and tests run in "C").
bool ParseDouble(std::string_view s, double* out) {
  s = Trim(s);
  // At most 400 bytes, so the copy and its terminating zero fit in buf; strtod needs a
  // zero-terminated text.
  if (s.empty() || s.size() > 400) return false;
  char buf[401];
  std::memcpy(buf, s.data(), s.size());
  buf[s.size()] = 0;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(buf, &end);
  // The whole trimmed text must be consumed: "1.5x" or "1 2" is refused rather than read as 1.5 or
  // 1.
  if (end != buf + s.size()) return false;
  // Refuses "inf", "nan" and overflowing values such as 1e999, which strtod returns as infinity.
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Tags keep an offset and length into the pool rather than a view, because later appends may
// reallocate the pool; DxfTags::Text rebuilds the view when it is needed.
struct TagSink {
  DxfTags* out;
  void String(int code, uint32_t where, std::string_view s, DxfValueType type = DxfValueType::kString) {
    DxfTag t;
    t.code = code;
    t.where = where;
    t.type = type;
    t.text_at = static_cast<uint32_t>(out->pool.size());
    t.text_len = static_cast<uint32_t>(s.size());
    out->pool.append(s);
    out->tags.push_back(t);
  }
  void Number(int code, uint32_t where, DxfValueType type, double v, int64_t i) {
    DxfTag t;
    t.code = code;
    t.where = where;
    t.type = type;
    t.number = v;
    t.integer = i;
    out->tags.push_back(t);
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads alternating code and value lines. `line` counts lines from 1, each tag records the line of
// its code, and a leading UTF-8 byte order mark is skipped without being counted.
DxfReadResult ReadAscii(std::string_view bytes, DxfTags* out, std::string* error) {
  size_t pos = 0;
  uint32_t line = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  auto next_line = [&](std::string_view* s) -> int {  // 1 ok, 0 end, -1 too long
    if (pos >= bytes.size()) return 0;
    size_t nl = bytes.find('\n', pos);
    size_t end = nl == std::string_view::npos ? bytes.size() : nl;
    ++line;
    // The limit is kDxfMaxLine + 1 before the carriage return is stripped, and the check below
    // holds the remaining text to kDxfMaxLine, so a line of maximal length may still end in CRLF.
    if (end - pos > kDxfMaxLine + 1) return -1;
    *s = bytes.substr(pos, end - pos);
    if (!s->empty() && s->back() == '\r') s->remove_suffix(1);
    if (s->size() > kDxfMaxLine) return -1;
    pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
    return 1;
  };
  TagSink sink{out};
  std::string chunk;
  for (;;) {
    std::string_view code_text, value;
    int r = next_line(&code_text);
    if (r == 0) break;
    if (r < 0) {
      *error = "line " + std::to_string(line) + ": line longer than 65536 bytes";
      return DxfReadResult::kMalformed;
    }
    const uint32_t code_line = line;
    std::string_view trimmed = Trim(code_text);
    // A trailing blank line after the last value is no tag.
    if (trimmed.empty() && pos >= bytes.size()) break;
    char* end = nullptr;
    // Only 16 characters are copied, which is enough to refuse a code longer than 15. strtol must
    // then consume all of them, so "10a" or a blank line fails.
    std::string code_buf(trimmed.substr(0, 16));
    long code = std::strtol(code_buf.c_str(), &end, 10);
    if (trimmed.empty() || trimmed.size() > 15 || end != code_buf.c_str() + code_buf.size()) {
      *error = "line " + std::to_string(code_line) + ": group code expected, found " + Quote(code_text);
      return DxfReadResult::kMalformed;
    }
    // ReadBinary applies the same bound; an out-of-range code stops the read.
    if (code < 0 || code > 1071) {
      *error = "line " + std::to_string(code_line) + ": group code " + std::to_string(code) +
               " is outside 0..1071";
      return DxfReadResult::kMalformed;
    }
    r = next_line(&value);
    if (r == 0) {
      *error = "line " + std::to_string(code_line) + ": the value of group " + std::to_string(code) +
               " is missing";
      return DxfReadResult::kMalformed;
    }
    if (r < 0) {
      *error = "line " + std::to_string(line) + ": line longer than 65536 bytes";
      return DxfReadResult::kMalformed;
    }
    // The comment's value line has already been consumed, so skipping it leaves the reader on the
    // next code line.
    if (code == 999) continue;  // comments
    const int c = static_cast<int>(code);
    switch (Dxf_ValueType(c)) {
      case DxfValueType::kString:
        // Only code 0 values are trimmed; other texts keep their leading and trailing spaces as
        // part of the value.
        sink.String(c, code_line, c == 0 ? Trim(value) : value);
        break;
      case DxfValueType::kBinary: {
        std::string_view hex = Trim(value);
        // Two hex digits make one byte, e.g. "1F2a" gives the bytes 0x1F 0x2A; an odd count cannot
        // be split into pairs and fails.
        if (hex.size() % 2 != 0) {
          *error = "line " + std::to_string(line) + ": binary data of group " + std::to_string(c) +
                   " has an odd number of hex digits";
          return DxfReadResult::kMalformed;
        }
        chunk.clear();
        for (size_t i = 0; i < hex.size(); i += 2) {
          int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
          if (hi < 0 || lo < 0) {
            *error = "line " + std::to_string(line) + ": hex digits expected in group " + std::to_string(c) +
                     ", found " + Quote(value);
            return DxfReadResult::kMalformed;
          }
          chunk.push_back(static_cast<char>(hi * 16 + lo));
        }
        sink.String(c, code_line, chunk, DxfValueType::kBinary);
        break;
      }
      case DxfValueType::kDouble:
      case DxfValueType::kInt: {
        double v = 0;
        // Integer codes also go through the double parser, so "12.0" or "1e3" is accepted for
        // them.
        if (!ParseDouble(value, &v)) {
          *error = "line " + std::to_string(line) + ": a number expected for group " + std::to_string(c) +
                   ", found " + Quote(value);
          return DxfReadResult::kMalformed;
        }
        if (Dxf_ValueType(c) == DxfValueType::kInt) {
          // These bounds lie just inside the int64 range so the cast below is defined. A fraction
          // is cut toward zero in both fields, e.g. "-3.7" gives number -3 and integer -3.
          if (v < -9.2e18 || v > 9.2e18) {
            *error = "line " + std::to_string(line) + ": integer out of range in group " + std::to_string(c);
            return DxfReadResult::kMalformed;
          }
          sink.Number(c, code_line, DxfValueType::kInt, std::trunc(v), static_cast<int64_t>(v));
        } else {
          sink.Number(c, code_line, DxfValueType::kDouble, v, 0);
        }
        break;
      }
    }
  }
  return DxfReadResult::kOk;
}

// Binary value widths by code (strings and length-prefixed chunks apart).
enum class BinKind { kString, kDouble, kI16, kI32, kI64, kByte, kChunk };

// Maps a code to its binary value width by fixed ranges. Any code not listed, including 0..9 and
// 999, is a zero-terminated string.
BinKind BinaryKind(int c) {
  if (InRange(c, 310, 319) || c == 1004) return BinKind::kChunk;
  if (InRange(c, 10, 59) || InRange(c, 110, 149) || InRange(c, 210, 239) || InRange(c, 460, 469) ||
      InRange(c, 1010, 1059))
    return BinKind::kDouble;
  if (InRange(c, 60, 79) || InRange(c, 170, 179) || InRange(c, 270, 289) || InRange(c, 370, 389) ||
      InRange(c, 400, 409) || InRange(c, 1060, 1070))
    return BinKind::kI16;
  if (InRange(c, 90, 99) || InRange(c, 420, 429) || InRange(c, 440, 459) || c == 1071) return BinKind::kI32;
  if (InRange(c, 160, 169)) return BinKind::kI64;
  if (InRange(c, 290, 299)) return BinKind::kByte;
  return BinKind::kString;
}

// Reads tags from just after the 22-byte sentinel until the bytes run out. Each read is checked
// against the end first, and errors give byte offsets.
DxfReadResult ReadBinary(std::string_view bytes, DxfTags* out, std::string* error) {
  out->binary = true;
  // With one-byte codes the first group's text begins at offset 23, so an 'S' there selects them;
  // otherwise each code takes two little-endian bytes.
  const bool one_byte = bytes.size() > 23 && bytes[23] == 'S';
  size_t pos = kBinarySentinelSize;
  TagSink sink{out};
  auto cut = [&](size_t at, const char* what) {
    *error = "offset " + std::to_string(at) + ": the file ends inside " + what;
    return DxfReadResult::kMalformed;
  };
  auto u8 = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  while (pos < bytes.size()) {
    const size_t at = pos;
    int code;
    if (one_byte) {
      code = u8(pos++);
      // 255 is an escape: a two-byte code follows it.
      if (code == 255) {
        if (pos + 2 > bytes.size()) return cut(at, "a group code");
        code = u8(pos) | (u8(pos + 1) << 8);
        pos += 2;
      }
    } else {
      if (pos + 2 > bytes.size()) return cut(at, "a group code");
      code = u8(pos) | (u8(pos + 1) << 8);
      pos += 2;
    }
    // Codes are built from unsigned bytes and cannot be negative, so only the upper bound needs
    // checking.
    if (code > 1071) {
      *error = "offset " + std::to_string(at) + ": group code " + std::to_string(code) + " is outside 0..1071";
      return DxfReadResult::kMalformed;
    }
    const uint32_t where = static_cast<uint32_t>(at);
    // Copies n value bytes into v and advances, or returns false and leaves pos where the value
    // started.
    auto fixed = [&](size_t n, void* v) {
      if (pos + n > bytes.size()) return false;
      std::memcpy(v, bytes.data() + pos, n);
      pos += n;
      return true;
    };
    switch (BinaryKind(code)) {
      case BinKind::kString: {
        size_t z = bytes.find('\0', pos);
        if (z == std::string_view::npos) return cut(pos, "a text value");
        // The same 65536-byte cap as an ASCII line; the zero terminator is consumed together with
        // the text.
        if (z - pos > kDxfMaxLine) {
          *error = "offset " + std::to_string(pos) + ": text value longer than 65536 bytes";
          return DxfReadResult::kMalformed;
        }
        std::string_view s = bytes.substr(pos, z - pos);
        pos = z + 1;
        // A 999 comment is dropped only after its text has been passed, so the next code is read
        // at the right offset.
        if (code != 999) sink.String(code, where, code == 0 ? Trim(s) : s);
        break;
      }
      case BinKind::kChunk: {
        if (pos + 1 > bytes.size()) return cut(pos, "a binary chunk");
        // A chunk carries a one-byte length, so it holds 0..255 bytes.
        size_t n = u8(pos++);
        if (pos + n > bytes.size()) return cut(pos, "a binary chunk");
        sink.String(code, where, bytes.substr(pos, n), DxfValueType::kBinary);
        pos += n;
        break;
      }
      case BinKind::kDouble: {
        double v;
        if (!fixed(8, &v)) return cut(pos, "a double");
        if (!std::isfinite(v)) {
          *error = "offset " + std::to_string(pos - 8) + ": group " + std::to_string(code) + " is not a finite number";
          return DxfReadResult::kMalformed;
        }
        sink.Number(code, where, DxfValueType::kDouble, v, 0);
        break;
      }
      case BinKind::kI16: {
        int16_t v;
        if (!fixed(2, &v)) return cut(pos, "a 16-bit integer");
        sink.Number(code, where, DxfValueType::kInt, v, v);
        break;
      }
      case BinKind::kI32: {
        int32_t v;
        if (!fixed(4, &v)) return cut(pos, "a 32-bit integer");
        sink.Number(code, where, DxfValueType::kInt, v, v);
        break;
      }
      case BinKind::kI64: {
        int64_t v;
        if (!fixed(8, &v)) return cut(pos, "a 64-bit integer");
        // number holds the value rounded to a double, while integer keeps all 64 bits.
        sink.Number(code, where, DxfValueType::kInt, static_cast<double>(v), v);
        break;
      }
      case BinKind::kByte: {
        uint8_t v;
        if (!fixed(1, &v)) return cut(pos, "a byte");
        sink.Number(code, where, DxfValueType::kInt, v, v);
        break;
      }
    }
  }
  return DxfReadResult::kOk;
}

}  // namespace

// Built on BinaryKind, so ASCII parsing follows the same code ranges as binary reading; every
// integer width maps to kInt.
DxfValueType Dxf_ValueType(int c) {
  switch (BinaryKind(c)) {
    case BinKind::kString: return DxfValueType::kString;
    case BinKind::kChunk: return DxfValueType::kBinary;
    case BinKind::kDouble: return DxfValueType::kDouble;
    default: return DxfValueType::kInt;
  }
}

std::string DxfTags::Where(const DxfTag& t) const {
  return (binary ? "offset " : "line ") + std::to_string(t.where);
}

// Checks for three letters followed by three digits, e.g. "AC1015". Dxf_ReadTags runs this check
// before it looks for the binary sentinel.
bool Dxf_LooksLikeDwg(std::string_view bytes) {
  return bytes.size() >= 6 && bytes.substr(0, 3) == "AC1" && bytes[3] >= '0' && bytes[3] <= '9' &&
         bytes[4] >= '0' && bytes[4] <= '9' && bytes[5] >= '0' && bytes[5] <= '9';
}

// The order of checks matters: DWG first, then the binary sentinel, then an empty file, then
// ASCII.
DxfReadResult Dxf_ReadTags(std::string_view bytes, DxfTags* out, std::string* error) {
  *out = DxfTags{};
  if (Dxf_LooksLikeDwg(bytes)) {
    *error = "DWG files cannot be read here; save the drawing as DXF";
    return DxfReadResult::kDwg;
  }
  // memcmp covers the 21 visible sentinel bytes, and the 22nd byte must be a zero.
  if (bytes.size() >= kBinarySentinelSize &&
      std::memcmp(bytes.data(), kBinarySentinel, kBinarySentinelSize - 1) == 0 &&
      bytes[kBinarySentinelSize - 1] == '\0')
    return ReadBinary(bytes, out, error);
  if (bytes.empty()) {
    *error = "the file is empty";
    return DxfReadResult::kNotDxf;
  }
  DxfReadResult r = ReadAscii(bytes, out, error);
  // A file holding only blank lines or comments yields no tags and is not treated as DXF.
  if (r == DxfReadResult::kOk && out->tags.empty()) {
    *error = "not a DXF file: no groups";
    return DxfReadResult::kNotDxf;
  }
  // A malformed read whose first tag is not code 0, or that produced no tag, is reported as
  // kNotDxf, since a DXF starts with a code 0 group; `error` still holds the positioned message.
  if (r == DxfReadResult::kMalformed && (out->tags.empty() || out->tags[0].code != 0))
    return DxfReadResult::kNotDxf;
  return r;
}
