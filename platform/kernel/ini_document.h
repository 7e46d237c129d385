// The line model behind ini files and the registry store (kernel-internal).
//
// A document is the file's bytes and a table of its lines. Reading works on
// views into the bytes; every edit splices bytes, so whatever an edit does
// not touch (comments, odd spacing, unknown lines, line ends, CP932 text)
// stays byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kernel_ini {

// Blanks that surround names and values. None of them can be a trail byte
// of a double-byte character, so trimming byte-wise from either end is safe.
std::string_view Trim(std::string_view text);

class Document {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  Document() = default;
  explicit Document(std::string bytes);

  const std::string& bytes() const { return bytes_; }
  size_t lineCount() const { return lines_.size(); }
  // A line without its line end.
  std::string_view line(size_t i) const {
    return std::string_view(bytes_).substr(lines_[i].start, lines_[i].length);
  }

  // "[name]" lines: true with the trimmed name. A missing "]" takes the rest
  // of the line; a "]" that is a trail byte does not close the name.
  bool sectionName(size_t i, std::string_view* name) const;
  // First header whose name equals without case, or npos.
  size_t findSection(std::string_view name) const;
  // Index of the next header after `header` (lineCount() when none).
  size_t sectionEnd(size_t header) const;
  // Where a new line of a section goes: after its last non-blank line, so
  // blank lines that part it from the next section stay where they are.
  size_t sectionInsertPoint(size_t header) const;

  // The file's own line end (its first one); CR LF for a file without one.
  std::string lineEnd() const;

  // Edits. Line indexes of later lines change; re-look them up afterwards.
  void replaceLine(size_t i, std::string_view content);  // keeps its line end
  void eraseLines(size_t from, size_t to);                // [from, to)
  // Inserts whole lines (each given without a line end) before line i
  // (i == lineCount(): at the end). A last line without a line end gets one
  // first, so the new lines stand on their own.
  void insertLines(size_t i, const std::vector<std::string>& lines);

 private:
  struct Line {
    size_t start;
    size_t length;      // without the line end
    size_t end_length;  // 0 (last line), 1 (LF) or 2 (CR LF)
  };
  void parse();

  std::string bytes_;
  std::vector<Line> lines_;
};

// An ini entry: "key = value". False for lines without "=", comment lines
// (";" first) and lines with an empty key. The value is trimmed and loses a
// pair of matching quotes.
bool IniEntry(std::string_view line, std::string_view* key, std::string_view* value);

}  // namespace kernel_ini
