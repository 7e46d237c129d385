// Parsing and writing single FTF commands.
#include "spooler/ftf/ftf_command.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "spooler/ftf/ftf_sjis.h"

namespace {

// A command or value word and its numeric code.
struct Word {
  const char* word;
  int code;
};

constexpr Word kCommands[] = {
    {"PAPERSIZE", 101}, {"PAPERDIR", 102},     {"FONTSIZE", 103},     {"FONTSPACE", 104},
    {"LINESPACE", 105}, {"UNIT", 201},         {"TITLE", 202},        {"OVERF", 203},
    {"HEADERLEFT", 204}, {"HEADERMIDDLE", 205}, {"HEADERRIGHT", 206}, {"FOOTERLEFT", 207},
    {"FOOTERMIDDLE", 208}, {"FOOTERRIGHT", 209}, {"DOUBLEFACED", 210}, {"TOJI_POS", 211},
    {"TOJI", 212},      {"EXST", 401},         {"FONTCOLOR", 402},    {"HLINE", 403},
    {"VLINE", 404},     {"BMPF", 405},         {"ESCF", 406},         {"TOF", 407},
    {"FONT", 408},      {"WAKU", 409},         {"LINECOLOR", 410},    {"MOVE", 411},
    {"BACKMOJI", 412},
};

// Value words for the arguments; the non-ASCII words are compared byte for byte, so their bytes
// must be the same as in the commands.
constexpr Word kValues[] = {
    {"A3", 1101},     {"A4", 1102},      {"B4", 1103},      {"B5", 1104},      {"9ｲﾝﾁ", 1105},
    {"10ｲﾝﾁ", 1106},  {"11ｲﾝﾁ", 1107},   {"FREE", 1108},    {"縦", 1201},      {"横", 1202},
    {"LEFT", 1301},   {"MIDDLE", 1302},  {"RIGHT", 1303},   {"TOP", 1304},     {"BOTTOM", 1305},
    {"OUTSIDE", 1306}, {"INSIDE", 1307}, {"ﾐﾘ", 1401},      {"ｲﾝﾁ", 1402},     {"JISSEN", 1501},
    {"TENSEN", 1502}, {"HASEN", 1503},   {"TEN1SEN", 1504}, {"TEN2SEN", 1505}, {"ON", 1601},
    {"OFF", 1602},
};

// A linear search giving 0 for null or an unknown word, so 0 can never be a valid code.
int Lookup(const Word* table, size_t count, const char* word) {
  if (!word) return 0;
  for (size_t i = 0; i < count; ++i)
    if (std::strcmp(table[i].word, word) == 0) return table[i].code;
  return 0;
}

// The first word with the code, or null.
const char* WordOf(const Word* table, size_t count, int code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return table[i].word;
  return nullptr;
}

// Next position of byte c in text from i, passing double-byte characters.
size_t FindByte(const std::string& text, size_t i, char c) {
  while (i < text.size()) {
    // A lead byte and its trail byte are passed together, so a trail byte equal to c is never
    // taken for it.
    if (Ftf_IsDoubleByte(text, i)) {
      i += 2;
    } else if (text[i] == c) {
      return i;
    } else {
      ++i;
    }
  }
  return std::string::npos;
}

// At most 260 bytes, never half a double-byte character.
std::string Bounded(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t step = Ftf_IsDoubleByte(text, i) ? 2 : 1;
    // Stops before a character that would pass kFtfArgMax bytes: with a limit of 260 and a
    // double-byte character at 259, the text is cut to 259 bytes.
    if (i + step > static_cast<size_t>(kFtfArgMax)) break;
    i += step;
  }
  return text.substr(0, i);
}

