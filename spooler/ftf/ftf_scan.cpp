/*
 * Reads FTF files line by line, keeping line ends, and finds each command's "#" and closing "}" in
 * a line. Double-byte characters are stepped over whole, so their trail bytes are never taken for
 * either mark.
 */
#include "spooler/ftf/ftf_scan.h"

#include "spooler/ftf/ftf_sjis.h"

bool Ftf_ReadLine(FILE* file, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line->empty();
}

bool Ftf_NextCommand(const std::string& line, size_t from, size_t* start, size_t* end) {
  size_t i = from;
  while (i < line.size()) {
    if (Ftf_IsDoubleByte(line, i)) {
      i += 2;
      continue;
    }
    if (line[i] != '#') {
      ++i;
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '#') {
      i += 2;
      continue;
    }
    // The first "}" ends the command, even one inside quotes. If there is none, no later "#" on
    // the line can find one either, so the search stops.
    for (size_t j = i + 1; j < line.size();) {
      if (Ftf_IsDoubleByte(line, j)) {
        j += 2;
      } else if (line[j] == '}') {
        *start = i;
        *end = j + 1;
        return true;
      } else {
        ++j;
      }
    }
    return false;
  }
  return false;
}
