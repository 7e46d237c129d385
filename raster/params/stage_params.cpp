/*
 * Reads and writes the raster stages' parameter files, and formats and parses the comma-separated
 * material line. Each file's layout is a single line-list template, called with a LineWriter on a
 * const struct or with a LineReader on a mutable one, so reading follows exactly the order of
 * writing. WriteWith and ReadWith wrap the file I/O and copy the failure text into why, or into a
 * local string when why is null. The Dib2Cmyk file spreads the material fields over separate lines
 * and needs the word-aware walkers for its "%ld %s" line. RastPrm_RtlPosition computes the start
 * of a placed bitmap for rotation codes 1 to 4.
 */
#include "raster/params/stage_params.h"

#include <cmath>
#include <type_traits>

#include "raster/params/param_text.h"

using rastprm::LineReader;
using rastprm::LineWriter;

namespace {

// Each list names the file's lines in order, with the formats the files are
// written in; S is the struct, const for the writer.

template <class W, class S>
void DrawRastLines(W& w, S& s) {
  w.Path(s.drawingPath, "the drawing path");
  w.Path(s.sheetPath, "the print sheet path");
  w.Path(s.penPropertyPath, "the pen property path");
  w.Path(s.targetPath, "the target bitmap path");
  w.Line("%ld", s.deviceByte);
  w.Line("%12.10f %12.10f", s.offsetX, s.offsetY);
  w.Line("%ld %ld %ld %ld", s.imageX, s.imageY, s.imageWidth, s.imageHeight);
  w.Line("%ld", s.machineId);
  w.Path(s.primitivePath, "the primitive text path");
  w.Line("%ld", s.plain);
}

template <class W, class S>
void PasteImgLines(W& w, S& s) {
  w.Path(s.targetPath, "the target bitmap path");
  w.Line("%ld %ld", s.positionX, s.positionY);
  w.Path(s.imagePath, "the image path");
  w.Line("%ld %ld", s.clipStartX, s.clipStartY);
  w.Line("%ld %ld", s.clipEndX, s.clipEndY);
  // The reader ignores the format and parses with strtod, so the ten decimals written here come
  // back as written.
  w.Line("%.10lf %.10lf", s.scaleX, s.scaleY);
  w.Line("%d %d %d", s.inkRed, s.inkGreen, s.inkBlue);
  w.Line("%ld", s.metafile);
  w.Line("%d %d %d", s.transparentRed, s.transparentGreen, s.transparentBlue);
  w.Line("%ld", s.machineId);
  w.Line("%lf", s.gamma);
  w.Line("%d %d %d %d", s.hue, s.saturation, s.brightness, s.channels);
  // The material line comes last and goes through RastPrm_FormatMaterial and RastPrm_ParseMaterial
  // rather than a printf format.
  w.Material(s.material);
}

template <class W, class S>
void FontDibLines(W& w, S& s) {
  w.Path(s.targetPath, "the target bitmap path");
  w.Line("%ld %ld", s.originX, s.originY);
  w.Material(s.material);
}

template <class W, class S>
void Dib2RtlLines(W& w, S& s) {
  // Lines 6 and 7 carry nothing the suite sets.
  std::conditional_t<std::is_const_v<S>, const int, int> zero3[3] = {0, 0, 0};
  std::conditional_t<std::is_const_v<S>, const long, long> zero = 0;
  w.Path(s.targetPath, "the target bitmap path");
  w.Path(s.rtlPath, "the RTL path");
  w.Line("%ld %ld", s.positionX, s.positionY);
  w.Line("%ld", s.rotation);
  w.Line("%lf %lf", s.scaleX, s.scaleY);
  w.Line("%d %d %d", zero3[0], zero3[1], zero3[2]);
  w.Line("%ld", zero);
  w.Line("%ld", s.machineId);
  w.Line("%ld", s.colourMode);
  w.Material(s.material);
  // Five numbers on one line: the area flag, then left, bottom, right and top.
  w.Line("%ld %ld %ld %ld %ld", s.areaFlag, s.areaLeft, s.areaBottom, s.areaRight, s.areaTop);
  w.Line("%ld", s.cmyk);
  w.Line("%ld %ld", s.firstPass, s.lastPass);
}

template <class W, class S>
void Dib2CmykLines(W& w, S& s) {
  std::conditional_t<std::is_const_v<S>, const long, long> one = 1;
  // m is const when s is const, so the same list serves both walkers.
  auto& m = s.material;
  w.Path(s.sourcePath, "the source bitmap path");
  w.Line("%ld %ld", s.startX, s.startY);
  w.Line("%ld %ld", s.endX, s.endY);
  w.Path(s.outputPath, "the converted bitmap path");
  w.Line("%ld", s.outputResolution);
  // Always written as 1; on reading, the value must be a number but is then dropped.
  w.Line("%ld", one);
  w.Text(m.name, "the material name");
  // A long and a std::string here select the WordWriter and WordReader overloads; the plain
  // walkers have no overload for this pair.
  w.Line("%ld %s", m.numbered, m.scanProfile);
  w.Line("%ld", m.flag1601);
  w.Line("%ld", m.code1602);
  w.Line("%ld", m.code1603);
  w.Path(m.materialIni, "the Material.ini copy");
  w.Line("%ld", m.last);
}

// "%ld %s" needs the text as a C string for the writer and a word for the
// reader.
struct WordWriter : LineWriter {
  using LineWriter::Line;
  // The reader takes a single blank-free word after the number, so an empty word or one holding a
  // blank or line break could not come back and is refused.
  void Line(const char* format, const long& number, const std::string& word) {
    if (word.empty() || word.find_first_of(" \t\r\n") != std::string::npos)
      return Fail("the scanner profile \"" + word + "\" is not one word");
    LineWriter::Line(format, number, word.c_str());
  }
};

struct WordReader : LineReader {
  using LineReader::LineReader;
  using LineReader::Line;
  // Reads the whole line as text, then splits it. Example: "0 DUMMY" gives 0 and "DUMMY"; "0DUMMY"
  // fails because from == at; "0 DUMMY x" and "0 DUMMY " fail on the blank after the word.
  void Line(const char* /*format*/, long& number, std::string& word) {
    std::string line;
    Text(line, "the material flag and scanner profile");
    if (!ok) return;
    char* end = nullptr;
    number = std::strtol(line.c_str(), &end, 10);
    size_t at = static_cast<size_t>(end - line.c_str());
    size_t from = line.find_first_not_of(" \t", at);
    if (end == line.c_str() || from == at || from == std::string::npos ||
        line.find_first_of(" \t", from) != std::string::npos)
      return Fail("line 8 is not a number and a word: " + line);
    word = line.substr(from);
  }
};

// The whole text is built before the file is opened, so a field that fails to format leaves no
// file written.
template <class Writer = LineWriter, class S, class Lines>
bool WriteWith(const char* path, const S& s, Lines lines, std::string* why) {
  Writer w;
  lines(w, s);
  std::string local;
  std::string* out = why ? why : &local;
  if (!w.ok) {
    *out = w.why;
    return false;
  }
  return rastprm::WriteText(path, w.text, out);
}

// Parses into a fresh, value-initialised S and assigns *s only on success, so a failed read leaves
// the caller's struct unchanged. Lines past the list's end are ignored.
template <class Reader = LineReader, class S, class Lines>
bool ReadWith(const char* path, S* s, Lines lines, std::string* why) {
  std::string local;
  std::string* out = why ? why : &local;
  std::vector<std::string> text;
  if (!rastprm::ReadLines(path, &text, out)) return false;
  Reader r(std::move(text));
  S value{};
  lines(r, value);
  if (!r.ok) {
    *out = std::string(path) + ": " + r.why;
    return false;
  }
  *s = std::move(value);
  return true;
}

// Wraps a line-list template in a generic lambda, so one name serves both the const writer call
// and the mutable reader call.
#define VEK_LINES(list) [](auto& w, auto& s) { list(w, s); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed; CR was already removed when the lines were read.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// The whole text must be a number: empty text, trailing characters or overflow return false and
// leave *out unchanged.
bool ParseLong(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end || errno == ERANGE) return false;
  *out = v;
  return true;
}

}  // namespace

