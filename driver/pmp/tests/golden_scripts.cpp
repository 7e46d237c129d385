/*
 * Builds the two golden page scripts by calling the writer in a fixed order, and turns any writer
 * function into the bytes it writes. Header fills an init record, Initialize frames it in sections
 * 100 and 199, and Stamp writes a 400/499 draft section with an optional stamp. WriteOneSheet and
 * WriteThreeSheets chain these with further sections, words and records. Written creates the
 * script in a fresh ScratchDir, runs the function, closes the script and reads the file back. Any
 * change to the calls here changes the bytes compared with tests/testdata.
 */
#include "driver/pmp/tests/golden_scripts.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pmptest {

namespace {

// Fields not set here keep their default values. The id goes into plotter_code in decimal and into
// material_code as id-3-0, so 103 gives "103" and "103-3-0"; snprintf cuts either one to its
// array. The title must fit r.title, because strcpy does not check the length.
VekPmpInitRecord Header(long mid, const char* title) {
  VekPmpInitRecord r;
  r.vek_id = mid;
  std::strcpy(r.title, title);
  r.paper_x = 420;
  r.paper_y = 297;
  r.image_max_res = 600;
  std::strcpy(r.property_file, "C:\\VEK\\PRN\\A3.PPT");
  std::snprintf(r.plotter_code, sizeof r.plotter_code, "%ld", mid);
  std::snprintf(r.material_code, sizeof r.material_code, "%ld-%ld-%ld", mid, 3L, 0L);
  return r;
}

// The header keys go between section 100 and kGoInitialize. Callers write kStart or kOutput just
// before calling this.
void Initialize(VekPmpScript* s, const VekPmpInitRecord& r) {
  VekPmp_WriteSection(s, 100);
  VekPmp_WriteHeader(s, r);
  VekPmp_WriteWord(s, PmpWord::kGoInitialize);
  VekPmp_WriteSection(s, 199);
}

// The GO and FINISH words are always written. With null text the section has no records, which is
// how WriteThreeSheets makes its sheets without a stamp. With text, a face, font, size and pen
// come before the stamp.
void Stamp(VekPmpScript* s, const char* text) {
  VekPmp_WriteSection(s, 400);
  VekPmp_WriteWord(s, PmpWord::kGoDraft);
  if (text) {
    VekPmp_Face(s, "ＭＳ 明朝");
    VekPmp_FontNumber(s, 1, 2);
    VekPmp_CharSize(s, 350, 350);
    VekPmp_Pen(s, 0, 0, 0, 0);
    VekPmp_Stamp(s, 39000, 1000, 41000, 1500, text);
  }
  VekPmp_WriteWord(s, PmpWord::kFinishDraft);
  VekPmp_WriteSection(s, 499);
}

}  // namespace

// One page job from kStart to kEnd. The tests find lines of this output by their exact text, so
// the literals here are also search keys for those tests.
void WriteOneSheet(VekPmpScript* s) {
  VekPmp_WriteWord(s, PmpWord::kStart);
  Initialize(s, Header(103, "配置図 第1版"));

  VekPmp_WriteSection(s, 200);
  VekPmp_WriteCmsKeys(s);
  VekPmp_WriteWord(s, PmpWord::kGoPaint);
  VekPmp_Paint(s, 255, 128, 0, 1, 100, 0.0, 0, 0);
  VekPmp_OutlineStart(s, 15000, 15000, 7072);
  VekPmp_Line(s, 10000, 10000, 20000, 10000);
  VekPmp_Line(s, 20000, 10000, 20000, 20000);
  // The middle point 15000,22071 is about 7071 from 15000,15000, and so are both end points. The
  // three points therefore lie on one circle round that point.
  VekPmp_Arc3(s, 20000, 20000, 15000, 22071, 10000, 20000);
  VekPmp_Line(s, 10000, 20000, 10000, 10000);
  VekPmp_HoleStart(s);
  VekPmp_Circle(s, 15000, 15000, 1000);
  VekPmp_HoleEnd(s);
  VekPmp_OutlineEnd(s);
  // The angle is π/4 in radians. The reader test looks for it as a real between 0.785 and 0.786 in
  // this second paint record.
  VekPmp_Paint(s, 0, 0, 255, 2, 100, 0.785398163397448, 300, 25);
  VekPmp_OutlineStart(s, 30000, 30000, 500);
  VekPmp_Circle(s, 30000, 30000, 500);
  VekPmp_OutlineEnd(s);
  VekPmp_WriteWord(s, PmpWord::kFinishPaint);
  VekPmp_WriteSection(s, 299);

  VekPmp_WriteSection(s, 300);
  VekPmpImageRecord image;
  std::strcpy(image.filename, "C:\\DATA\\写真.BMP");
  image.offset_sx = 5000;
  image.offset_sy = 6000;
  image.offset_ex = 25000;
  image.offset_ey = 21000;
  image.clip_ex = 639;
  image.clip_ey = 479;
  image.kakudo_id = 1;
  std::strcpy(image.cms_filename, "sRGB.icm");
  image.sharpness_type = 2;
  VekPmp_WriteImageKeys(s, image);
  VekPmp_WriteSection(s, 399);

  VekPmp_WriteSection(s, 400);
  VekPmp_WriteCmsKeys(s);
  VekPmp_WriteWord(s, PmpWord::kGoDraft);
  VekPmp_Pen(s, 0, 0, 0, 35);
  VekPmp_LineType(s, 0, 0, 0, 0);
  VekPmp_Line(s, 0, 0, 50000, 0);
  VekPmp_Line(s, 50000, 0, 100000, 0);
  VekPmp_LineType(s, 2, 300, 100, 0);
  VekPmp_Line(s, -1500, 2500, 30000, -12);
  VekPmp_Dot(s, 12345, 6789);
  VekPmp_ArcCentre(s, 10000, 0, 0, 0, 0, -10000, 1);
  VekPmp_Pen(s, 255, 0, 0, 13);
  VekPmp_CharSize(s, 250, 350);
  VekPmp_TextStyle(s, 2);
  VekPmp_TextMode(s, 1);
  VekPmp_FontNumber(s, 104, 4);
  VekPmp_Face(s, "ＭＳ ゴシック");
  VekPmp_Text(s, 1000, 2000, 9000, 2000, 0.0, "表示 A-1");
  VekPmp_Text(s, 1000, 3000, 1000, 9000, 1.5707963267948966, "縦");
  VekPmp_WriteWord(s, PmpWord::kFinishDraft);
  VekPmp_WriteSection(s, 499);

  Stamp(s, "- 1 -");
  // The last line of the script. The integration test removes the final 14 bytes, "DRVVKPRN_END"
  // plus its CR LF, to make a script with no end.
  VekPmp_WriteWord(s, PmpWord::kEnd);
}

