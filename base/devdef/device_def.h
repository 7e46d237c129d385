// Device definitions: the five VEKMACHI.* files of the product folder
// (VekIni_GetVekDir) and the 1024-byte device record built from them.
//
//   VEKMACHI.IDX  12-byte index entries {mid, COM, PRM, PEN, FON record no.}
//   VEKMACHI.COM  common records        (256 bytes each)
//   VEKMACHI.PRM  parameter records     (256 bytes each)
//   VEKMACHI.PEN  pen and holder records (256 bytes each, VekStkHold)
//   VEKMACHI.FON  stroke-font records   (256 bytes each, carried whole)
//
// All little-endian, no header. Record n is the 256 bytes at n * 256.
// Nothing is cached: each lookup opens, scans and closes the files, so a
// changed definition counts at the next lookup. The readers' messages go to
// standard output, as the window programs of the suite always did.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct VekMachIdxEntry {
  int32_t mid;
  int16_t com_record;
  int16_t prm_record;
  int16_t pen_record;
  int16_t fon_record;
};
static_assert(sizeof(VekMachIdxEntry) == 12);
static_assert(offsetof(VekMachIdxEntry, com_record) == 4);
static_assert(offsetof(VekMachIdxEntry, prm_record) == 6);
static_assert(offsetof(VekMachIdxEntry, pen_record) == 8);
static_assert(offsetof(VekMachIdxEntry, fon_record) == 10);

// Text fields hold a length byte and the characters on disk; after
// device_common_read they hold zero-terminated texts.
constexpr int kVekDevNameChars = 32;
constexpr int kVekDevShortNameChars = 10;
constexpr int kVekDevTextChars = 12;

struct VekDevCommon {
  int32_t model_code;                              // 0: shared by a series, not the mid
  uint8_t reserved4[4];                            // 4
  char name[1 + kVekDevNameChars];                 // 8
  char short_name[1 + kVekDevShortNameChars];      // 41
  uint8_t device_class;                            // 52: 1 pens by number/holder, 2 tables
  uint8_t reserved53;                              // 53
  uint8_t connection_kind;                         // 54: 10, 11, 14 printer queue
  uint8_t reserved55[25];                          // 55..79
  uint8_t sheet_kinds[3];                          // 80: bit n = sheet kind n
  int8_t printing_device_kind;                     // 83: 1..10 printing device
  uint8_t output_kind;                             // 84
  char text85[1 + kVekDevTextChars];               // 85
  char text98[1 + kVekDevTextChars];               // 98
  char text111[1 + kVekDevTextChars];              // 111
  char cut_frame_name[1 + kVekDevTextChars];       // 124: cut-sheet frame drawing
  char roll_frame_name[1 + kVekDevTextChars];      // 137: roll frame drawing
  uint8_t reserved150[106];                        // 150..255
};
static_assert(sizeof(VekDevCommon) == 256);
static_assert(offsetof(VekDevCommon, name) == 8);
static_assert(offsetof(VekDevCommon, short_name) == 41);
static_assert(offsetof(VekDevCommon, device_class) == 52);
static_assert(offsetof(VekDevCommon, connection_kind) == 54);
static_assert(offsetof(VekDevCommon, sheet_kinds) == 80);
static_assert(offsetof(VekDevCommon, printing_device_kind) == 83);
static_assert(offsetof(VekDevCommon, output_kind) == 84);
static_assert(offsetof(VekDevCommon, text85) == 85);
static_assert(offsetof(VekDevCommon, text98) == 98);
static_assert(offsetof(VekDevCommon, text111) == 111);
static_assert(offsetof(VekDevCommon, cut_frame_name) == 124);
static_assert(offsetof(VekDevCommon, roll_frame_name) == 137);

struct VekDevPrm {
  float width_mm;        // 0: drawable width (x)
  float height_mm;       // 4: drawable height (y)
  uint8_t reserved8[88];  // 8..95
  float dot_pitch_mm;    // 96
  uint8_t reserved100[156];
};
static_assert(sizeof(VekDevPrm) == 256);
static_assert(offsetof(VekDevPrm, height_mm) == 4);
static_assert(offsetof(VekDevPrm, dot_pitch_mm) == 96);