// Arguments as the engine splits them: up to the next comma, or a quoted
// text (quotes included) when a quote comes before that comma.
std::vector<std::string> SplitArguments(const std::string& inside) {
  std::vector<std::string> args;
  if (inside.empty()) return args;
  size_t pos = 0;
  // At most kFtfArgCount arguments are taken; any text after them is dropped.
  while (args.size() < static_cast<size_t>(kFtfArgCount)) {
    size_t comma = FindByte(inside, pos, ',');
    size_t limit = comma == std::string::npos ? inside.size() : comma;
    size_t quote = FindByte(inside, pos, '"');
    // A quote before the next comma makes a quoted argument that runs to the closing quote, so
    // commas inside it do not split: "a,b",3 gives "a,b" with its quotes, then 3.
    if (quote != std::string::npos && quote < limit) {
      size_t closing = FindByte(inside, quote + 1, '"');
      // With no closing quote, the argument takes the rest of the text.
      size_t last = closing == std::string::npos ? inside.size() : closing + 1;
      args.push_back(Bounded(inside.substr(quote, last - quote)));
      // Any text between the closing quote and the next comma is dropped.
      comma = closing == std::string::npos ? std::string::npos : FindByte(inside, closing + 1, ',');
    } else {
      args.push_back(Bounded(inside.substr(pos, limit - pos)));
    }
    // With no further comma the last argument has been taken; a trailing comma gives a last empty
    // argument, since "a," gives "a" and "".
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return args;
}

bool Number(const std::string& text, double* out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  // No digits were read, so it is not a number; strtod itself accepts leading spaces.
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Only spaces and tabs may follow the number: "12.5 " passes and "12mm" fails.
  if (*end != 0) return false;
  *out = value;
  return true;
}

bool Integer(const std::string& text, long low, long high, long* out) {
  double value = 0;
  // Whole numbers in range only: "3.0" gives 3 and "3.5" fails.
  if (!Number(text, &value) || value < low || value > high || value != static_cast<long>(value)) return false;
  *out = static_cast<long>(value);
  return true;
}

bool Quoted(const std::string& text, char* out) {
  // Both quotes are needed; the text between them is copied with its terminator, and
  // SplitArguments has already bounded the argument to kFtfArgMax bytes.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string inner = text.substr(1, text.size() - 2);
  std::memcpy(out, inner.c_str(), inner.size() + 1);
  return true;
}

bool WordIn(const std::string& text, int low, int high, int32_t* out) {
  int code = Ftf_ValueCode(text.c_str());
  if (code < low || code > high) return false;
  *out = code;
  return true;
}

bool LineType(const std::string& text, int32_t* out) {
  int32_t code = 0;
  // The type is the offset from FTFV_JISSEN, the same order LineTypeWord uses to write it back.
  if (!WordIn(text, FTFV_JISSEN, FTFV_TEN2SEN, &code)) return false;
  *out = code - FTFV_JISSEN;
  return true;
}

// Position words of HLINE, VLINE and WAKU as the parsed form keeps them.
bool Position(const std::string& text, std::initializer_list<int> allowed, int32_t* out) {
  int code = Ftf_ValueCode(text.c_str());
  bool ok = false;
  // The word must be one of the positions allowed for the command.
  for (int a : allowed) ok = ok || a == code;
  if (!ok) return false;
  switch (code) {
    case FTFV_TOP: *out = 101; break;
    case FTFV_BOTTOM: *out = 102; break;
    case FTFV_LEFT: *out = 103; break;
    case FTFV_MIDDLE: *out = 104; break;
    case FTFV_RIGHT: *out = 105; break;
    case FTFV_OUTSIDE: *out = 106; break;
    // Of the allowed words only INSIDE reaches this case, and it is kept as 107.
    default: *out = 107; break;
  }
  return true;
}

const char* PositionWord(int32_t position) {
  static const char* const kWords[] = {"TOP", "BOTTOM", "LEFT", "MIDDLE", "RIGHT", "OUTSIDE", "INSIDE"};
  // A position out of range is written as MIDDLE.
  return position >= 101 && position <= 107 ? kWords[position - 101] : "MIDDLE";
}

const char* LineTypeWord(int32_t type) {
  static const char* const kWords[] = {"JISSEN", "TENSEN", "HASEN", "TEN1SEN", "TEN2SEN"};
  return type >= 0 && type <= 4 ? kWords[type] : "JISSEN";
}

bool Rgb(const std::vector<std::string>& args, size_t first, uint8_t* rgb) {
  for (size_t i = 0; i < 3; ++i) {
    long value = 0;
    if (!Integer(args[first + i], 0, 255, &value)) return false;
    rgb[i] = static_cast<uint8_t>(value);
  }
  return true;
}

// Converts the arguments by the command's form; false when they do not fit.
bool Convert(int code, const std::vector<std::string>& a, FtfParam* p) {
  // The argument count must match the command's form exactly.
  auto count = [&a](size_t n) { return a.size() == n; };
  switch (code) {
    case FTF_PAPERSIZE: {
      if (a.empty()) return false;
      // The word is kept as text, for writing back, before it is checked.
      std::memcpy(p->text, a[0].c_str(), a[0].size() + 1);
      if (!WordIn(a[0], FTFV_A3, FTFV_FREE, &p->value)) return false;
      // FREE needs width and height numbers; every other size takes no further argument.
      if (p->value == FTFV_FREE) return count(3) && Number(a[1], &p->number1) && Number(a[2], &p->number2);
      return count(1);
    }
    case FTF_PAPERDIR:
    case FTF_UNIT:
    case FTF_DOUBLEFACED:
    case FTF_TOJI_POS: {
      if (!count(1)) return false;
      std::memcpy(p->text, a[0].c_str(), a[0].size() + 1);
      int low = code == FTF_PAPERDIR ? FTFV_PORTRAIT : code == FTF_UNIT ? FTFV_MM : FTFV_ON;
      int high = code == FTF_PAPERDIR ? FTFV_LANDSCAPE : code == FTF_UNIT ? FTFV_INCH : FTFV_OFF;
      // TOJI_POS accepts only LEFT or TOP, whatever low and high were computed above.
      if (code == FTF_TOJI_POS) return WordIn(a[0], FTFV_LEFT, FTFV_LEFT, &p->value) ||
                                       WordIn(a[0], FTFV_TOP, FTFV_TOP, &p->value);
      return WordIn(a[0], low, high, &p->value);
    }
    case FTF_FONTSIZE:
    case FTF_FONTSPACE:
    case FTF_LINESPACE:
    case FTF_TOJI:
      return count(1) && Number(a[0], &p->number);
    case FTF_TITLE:
    case FTF_OVERF:
    case FTF_HEADERLEFT:
    case FTF_HEADERMIDDLE:
    case FTF_HEADERRIGHT:
    case FTF_FOOTERLEFT:
    case FTF_FOOTERMIDDLE:
    case FTF_FOOTERRIGHT:
    case FTF_FONT:
    case FTF_BACKMOJI:
      // Text commands take one quoted argument, stored without its quotes.
      return count(1) && Quoted(a[0], p->text);
    case FTF_EXST:
    case FTF_MOVE:
      return count(2) && Number(a[0], &p->number1) && Number(a[1], &p->number2);
    case FTF_FONTCOLOR:
    case FTF_LINECOLOR:
      return count(3) && Rgb(a, 0, p->rgb);
    case FTF_HLINE:
    case FTF_VLINE: {
      // Three integers in the 16-bit range, then a width, a line type and a position.
      if (!count(6)) return false;
      for (size_t i = 0; i < 3; ++i) {
        long value = 0;
        if (!Integer(a[i], -32768, 32767, &value)) return false;
        p->line_ints[i] = static_cast<int16_t>(value);
      }
      double width = 0;
      if (!Number(a[3], &width) || !LineType(a[4], &p->line_type)) return false;
      p->width = static_cast<float>(width);
      // HLINE takes a vertical place and VLINE a horizontal one.
      if (code == FTF_HLINE) return Position(a[5], {FTFV_TOP, FTFV_MIDDLE, FTFV_BOTTOM}, &p->position);
      return Position(a[5], {FTFV_LEFT, FTFV_MIDDLE, FTFV_RIGHT}, &p->position);
    }
    case FTF_BMPF:
      return count(7) && Quoted(a[0], p->text) && Number(a[1], &p->number1) && Number(a[2], &p->number2) &&
             WordIn(a[3], FTFV_ON, FTFV_OFF, &p->value) && Rgb(a, 4, p->rgb);
    case FTF_ESCF:
      return count(3) && Quoted(a[0], p->text) && Number(a[1], &p->number1) && Number(a[2], &p->number2);
    // TOF accepts any arguments and ignores them.
    case FTF_TOF:
      return true;
    case FTF_WAKU: {
      double width = 0;
      if (!count(3) || !Number(a[0], &width) || !LineType(a[1], &p->line_type)) return false;
      p->width = static_cast<float>(width);
      return Position(a[2], {FTFV_MIDDLE, FTFV_OUTSIDE, FTFV_INSIDE}, &p->position);
    }
    default:
      return false;
  }
}

// The attribute lets the compiler check each format against its arguments.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first call only measures; the copied list is used for the second call because the first
  // call uses up args.
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // size + 1 counts the terminator, which vsnprintf puts in the byte that std::string keeps past
  // the text.
  std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

}  // namespace

