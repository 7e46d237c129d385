/*
 * Loads a symbol table's .IDX and .DAT files whole and walks one symbol's strokes at a time. It
 * also generates point-mark strokes from a fixed table. Symb_Find positions a cursor and stop
 * record that Symb_NextStroke then consumes. Mark_Begin fills one static state that
 * Mark_NextStroke walks code by code.
 */
#include "drawlib/symbols.h"

#include <cmath>
#include <cstring>
#include <string>

#include "drawlib/whole_file.h"

namespace {

// Trailing bytes short of a whole record are dropped: a 10-byte .IDX gives two records.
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

// Closing first clears any earlier table. The first positive index entry is where Symb_Find's
// search starts, and that search assumes numbers ascend from there, as SymbWrite_Records lays them
// out.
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

// Both outputs are zeroed first, so every failed lookup reports 0 values; the third argument is
// unused.
int Symb_Find(SymbTable* table, int number, int, double* first, double* second) {
  if (first) *first = 0;
  if (second) *second = 0;
  if (!table || !table->open) return 0;
  // Resetting the stop record makes Symb_NextStroke return 0 after a failed lookup rather than
  // continue an earlier symbol.
  table->stop_record = -1;
  int lo = table->first_positive, hi = table->last_index;
  if (lo < 0 || hi < lo) return 0;
  const auto& idx = table->index;
  if (number < idx[lo].number || number > idx[hi].number) return 0;
  // Lower-bound search: with numbers 0,2,5,9 and 5 sought, lo 1 and hi 3 give mid 2 so hi becomes
  // 2, then mid 1 so lo becomes 2. Duplicates resolve to the first.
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
  // The stored count is clamped to the records after the header: header 10, last record 12 and
  // count 5 give count 2 and stop record 13.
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
  MarkFrame frame{};
};

// One state serves every caller, so starting a second mark restarts the stroke walk of the first.
MarkState& M() {
  static MarkState state;
  return state;
}

// Each row holds the stroke count, then the stroke codes in drawing order. Kind 4 is codes 2, 4,
// 5: a circle crossed by a horizontal and a vertical line.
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

}  // namespace

// Kinds 8 and 9 get an equilateral triangle of height size. Size 3 at (0,0) spans x ±1.73, with y
// from -1 to 2 for kind 8 and from -2 to 1 for kind 9.
void Mark_MakeFrame(int kind, double size, double x, double y, MarkFrame* out) {
  MarkFrame f{};
  f.x = x;
  f.y = y;
  f.r = size / 2;
  f.left = x - f.r;
  f.right = x + f.r;
  f.bottom = y - f.r;
  f.top = y + f.r;
  if (kind == 7) f.r2 = f.r / 2;
  if (kind == 8 || kind == 9) {
    double half_base = size / std::sqrt(3.0);
    f.left = x - half_base;
    f.right = x + half_base;
    f.top = kind == 8 ? y + 2 * size / 3 : y + size / 3;
    f.bottom = kind == 8 ? y - size / 3 : y - 2 * size / 3;
  }
  *out = f;
}

int Mark_StrokeCount(int kind) { return kind < 1 || kind > 15 ? 0 : kMarkStrokes[kind][0]; }

int Mark_StrokeCode(int kind, int index) {
  if (index < 0 || index >= Mark_StrokeCount(kind)) return 0;
  return kMarkStrokes[kind][1 + index];
}

MarkStroke Mark_StrokeOf(const MarkFrame& m, int code) {
  const double L = m.left, R = m.right, T = m.top, B = m.bottom, x = m.x, y = m.y;
  switch (code) {
    case 1: return MarkStroke{1, x, y, 0, 0, 0, 0};
    case 2: return MarkStroke{4, x, y, m.r, 0, 0, 0};
    case 3: return MarkStroke{4, x, y, m.r2, 0, 0, 0};
    case 4: return Line(L, y, R, y);
    case 5: return Line(x, T, x, B);
    case 6: return Line(x, T, L, B);
    case 7: return Line(R, B, x, T);
    case 8: return Line(R, T, x, B);
    case 9: return Line(x, B, L, T);
    case 10: return Line(L, T, R, T);
    case 11: return Line(R, T, R, B);
    case 12: return Line(R, B, L, B);
    case 13: return Line(L, B, L, T);
    case 14: return Line(L, T, R, B);
    case 15: return Line(L, B, R, T);
    case 16: return Line(x, T, L, y);
    case 17: return Line(L, y, x, B);
    case 18: return Line(x, B, R, y);
    case 19: return Line(R, y, x, T);
    default: return MarkStroke{};
  }
}

void Mark_Begin(int kind, double size, double x, double y) {
  MarkState m;
  m.kind = kind;
  Mark_MakeFrame(kind, size, x, y, &m.frame);
  M() = m;
}

// The counter advances only on a stroke, so calls past the end keep returning 0 until Mark_Begin.
int Mark_NextStroke(MarkStroke* out) {
  MarkState& m = M();
  if (out) std::memset(out, 0, sizeof *out);
  int code = Mark_StrokeCode(m.kind, m.counter);
  if (code == 0) return 0;
  ++m.counter;
  if (out) *out = Mark_StrokeOf(m.frame, code);
  return 1;
}
