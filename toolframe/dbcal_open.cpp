// Opening and closing drawings, and the defaults of a new drawing.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/files.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_internal.h"

namespace {

// Tag sent with every open (at 546) and close (at 290). DB_OPEN_TAGGED sets it and DB_CLOSE_TAGGED
// resets it to 0, so plain DB_OPEN and DB_CLOSE calls in between also carry the tag.
int32_t g_client_tag = 0;


// One row of the header-block template: offset, value type, count, default.
struct TemplateRow {
  // Byte offset in the head block where the row's first value goes.
  uint16_t offset;
  char type;  // W i16, L double, B byte, C the default's bytes
  // How many copies are written back to back, each advancing by the value's width: {256, 'L', 8,
  // "0.0"} fills 256..319 with eight doubles.
  int count;
  // Text parsed per copy: atoi for W and B, strtod for L, copied raw for C.
  const char* value;
};

// Rows are applied in order over a zeroed block, so any offset not listed stays zero.
const TemplateRow kTemplate[] = {
    {8, 'W', 1, "1"},      {256, 'L', 8, "0.0"},   {321, 'L', 4, "0.0"},   {512, 'W', 1, "1"},
    {514, 'W', 1, "1"},    {544, 'W', 1, "1"},     {576, 'W', 1, "20"},    {578, 'W', 1, "10"},
    {580, 'W', 1, "70"},   {582, 'W', 1, "15"},    {584, 'W', 1, "20"},    {586, 'W', 1, "70"},
    {588, 'W', 1, "15"},   {590, 'W', 1, "20"},    {608, 'W', 1, "1"},     {610, 'W', 1, "1"},
    {612, 'W', 1, "1"},    {624, 'W', 1, "3"},     {626, 'W', 1, "15"},    {640, 'W', 1, "2"},
    {648, 'W', 1, "12"},   {652, 'L', 1, "0.0"},   {704, 'W', 1, "40"},    {706, 'L', 1, "0.0"},
    {720, 'W', 1, "1"},    {722, 'W', 1, "40"},    {724, 'L', 1, "0.0"},   {770, 'W', 1, "3"},
    {772, 'W', 1, "1"},    {774, 'W', 1, "30"},    {776, 'W', 1, "30"},    {779, 'B', 1, "1"},
    {784, 'B', 1, "1"},    {788, 'B', 1, "1"},     {791, 'B', 1, "3"},     {794, 'B', 1, "1"},
    {796, 'L', 1, "0.0"},  {805, 'W', 1, "18"},    {807, 'B', 1, "1"},     {808, 'L', 1, "0.0"},
    {818, 'C', 20, " "},   {840, 'C', 20, " "},    {862, 'W', 1, "9"},     {865, 'C', 6, " "},
    {872, 'C', 6, " "},    {878, 'W', 1, "4"},     {880, 'W', 1, "10"},    {882, 'W', 1, "10"},
    {884, 'W', 1, "5"},    {886, 'W', 1, "60"},    {888, 'W', 1, "80"},    {890, 'W', 1, "1"},
    {892, 'W', 1, "5"},    {896, 'L', 1, "0.261799"}, {928, 'B', 1, "1"},  {929, 'B', 1, "2"},
    {930, 'C', 1, "×"},    {1024, 'W', 1, "-1"},   {1026, 'W', 1, "-1"},   {1028, 'W', 1, "-1"},
    {1030, 'W', 1, "-1"},  {1032, 'W', 1, "-1"},   {1034, 'W', 1, "-1"},   {1036, 'W', 1, "-1"},
    {1038, 'W', 1, "-1"},  {1040, 'W', 1, "-1"},   {1088, 'W', 1, "-1"},   {1090, 'W', 1, "-1"},
    {1092, 'W', 1, "-1"},  {1094, 'W', 1, "-1"},   {1096, 'W', 1, "-1"},   {1098, 'W', 1, "-1"},
    {1100, 'W', 1, "-1"},  {1102, 'W', 1, "-1"},   {1104, 'W', 1, "-1"},   {1153, 'B', 1, "1"},
    {1156, 'B', 1, "1"},   {1184, 'B', 1, "1"},    {1185, 'B', 1, "1"},
};

// memcpy rather than a cast, so odd offsets such as 805 need no alignment; the word is stored in
// host byte order.
void PutI16(uint8_t* block, int offset, int16_t value) { std::memcpy(block + offset, &value, 2); }

// Zeroes all kHeadBlockSize bytes, then writes each row. A 'C' row copies strlen(value) bytes per
// copy, so {818, 'C', 20, " "} writes 20 spaces at 818..837. A type letter outside the four writes
// nothing and does not advance.
void BuildTemplate(uint8_t* block) {
  std::memset(block, 0, dbcal::kHeadBlockSize);
  for (const TemplateRow& row : kTemplate) {
    size_t at = row.offset;
    for (int i = 0; i < row.count; ++i) {
      switch (row.type) {
        case 'W': PutI16(block, static_cast<int>(at), static_cast<int16_t>(std::atoi(row.value))); at += 2; break;
        case 'L': {
          double v = std::strtod(row.value, nullptr);
          std::memcpy(block + at, &v, 8);
          at += 8;
          break;
        }
        case 'B': block[at++] = static_cast<uint8_t>(std::atoi(row.value)); break;
        case 'C': {
          size_t n = std::strlen(row.value);
          std::memcpy(block + at, row.value, n);
          at += n;
          break;
        }
      }
    }
  }
}

// Both return the head-block call's result unchanged; every caller treats nonzero as failure.
int WriteWord(DBCB* dbcb, int offset, int16_t value) { return DB_WRITE_HEADBLOCK(dbcb, offset, &value, 2); }
int ReadWord(DBCB* dbcb, int offset, int16_t* value) { return DB_READ_HEADBLOCK(dbcb, offset, value, 2); }

// The defaults every new drawing starts with; 0, or -1 at the first failure.
int WriteNewDrawingDefaults(DBCB* dbcb) {
  // Each step returns -1 on its first nonzero result, leaving the earlier steps already written.
  if (DB_PUT_HEADITEM_A(dbcb, "ＫＯＲベース    ", 0)) return -1;
  if (DB_PUT_HEADITEM_B(dbcb, "                ", 0)) return -1;
  if (DB_PUT_HEADITEM_C(dbcb, "                ")) return -1;
  if (DB_PUT_HEADLINE(dbcb, 0, "手入力データ    ")) return -1;

  // The word at 514 is set to 1 here, again in the block at 101, and finally rewritten from 512 at
  // 107.
  if (WriteWord(dbcb, 514, 1)) return -1;
  char name[17];
  int16_t a, b;
  double values[9];
  uint16_t undefined = 0;
  // Coordinate system 1 is read only to learn whether it is defined; the nine defaults are written
  // only when the undefined flag comes back nonzero, so an existing system 1 is kept.
  if (DB_GET_COORD(dbcb, 1, name, &a, &b, values, &undefined)) return -1;
  if (undefined) {
    const double defaults[9] = {0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    if (DB_PUT_COORD(dbcb, 1, "        ", 0, 0, defaults)) return -1;
  }
  if (WriteWord(dbcb, 512, 1)) return -1;

  // The whole head block is rebuilt locally and written in one call from offset 0, replacing every
  // byte of it. The template already holds -1 at 1024..1040; the loop at 102 extends that to every
  // word through 1054, sixteen words.
  uint8_t block[dbcal::kHeadBlockSize];
  BuildTemplate(block);
  PutI16(block, 512, 1);
  PutI16(block, 514, 1);
  for (int offset = 1024; offset <= 1054; offset += 2) PutI16(block, offset, -1);
  if (DB_WRITE_HEADBLOCK(dbcb, 0, block, dbcal::kHeadBlockSize)) return -1;

  // 512 is read back from the drawing rather than taken from the local block, copied into 514 and
  // made the current coordinate system.
  int16_t current = 0;
  if (ReadWord(dbcb, 512, &current)) return -1;
  if (WriteWord(dbcb, 514, current)) return -1;
  if (DB_SET_CURCOORD(dbcb, current)) return -1;
  // 1040 and 1104 are forced to -1 only when the stored word reads 0.
  for (int offset : {1040, 1104}) {
    int16_t word = 0;
    if (ReadWord(dbcb, offset, &word)) return -1;
    if (word == 0 && WriteWord(dbcb, offset, -1)) return -1;
  }
  return 0;
}

// Shared by DB_OPEN (code -109) and DB_OPEN_LONG (code -112). Returns -1 for null arguments or an
// over-long path, kDbOpenUnreachable when the manager cannot be reached, otherwise the manager's
// result.
int Open(DBCB* dbcb, const char* path, int16_t code, int32_t mode) {
  if (!dbcb || !path) return -1;
  // A path starting with '*' is never counted as created, so no defaults are written for it.
  bool monitor = path[0] == '*';
  // Decided before the request: a path with no file at this moment gets the new-drawing defaults
  // once the manager has opened it.
  bool created = !monitor && GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES;
  std::string local(path);
  // Uppercases a drive letter, so "c:\a" becomes "C:\a".
  if (local.size() > 3 && local[1] == ':' && std::islower(static_cast<unsigned char>(local[0]))) {
    local[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(local[0])));
  }
  dbcal::Request request(dbcb, code);
  // 290..545: the path's length byte and at most 255 characters.
  if (DB_PutPascalStr(request.at(290), 256, local.c_str()) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! DB_OPEN() path too long [%d]\n", static_cast<int>(local.size()));
    return -1;
  }
  request.put<int32_t>(546, g_client_tag);
  // Only code -112 sends the mode at 550; for both codes the reply's 550 is then read as the
  // result.
  if (code == -112) request.put<int32_t>(550, mode);
  // DbServe_Connect opens the pipe, starts the manager and tries once more if that fails, does one
  // send and receive, and closes the pipe; it returns 0 when either open or the exchange fails.
  if (!DbServe_Connect(&request.block.dbcb, kDbManagerPipe, &request.block, kDbcalRequestSize)) {
    return kDbOpenUnreachable;
  }
  *dbcb = request.block.dbcb;
  int32_t result = request.get<int32_t>(550);
  if (result != 0) return result;
  // A failed defaults write closes the drawing again and reports -1.
  if (created && WriteNewDrawingDefaults(dbcb) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! DB_OPEN() new drawing defaults [%s]\n", path);
    DB_CLOSE(dbcb);
    return -1;
  }
  return 0;
}

}  // namespace

