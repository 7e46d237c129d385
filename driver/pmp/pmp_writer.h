// The page script writer: one script file written through a large buffer,
// every line ended by CR LF here (the file is binary, so no run-time text
// mode stands between the bytes and the disk), numbers formatted byte for
// byte as printf's "%ld" and "%lf" give them.
//
// A script that cannot be written whole must not be handed on: the stream
// keeps its first failure, writes nothing after it, and VekPmp_Close answers
// FALSE, so the job deletes the script instead of printing a truncated one.
//
// Every writer takes a null stream (no script open) and then writes nothing
// and returns 0; otherwise it returns 1 while the stream holds no failure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "driver/pmp/pmp_format.h"
#include "platform/kernel/win_types.h"

struct VekPmpScript;

// Creates (or empties) the script at a suite path. Null with the last error
// set when it cannot be created.
VekPmpScript* VekPmp_Create(const char* path);
// Writes what is buffered and closes the file; frees the stream. TRUE when
// every write and the close succeeded; otherwise FALSE with the first
// failure's code as the last error. A null stream gives FALSE.
BOOL VekPmp_Close(VekPmpScript* script);
// A script held in memory instead of a file, for a thread that formats a
// part of a pass apart from the script it belongs in; closed as a file's.
VekPmpScript* VekPmp_CreateHeld();
// Moves every byte the held script made since the last take into *out
// (replacing what it held); nothing for a script with a file.
void VekPmp_TakeHeld(VekPmpScript* script, std::string* out);
// Whole lines made elsewhere (by a held script), copied as they are.
int VekPmp_WriteBytes(VekPmpScript* script, const char* bytes, size_t size);
// The first failure's error code, 0 while every write succeeded.
DWORD VekPmp_Failure(const VekPmpScript* script);
// Bytes handed to the stream so far (buffered or written).
uint64_t VekPmp_Bytes(const VekPmpScript* script);

// One value of a key or record field. Integers go out as "%ld", reals as
// "%lf", texts in brackets with CR and LF turned into blanks (a line break
// in a drawing text would end the line and could make records of the rest)
// and a lead byte that has no trail byte blanked too, so that a character
// never swallows the closing bracket.
struct PmpValue {
  enum class Kind { kInt, kReal, kText };
  Kind kind;
  int64_t i = 0;
  double r = 0;
  std::string_view t;
  PmpValue(int v) : kind(Kind::kInt), i(v) {}
  PmpValue(long v) : kind(Kind::kInt), i(v) {}
  PmpValue(long long v) : kind(Kind::kInt), i(v) {}
  PmpValue(double v) : kind(Kind::kReal), r(v) {}
  PmpValue(std::string_view v) : kind(Kind::kText), t(v) {}
  PmpValue(const char* v) : kind(Kind::kText), t(v ? v : "") {}
  PmpValue(const std::string& v) : kind(Kind::kText), t(v) {}
};

// A framing or inner word on a line of its own.
int VekPmp_WriteWord(VekPmpScript* script, PmpWord word);
// The start or end word of a section by its number (100, 199, 200, 299,
// 300, 399, 400, 499); any other number writes nothing and returns 0.
int VekPmp_WriteSection(VekPmpScript* script, int number);

// One record: the code and its fields as the table gives them. Literal
// fields take no value; every other field takes the next value. A value of
// the wrong kind or count writes nothing and returns 0 (a caller's mistake,
// never a line the readers would misread).
int VekPmp_WriteRecord(VekPmpScript* script, PmpRecord record, std::initializer_list<PmpValue> values);

