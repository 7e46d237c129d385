// The machine's colour definition file "H<mid>.CLR" (cabinet folder of kind
// 2; machine 12003 uses 12001's): how drawing colours change before they
// reach the device. An ini file:
//   [information] version, select (1 unchanged, 2 white becomes black,
//                 3 everything black, 4 palette), select4_mode (0 exact
//                 palette match, else the nearest palette colour)
//   [data_rgb] "1".."16" source colours "r g b"
//   [chg_rgb]  "1".."16" replacement colours (an entry may be missing)
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One palette entry: colour and whether the entry is present.
struct VekClrEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  int32_t present;
};
#pragma pack(pop)
static_assert(sizeof(VekClrEntry) == 7);

constexpr int kVekClrEntries = 16;
constexpr int kVekClrSelectKeep = 1;
constexpr int kVekClrSelectWhiteToBlack = 2;
constexpr int kVekClrSelectAllBlack = 3;
constexpr int kVekClrSelectPalette = 4;

// Reads the machine's file (writing the defaults of missing keys) and
// returns the select mode; the tables are filled only in mode 4.
int VekClr_Read(long machine_id, int* select, VekClrEntry source[kVekClrEntries],
                VekClrEntry replacement[kVekClrEntries], int* select4_mode);
// Converts one colour in place by the mode and tables.
void VekClr_ConvertRgb(int select, const VekClrEntry source[kVekClrEntries],
                       const VekClrEntry replacement[kVekClrEntries], int nearest, uint8_t* red, uint8_t* green,
                       uint8_t* blue);
// Index 0..15 of the palette colour nearest by hue (by luminance for greys).
int VekClr_NearestEntry(int red, int green, int blue, const VekClrEntry source[kVekClrEntries]);

// "<cabinet 2>\H<mid>.CLR" (the name alone, after telling the operator,
// when the cabinet folder cannot be had) / "<cabinet 2 or sheet folder>\<mid>.CLR".
void VekClr_FilePath(long machine_id, char* out, size_t out_size);
void VekClr_GetPath(long machine_id, char* out, size_t out_size);

// Section readers and the default writer.
int VekClr_ReadInfo(const char* path, int* select, int* select4_mode);
void VekClr_ReadData(const char* path, VekClrEntry source[kVekClrEntries]);
void VekClr_ReadChg(const char* path, VekClrEntry replacement[kVekClrEntries]);
void VekClr_WriteDefaults(const char* path);
// Profile strings of at most 512 bytes: 1 when the key was there.
int VekClr_GetString(const char* path, const char* section, const char* key, char* out, size_t out_size);
// 0, or the system error code.
int VekClr_PutString(const char* path, const char* section, const char* key, const char* value);
