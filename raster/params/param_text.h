// The two walkers of a parameter file's line list: one formats each line
// with its printf format, the other parses the same line back into the same
// fields. A line list is a function template that calls Line, Text, Path
// and Material in file order on either walker.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/params/stage_params.h"

namespace rastprm {

// The longest path a stage keeps (260-byte fields with their terminator).
constexpr size_t kMaxPath = 259;

class LineWriter {
 public:
  std::string text;
  std::string why;
  bool ok = true;

  template <class... Args>
  void Line(const char* format, const Args&... args) {
    char buffer[256];
    int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return Fail("a number line does not fit");
    text.append(buffer, static_cast<size_t>(n));
    text += '\n';
  }
  void Text(const std::string& value, const char* field) { Put(value, field, false); }
  void Path(const std::string& value, const char* field) { Put(value, field, true); }
  void Material(const RastPrmMaterial& m) {
    std::string line;
    if (!ok) return;
    if (!RastPrm_FormatMaterial(m, &line, &why)) {
      ok = false;
      return;
    }
    text += line;
    text += '\n';
  }
  void Fail(const std::string& what) {
    if (ok) why = what;
    ok = false;
  }

 private:
  void Put(const std::string& value, const char* field, bool path) {
    if (value.find_first_of("\r\n") != std::string::npos)
      return Fail(std::string(field) + " holds a line break");
    if (path && value.size() > kMaxPath) return Fail(std::string(field) + " is longer than 259 bytes");
    text += value;
    text += '\n';
  }
};

class LineReader {
 public:
  explicit LineReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::string why;
  bool ok = true;

  bool More() const { return next_ < lines_.size(); }

  template <class... Args>
  void Line(const char* /*format*/, Args&... args) {
    const std::string* line = Next("a number line");
    if (!line) return;
    const char* p = line->c_str();
    (Parse(&p, args) && ...);
    if (!ok) return;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) Fail("line " + std::to_string(next_) + " has more than its numbers: " + *line);
  }
  void Text(std::string& value, const char* field) { Get(value, field, false); }
  void Path(std::string& value, const char* field) { Get(value, field, true); }
  void Material(RastPrmMaterial& m) {
    const std::string* line = Next("the material line");
    if (line && !RastPrm_ParseMaterial(*line, &m, &why)) ok = false;
  }
  void Fail(const std::string& what) {
    if (ok) why = what;
    ok = false;
  }

 private:
  const std::string* Next(const char* what) {
    if (!ok) return nullptr;
    if (next_ >= lines_.size()) {
      Fail(std::string("line ") + std::to_string(next_ + 1) + " (" + what + ") is missing");
      return nullptr;
    }
    return &lines_[next_++];
  }
  void Get(std::string& value, const char* field, bool path) {
    const std::string* line = Next(field);
    if (!line) return;
    if (path && line->size() > kMaxPath) return Fail(std::string(field) + " is longer than 259 bytes");
    value = *line;
  }
  bool Parse(const char** p, long& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(*p, &end, 10);
    if (end == *p || errno == ERANGE) return Bad(*p);
    value = v;
    *p = end;
    return true;
  }
  bool Parse(const char** p, int& value) {
    long wide = 0;
    const char* start = *p;
    if (!Parse(p, wide)) return false;
    if (wide < -2147483647L - 1 || wide > 2147483647L) return Bad(start);
    value = static_cast<int>(wide);
    return true;
  }
  bool Parse(const char** p, double& value) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(*p, &end);
    if (end == *p || errno == ERANGE) return Bad(*p);
    value = v;
    *p = end;
    return true;
  }
  bool Bad(const char* at) {
    Fail("line " + std::to_string(next_) + " has no number at \"" + at + "\"");
    return false;
  }

  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Reads the file's lines (CR LF or LF, a last line without its end kept).
bool ReadLines(const char* path, std::vector<std::string>* lines, std::string* why);
// Writes the text in text mode, so each "\n" becomes CR LF.
bool WriteText(const char* path, const std::string& text, std::string* why);

}  // namespace rastprm