// Writes a length byte and then the characters, with no terminator. The limit is the smaller of
// field_size - 1 and 255, so field_size 17 allows 16 characters. Null text stores length 0. On -1
// the field is left untouched.
int DB_PutPascalStr(uint8_t* field, int field_size, const char* text) {
  size_t length = text ? std::strlen(text) : 0;
  int limit = field_size - 1 < 255 ? field_size - 1 : 255;
  if (field_size < 1 || length > static_cast<size_t>(limit)) return -1;
  field[0] = static_cast<uint8_t>(length);
  if (length) std::memcpy(field + 1, text, length);
  return 0;
}

// Clamps the stored length to both the field and the output: a length byte of 20 with field_size
// 17 and out_size 10 copies 9 characters. The output is terminated whenever out_size is at least
// 1.
void DB_GetPascalStr(const uint8_t* field, int field_size, char* out, int out_size) {
  if (!out || out_size < 1) return;
  int length = field_size > 0 ? field[0] : 0;
  if (length > field_size - 1) length = field_size - 1;
  if (length > out_size - 1) length = out_size - 1;
  if (length > 0) std::memcpy(out, field + 1, length);
  out[length < 0 ? 0 : length] = 0;
}

int32_t DB_ClientTag() { return g_client_tag; }

int DB_OPEN(DBCB* dbcb, const char* path) { return Open(dbcb, path, -109, 0); }
int DB_OPEN_LONG(DBCB* dbcb, const char* path, int32_t mode) { return Open(dbcb, path, -112, mode); }

// The tag is set before opening and stays in effect until DB_CLOSE_TAGGED.
int DB_OPEN_TAGGED(DBCB* dbcb, const char* path, int32_t tag) {
  g_client_tag = tag;
  return DB_OPEN(dbcb, path);
}

// Returns the manager's result at 294, or -1 when it cannot be reached or dbcb is null.
int DB_CLOSE(DBCB* dbcb) {
  if (!dbcb) return -1;
  // An open bracket ends before its drawing closes.
  if (DB_BracketIsOpen()) DB_BRACKET_CLOSE(dbcb);
  dbcal::Request request(dbcb, 2);
  request.put<int32_t>(290, g_client_tag);
  int result = -1;
  if (DbServe_Connect(&request.block.dbcb, kDbManagerPipe, &request.block, kDbcalRequestSize)) {
    result = request.get<int32_t>(294);
  }
  // The DBCB is zeroed whatever the result, so it cannot be reused after a failed close.
  std::memset(dbcb, 0, sizeof *dbcb);
  return result;
}

int DB_CLOSE_TAGGED(DBCB* dbcb) {
  int result = DB_CLOSE(dbcb);
  // Cleared even when the close failed.
  g_client_tag = 0;
  return result;
}
