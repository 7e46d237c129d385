// Calculation-sheet files: the record file that lists a calculation sheet's
// component files (3072-byte long form, 512-byte short form) and the title
// file (19-byte header, 258-byte title record).
//
// On disk the strings are length-prefixed (one length byte, no terminator);
// in memory they are zero-terminated in place. Every conversion is bounded by
// the field it lives in: a length byte that claims more than the field holds
// is cut to field - 1 bytes on a character boundary, so a damaged file can
// never make a string run into the next field or past the record.
#pragma once

#include <cstddef>
#include <cstdint>

// Long form (kind 1).
constexpr int kK3sLongSize = 3072;
constexpr int kK3sLongKind = 0;          // i16: data-base kind, 0 or 1
constexpr int kK3sLongConverted = 2;     // i16: 1 in records made from the short form
constexpr int kK3sLongName = 4;          // 21 bytes
constexpr int kK3sLongName2 = 25;        // 21 bytes
constexpr int kK3sLongText46 = 46;       // 97 bytes
constexpr int kK3sLongText143 = 143;     // 81 bytes
constexpr int kK3sLongCount = 224;       // u16: related paths
constexpr int kK3sLongPaths = 226;       // related paths, 81 bytes each; 0 is the title file
constexpr int kK3sPathSize = 81;
constexpr int kK3sMaxPaths = 26;         // 226 + 26 * 81 is the paper path
constexpr int kK3sLongPaper = 2332;      // paper file ("紙")
constexpr int kK3sLongTable = 2413;      // table file ("表")

// Short form (kind 2).
constexpr int kK3sShortSize = 512;
constexpr int kK3sShortEntries = 142;    // 23 entries of 16 bytes
constexpr int kK3sShortEntrySize = 16;
constexpr int kK3sShortEntryCount = 23;

// Title file.
constexpr int kK3sTitleHeadSize = 19;    // "S@*2", then a 15-byte name text
constexpr int kK3sTitleNameSize = 15;
constexpr int kK3sTitleRecSize = 258;
// The calculation-sheet settings block the title is merged into.
constexpr int kK3sSettingsBlockSize = 1021;

// Path of a related file k (0 the title file) of an in-memory long record.
char* K3s_RelatedPath(uint8_t* record, int k);
// Bounded read of a zero-terminated field: its text up to the zero or the
// field's end, cut on a character boundary.
size_t K3s_FieldLength(const char* field, size_t field_size);

// Direction 1: length-prefixed to zero-terminated; 0: the other way (length at
// most 255). Both bounded by field_size (the text keeps at most
// field_size - 1 bytes, never half a double-byte character).
void K3sPStrConv(int direction, char* text, size_t field_size);
// Converts the strings at 4, 25, 46 and 143 and the first n related paths
// (n = the u16 at 224). 0 without touching the record when n is above 26.
// Reading (direction 1) also zero-ends the paper and table paths in their
// fields, which are zero-terminated on disk as in memory.
int K3sRecStrConv(int direction, uint8_t* record);

// 1 with kind 1 (3072 bytes) or 2 (512 bytes) and flag 1; 0 for any other size.
int GetK3sFileKind(const char* path, int* out_kind, int* out_flag);
// 1 when the first `length` bytes were read. Prints a line on standard
// output for a missing, unreadable or unopenable file.
int ReadK3sFile(const char* path, void* buffer, int length);
// The long form, strings zero-terminated.
int ReadK3sKeiRec(const char* path, uint8_t* record);
// The short form, strings zero-terminated.
int ReadK3sShortRec(const char* path, uint8_t* buffer);
// A zero-terminated long record from either form; the record is cleared first.
int GetK3sHeadRec(const char* path, uint8_t* record);
// Builds the long form from a zero-terminated short record. Form 0 leaves the
// strings zero-terminated, form 1 length-prefixed. 0 when a related path,
// the paper or the table path would pass 80 bytes.
int K3sShortToLong(int form, const char* path, const uint8_t* short_record, uint8_t* record);
// Name text of the title file's header (the title file is the short record's
// first entry, in the folder of path) into out (at least 15 bytes).
int GetK3sTitleName(const char* path, const uint8_t* short_record, char* out_name);
// Data directory of a calculation sheet, with its trailing "\", into out
// (MAX_PATH bytes). Kind -1 takes the kind from the file.
int GetK3sDataDir(const char* path, int kind, char* out);

// out_block = block with the title record's fields merged in; block and
// out_block may be the same. 0 (out_block a plain copy) when the title file
// cannot be read or its signature differs.
int GetK3sTitleRec(const uint8_t* record, const uint8_t* block, uint8_t* out_block);
// Rewrites header signature and title record of the title file from block.
int PutK3sTitleRec(const uint8_t* record, const uint8_t* block);
