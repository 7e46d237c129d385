// Bytes of calculation-sheet files for tests: a chart (table file) and a
// title file, as the calculation-sheet programs write them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/k3s/k3s_files.h"

namespace k3stest {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& b, std::initializer_list<int> bytes) {
  for (int x : bytes) b.push_back(static_cast<uint8_t>(x));
}
inline void AppendU16(Bytes& b, int v) { Append(b, {v & 0xFF, (v >> 8) & 0xFF}); }
inline void AppendZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }
inline void Head(Bytes& b, char letter, int payload) {
  AppendU16(b, payload + 2);
  Append(b, {'C', letter});
}

// A chart: header of the table kind, one page with a grid, a text cell of
// text_length bytes, a number cell and a column line record of line_cells
// kinds at column line_index.
inline Bytes Chart(int table_kind, size_t text_length = 10, int row = 1, int column = 1, int digits = 2,
                   size_t line_cells = 3, int line_index = 0x50) {
  Bytes b;
  Append(b, {0x1B, 'm'});
  AppendU16(b, 56);
  AppendZeros(b, 56);
  Append(b, {0x1B, 'd'});
  AppendU16(b, 92);
  Bytes header(92, 0);
  header[36] = static_cast<uint8_t>(table_kind);
  b.insert(b.end(), header.begin(), header.end());
  Append(b, {0x1B, 'P'});
  AppendZeros(b, 14);
  Append(b, {0x1B, '/'});
  AppendU16(b, 24);
  Append(b, {10});
  AppendZeros(b, 23);
  Append(b, {0x1B, 's'});
  AppendU16(b, 3);
  Append(b, {'a', 'b', 'c'});
  Append(b, {0x1B, 'B'});
  Head(b, 'W', 4);
  Append(b, {0, 0, 40, 0});
  Head(b, 'G', 22);
  Bytes geometry(22, 0);
  geometry[14] = 8;
  b.insert(b.end(), geometry.begin(), geometry.end());
  Append(b, {0x1B, 'B'});
  Head(b, 'S', 10);
  Append(b, {row & 0xFF, (row >> 8) & 0xFF, column & 0xFF, (column >> 8) & 0xFF, 1, 0, 0, 0, 0, 0});
  Append(b, {0x1B, 's'});
  AppendU16(b, static_cast<int>(text_length));
  AppendZeros(b, text_length);
  Head(b, 'E', 20);
  Append(b, {row & 0xFF, (row >> 8) & 0xFF, 2, 0});
  AppendZeros(b, 14);
  Append(b, {digits & 0xFF, 0});
  Head(b, 'L', static_cast<int>(5 + line_cells));
  Append(b, {1, 0, line_index & 0xFF, (line_index >> 8) & 0xFF, 9});  // by default index 80: outside the grid
  b.insert(b.end(), line_cells, 9);
  Append(b, {0x1A});
  return b;
}

// A title file naming its table sheet.
inline Bytes Title(const std::string& name, const char* signature = "S@*2") {
  Bytes b(kK3sTitleHeadSize + kK3sTitleRecSize, 0);
  std::memcpy(b.data(), signature, 4);
  std::memcpy(b.data() + 4, name.data(), name.size());
  return b;
}

// The long record of a sheet received as C:\spool\J.001 whose title,
// paper and table files are J.T0, J.0 and J.1 beside it; its name "CALC".
inline Bytes ReceivedLongRecord() {
  Bytes record(kK3sLongSize, 0);
  std::strcpy(K3s_RelatedPath(record.data(), 0), "C:\\spool\\J.T0");
  record[kK3sLongCount] = 1;
  std::strcpy(reinterpret_cast<char*>(&record[kK3sLongPaper]), "C:\\spool\\J.0");
  std::strcpy(reinterpret_cast<char*>(&record[kK3sLongTable]), "C:\\spool\\J.1");
  std::strcpy(reinterpret_cast<char*>(&record[kK3sLongName]), "CALC");
  return record;
}

}  // namespace k3stest
