// The drawing file format, byte by byte (README.md beside this file tells the
// whole story). All records are packed little-endian and written as they
// stand. A file is a whole number of 2048-byte blocks, at least 20 blocks:
//   block 0      the header block (fixed offsets below, 2048 bytes)
//   block 1      the directory: magic, counts and the section table
//   blocks 2..   sections, each starting on a block boundary, then padding
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kDrawDbBlock = 2048;
constexpr uint32_t kDrawDbMinSize = 40960;
constexpr int16_t kDrawDbLevelMin = 250;
constexpr int16_t kDrawDbLevelMax = 260;
constexpr int16_t kDrawDbLevelNew = 255;
constexpr uint32_t kDrawDbMaxRecord = 65535;
constexpr int kDrawDbKindMax = 20;

// Header block offsets (block 0). Each is what a caller reads or writes there.
namespace drawdb_hdr {
constexpr int kLevel = 0;             // i16 250..260
constexpr int kWord4 = 4;             // i16
constexpr int kWord8 = 8;             // i16
constexpr int kKindName = 54;         // 16 bytes: drawing kind name
constexpr int kRectB = 82;            // 4 doubles x1, y1, x2, y2 at 82/90/98/106: rectangle B (the
                                      // paper), where readers of the raw block take the extents
constexpr int kRectA = 114;           // 4 doubles x1, y1, x2, y2 at 114/122/130/138 (the frame)
constexpr int kExtendLevel = 386;     // length byte + up to 7 characters ("STEP")
constexpr int kCurrentCoord = 512;    // i16 current coordinate system
constexpr int kCoord514 = 514;        // i16
constexpr int kWord544 = 544;         // i16
constexpr int kArrowAngle = 896;      // double
constexpr int kLayerWords = 1024;     // sixteen i16 1024..1054
constexpr int kWord1040 = 1040;       // i16
constexpr int kWords1088 = 1088;      // nine i16 1088..1104
constexpr int kWord1104 = 1104;       // i16
constexpr int kStepTableFirst = 1580; // OGET_MODE_INF 1580..1739 reads the STEP table
constexpr int kStepTableLast = 1739;
constexpr int kBackgroundFlag = 1620; // u8
constexpr int kBackgroundPath = 1621; // 257 bytes, zero-terminated
constexpr int kBackgroundX = 1878;    // i32
constexpr int kBackgroundY = 1882;    // i32
constexpr int kBackgroundBytes = 1886;// four bytes
constexpr int kPasteCount = 1890;     // i16
}  // namespace drawdb_hdr

// Section ids of the directory's section table.
enum DrawDbSectionId : uint32_t {
  kSecHeadItems = 1,   // one DrawDbHeadItems
  kSecHeadLines = 2,   // DrawDbHeadLine items
  kSecCoords = 3,      // DrawDbCoord items
  kSecLayers = 4,      // DrawDbLayer items
  kSecAttrs = 5,       // DrawDbAttr items
  kSecPens = 6,        // DrawDbPen items
  kSecPaintPens = 7,   // DrawDbPen items
  kSecFaces = 8,       // DrawDbFace items
  kSecHoles = 9,       // DrawDbHoleSeg items
  kSecExtValues = 10,  // DrawDbExtValue items
  kSecDashes = 11,     // DrawDbDash items
  kSecPrintConds = 12, // DrawDbPrintCond items
  kSecStepTable = 13,  // twenty doubles (count 20)
  kSecIndex = 14,      // DrawDbIndexEntry items, one per element number
  kSecRecords = 15,    // the element records, back to back (count = bytes)
  kSecIdMax = 15,
};

#pragma pack(push, 1)

struct DrawDbSection {
  uint32_t id;      // DrawDbSectionId
  uint32_t offset;  // file offset, a multiple of 2048, at least 4096
  uint32_t length;  // bytes used
  uint32_t count;   // items (length = count * item size; records: bytes)
};
static_assert(sizeof(DrawDbSection) == 16);

constexpr char kDrawDbMagic[8] = {'V', 'E', 'K', 'D', 'R', 'W', '0', '1'};
constexpr int kDrawDbMaxSections = 120;

struct DrawDbDirectory {
  char magic[8];              // 0: "VEKDRW01"
  uint32_t file_size;         // 8: the file's size in bytes
  uint32_t element_count;     // 12: N, element numbers 1..N (deleted ones included)
  uint16_t next_attr;         // 16: the next attribute number 1..32768 (32768: used up)
  uint16_t section_count;     // 18
  uint8_t reserved[12];       // 20
  DrawDbSection sections[kDrawDbMaxSections];  // 32
  uint8_t pad[kDrawDbBlock - 32 - 16 * kDrawDbMaxSections];
};
static_assert(sizeof(DrawDbDirectory) == kDrawDbBlock);