// Nine fields joined by ", ": numbers in fields 1, 3, 5, 6, 7 and 9, text in 2, 4 and 8. The
// parser splits on commas, so text holding a comma or a line break is refused here rather than
// read back wrong.
bool RastPrm_FormatMaterial(const RastPrmMaterial& m, std::string* line, std::string* why) {
  const struct {
    const std::string* value;
    const char* name;
  } texts[] = {{&m.name, "field 2 (material name)"},
               {&m.scanProfile, "field 4 (scanner profile)"},
               {&m.materialIni, "field 8 (Material.ini copy)"}};
  for (const auto& t : texts) {
    const char* bad = t.value->find(',') != std::string::npos                   ? "a comma"
                      : t.value->find_first_of("\r\n") != std::string::npos ? "a line break"
                                                                             : nullptr;
    if (bad) {
      if (why) *why = std::string("material line ") + t.name + " holds " + bad + ": " + *t.value;
      return false;
    }
  }
  char numbers[5][24];
  const long values[] = {m.lead, m.numbered, m.flag1601, m.code1602, m.code1603};
  // 24 bytes holds any 64-bit long in decimal, with its sign and terminator.
  for (int i = 0; i < 5; ++i) std::snprintf(numbers[i], sizeof numbers[i], "%ld", values[i]);
  char last[24];
  std::snprintf(last, sizeof last, "%ld", m.last);
  *line = std::string(numbers[0]) + ", " + m.name + ", " + numbers[1] + ", " + m.scanProfile + ", " +
          numbers[2] + ", " + numbers[3] + ", " + numbers[4] + ", " + m.materialIni + ", " + last;
  // This is the same 1000-byte limit that RastPrm_ParseMaterial enforces, so any line written here
  // can be parsed.
  if (line->size() > 1000) {
    if (why) *why = "the material line is longer than 1000 bytes";
    return false;
  }
  return true;
}

