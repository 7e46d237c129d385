/*
 * Shift-JIS helpers that all walk a text character by character. The counters use a chosen
 * lead-byte test. The other walkers step by Kernel_CharLen and stop when it returns 0. Case
 * conversion changes only single bytes in place and keeps every length, so Sjis_StrIStr can
 * upper-case copies and map a hit's offset straight back into the caller's text. Full-width
 * conversion looks up fixed two-byte tables indexed by the byte value.
 */
#include "toolframe/sjis.h"

#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "toolframe/strings.h"

namespace {

// The wider lead set that the suite's character count has always used.
bool IsWideLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD); }

// A lead byte and the byte after it count as one character. "A" followed by 0x82 0xA0 counts 2;
// "A" followed by a lone 0x82 counts 1, because the break comes before the increment.
int CountWith(const char* text, bool (*is_lead)(unsigned char)) {
  if (!text) return 0;
  int count = 0;
  for (size_t i = 0; text[i];) {
    if (is_lead(static_cast<unsigned char>(text[i]))) {
      if (text[i + 1] == 0) break;  // a lone lead byte ends the text
      i += 2;
    } else {
      i += 1;
    }
    ++count;
  }
  return count;
}

bool IsStrictLead(unsigned char c) { return Kernel_IsLeadByte(c); }

// Full-width forms of 0x21..0x7E and of the half-width katakana 0xA1..0xDF,
// two CP932 bytes each (this file is compiled to CP932).
constexpr char kAsciiFull[] =
    "！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？"
    "＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿"
    "‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝～";
static_assert(sizeof(kAsciiFull) - 1 == 2 * (0x7E - 0x21 + 1));
constexpr char kKanaFull[] =
    "。「」、・ヲァィゥェォャュョッー"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"
    "゛゜";
static_assert(sizeof(kKanaFull) - 1 == 2 * (0xDF - 0xA1 + 1));
constexpr char kBlankFull[] = "　";
constexpr char kWiFull[] = "ヰ";
constexpr char kWeFull[] = "ヱ";

const char* FullWidthOf(unsigned char c) {
  // Each table entry is two bytes in code order, so 'A' (0x41) is at offset 2 * (0x41 - 0x21) =
  // 64. The static_asserts keep the table lengths in step with these ranges.
  if (c >= 0x21 && c <= 0x7E) return kAsciiFull + 2 * (c - 0x21);
  if (c >= 0xA1 && c <= 0xDF) return kKanaFull + 2 * (c - 0xA1);
  if (c == 0xFE) return kWiFull;
  if (c == 0xFF) return kWeFull;
  return kBlankFull;  // control bytes, 0x7F, 0x80..0xA0, 0xE0..0xFD
}

}  // namespace

int Sjis_CountChars(const char* text) { return CountWith(text, IsWideLead); }

int Sjis_CountCharsStrict(const char* text) { return CountWith(text, IsStrictLead); }

int Sjis_CountHalfFull(const char* text, int* out_half, int* out_full) {
  int half = 0, full = 0;
  if (text) {
    for (size_t i = 0; size_t step = Kernel_CharLen(text + i); i += step) {
      if (step == 2) {
        // Lead and trail are joined into one code, so 0x82 0x60 gives 0x8260.
        unsigned code = static_cast<unsigned char>(text[i]) << 8 | static_cast<unsigned char>(text[i + 1]);
        if (Kernel_IsFullWidthCode(code)) {
          ++full;
          continue;
        }
      }
      ++half;
    }
  }
  if (out_half) *out_half = half;
  if (out_full) *out_full = full;
  return half + full;
}

int Sjis_CharKindAt(const char* text, int position) {
  if (!text || position < 0) return kSjisBeyondEnd;
  size_t pos = static_cast<size_t>(position);
  for (size_t i = 0; size_t step = Kernel_CharLen(text + i); i += step) {
    // A position inside a two-byte character gives its lead or trail kind. Positions past the
    // walked text fall through to kSjisBeyondEnd.
    if (pos == i) return step == 2 ? kSjisLead : kSjisSingle;
    if (step == 2 && pos == i + 1) return kSjisTrail;
    if (pos < i) break;
  }
  return kSjisBeyondEnd;
}

void Sjis_CaseConvert(char* text, int upper) {
  if (!text) return;
  for (size_t i = 0; size_t step = Kernel_CharLen(text + i); i += step) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (step == 1) {
      if (upper && c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 0x20);
      if (!upper && c >= 'A' && c <= 'Z') text[i] = static_cast<char>(c + 0x20);
      continue;
    }
    // Only lead 0x82 holds the full-width letters. Upper-casing moves trail 0x81..0x9A down by
    // 0x21 into 0x60..0x79, and lower-casing moves it back.
    if (c != 0x82) continue;
    unsigned char t = static_cast<unsigned char>(text[i + 1]);
    if (upper && t >= 0x81 && t <= 0x9A) text[i + 1] = static_cast<char>(t - 0x21);
    if (!upper && t >= 0x60 && t <= 0x79) text[i + 1] = static_cast<char>(t + 0x21);
  }
}

const char* Sjis_StrIStr(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  std::string t(text), p(pattern);
  // Copies are converted, so the caller's text and pattern stay unchanged.
  Sjis_CaseConvert(t.data(), 1);
  Sjis_CaseConvert(p.data(), 1);
  // Case conversion keeps every byte's position and kind, so the offset in
  // the upper-cased copy is the offset in the text.
  const char* hit = Str_FindMb(t.c_str(), p.c_str());
  return hit ? text + (hit - t.c_str()) : nullptr;
}

char* Sjis_StrIStr(char* text, const char* pattern) {
  return const_cast<char*>(Sjis_StrIStr(static_cast<const char*>(text), pattern));
}

int Sjis_TrimRight(char* text) {
  if (!text) return 0;
  size_t keep = 0, i = 0;
  while (size_t step = Kernel_CharLen(text + i)) {
    bool blank = (step == 1 && text[i] == ' ') ||
                 (step == 2 && static_cast<unsigned char>(text[i]) == 0x81 &&
                  static_cast<unsigned char>(text[i + 1]) == 0x40);
    i += step;
    // keep is the end offset of the last non-blank character. For "AB" and two spaces, i ends at 4
    // and keep at 2, and 2 bytes are removed.
    if (!blank) keep = i;
  }
  // Blanks followed by a dangling lead byte are not trailing: leave the text.
  if (text[i] != 0 || keep == i) return 0;
  text[keep] = 0;
  return static_cast<int>(i - keep);
}

int Sjis_ToFullWidth(const char* text, char* out, size_t size) {
  if (!out || size == 0) return -1;
  out[0] = 0;
  if (!text) return -1;
  size_t w = 0;
  for (size_t i = 0; size_t step = Kernel_CharLen(text + i); i += step) {
    // Keeps room for two more bytes plus the terminator. With size 5, two characters fit ("xx"
    // "xx" and the zero), and a third returns -1.
    if (w + 2 >= size) {
      out[0] = 0;
      return -1;
    }
    // Two-byte characters are copied unchanged; single bytes take their table form.
    const char* src = step == 2 ? text + i : FullWidthOf(static_cast<unsigned char>(text[i]));
    out[w++] = src[0];
    out[w++] = src[1];
  }
  out[w] = 0;
  return 0;
}
