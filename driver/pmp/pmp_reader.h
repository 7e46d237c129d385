// The page script reader: the script read line by line against the format
// table (pmp_grammar.h), its INITIALIZE and IMAGE sections turned into
// fixed records, its primitive lines into their fields, all reported to one
// callback. The checker reads through the same code, so a script the
// checker refuses is never read into output, and one it accepts is read
// whole.
//
// Memory: one line of the script at a time (and a read buffer), whatever
// the script's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/pmp/pmp_grammar.h"
#include "platform/kernel/win_types.h"

#pragma pack(push, 1)
struct PmpInitRecord {
  int32_t vekId;
  int16_t copies;
  char title[81];
  int32_t paperX, paperY;  // mm
  int32_t freeSize;
  double scaleX, scaleY;
  int32_t doubleFace;
  int32_t bindPos;
  int32_t bindSize;
  int32_t bindSize2;       // always 0
  char propertyFile[260];
  uint8_t book;
  int32_t monochrome;
};
struct PmpImageColour {
  uint8_t blue, green, red, reserved;
};
struct PmpImageRecord {
  char fileName[260];
  PmpImageColour colour;
  int32_t offsetSX, offsetSY, offsetEX, offsetEY;
  int32_t clipSX, clipSY, clipEX, clipEY;
  int16_t kakudoId;
  int32_t clr2Flag;
  int16_t clr2Method;      // not written by the plot driver: 0
  uint8_t seeThroughRange;
  int32_t pageNo;          // PAGE_NO of a page job; 0 without it (the plot driver writes none)
};
#pragma pack(pop)
static_assert(offsetof(PmpInitRecord, title) == 6);
static_assert(offsetof(PmpInitRecord, paperX) == 87);
static_assert(offsetof(PmpInitRecord, scaleX) == 99);
static_assert(offsetof(PmpInitRecord, propertyFile) == 131);
static_assert(offsetof(PmpInitRecord, book) == 391);
static_assert(sizeof(PmpInitRecord) == 396);
static_assert(offsetof(PmpImageRecord, offsetSX) == 264);
static_assert(offsetof(PmpImageRecord, kakudoId) == 296);
static_assert(sizeof(PmpImageRecord) == 309);

// Codes the reader reports.
enum : int {
  kPmpStart = 1,
  kPmpInitialize = 100,
  kPmpPaint = 200,
  kPmpImage = 300,
  kPmpDraft = 400,
  kPmpPageChange = 991,
  kPmpOutput = 992,
  kPmpEnd = 999,
};

// (code, record, line, context) -> 1 go on, 0 stop. Record: PmpInitRecord
// for 100, PmpImageRecord for 300, PmpRecordFields for 200 and 400,
// int32_t[2] (width, height) or null for 991. Line: the raw line for 200
// and 400. Both live only for the call.
typedef int (*PmpReadCallback)(int code, const void* record, const char* line, void* context);

// The longest line the reader takes: far above any line the writer makes
// (a text record of a whole paragraph), low enough that a file of one
// endless line cannot take the memory.
inline constexpr size_t kPmpLineLimit = 1 << 20;

enum class PmpReadStatus {
  kRead,        // the whole script was read (or a callback stopped it)
  kUnreadable,  // the file does not open or a read failed: error
  kInvalid,     // problem: the line and what is wrong with it
};
// The most warnings an outcome keeps: a script of a million ignored lines
// is read in the memory of one line still.
inline constexpr size_t kPmpWarningsKept = 50;

struct PmpReadOutcome {
  PmpReadStatus status = PmpReadStatus::kRead;
  DWORD error = 0;
  PmpProblem problem;
  bool stopped = false;  // a callback answered 0 (and then had its 999)
  // What the read passed over or read otherwise than the plot driver writes
  // it (a line each, in order): the first kPmpWarningsKept, and how many
  // more there were.
  std::vector<PmpProblem> warnings;
  size_t warnings_more = 0;
};

// Reads the script file. Without a callback it only checks. Lines end in
// CR LF or LF, the last one also at the end of the file. Lines before DRVVKPRN_START and after DRVVKPRN_END, keys and
// record codes the printer output stage does not read, and lines outside
// their places are passed over with a warning; a problem is what cannot be
// printed as written (a damaged value, record or framing). A callback
// hears 999 once more after it answered 0, and the read ends there; on a
// problem the read ends at the line without a 999 (nothing read so far is
// to be put out). cancelled: a stopped job's script, which may end early.
PmpReadOutcome Pmp_ReadScript(const char* path, PmpReadCallback callback, void* context, bool cancelled = false);
// The same over a script in memory.
PmpReadOutcome Pmp_ReadBytes(std::string_view script, PmpReadCallback callback, void* context,
                             bool cancelled = false);