struct DrawDbHeadItems {
  uint8_t item_a_len;         // 0: length-prefixed, at most 16
  char item_a[16];            // 1
  int16_t item_a_word;        // 17
  uint8_t item_b_len;         // 19
  char item_b[16];            // 20
  int16_t item_b_word;        // 36
  uint8_t item_c_len;         // 38
  char item_c[16];            // 39
  uint8_t item_d_len;         // 55
  char item_d[255];           // 56
  double rect_b[4];           // 311: x1, y1, x2, y2 (OGET_PSIZE); the header block's 82..113 mirror it
  int32_t head_info[2];       // 343: the two words of requests 1427 / 1428 (text mode second)
  uint8_t reserved[29];       // 351
};
static_assert(sizeof(DrawDbHeadItems) == 380);
static_assert(offsetof(DrawDbHeadItems, rect_b) == 311);

struct DrawDbHeadLine {
  int16_t number;             // 0
  uint8_t len;                // 2
  char text[255];             // 3
};
static_assert(sizeof(DrawDbHeadLine) == 258);

struct DrawDbCoord {
  int16_t number;             // 0
  uint8_t name_len;           // 2: at most 16
  char name[16];              // 3
  int16_t a;                  // 19
  int16_t b;                  // 21
  double values[9];           // 23
};
static_assert(sizeof(DrawDbCoord) == 95);

// A layer number's state: defined, or undefined after it was defined.
constexpr uint8_t kLayerDefined = 1;
constexpr uint8_t kLayerUndefined = 2;

struct DrawDbLayer {
  int16_t number;             // 0: 0..32767
  uint8_t state;              // 2: kLayerDefined / kLayerUndefined
  uint8_t name_len;           // 3: at most 16
  char name[16];              // 4
  int32_t values[20];         // 20: request 52 writes the first 18
  int16_t words[2];           // 100
  uint8_t has_long;           // 104: 1 when the long name and the fields below were set
  char long_name[257];        // 105: zero-terminated
  uint8_t bytes3[3];          // 362
  int32_t plus[2];            // 365
};
static_assert(sizeof(DrawDbLayer) == 373);

// Attribute classes; numbers are unique across all six.
enum DrawDbAttrClass : uint8_t {
  kAttrPoint = 1,   // v1 pen
  kAttrLine = 2,    // v1 pen, v2 line kind, data: three doubles (pitches)
  kAttrFace = 3,    // v1, v2 (paint colour number, pattern number)
  kAttrText = 4,    // v1 pen, v2 font, data: double height (symbol class)
  kAttrMark = 5,    // v1 pen, v2 mark kind, data: double size
  kAttrArrow = 6,   // v1 arrow kind, v2 end code, data: double size
};

struct DrawDbAttr {
  int16_t number;             // 0: 1..32767
  uint8_t cls;                // 2: DrawDbAttrClass
  uint8_t reserved;           // 3
  int16_t v1;                 // 4
  int16_t v2;                 // 6
  uint8_t data[24];           // 8: three doubles, one double, or zeros
};
static_assert(sizeof(DrawDbAttr) == 32);

// Pens and paint pens {colour r, g, b; f64 width; i32; i32 line-width number}.
struct DrawDbPen {
  int16_t pen;                // 0
  uint8_t rgb[3];             // 2
  double width;               // 5
  int32_t value;              // 13
  int32_t width_number;       // 17
};
static_assert(sizeof(DrawDbPen) == 21);

struct DrawDbFace {
  int16_t font;               // 0: font number
  char face[32];              // 2: 31 bytes + NUL
};
static_assert(sizeof(DrawDbFace) == 34);

// One 50-byte segment of a hole of an element (kinds 5, 6, 16). Items are
// sorted by element, hole, segment; holes and segments count from 1.
struct DrawDbHoleSeg {
  int32_t element;            // 0
  int16_t hole;               // 4
  int16_t segment;            // 6
  uint8_t seg[50];            // 8: {i16 kind 2/3/4; six doubles}
};
static_assert(sizeof(DrawDbHoleSeg) == 58);

// Extended values of an element {f64 a, i32 n, f64 b, f64 c}.
struct DrawDbExtValue {
  int32_t element;            // 0
  double a;                   // 4: width ratio
  int32_t n;                  // 12: italic flag
  double b;                   // 16
  double c;                   // 24: the length a transform scales
};
static_assert(sizeof(DrawDbExtValue) == 32);

struct DrawDbDash {
  int32_t element;            // 0
  int16_t count;              // 4: 0..10
  float values[10];           // 6
};
static_assert(sizeof(DrawDbDash) == 46);

struct DrawDbPrintCond {
  int16_t number;             // 0: 1..4
  uint8_t data[2048];         // 2
};
static_assert(sizeof(DrawDbPrintCond) == 2050);

struct DrawDbIndexEntry {
  uint32_t offset;            // 0: offset inside the records section
  uint32_t length;            // 4: 0 deleted, else 2..65535
};
static_assert(sizeof(DrawDbIndexEntry) == 8);

#pragma pack(pop)

// Item size of a section (1 for the records, 8 for the STEP table's doubles).
uint32_t DrawDb_SectionItemSize(uint32_t id);

// Least record length of a kind (its fixed part plus the 8-byte common head);
// 0 for kinds without a fixed part of their own (negative kinds use |kind|).
uint32_t DrawDb_KindFixedLength(int kind);
