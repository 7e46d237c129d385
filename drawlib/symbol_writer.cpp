/*
 * Turns symbol sources into the index and data records of a symbol table and writes them as a .IDX
 * and .DAT pair beside a base path. SymbWrite_Table builds the records with SymbWrite_Records,
 * then copies them byte for byte to disk with SymbWrite_Files.
 */
#include "drawlib/symbol_writer.h"

#include <algorithm>
#include <cstring>

#include "drawlib/whole_file.h"

// Example: leading 1 and symbols numbered 5 (two strokes) then 3 (one stroke) give index
// {0,0},{3,0},{5,2} and data header 3, stroke, header 5, stroke, stroke. The stable sort keeps
// symbols that share a number in input order.
void SymbWrite_Records(const std::vector<SymbSource>& symbols, int leading, std::vector<SymbIndexRecord>* index,
                       std::vector<SymbDataRecord>* data) {
  index->clear();
  data->clear();
  std::vector<const SymbSource*> sorted;
  for (const SymbSource& s : symbols) sorted.push_back(&s);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SymbSource* a, const SymbSource* b) { return a->number < b->number; });
  // Numbers 0, -1, -2 and so on all point at record 0. Symb_Find starts its search at the first
  // positive number, so it never finds these entries.
  for (int i = 0; i < leading; ++i) index->push_back({static_cast<int16_t>(-i), 0});
  for (const SymbSource* s : sorted) {
    index->push_back({static_cast<int16_t>(s->number), static_cast<int16_t>(data->size())});
    SymbDataRecord header;
    // Zeroing first leaves the last name byte 0 after strncpy, so names are cut to 16 characters
    // and written bytes carry no leftovers.
    std::memset(&header, 0, sizeof header);
    std::strncpy(header.header.name, s->name.c_str(), sizeof header.header.name - 1);
    header.header.first = s->first;
    header.header.second = s->second;
    header.header.count = static_cast<int16_t>(s->strokes.size());
    data->push_back(header);
    for (const SymbStroke& stroke : s->strokes) {
      SymbDataRecord r;
      std::memset(&r, 0, sizeof r);
      r.body.stroke = stroke;
      data->push_back(r);
    }
  }
}

bool SymbWrite_Files(const char* path, const std::vector<SymbIndexRecord>& index,
                     const std::vector<SymbDataRecord>& data) {
  std::string base = path ? path : "";
  std::vector<unsigned char> idx(index.size() * sizeof(SymbIndexRecord));
  if (!idx.empty()) std::memcpy(idx.data(), index.data(), idx.size());
  std::vector<unsigned char> dat(data.size() * sizeof(SymbDataRecord));
  if (!dat.empty()) std::memcpy(dat.data(), data.data(), dat.size());
  // The .DAT file is written only after the .IDX write succeeds.
  return WholeFile_Write(base + ".IDX", idx) && WholeFile_Write(base + ".DAT", dat);
}

bool SymbWrite_Table(const char* path, const std::vector<SymbSource>& symbols, int leading) {
  std::vector<SymbIndexRecord> index;
  std::vector<SymbDataRecord> data;
  SymbWrite_Records(symbols, leading, &index, &data);
  return SymbWrite_Files(path, index, data);
}