bool RastPrm_ParseMaterial(const std::string& line, RastPrmMaterial* out, std::string* why) {
  auto fail = [&](const std::string& what) {
    if (why) *why = "material line: " + what;
    return false;
  };
  if (line.size() > 1000) return fail("longer than 1000 bytes");
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    // Each field is trimmed of blanks, which removes the spaces after the commas; a trailing comma
    // adds an empty tenth field.
    fields.push_back(Trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Example: "1, 8651-400-3, 0, DUMMY, 1, 2, 3, x.MI2, 0" splits into exactly nine fields.
  if (fields.size() != 9) return fail(std::to_string(fields.size()) + " fields, not nine: " + line);
  RastPrmMaterial m;
  long* numbers[] = {&m.lead, &m.numbered, &m.flag1601, &m.code1602, &m.code1603, &m.last};
  // These are the zero-based indexes of the numeric fields; the error message reports them
  // one-based.
  const int numberFields[] = {0, 2, 4, 5, 6, 8};
  for (int i = 0; i < 6; ++i)
    if (!ParseLong(fields[numberFields[i]], numbers[i]))
      return fail("field " + std::to_string(numberFields[i] + 1) + " is not a number: " + fields[numberFields[i]]);
  m.name = fields[1];
  m.scanProfile = fields[3];
  m.materialIni = fields[7];
  // This is the same 259-byte limit that the line walkers apply to paths.
  if (m.materialIni.size() > rastprm::kMaxPath) return fail("field 8 is longer than 259 bytes");
  *out = std::move(m);
  return true;
}

bool RastPrm_WriteControl(const char* path, const RastPrmControl& in, std::string* why) {
  return WriteWith(path, in, [](auto& w, auto& s) {
    w.Path(s.recordPath, "the record file path");
    w.Path(s.sheetPath, "the print sheet path");
    w.Line("%ld", s.pass);
    w.Line("%ld", s.thread);
  }, why);
}

bool RastPrm_ReadControl(const char* path, RastPrmControl* out, std::string* why) {
  // Lines 3 and 4 may be missing or not numbers: their defaults stay.
  return ReadWith(path, out, [](LineReader& r, RastPrmControl& s) {
    r.Path(s.recordPath, "the record file path");
    r.Path(s.sheetPath, "the print sheet path");
    // ParseLong leaves these defaults in place when a line is absent or is not a number.
    s.pass = 999999;
    s.thread = 1;
    for (long* value : {&s.pass, &s.thread}) {
      // Checking More() stops before Next would report a missing line, so a missing pass or thread
      // is not an error.
      if (!r.ok || !r.More()) break;
      std::string line;
      r.Text(line, "a number");
      ParseLong(Trim(line), value);
    }
    // A zero or negative thread becomes 1.
    if (s.thread <= 0) s.thread = 1;
  }, why);
}

bool RastPrm_WriteDrawRast(const char* path, const RastPrmDrawRast& in, std::string* why) {
  return WriteWith(path, in, VEK_LINES(DrawRastLines), why);
}
bool RastPrm_WritePasteImg(const char* path, const RastPrmPasteImg& in, std::string* why) {
  return WriteWith(path, in, VEK_LINES(PasteImgLines), why);
}
bool RastPrm_ReadPasteImg(const char* path, RastPrmPasteImg* out, std::string* why) {
  return ReadWith(path, out, VEK_LINES(PasteImgLines), why);
}
bool RastPrm_WriteFontDib(const char* path, const RastPrmFontDib& in, std::string* why) {
  return WriteWith(path, in, VEK_LINES(FontDibLines), why);
}
bool RastPrm_ReadFontDib(const char* path, RastPrmFontDib* out, std::string* why) {
  return ReadWith(path, out, VEK_LINES(FontDibLines), why);
}
bool RastPrm_WriteDib2Rtl(const char* path, const RastPrmDib2Rtl& in, std::string* why) {
  // Only codes 1 to 4 are written, the same codes RastPrm_RtlPosition handles.
  if (in.rotation < 1 || in.rotation > 4) {
    if (why) *why = "rotation code " + std::to_string(in.rotation) + " is not 1 to 4";
    return false;
  }
  return WriteWith(path, in, VEK_LINES(Dib2RtlLines), why);
}
bool RastPrm_ReadDib2Rtl(const char* path, RastPrmDib2Rtl* out, std::string* why) {
  return ReadWith(path, out, VEK_LINES(Dib2RtlLines), why);
}
bool RastPrm_WriteDib2Cmyk(const char* path, const RastPrmDib2Cmyk& in, std::string* why) {
  return WriteWith<WordWriter>(path, in, VEK_LINES(Dib2CmykLines), why);
}
bool RastPrm_ReadDib2Cmyk(const char* path, RastPrmDib2Cmyk* out, std::string* why) {
  return ReadWith<WordReader>(path, out, VEK_LINES(Dib2CmykLines), why);
}

// g and h are resolution × place × 0.001, rounded by trunc(x + 0.5). Example: resolution 11811 and
// place 10 give trunc(118.61) = 118. Code 1 keeps the axes, codes 2 and 4 swap them, and codes 2,
// 3 and 4 measure one or both sides back from g or h across the scaled size. Any other code
// returns false and leaves *x and *y unset.
bool RastPrm_RtlPosition(long rotation, const RastPrmRtlPlacement& p, long* x, long* y) {
  const double g = std::trunc(p.resolutionX * p.placeX * 0.001 + 0.5);
  const double h = std::trunc(p.resolutionY * p.placeY * 0.001 + 0.5);
  const double ox = p.originX, oy = p.originY, W = p.width, H = p.height;
  const double sx = p.scaleX, sy = p.scaleY;
  double px, py;
  switch (rotation) {
    case 1: px = std::trunc(sx * ox + g); py = sy * oy + h; break;
    case 2: px = std::trunc(g - sy * (oy + H)); py = sx * ox + h; break;
    case 3: px = std::trunc(g - sx * (ox + W)); py = h - sy * (oy + H); break;
    case 4: px = std::trunc(sy * oy + g); py = h - sx * (ox + W); break;
    default: return false;
  }
  *x = static_cast<long>(std::trunc(sx * p.marginX + px));
  *y = static_cast<long>(std::trunc(p.marginY * sy + std::trunc(py)));
  return true;
}
