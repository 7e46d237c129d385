// Writers of symbol tables (.IDX and .DAT), beside their reader.
#pragma once

#include <string>
#include <vector>

#include "drawlib/symbols.h"

struct SymbSource {
  int number;
  std::string name;  // header bytes 0..16 (cut to 16 and a zero)
  float first;       // SYMBSEAT: origin x; LSYMSEAT: repeat length
  float second;      // SYMBSEAT: origin y; LSYMSEAT: band width
  std::vector<SymbStroke> strokes;
};

// The records of a table; symbols are sorted by number. `leading` records
// (number 0 or below, pointing at record 0) come first in the index.
void SymbWrite_Records(const std::vector<SymbSource>& symbols, int leading, std::vector<SymbIndexRecord>* index,
                       std::vector<SymbDataRecord>* data);
// path without extension; false on a write failure.
bool SymbWrite_Files(const char* path, const std::vector<SymbIndexRecord>& index,
                     const std::vector<SymbDataRecord>& data);
bool SymbWrite_Table(const char* path, const std::vector<SymbSource>& symbols, int leading);