// The pen and holder record. The holder table (bytes 36..125) is reached
// through VekDev_HolderLayout (pen_attr.h) because its sets are irregular.
struct VekStkHold {
  int8_t pen_count;           // 0: highest pen number
  uint8_t numbered_stockers;  // 1: nonzero: stockers carry numbers
  uint8_t head[32];           // 2
  uint8_t uses_pen_no;        // 34: nonzero: pens chosen by number
  uint8_t dot_stocker;        // 35: default dot stocker, 0 none
  uint8_t holders[76];        // 36..111: holder kinds 1..19
  uint8_t feed_kinds;         // 112: bit n = feed kind n
  uint8_t materials[7];       // 113..119: bit n = paper material n (1..54)
  uint8_t holder20[6];        // 120..125: ISO holder flag, thickness, colour
  uint8_t reserved126[130];
};
static_assert(sizeof(VekStkHold) == 256);
static_assert(offsetof(VekStkHold, uses_pen_no) == 34);
static_assert(offsetof(VekStkHold, dot_stocker) == 35);
static_assert(offsetof(VekStkHold, holders) == 36);
static_assert(offsetof(VekStkHold, feed_kinds) == 112);
static_assert(offsetof(VekStkHold, materials) == 113);
static_assert(offsetof(VekStkHold, holder20) == 120);

struct VekDevStrFont {
  uint8_t bytes[256];
};

struct VekDeviceDef {
  VekDevCommon common;  // 0
  VekDevPrm prm;        // 256
  VekStkHold pen;       // 512
  VekDevStrFont font;   // 768
};
static_assert(sizeof(VekDeviceDef) == 1024);
static_assert(offsetof(VekDeviceDef, prm) == 256);
static_assert(offsetof(VekDeviceDef, pen) == 512);
static_assert(offsetof(VekDeviceDef, font) == 768);

#pragma pack(pop)

constexpr int kVekDevRecordSize = 256;
constexpr int kVekDeviceDefSize = 1024;

// Readers. status (may be null for the common reader only): 0 found, -1
// otherwise. The common reader zero-fills its destination first and always
// converts its seven texts; the others leave the destination as read.
void device_common_read(int mid, void* dest256, int* status);
void device_prm_read(int mid, void* dest256, int* status);
void device_stkhold_read(int mid, void* dest256, int* status);
void device_strfont_read(int mid, void* dest256, int* status);
// 1 when all four records were read into dest (0, 256, 512, 768), else 0
// with the failing reader's "... Error=%d \n" line.
int device_machine_read(int mid, void* dest1024);

// The common record's fields by their meaning (the other names the suite
// uses for the same bytes are noted).
int VekDevDef_ModelCode(const VekDeviceDef* def);           // +0
const char* VekDevDef_Name(const VekDeviceDef* def);        // +8, after reading
const char* VekDevDef_ShortName(const VekDeviceDef* def);   // +41, after reading
int VekDevDef_DeviceClass(const VekDeviceDef* def);         // +52 "device kind byte"
int VekDevDef_ConnectionKind(const VekDeviceDef* def);      // +54 "interface kind"
int VekDevDef_PrintingDeviceKind(const VekDeviceDef* def);  // +83
int VekDevDef_OutputKind(const VekDeviceDef* def);          // +84 "device kind" of the tools
// 1 when the device accepts sheet kind (1..23).
int VekDevDef_AcceptsSheetKind(const VekDeviceDef* def, int kind);
// 1 when the printing device kind is 1..10.
int VekDevDef_IsPrintingDevice(const VekDeviceDef* def);
// 1 for connection kinds 10, 11 and 14 (a Windows printer queue).
int VekDevDef_UsesPrinterQueue(const VekDeviceDef* def);
// 0 for output kinds 4, 5 and 6 (no device main program), else 1.
int VekDevDef_HasDeviceMain(const VekDeviceDef* def);
const char* VekDevDef_CutFrameName(const VekDeviceDef* def);   // +124
const char* VekDevDef_RollFrameName(const VekDeviceDef* def);  // +137

// Parameter record.
double VekDevDef_PaperWidthMm(const VekDeviceDef* def);   // PRM +0
double VekDevDef_PaperHeightMm(const VekDeviceDef* def);  // PRM +4
double VekDevDef_DotPitchMm(const VekDeviceDef* def);     // PRM +96

// Pen record.
int VekDevDef_PenCount(const VekDeviceDef* def);            // PEN +0, signed
int VekDevDef_NumberedStockers(const VekDeviceDef* def);    // PEN +1
int VekDevDef_DotStocker(const VekDeviceDef* def);          // PEN +35
int VekDevDef_AcceptsFeedKind(const VekDeviceDef* def, int feed_kind);  // PEN +112, bit n
int VekDevDef_HasMaterial(const VekDeviceDef* def, int material);       // PEN +113..119, 1..54

// The index's whole entries in file order (a trailing piece is no entry),
// at most max of them into entries (may be null to count); -1 when the
// index cannot be opened.
int VekMachi_ReadIndex(VekMachIdxEntry* entries, int max);
