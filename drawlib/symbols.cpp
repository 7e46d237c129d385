#include "drawlib/symbols.h"

#include <cmath>
#include <cstring>
#include <string>

#include "drawlib/whole_file.h"

namespace {

template <typename Record>
bool ReadRecords(const std::string& path, std::vector<Record>* out) {
  std::vector<unsigned char> bytes;
  if (!WholeFile_Read(path, &bytes)) return false;
  out->assign(bytes.size() / sizeof(Record), Record{});
  if (!out->empty()) std::memcpy(out->data(), bytes.data(), out->size() * sizeof(Record));
  return true;
}

void ResetPositions(SymbTable* t) {
  t->index_position = t->symbol_number = t->data_record = -1;
  t->last_index = t->first_positive = t->last_data = t->stop_record = -1;
}

}  // namespace

int Symb_Open(SymbTable* table, const char* path) {
  if (!table || !path) return -1;
  Symb_Close(table);
  std::string base = path;
  if (!ReadRecords(base + ".IDX", &table->index)) return -1;
  if (!ReadRecords(base + ".DAT", &table->data)) {
    table->index.clear();
    return -1;
  }
  table->open = 1;
  table->last_index = static_cast<int>(table->index.size()) - 1;
  table->last_data = static_cast<int>(table->data.size()) - 1;
  for (size_t i = 0; i < table->index.size(); ++i)
    if (table->index[i].number > 0) {
      table->first_positive = static_cast<int>(i);
      break;
    }
  return 0;
}

void Symb_Close(SymbTable* table) {
  if (!table) return;
  table->index.clear();
  table->data.clear();
  table->open = 0;
  ResetPositions(table);
}

int Symb_Find(SymbTable* table, int number, int, double* first, double* second) {
  if (first) *first = 0;
  if (second) *second = 0;
  if (!table || !table->open) return 0;
  table->stop_record = -1;
  int lo = table->first_positive, hi = table->last_index;
  if (lo < 0 || hi < lo) return 0;
  const auto& idx = table->index;
  if (number < idx[lo].number || number > idx[hi].number) return 0;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (idx[mid].number < number)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (idx[lo].number != number) return 0;
  int header = idx[lo].first_record;
  // A header outside the data file is no symbol at all.
  if (header < 0 || header > table->last_data) return 0;
  const SymbDataRecord& h = table->data[header];
  table->index_position = lo;
  table->symbol_number = number;
  table->data_record = header + 1;
  int count = h.header.count;
  int available = table->last_data - header;
  if (count < 0) count = 0;
  if (count > available) count = available;
  table->stop_record = header + 1 + count;
  if (first) *first = h.header.first;
  if (second) *second = h.header.second;
  return count;
}

int Symb_NextStroke(SymbTable* table, SymbStroke* out) {
  if (out) std::memset(out, 0, sizeof *out);
  if (!table || !table->open || table->data_record < 0 || table->data_record > table->last_data ||
      table->data_record >= table->stop_record)
    return 0;
  if (out) *out = table->data[table->data_record].body.stroke;
  ++table->data_record;
  return 1;
}

namespace {

struct MarkState {
  int kind = 0;
  int counter = 0;
  double x = 0, y = 0, h = 0, q = 0;
  double xm = 0, xp = 0, ym = 0, yp = 0;
};

MarkState& M() {
  static MarkState state;
  return state;
}

constexpr int kMarkStrokes[16][7] = {
    {0},
    {1, 1},
    {1, 2},
    {2, 1, 2},
    {2, 2, 4},
    {2, 2, 5},
    {3, 2, 4, 5},
    {3, 1, 2, 3},
    {4, 1, 6, 12, 7},
    {4, 1, 10, 8, 9},
    {5, 1, 10, 11, 12, 13},
    {6, 10, 11, 12, 13, 4, 5},
    {6, 10, 11, 12, 13, 14, 15},
    {5, 16, 17, 18, 19, 1},
    {6, 16, 17, 18, 19, 5, 4},
    {2, 4, 5},
};

MarkStroke Line(double x1, double y1, double x2, double y2) { return MarkStroke{2, x1, y1, x2, y2, 0, 0}; }

MarkStroke MakeStroke(const MarkState& m, int n) {
  switch (n) {
    case 1: return MarkStroke{1, m.x, m.y, 0, 0, 0, 0};
    case 2: return MarkStroke{4, m.x, m.y, m.h, 0, 0, 0};
    case 3: return MarkStroke{4, m.x, m.y, m.q, 0, 0, 0};
    case 4: return Line(m.xm, m.y, m.xp, m.y);
    case 5: return Line(m.x, m.yp, m.x, m.ym);
    case 6: return Line(m.x, m.yp, m.xm, m.ym);
    case 7: return Line(m.xp, m.ym, m.x, m.yp);
    case 8: return Line(m.xp, m.yp, m.x, m.ym);
    case 9: return Line(m.x, m.ym, m.xm, m.yp);
    case 10: return Line(m.xm, m.yp, m.xp, m.yp);
    case 11: return Line(m.xp, m.yp, m.xp, m.ym);
    case 12: return Line(m.xp, m.ym, m.xm, m.ym);
    case 13: return Line(m.xm, m.ym, m.xm, m.yp);
    case 14: return Line(m.xm, m.yp, m.xp, m.ym);
    case 15: return Line(m.xm, m.ym, m.xp, m.yp);
    case 16: return Line(m.x, m.yp, m.xm, m.y);
    case 17: return Line(m.xm, m.y, m.x, m.ym);
    case 18: return Line(m.x, m.ym, m.xp, m.y);
    default: return Line(m.xp, m.y, m.x, m.yp);
  }
}

}  // namespace

void Mark_Begin(int kind, double size, double x, double y) {
  MarkState m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  m.h = size / 2;
  m.xm = x - m.h;
  m.xp = x + m.h;
  m.ym = y - m.h;
  m.yp = y + m.h;
  if (kind == 7) m.q = size / 4;
  if (kind == 8 || kind == 9) {
    double half_base = size / std::sqrt(3.0);
    m.xm = x - half_base;
    m.xp = x + half_base;
    m.yp = kind == 8 ? y + 2 * size / 3 : y + size / 3;
    m.ym = kind == 8 ? y - size / 3 : y - 2 * size / 3;
  }
  M() = m;
}

int Mark_NextStroke(MarkStroke* out) {
  MarkState& m = M();
  if (out) std::memset(out, 0, sizeof *out);
  if (m.kind < 1 || m.kind > 15) return 0;
  const int* list = kMarkStrokes[m.kind];
  if (m.counter >= list[0]) return 0;
  MarkStroke s = MakeStroke(m, list[1 + m.counter]);
  ++m.counter;
  if (out) *out = s;
  return 1;
}