// The records by name, for the emitter and the stamp.
int VekPmp_Pen(VekPmpScript* s, int red, int green, int blue, long width);
int VekPmp_Dot(VekPmpScript* s, long x, long y);
int VekPmp_Line(VekPmpScript* s, long x1, long y1, long x2, long y2);
int VekPmp_Arc3(VekPmpScript* s, long xs, long ys, long xm, long ym, long xe, long ye);
int VekPmp_Circle(VekPmpScript* s, long xc, long yc, long r);
int VekPmp_Text(VekPmpScript* s, long x1, long y1, long x2, long y2, double angle, std::string_view text);
int VekPmp_OutlineStart(VekPmpScript* s, long x, long y, long r);
int VekPmp_HoleStart(VekPmpScript* s);
int VekPmp_HoleEnd(VekPmpScript* s);
int VekPmp_OutlineEnd(VekPmpScript* s);
int VekPmp_ArcCentre(VekPmpScript* s, long xs, long ys, long xc, long yc, long xe, long ye, int dir);
int VekPmp_Stamp(VekPmpScript* s, long x1, long y1, long x2, long y2, std::string_view text);
// Kinds 0..4 as given; any other kind is written solid, "-2 0 0 0 0" (the
// readers scan the lengths as integers, so no other spelling is read whole).
int VekPmp_LineType(VekPmpScript* s, int kind, long p1, long p2, long p3);
int VekPmp_Paint(VekPmpScript* s, int red, int green, int blue, int kind, long density, double angle,
                 long pitch, long width);
int VekPmp_CharSize(VekPmpScript* s, long width, long height);
int VekPmp_Face(VekPmpScript* s, std::string_view face);
int VekPmp_TextStyle(VekPmpScript* s, int bits);
int VekPmp_TextMode(VekPmpScript* s, int bits);
int VekPmp_FontNumber(VekPmpScript* s, int number, int kind);

// One key line, "%s = %ld", "%s = [%s]" or "%s = %lf" by the key's form.
int VekPmp_WriteKey(VekPmpScript* script, const PmpKey& key, const PmpValue& value);

// The values of one initialise section, in key order. Text fields have the
// sizes of the record the driver builds (their zero included).
struct VekPmpInitRecord {
  long vek_id = 0;
  long copies = 1;
  char title[80] = {};
  long paper_x = 0;
  long paper_y = 0;
  long free_size = 0;
  double scale_x = 1.0;
  double scale_y = 1.0;
  long doubleface = 0;
  long bind_pos = 0;
  long bind_size = 0;
  long image_max_res = 0;
  char property_file[260] = {};
  long vector_merge = 1;
  long vector_line_endcap = 1;
  long vector_line_join = 1;
  long cutter = 1;
  char plotter_code[80] = {};
  long mirror = 0;
  char material_code[80] = {};
  long dither_pat = 0;
  long dither_mode = 0;
  char header_file[260] = {};
  char port[256] = {};
  long book = 0;
  long monochrome = 0;
};
// The 26 header keys (no section words: the caller frames them).
int VekPmp_WriteHeader(VekPmpScript* script, const VekPmpInitRecord& record);

// The values of one image's keys, in key order.
struct VekPmpImageRecord {
  char filename[260] = {};
  int rgb_red = 0;
  int rgb_green = 0;
  int rgb_blue = 0;
  long offset_sx = 0;
  long offset_sy = 0;
  long offset_ex = 0;
  long offset_ey = 0;
  long clip_sx = 0;
  long clip_sy = 0;
  long clip_ex = 0;
  long clip_ey = 0;
  int kakudo_id = 0;
  int clr_2_flg = 0;
  char cms_filename[260] = {};
  long cms_gammut = 0;
  long sharpness_type = 0;
  long sharpness_rate = 100;
  long transparency = 0;
  long seethrough = 0;
  long seethrough_range = 0;
  long page_no = 0;  // the page of a many-page image file; written when above 0
};
// The image keys and "GO_IMAGE". An image whose path holds a CR or LF is
// left out: nothing is written, the debug trace says so, and the result is
// 0 (the stream holds no failure for it; the job goes on).
int VekPmp_WriteImageKeys(VekPmpScript* script, const VekPmpImageRecord& record);

// "CMS_FILENAME = []" and "CMS_GAMMUT = 0".
int VekPmp_WriteCmsKeys(VekPmpScript* script);

// Number formatting as printf gives it, into out (at least 32 bytes for an
// integer, 400 for a real); returns the length. For tests and the checker.
size_t Pmp_FormatInt(char* out, int64_t value);
size_t Pmp_FormatReal(char* out, double value);
