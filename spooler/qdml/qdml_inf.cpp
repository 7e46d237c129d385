/*
 * Parses a converter's page information file into a QdmlInfRecord, line by line. Each line splits
 * at its first run of blanks into key and value. Known keys set their fields, and the last
 * occurrence of a key wins. The record starts zeroed with level 99 and is written out before the
 * file is opened, so even a failed open leaves that record.
 */
#include "spooler/qdml/qdml_inf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/crt.h"

namespace {

// One line of any length without its line end.
bool ReadLine(FILE* file, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // A last line without a newline still counts; false only once nothing more was read.
  return c != EOF || !line->empty();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Leading digits only: "12mm" gives 12, and a non-number gives 0.
int32_t Number(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }

}  // namespace

int QdmlInf_Read(const char* path, QdmlInfRecord* out) {
  QdmlInfRecord record{};
  record.level = 99;
  if (out) *out = record;
  FILE* file = path ? crt_fopen(path, "r") : nullptr;
  if (!file) return 0;
  std::string line;
  while (ReadLine(file, &line)) {
    size_t key_end = 0;
    while (key_end < line.size() && !IsBlank(line[key_end])) ++key_end;
    const std::string key = line.substr(0, key_end);
    size_t value_at = key_end;
    while (value_at < line.size() && IsBlank(line[value_at])) ++value_at;
    const char* value = line.c_str() + value_at;
    if (key == "SIZE_ID") {
      // Only the first character of the value counts.
      record.series = *value == 'A' ? kQdmlSeriesA : *value == 'B' ? kQdmlSeriesB : *value == 'F' ? kQdmlSeriesFree : 0;
    } else if (key == "SIZE_NO") {
      record.size_no = Number(value);
    } else if (key == "DIR") {
      const int32_t dir = Number(value);
      // Any direction other than 1 or 2 becomes 0.
      record.dir = dir == 1 || dir == 2 ? dir : 0;
    } else if (key == "FREE_X") {
      record.free_x = Number(value);
    } else if (key == "FREE_Y") {
      record.free_y = Number(value);
    } else if (key == "LEVEL") {
      const int32_t level = Number(value);
      record.level = level == 0 ? 99 : level;
    } else if (key == "FileType") {
      record.file_type = Number(value);
    }
  }
  std::fclose(file);
  // The free sides decide the direction, compared as unsigned: 297 x 210 gives 2, and equal sides
  // give 1.
  if (record.series == kQdmlSeriesFree)
    record.dir = static_cast<uint32_t>(record.free_x) > static_cast<uint32_t>(record.free_y) ? 2 : 1;
  if (out) *out = record;
  return 1;
}
