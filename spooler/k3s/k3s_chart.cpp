// Chart data: escape-introduced records (0x1B and a letter; 0x1A ends the
// file) and, inside a block, records with a 4-byte head (u16 payload + 2,
// "C", a letter). Every length is checked against the kind it introduces
// before a byte of it is used.
#include "spooler/k3s/k3s_chart.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/crt.h"

namespace {

// The text table holds 128 entries of 152 bytes each: 24 value bytes, then up to 128 text bytes
// (24 + 128 = 152). Entry 0 is never filled, because text_count starts at 1.
constexpr int kTextEntries = 128;
constexpr int kTextEntrySize = 152;
constexpr int kTextValues = 24;  // six int32 before the text of an entry
// This is the longest text that is kept, both in a cell and in a text entry. A longer text is read
// in full and then dropped.
constexpr int kCellTextMax = 128;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEnd = 0x1A;

// Reads from either an open FILE or a memory span, and every record reader goes through it. Any
// failed read ends the whole chart, so a partly consumed fread never needs to be undone.
class Source {
 public:
  explicit Source(FILE* file) : file_(file) {}
  Source(const uint8_t* bytes, int64_t size) : bytes_(bytes), size_(size) {}
  bool Read(void* out, size_t count) {
    if (file_) return std::fread(out, 1, count, file_) == count;
    // pos_ only advances by counts that passed this check, so size_ - pos_ is never negative.
    // Example: size 10, pos 8, count 3 gives 3 > 2, so nothing is copied and the position stays.
    if (count > static_cast<uint64_t>(size_ - pos_)) return false;
    std::memcpy(out, bytes_ + pos_, count);
    pos_ += static_cast<int64_t>(count);
    return true;
  }
  // Skips in steps through a 256-byte stack buffer, so a u16 length of up to 65535 needs no
  // allocation. Example: 600 is read as 256, 256 and 88.
  bool Skip(size_t count) {
    uint8_t buffer[256];
    while (count > 0) {
      size_t step = count < sizeof buffer ? count : sizeof buffer;
      if (!Read(buffer, step)) return false;
      count -= step;
    }
    return true;
  }
  bool U8(uint8_t* out) { return Read(out, 1); }
  // Copies the two bytes as they lie. The test data writes lengths low byte first.
  bool U16(uint16_t* out) { return Read(out, 2); }