int Ftf_CommandCode(const char* word) { return Lookup(kCommands, std::size(kCommands), word); }
int Ftf_ValueCode(const char* word) { return Lookup(kValues, std::size(kValues), word); }
const char* Ftf_CommandWord(int code) { return WordOf(kCommands, std::size(kCommands), code); }

int Ftf_ParseCommand(const char* command, FtfParam* out) {
  if (!command || !out) return 0;
  // Cleared first, so fields the command's form does not set read as 0.
  std::memset(out, 0, sizeof *out);
  std::string text = command;
  // A command is "#", the word, "{", the arguments and a final "}", as in #FONTSIZE{10.5}.
  if (text.size() < 2 || text.front() != '#' || text.back() != '}') return 0;
  std::string body = text.substr(1, text.size() - 2);
  size_t brace = FindByte(body, 0, '{');
  // A "{" must follow the word, and the word may be at most kFtfWordMax bytes.
  if (brace == std::string::npos || brace > static_cast<size_t>(kFtfWordMax)) return 0;
  std::string word = body.substr(0, brace);
  int code = Ftf_CommandCode(word.c_str());
  if (code == 0) {
    DbgPrt_Printf("コマンドが違います [%s]\n", command);
    return 0;
  }
  out->code = code;
  // A known command with bad arguments still returns its code, with the fields converted so far
  // left in out; only the trace marks the failure.
  if (!Convert(code, SplitArguments(body.substr(brace + 1)), out))
    DbgPrt_Printf("正しいパラメータがセットされていません...%s\n", word.c_str());
  return code;
}

