// The page script reader of the printer output stage: the script's framing
// and sections, INITIALIZE and IMAGE sections turned into fixed records,
// primitive lines of PAINT and DRAFT handed over as text, all reported to
// one callback chosen per pass.
#pragma once

#include <cstddef>
#include <cstdint>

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
  int16_t clr2Method;
  uint8_t seeThroughRange;
  int32_t pageNo;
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
  kPmpPageSizeChange = 993,
  kPmpEnd = 999,
};

// (code, record, line, context) -> 1 go on, 0 stop. Record: PmpInitRecord
// for 100, PmpImageRecord for 300, int32_t[2] (width, height) or null for
// 991. Line: the raw line for 200 and 400. Both live only for the call.
typedef int (*PmpReadCallback)(int code, const void* record, const char* line, void* context);

// The keyword table: exact, case-sensitive; 0 for a key not in it.
int DrvPrn_KeyCode(const char* key);

// Reads the script. 0 when the path or callback is missing or the file does
// not open, else 1 after the whole read whatever the callbacks answered.
int DrvPrn_ReadScript(const char* path, PmpReadCallback callback, void* context);