 private:
  FILE* file_ = nullptr;
  const uint8_t* bytes_ = nullptr;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

// A grid cell. used is set only by an 'S' or 'E' record, and number chooses whether text or value
// and digits hold the content.
struct Cell {
  bool used = false;
  bool number = false;
  uint8_t attribute = 0;
  std::string text;
  double value = 0;
  int8_t digits = 0;
};

// What one reading keeps; nothing of it outlives the call.
struct Chart {
  uint8_t header[92] = {};
  uint8_t page[14] = {};
  uint8_t geometry[22] = {};
  uint8_t record8[8] = {};
  std::vector<Cell> cells = std::vector<Cell>(kK3sChartRows * kK3sChartColumns);
  std::vector<uint8_t> texts = std::vector<uint8_t>(kTextEntries * kTextEntrySize, 0);
  // Index of the entry that "/" fills and "s" completes. It advances only when an "s" text lands
  // in an entry opened with first value byte 10.
  int text_count = 1;
  // Column widths by index, set by 'W' records and summed by AdjustGeometry.
  int16_t widths[kK3sChartColumns] = {};
  uint8_t lines[kK3sChartRows][kK3sChartColumns] = {};  // bit 0 row line, bit 1 column line
};

// kNext keeps reading. kEndOk stops with success, on the end byte or an unhandled escape letter.
// kFail stops with failure.
enum class Step { kNext, kEndOk, kFail };

// Uses memcpy so that record bytes at any alignment can be read.
int16_t I16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
// Keeps only the low 16 bits of v.
void PutI16(uint8_t* p, int v) {
  int16_t s = static_cast<int16_t>(v);
  std::memcpy(p, &s, 2);
}

// Returns false when the read fails or when the lead byte is neither 0x1B nor 0x1A. On 0x1A it
// sets end and returns true without reading or touching letter.
bool Escape(Source& in, uint8_t* letter, bool* end) {
  uint8_t lead = 0;
  if (!in.U8(&lead)) return false;
  *end = lead == kEnd;
  if (*end) return true;
  return lead == kEscape && in.U8(letter);
}

// "/": u16 24 then six int32 for the current text entry.
bool ReadTextValues(Source& in, Chart& c) {
  uint16_t length = 0;
  uint8_t values[kTextValues];
  // A length other than 24 fails the whole read; it is not skipped.
  if (!in.U16(&length) || length != kTextValues || !in.Read(values, sizeof values)) return false;
  // Once all 128 entries are used, the values are still read but dropped. Until an "s" advances
  // text_count, a later "/" overwrites the same entry.
  if (c.text_count < kTextEntries) std::memcpy(&c.texts[c.text_count * kTextEntrySize], values, sizeof values);
  return true;
}

// "s": u16 length, then the text; into the next text entry when there is
// room and the entry was opened for a text (first value byte 10).
bool ReadText(Source& in, Chart& c, std::string* into_cell) {
  uint16_t length = 0;
  if (!in.U16(&length)) return false;
  // The string is sized to the stated length (at most 65535) before the read. A source that runs
  // short fails here.
  std::string text(length, '\0');
  if (!in.Read(text.data(), length)) return false;
  if (into_cell) {
    *into_cell = length <= kCellTextMax ? text : std::string(kCellTextMax + 1, '\0');
    return true;
  }
  uint8_t* entry = c.text_count < kTextEntries ? &c.texts[c.text_count * kTextEntrySize] : nullptr;
  // 24 value bytes plus at most 128 text bytes fill the 152-byte entry exactly. Otherwise the text
  // is dropped and text_count stays.
  if (entry && entry[0] == 10 && length < kCellTextMax + 1) {
    std::memcpy(entry + kTextValues, text.data(), length);
    ++c.text_count;
  }
  return true;
}

// Returns nullptr outside the grid. Cells are stored row-major with 77 per row, so row 1, column 1
// is index 78.
Cell* CellAt(Chart& c, int row, int column) {
  if (row < 0 || row >= kK3sChartRows || column < 0 || column >= kK3sChartColumns) return nullptr;
  return &c.cells[row * kK3sChartColumns + column];
}

// The 'G' case rejects a zero at offset 14 before calling this, so the division here is by a
// nonzero value. Test trace (widths[0] 40, only byte 14 set to 8): offsets 0, 4, 2 and 6 become
// 40, -40, 8 and -8. sixth = -8 / 8 = -1 is stored at 10. limit = -5 stops the loop at once, so 0
// is stored at 8.
void AdjustGeometry(Chart& c) {
  uint8_t* g = c.geometry;
  int eighth = I16(g + 14);
  PutI16(g + 0, I16(g + 0) + 40);
  PutI16(g + 4, I16(g + 4) - 40);
  PutI16(g + 2, I16(g + 2) + eighth);
  PutI16(g + 6, I16(g + 6) - eighth);
  int sixth = I16(g + 6) / eighth;
  PutI16(g + 10, sixth > 76 ? 76 : sixth);
  int limit = I16(g + 4) / 8, start = 0, fifth = 0;
  // A column is counted before its width is added, so the column that crosses the limit counts
  // too. Example: limit 10, widths 8 and 8 count 2.
  for (int i = 0; i < kK3sChartColumns && start <= limit; ++i) {
    ++fifth;
    start += c.widths[i];
  }
  PutI16(g + 8, fifth > 64 ? 64 : fifth);
}

// One head-introduced record of a block. payload is its length from the head.
Step BlockRecord(Source& in, Chart& c, uint8_t letter, size_t payload, bool* need_block) {
  // The largest record kept whole is a line record: its 5-byte head and a
  // kind byte for each cell of the grid's longer side. Kinds beyond that
  // fall outside the grid and are read past.
  constexpr size_t kLineHead = 5;
  constexpr size_t kLineCellsKept = kK3sChartColumns > kK3sChartRows ? kK3sChartColumns : kK3sChartRows;
  uint8_t data[kLineHead + kLineCellsKept];
  static_assert(sizeof data >= 22, "the geometry record is the largest of fixed size");
  // The payload must match exactly and be read in full; any other length fails the file.
  auto exact = [&](size_t n) { return payload == n && in.Read(data, n); };
  switch (letter) {
    case 'A':
      if (!exact(8)) return Step::kFail;
      std::memcpy(c.record8, data, 8);
      return Step::kNext;
    case 'F':
      return payload == 0 ? Step::kNext : Step::kFail;
    case 'G':
      // After a geometry record, ReadBlock accepts only "B" as the next escape.
      if (!exact(22) || I16(data + 14) == 0) return Step::kFail;
      std::memcpy(c.geometry, data, 22);
      AdjustGeometry(c);
      *need_block = true;
      return Step::kNext;
    case 'W': {
      // Only the first four bytes are used. An index outside 0..76 is read and ignored.
      if (payload < 4 || payload > 6 || !in.Read(data, payload)) return Step::kFail;
      int index = I16(data);
      if (index >= 0 && index < kK3sChartColumns) c.widths[index] = I16(data + 2);
      return Step::kNext;
    }
    case 'S': {
      if (!exact(10)) return Step::kFail;
      uint8_t s = 0;
      bool end = false;
      std::string text;
      // The cell text must follow at once as an "s" escape. The end byte or any other letter
      // fails.
      if (!Escape(in, &s, &end) || end || s != 's' || !ReadText(in, c, &text)) return Step::kFail;
      // A text longer than a cell holds was read past and leaves no cell.
      Cell* cell = CellAt(c, I16(data), I16(data + 2));
      if (cell && text.size() <= kCellTextMax) {
        cell->used = true;
        cell->number = false;
        cell->attribute = data[4];
        cell->text = text;
      }
      return Step::kNext;
    }
    case 'E': {
      if (!exact(20)) return Step::kFail;
      Cell* cell = CellAt(c, I16(data), I16(data + 2));
      int8_t digits = static_cast<int8_t>(data[18]);
      // A negative digits byte leaves the cell unset. The value is the 8-byte double at offset 10
      // divided by 1000, so a stored 1500.0 becomes 1.5.
      if (cell && digits >= 0) {
        cell->used = true;
        cell->number = true;
        std::memcpy(&cell->value, data + 10, 8);
        cell->value /= 1000.0;
        cell->digits = digits;
      }
      return Step::kNext;
    }
    case 'L': {
      if (payload < kLineHead) return Step::kFail;
      const size_t kept = payload < sizeof data ? payload : sizeof data;
      // Example: 300 kinds make payload 305, so 82 bytes are kept, 223 are skipped and 77 kinds
      // are examined.
      if (!in.Read(data, kept) || !in.Skip(payload - kept)) return Step::kFail;
      bool column = I16(data) != 0;
      int index = I16(data + 2);
      int cells = static_cast<int>(kept - kLineHead);
      for (int i = 0; i < cells; ++i) {
        uint8_t kind = data[5 + i];
        // Kinds up to 7 mark nothing. A column line sets bit 1 down the rows at column index; a
        // row line sets bit 0 across the columns at row index.
        if (kind <= 7) continue;
        int row = column ? i : index, col = column ? index : i;
        if (row >= 0 && row < kK3sChartRows && col >= 0 && col < kK3sChartColumns)
          c.lines[row][col] |= column ? 2 : 1;
      }
      return Step::kNext;
    }
    default:
      // Any unknown head letter fails the file.
      return Step::kFail;
  }
}

// A block's records up to the next page ("P") or the end.
Step ReadBlock(Source& in, Chart& c) {
  bool need_block = false;
  for (;;) {
    uint8_t first[2];
    if (!in.Read(first, 1)) return Step::kFail;
    // An end byte between records finishes the chart with success.
    if (first[0] == kEnd) return Step::kEndOk;
    if (first[0] == kEscape) {
      uint8_t letter = 0;
      if (!in.U8(&letter)) return Step::kFail;
      // "B" may come at any point in a block and clears the wait that a geometry record set.
      if (letter == 'B') {
        need_block = false;
        continue;
      }
      if (need_block) return Step::kFail;
      if (letter == '/' && ReadTextValues(in, c)) continue;
      if (letter == 's' && ReadText(in, c, nullptr)) continue;
      if (letter == 'P') return Step::kNext;
      // "/" or "s" reaching here means its read failed. Any other letter ends the read with
      // success.
      return letter == '/' || letter == 's' ? Step::kFail : Step::kEndOk;
    }
    if (need_block) return Step::kFail;
    uint8_t rest[3];
    if (!in.Read(rest, 3) || rest[1] != 'C') return Step::kFail;
    // The head's first two bytes are the length, low byte first, and count the payload plus 2.
    // Example: payload 22 is written as 0x18 0x00.
    uint16_t length = static_cast<uint16_t>(first[0] | rest[0] << 8);
    // Lengths 0 and 1 are rejected so that length - 2 cannot wrap.
    if (length < 2) return Step::kFail;
    Step step = BlockRecord(in, c, rest[2], length - 2u, &need_block);
    if (step != Step::kNext) return step;
  }
}

int Read(Source& in, uint8_t* header, uint8_t* page, uint8_t* geometry, uint8_t* record8) {
  Chart c;
  c.text_count = 1;
  // Copies whatever the chart holds when reading stops, on success or failure, so every non-null
  // out buffer is written (zeros where not reached).
  auto finish = [&](bool ok) {
    if (header) std::memcpy(header, c.header, sizeof c.header);
    if (page) std::memcpy(page, c.page, sizeof c.page);
    if (geometry) std::memcpy(geometry, c.geometry, sizeof c.geometry);
    if (record8) std::memcpy(record8, c.record8, sizeof c.record8);
    return ok ? 1 : 0;
  };
  uint8_t letter = 0;
  bool end = false;
  for (;;) {
    // The prefix is any number of "d" and "m" records in any order. The first other letter leaves
    // the loop.
    if (!Escape(in, &letter, &end)) return finish(false);
    if (end) return finish(true);
    uint16_t length = 0;
    if (letter == 'd') {
      if (!in.U16(&length) || length != kK3sChartHeaderSize || !in.Read(c.header, sizeof c.header))
        return finish(false);
    } else if (letter == 'm') {
      if (!in.U16(&length) || length != 56 || !in.Skip(56)) return finish(false);
    } else {
      break;
    }
  }
  // A prefix that ends in a letter other than "P" still counts as read.
  if (letter != 'P') return finish(true);
  for (;;) {  // a page: its record, "/" and "s" until "B", then the block
    // The page record is 14 raw bytes with no length before it.
    if (!in.Read(c.page, sizeof c.page)) return finish(false);
    for (;;) {
      if (!Escape(in, &letter, &end)) return finish(false);
      if (end) return finish(true);
      if (letter == 'B') break;
      if (letter == '/' && ReadTextValues(in, c)) continue;
      if (letter == 's' && ReadText(in, c, nullptr)) continue;
      // Before "B", anything except "/" and "s" fails.
      return finish(false);
    }
    Step step = ReadBlock(in, c);
    // kNext means a "P" ended the block, so the loop reads the next page's record.
    if (step != Step::kNext) return finish(step == Step::kEndOk);
  }
}

}  // namespace

int K3s_ReadChart(const char* path, uint8_t* header, uint8_t* page, uint8_t* geometry, uint8_t* record8) {
  FILE* file = path ? crt_fopen(path, "rb") : nullptr;
  // A null path or a failed open prints the message and returns 0 with the out buffers untouched.
  if (!file) {
    std::printf("  Error! チャートデータ fopen() [%s]", path ? path : "");
    return 0;
  }
  Source in(file);
  int result = Read(in, header, page, geometry, record8);
  std::fclose(file);
  return result;
}

int K3s_ReadChartBytes(const uint8_t* bytes, int64_t size, uint8_t* header, uint8_t* page, uint8_t* geometry,
                       uint8_t* record8) {
  // A null span or negative size returns 0 before any out buffer is written.
  if (!bytes || size < 0) return 0;
  Source in(bytes, size);
  return Read(in, header, page, geometry, record8);
}
