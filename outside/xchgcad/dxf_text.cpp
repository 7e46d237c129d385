/*
 * Turns DXF text values into CP932 bytes for the drawing. Dxf_TextContext decides how raw bytes
 * are read: as UTF-8 for AC1021 and later, otherwise with the named code page, where an override
 * wins and ANSI_932 is the fallback. Dxf_TextToCp932 runs three steps in a fixed order: it decodes
 * to UTF-8, expands \U+, \M+ and optionally %% codes, then encodes each code point to CP932. A
 * code point with no CP932 form becomes a geta mark and is counted in ctx->replaced.
 * Dxf_ReduceMtext strips MTEXT formatting into lines with heights, and Dxf_CutCp932 shortens CP932
 * text without splitting a double-byte character.
 */
#include "outside/xchgcad/dxf_text.h"

#include <cstdlib>
#include <cstring>

#include "outside/xchgcad/dxf_doc.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/text.h"

namespace {

constexpr unsigned kReplacementChar = 0xFFFD;
// Written in place of each character that has no CP932 form.
const char kGeta[] = "〓";  // CP932 0x81 0xAC

// Next code point of a UTF-8 text; invalid bytes give U+FFFD one at a time.
unsigned NextCodePoint(std::string_view s, size_t* i) {
  unsigned char c = static_cast<unsigned char>(s[*i]);
  int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (n == 0) {
    ++*i;
    return c;
  }
  if (n < 0 || *i + n >= s.size()) {
    ++*i;
    return kReplacementChar;
  }
  // 0x3F >> n keeps the lead byte's payload bits: 5 for two-byte sequences, 4 for three-byte, 3
  // for four-byte.
  unsigned cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[*i + k]);
    if ((d & 0xC0) != 0x80) {
      ++*i;
      return kReplacementChar;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  *i += n + 1;
  return cp;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads n hex digits at s[i..]; -1 when they are not all there.
long Hex(std::string_view s, size_t i, int n) {
  if (i + n > s.size()) return -1;
  long v = 0;
  for (int k = 0; k < n; ++k) {
    int h = HexValue(s[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// "\M+nXXXX": code page of n.
int MbcsCodePage(char n) {
  switch (n) {
    case '1': return 932;
    case '2': return 950;
    case '3': return 949;
    case '4': return 1361;
    case '5': return 936;
    default: return 0;
  }
}

// Swaps these code points for the ones handed to the CP932 encoder in their place.
unsigned Fold(unsigned cp) {
  switch (cp) {
    case 0x301C: return 0xFF5E;  // 〜 → ～
    case 0x2212: return 0xFF0D;  // − → －
    case 0x2016: return 0x2225;  // ‖ → ∥
    case 0x2014: return 0x2015;  // — → ―
    case 0x00A2: return 0xFFE0;
    case 0x00A3: return 0xFFE1;
    case 0x00AC: return 0xFFE2;
    default: return cp;
  }
}

// Tries a "\U+" or "\M+" escape at s[i] (a backslash): true with the UTF-8
// appended and i moved past it.
bool UnicodeEscape(DxfTextContext* ctx, std::string_view s, size_t* i, std::string* out) {
  // "\U+XXXX" takes 7 bytes and "\M+nXXXX" takes 8. A form with missing or non-hex digits returns
  // false, and the caller then copies the backslash as an ordinary byte.
  if (*i + 2 >= s.size() || s[*i + 2] != '+') return false;
  char k = s[*i + 1];
  if (k == 'U' || k == 'u') {
    long v = Hex(s, *i + 3, 4);
    if (v < 0) return false;
    Dxf_AppendUtf8(out, static_cast<unsigned>(v));
    *i += 7;
    return true;
  }
  if (k == 'M' || k == 'm') {
    if (*i + 3 >= s.size()) return false;
    int cpage = MbcsCodePage(s[*i + 3]);
    long v = Hex(s, *i + 4, 4);
    if (cpage == 0 || v < 0) return false;
    // The four hex digits are one double-byte character, high byte first, e.g. "\M+182A0" gives
    // the bytes 0x82 0xA0 in code page 932.
    char two[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    size_t bad = 0;
    auto u = Kernel_CodePageToUtf8(cpage, std::string_view(two, 2), &bad);
    // A pair the code page cannot convert still consumes all 8 bytes and comes out as one U+FFFD.
    if (u) out->append(*u);
    else Dxf_AppendUtf8(out, kReplacementChar);
    (void)ctx;
    *i += 8;
    return true;
  }
  return false;
}

// Tries a "%%" code at s[i]: true with its text appended and i moved on.
bool PercentCode(std::string_view s, size_t* i, std::string* out) {
  if (*i + 2 >= s.size() || s[*i] != '%' || s[*i + 1] != '%') return false;
  char c = s[*i + 2];
  switch (c) {
    case 'c': case 'C': Dxf_AppendUtf8(out, 0x03C6); *i += 3; return true;  // φ
    case 'd': case 'D': Dxf_AppendUtf8(out, 0x00B0); *i += 3; return true;  // °
    case 'p': case 'P': Dxf_AppendUtf8(out, 0x00B1); *i += 3; return true;  // ±
    case '%': out->push_back('%'); *i += 3; return true;
    // The underline and overline toggles are dropped and add no text.
    case 'u': case 'U': case 'o': case 'O': *i += 3; return true;
    default: break;
  }
  // Up to three digits are read as a code point, e.g. "%%176" gives U+00B0, while "%%1x" takes
  // only the 1.
  if (c >= '0' && c <= '9') {
    size_t j = *i + 2;
    unsigned v = 0;
    int n = 0;
    while (j < s.size() && n < 3 && s[j] >= '0' && s[j] <= '9') v = v * 10 + (s[j++] - '0'), ++n;
    Dxf_AppendUtf8(out, v);
    *i = j;
    return true;
  }
  return false;
}

}  // namespace

void Dxf_AppendUtf8(std::string* out, unsigned cp) {
  // Code points beyond U+10FFFF and surrogates become U+FFFD, so each call appends well-formed
  // UTF-8 of 1 to 4 bytes.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Accepts "ANSI_" or "DOS" followed by 1..5 digits, in any case, e.g. "ansi_1252" gives 1252.
int Dxf_CodePageNumber(std::string_view name) {
  std::string u = Dxf_Upper(name);
  std::string digits;
  if (u.rfind("ANSI_", 0) == 0) digits = u.substr(5);
  else if (u.rfind("DOS", 0) == 0) digits = u.substr(3);
  else return 0;
  if (digits.empty() || digits.size() > 5) return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  int n = std::atoi(digits.c_str());
  // Only code pages glibc can convert count as known.
  return Kernel_CodePageToUtf8(n, "A") ? n : 0;
}

DxfTextContext Dxf_TextContext(std::string_view acadver, std::string_view dwgcodepage,
                               std::string_view override_name, std::string* warning) {
  DxfTextContext ctx;
  // AC1021 (R2007) and later store UTF-8.
  if (acadver.size() >= 6 && acadver.substr(0, 2) == "AC" && std::atoi(std::string(acadver.substr(2)).c_str()) >= 1021)
    ctx.utf8 = true;
  // An override wins even over UTF-8 storage, and an unknown name falls back to 932 without a
  // warning. utf8 stays set, so Dxf_ToUtf8 still passes the bytes through unchanged.
  if (!override_name.empty()) {
    ctx.code_page = Dxf_CodePageNumber(override_name);
    if (ctx.code_page == 0) ctx.code_page = 932;
    return ctx;
  }
  // UTF-8 files ignore $DWGCODEPAGE and get no warning.
  if (ctx.utf8) return ctx;
  int n = Dxf_CodePageNumber(dwgcodepage);
  if (n == 0) {
    n = 932;
    if (warning)
      *warning = dwgcodepage.empty() ? "no code page named ($DWGCODEPAGE); texts read as ANSI_932"
                                     : "unknown code page \"" + std::string(dwgcodepage) + "\"; texts read as ANSI_932";
  }
  ctx.code_page = n;
  return ctx;
}

// Pure ASCII is returned as it is without consulting the code page; if the conversion fails, the
// raw bytes pass through.
std::string Dxf_ToUtf8(DxfTextContext* ctx, std::string_view raw) {
  bool ascii = true;
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (ascii) return std::string(raw);
  if (ctx->utf8) return std::string(raw);  // invalid bytes become U+FFFD when converted on
  size_t bad = 0;
  auto u = Kernel_CodePageToUtf8(ctx->code_page, raw, &bad);
  return u ? *u : std::string(raw);
}

std::string Dxf_ExpandEscapes(DxfTextContext* ctx, std::string_view s, bool percent_codes) {
  // Fast path: with no backslash and no "%%" to expand, the text is copied unchanged.
  if (s.find('\\') == std::string_view::npos && (!percent_codes || s.find("%%") == std::string_view::npos))
    return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // Unrecognised escapes fall through, so their backslash or percent sign is copied as an
    // ordinary byte.
    if (s[i] == '\\' && UnicodeEscape(ctx, s, &i, &out)) continue;
    if (percent_codes && s[i] == '%' && PercentCode(s, &i, &out)) continue;
    out.push_back(s[i++]);
  }
  return out;
}

std::string Dxf_Utf8ToCp932(DxfTextContext* ctx, std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  std::string one;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // ASCII control characters, tabs and line breaks included, become spaces; other ASCII is
      // copied byte for byte.
      out.push_back(c < 0x20 ? ' ' : static_cast<char>(c));
      ++i;
      continue;
    }
    // Each non-ASCII code point is re-encoded on its own and converted separately, so an
    // unconvertible character costs only its own geta mark.
    unsigned cp = Fold(NextCodePoint(s, &i));
    one.clear();
    Dxf_AppendUtf8(&one, cp);
    std::optional<std::string> b;
    if (cp != kReplacementChar) b = Kernel_Utf8ToCp932(one);
    if (b && !b->empty()) {
      out.append(*b);
    } else {
      out.append(kGeta);
      ++ctx->replaced;
    }
  }
  return out;
}

std::string Dxf_TextToCp932(DxfTextContext* ctx, std::string_view raw, bool percent_codes) {
  // Decoding comes first so that a CP932 trail byte equal to '\\' is not read as an escape.
  // Expansion comes before encoding because escapes produce UTF-8.
  return Dxf_Utf8ToCp932(ctx, Dxf_ExpandEscapes(ctx, Dxf_ToUtf8(ctx, raw), percent_codes));
}

// Lines are split at \P, \N and ^J. A \H change sets `current`, which only lines begun after it
// receive: with height 2.5, "a\H2x;b\Pc" gives "ab" at 2.5, then "c" at 5. The last line is always
// pushed, so an empty text gives one empty line.
std::vector<DxfMtextLine> Dxf_ReduceMtext(DxfTextContext* ctx, std::string_view s, double height) {
  std::vector<DxfMtextLine> lines;
  DxfMtextLine line;
  line.height = height;
  double current = height;
  auto end_line = [&]() {
    lines.push_back(line);
    line = DxfMtextLine{};
    line.height = current;
  };
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c == '^' && i + 1 < s.size() && (s[i + 1] == 'I' || s[i + 1] == 'J')) {
      if (s[i + 1] == 'I') line.text.push_back(' ');
      else end_line();
      i += 2;
      continue;
    }
    if (c == '%' && PercentCode(s, &i, &line.text)) continue;
    if (c != '\\' || i + 1 >= s.size()) {
      line.text.push_back(c);
      ++i;
      continue;
    }
    if (UnicodeEscape(ctx, s, &i, &line.text)) continue;
    char k = s[i + 1];
    // Switches that carry a value run to the next ';', and the search starts after the switch
    // letter.
    size_t semi = s.find(';', i + 2);
    switch (k) {
      case 'P': case 'N': end_line(); i += 2; break;
      case '~': line.text.push_back(' '); i += 2; break;
      case '\\': case '{': case '}': line.text.push_back(k); i += 2; break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': i += 2; break;
      case 'H': {
        // Without the closing ';' the rest of the text is dropped.
        if (semi == std::string_view::npos) {
          i = s.size();
          break;
        }
        std::string v(s.substr(i + 2, semi - i - 2));
        bool factor = !v.empty() && (v.back() == 'x' || v.back() == 'X');
        if (factor) v.pop_back();
        char* end = nullptr;
        double h = std::strtod(v.c_str(), &end);
        // Only a fully parsed height in (0, 1e12) is taken; otherwise the switch is consumed and
        // the height is kept.
        if (end == v.c_str() + v.size() && h > 0 && h < 1e12) current = factor ? current * h : h;
        i = semi + 1;
        break;
      }
      case 'S': {
        if (semi == std::string_view::npos) {
          i = s.size();
          break;
        }
        std::string_view v = s.substr(i + 2, semi - i - 2);
        std::string stacked;
        // The '#' and '^' separators both become '/', and a backslash keeps the character after
        // it.
        for (size_t j = 0; j < v.size(); ++j) {
          if (v[j] == '#' || v[j] == '^') stacked.push_back('/');
          else if (v[j] == '\\' && j + 1 < v.size()) stacked.push_back(v[++j]);
          else stacked.push_back(v[j]);
        }
        line.text += stacked;
        i = semi + 1;
        break;
      }
      case 'f': case 'F': case 'C': case 'c': case 'T': case 'Q': case 'W': case 'A': case 'p': case 'X':
        i = semi == std::string_view::npos ? s.size() : semi + 1;
        break;
      default:
        // An unknown switch is kept as written.
        line.text.push_back('\\');
        // Only the backslash is pushed here; the letter after it is copied on the next pass.
        ++i;
        break;
    }
  }
  lines.push_back(line);
  return lines;
}

// Keeps the longest prefix of at most `bytes` bytes that ends on a character boundary; a lead byte
// in the last position counts as one byte. Example: "A" followed by a two-byte character, cut to 2
// bytes, gives "A".
std::string Dxf_CutCp932(std::string_view s, size_t bytes) {
  size_t i = 0;
  while (i < s.size()) {
    size_t n = Kernel_IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + n > bytes) break;
    i += n;
  }
  return std::string(s.substr(0, i));
}
