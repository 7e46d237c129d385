// Symbol tables (SYMBSEAT, LSYMSEAT: .IDX and .DAT of the symbol folder) and
// the strokes of the 15 point marks.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kSymbIndexRecordBytes = 4;
constexpr int kSymbDataRecordBytes = 27;

#pragma pack(push, 1)
struct SymbIndexRecord {
  int16_t number;
  int16_t first_record;
};
struct SymbStroke {
  int16_t kind;  // 1 point, 2 line, 3 arc through three points, 4 circle
  float x1, y1, x2, y2, x3, y3;
};
struct SymbDataRecord {
  union {
    struct {
      char name[17];
      float first;
      float second;
      int16_t count;
    } header;
    struct {
      SymbStroke stroke;
      uint8_t unused;
    } body;
  };
};
struct MarkStroke {
  int16_t kind;  // 1 point, 2 line, 4 circle (centre x1, y1, radius x2)
  double x1, y1, x2, y2, x3, y3;
};
#pragma pack(pop)
static_assert(sizeof(SymbIndexRecord) == kSymbIndexRecordBytes);
static_assert(sizeof(SymbStroke) == 26);
static_assert(sizeof(SymbDataRecord) == kSymbDataRecordBytes);
static_assert(sizeof(MarkStroke) == 50);

// An open table; both files are read whole at open time.
struct SymbTable {
  std::vector<SymbIndexRecord> index;
  std::vector<SymbDataRecord> data;
  int open = 0;
  int index_position = -1;
  int symbol_number = -1;
  int data_record = -1;
  int last_index = -1;
  int first_positive = -1;
  int last_data = -1;
  int stop_record = -1;  // one past the current symbol's last stroke
};

// path without extension; 0 on success, nonzero when a file cannot be read.
int Symb_Open(SymbTable* table, const char* path);
void Symb_Close(SymbTable* table);
// The symbol's stroke count (0 when not held) and its two header values;
// leaves the table on the symbol's first stroke.
int Symb_Find(SymbTable* table, int number, int reserved, double* first, double* second);
// 1 and the current stroke (then advances), 0 past the symbol's strokes.
int Symb_NextStroke(SymbTable* table, SymbStroke* out);

void Mark_Begin(int kind, double size, double x, double y);
int Mark_NextStroke(MarkStroke* out);

// The geometry of the 15 point marks, shared with the special printing
// tool's coordinate plot so both draw the same marks from one table.
// r is half the size, r2 a quarter (kind 7's inner circle, 0 for the other
// kinds); kinds 8 and 9 are triangles of height `size` about their centroid.
struct MarkFrame {
  double x, y, r, r2;
  double left, right, top, bottom;
};
void Mark_MakeFrame(int kind, double size, double x, double y, MarkFrame* out);
// The number of strokes of a mark kind (0 outside 1..15) and the code
// (1..19) of its stroke at `index` in drawing order (0 past the last).
int Mark_StrokeCount(int kind);
int Mark_StrokeCode(int kind, int index);
// Stroke code 1..19 of a frame; any other code gives kind 0.
MarkStroke Mark_StrokeOf(const MarkFrame& frame, int code);