void Ftf_GetParam(const FtfParam* parsed, int code, FtfParam* out) {
  if (!parsed || !out) return;
  *out = *parsed;
  out->code = code;
}

int Ftf_WriteCommand(std::string* out, const FtfParam* p) {
  if (!out || !p) return 0;
  const char* word = Ftf_CommandWord(p->code);
  out->clear();
  // An unknown code writes nothing and still answers 1.
  if (!word) return 1;
  switch (p->code) {
    case FTF_PAPERSIZE:
      *out = p->value == FTFV_FREE ? Format("#%s{%s,%lf,%lf}", word, p->text, p->number1, p->number2)
                                   : Format("#%s{%s}", word, p->text);
      break;
    case FTF_PAPERDIR:
    case FTF_UNIT:
    case FTF_DOUBLEFACED:
    case FTF_TOJI_POS:
      *out = Format("#%s{%s}", word, p->text);
      break;
    case FTF_FONTSIZE:
    case FTF_FONTSPACE:
    case FTF_LINESPACE:
      *out = Format("#%s{%f}", word, p->number);
      break;
    case FTF_TOJI:
      *out = Format("#%s{%lf}", word, p->number);
      break;
    case FTF_EXST:
      *out = Format("#%s{%f,%f}", word, p->number1, p->number2);
      break;
    case FTF_MOVE:
      *out = Format("#%s{%lf,%lf}", word, p->number1, p->number2);
      break;
    case FTF_FONTCOLOR:
    case FTF_LINECOLOR:
      *out = Format("#%s{%d,%d,%d}", word, p->rgb[0], p->rgb[1], p->rgb[2]);
      break;
    case FTF_HLINE:
    case FTF_VLINE:
      *out = Format("#%s{%d,%d,%d,%f,%s,%s}", word, p->line_ints[0], p->line_ints[1], p->line_ints[2],
                    static_cast<double>(p->width), LineTypeWord(p->line_type), PositionWord(p->position));
      break;
    case FTF_BMPF:
      *out = Format("#%s{\"%s\",%lf,%lf,%s,%d,%d,%d}", word, p->text, p->number1, p->number2,
                    p->value == FTFV_OFF ? "OFF" : "ON", p->rgb[0], p->rgb[1], p->rgb[2]);
      break;
    case FTF_ESCF:
      *out = Format("#%s{\"%s\",%lf,%lf}", word, p->text, p->number1, p->number2);
      break;
    // TOF leaves out empty.
    case FTF_TOF:
      break;
    case FTF_WAKU:
      *out = Format("#%s{%f,%s,%s}", word, static_cast<double>(p->width), LineTypeWord(p->line_type),
                    PositionWord(p->position));
      break;
    // The text is put back between quotes exactly as it stands.
    default:  // the text commands
      *out = Format("#%s{\"%s\"}", word, p->text);
      break;
  }
  return 1;
}