// Two page jobs in one script. The first, after kStart, holds a page change. The second, after
// kOutput, has its own Initialize with book 5.
void WriteThreeSheets(VekPmpScript* s) {
  VekPmp_WriteWord(s, PmpWord::kStart);
  VekPmpInitRecord first = Header(8651, "ﾏﾙﾁ合成");
  first.paper_x = 1209;
  first.paper_y = 861;
  first.vector_merge = 2;
  first.vector_line_endcap = 3;
  first.vector_line_join = 2;
  std::strcpy(first.port, "PRINTER:RIP 1");
  first.book = 3;
  Initialize(s, first);
  // The extra-length marker.
  VekPmp_WriteSection(s, 400);
  VekPmp_WriteCmsKeys(s);
  VekPmp_WriteWord(s, PmpWord::kGoDraft);
  VekPmp_Pen(s, 0, 0, 0, 10);
  VekPmp_Dot(s, 120800, 0);
  VekPmp_WriteWord(s, PmpWord::kFinishDraft);
  VekPmp_WriteSection(s, 499);
  // Sheets 1 and 2 of one page job: an empty image section, a thick
  // right-angled polyline with its joint patch.
  VekPmp_WriteSection(s, 300);
  VekPmp_WriteSection(s, 399);
  VekPmp_WriteSection(s, 400);
  VekPmp_WriteCmsKeys(s);
  VekPmp_WriteWord(s, PmpWord::kGoDraft);
  VekPmp_Pen(s, 0, 0, 0, 100);
  VekPmp_Line(s, 0, 0, 10000, 0);
  VekPmp_Line(s, 10000, 0, 10000, 10000);
  VekPmp_WriteWord(s, PmpWord::kFinishDraft);
  VekPmp_WriteSection(s, 499);
  VekPmp_WriteSection(s, 200);
  VekPmp_WriteWord(s, PmpWord::kGoPaint);
  VekPmp_WriteRecord(s, PmpRecord::kPaint, {0, 0, 0, 1, 100, 0, 0, 0});
  VekPmp_OutlineStart(s, 10000, 0, 50);
  VekPmp_Line(s, 10000, 0, 10000, -50);
  VekPmp_ArcCentre(s, 10000, -50, 10000, 0, 10050, 0, 1);
  VekPmp_Line(s, 10050, 0, 10000, 0);
  VekPmp_OutlineEnd(s);
  VekPmp_WriteWord(s, PmpWord::kFinishPaint);
  VekPmp_WriteSection(s, 299);
  VekPmp_WriteSection(s, 400);
  VekPmp_WriteWord(s, PmpWord::kGoDraft);
  VekPmp_Pen(s, 0, 0, 0, 100);
  VekPmp_LineType(s, 1, 50, 50, 0);
  VekPmp_Text(s, 0, 500, 200, 500, 0.0, "Ａ");
  VekPmp_WriteWord(s, PmpWord::kFinishDraft);
  VekPmp_WriteSection(s, 499);
  Stamp(s, nullptr);
  // Sheet 2's back side, then sheet 3 as a page job of its own.
  VekPmp_WriteWord(s, PmpWord::kPageChange);
  VekPmp_WriteSection(s, 200);
  VekPmp_WriteSection(s, 299);
  Stamp(s, "2");
  VekPmp_WriteWord(s, PmpWord::kOutput);
  VekPmpInitRecord third = Header(8651, "第3葉");
  third.book = 5;
  // Initialize must come straight after kOutput. PageJobFraming removes the lines after OUTPUT and
  // expects a fault at that point.
  Initialize(s, third);
  Stamp(s, nullptr);
  VekPmp_WriteWord(s, PmpWord::kEnd);
}

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/pmp-test-XXXXXX";
  // mkdtemp replaces the XXXXXX of the local array in place, and path copies the result before the
  // array goes out of scope.
  path = mkdtemp(tmpl);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
  std::filesystem::remove_all(path, ec);
}

std::string ReadAll(const std::string& native_path) {
  // Binary mode keeps every CR LF byte as written. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(native_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Written(void (*write)(VekPmpScript*)) {
  ScratchDir dir;
  const std::string path = dir.File("script.pmp");
  VekPmpScript* s = VekPmp_Create(path.c_str());
  // A failed create or close gives an empty string. The byte comparisons then fail instead of the
  // test stopping.
  if (!s) return {};
  write(s);
  if (!VekPmp_Close(s)) return {};
  return ReadAll(path);
}

}  // namespace pmptest
