/*
 * Checks the PMP script writer against exact expected bytes. Almost every test goes through Lines,
 * which creates a script in a scratch directory, runs one writer callback, closes the script and
 * reads the whole file back. Golden cases fix one line per record code and per key form, and
 * number formatting is compared with snprintf. Large runs check that buffered output reaches the
 * file whole and in order. Other tests cover rejected input (line breaks in text, wrong value
 * counts, null scripts), a full disk, and cutting down a longer file that was already there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "driver/pmp/pmp_check.h"
#include "driver/pmp/pmp_writer.h"
#include "driver/pmp/tests/golden_scripts.h"
#include "platform/kernel/errors.h"

namespace {

using pmptest::ReadAll;
using pmptest::ScratchDir;

// The lines one writer call makes.
template <typename F>
std::string Lines(F write) {
  ScratchDir dir;
  const std::string path = dir.File("lines.pmp");
  // Creation is only expected, not asserted, so the callback and the close still run with a null
  // script.
  VekPmpScript* s = VekPmp_Create(path.c_str());
  EXPECT_NE(s, nullptr);
  write(s);
  // The text read back is what close left in the file, so bytes still held in the writer's buffer
  // are included only after this call.
  EXPECT_TRUE(VekPmp_Close(s));
  return ReadAll(path);
}

TEST(PmpFormat, RecordTableFollowsItsEnumeration) {
  int i = 0;
  // Entry i of the record table must carry record value i, counting from 0. The key counts (26
  // header, 21 image) fix the indexes used in GoldenLinePerKeyForm.
  for (const PmpRecordSpec& spec : Pmp_Records()) EXPECT_EQ(static_cast<int>(spec.record), i++);
  EXPECT_EQ(Pmp_HeaderKeys().size(), 26u);
  EXPECT_EQ(Pmp_ImageKeys().size(), 21u);
}

TEST(PmpWriter, GoldenLinePerRecordCode) {
  struct Case {
    const char* want;
    int (*write)(VekPmpScript*);
  };
  // Each case pairs one call with its exact line: the record code, single-space fields, and CRLF.
  // Reals get six decimals, so 0.7853981633974483 becomes 0.785398 and M_PI / 2 becomes 1.570796.
  // Texts go in brackets, outline records share code 16 with a two-letter tag, a stamp writes a
  // fixed 0.0 where a text writes its angle, and whole doubles given to VekPmp_WriteRecord print
  // as integers.
  const Case cases[] = {
      {"0 255 128 0 35\r\n", [](VekPmpScript* s) { return VekPmp_Pen(s, 255, 128, 0, 35); }},
      {"1 -5 7\r\n", [](VekPmpScript* s) { return VekPmp_Dot(s, -5, 7); }},
      {"2 0 -1 50000 2147483647\r\n", [](VekPmpScript* s) { return VekPmp_Line(s, 0, -1, 50000, 2147483647); }},
      {"3 1 2 3 4 5 6\r\n", [](VekPmpScript* s) { return VekPmp_Arc3(s, 1, 2, 3, 4, 5, 6); }},
      {"4 100 200 50\r\n", [](VekPmpScript* s) { return VekPmp_Circle(s, 100, 200, 50); }},
      {"7 1 2 3 4 0.785398 [A 図]\r\n",
       [](VekPmpScript* s) { return VekPmp_Text(s, 1, 2, 3, 4, 0.7853981633974483, "A 図"); }},
      {"16 10 20 30 ST\r\n", [](VekPmpScript* s) { return VekPmp_OutlineStart(s, 10, 20, 30); }},
      {"16 0 0 0 HS\r\n", VekPmp_HoleStart},
      {"16 0 0 0 HE\r\n", VekPmp_HoleEnd},
      {"16 0 0 0 ED\r\n", VekPmp_OutlineEnd},
      {"33 1 2 3 4 5 6 2\r\n", [](VekPmpScript* s) { return VekPmp_ArcCentre(s, 1, 2, 3, 4, 5, 6, 2); }},
      {"77 1 2 3 4 0.0 [- 3 -]\r\n", [](VekPmpScript* s) { return VekPmp_Stamp(s, 1, 2, 3, 4, "- 3 -"); }},
      {"-2 3 300 100 50\r\n", [](VekPmpScript* s) { return VekPmp_LineType(s, 3, 300, 100, 50); }},
      {"-3 255 0 0 2 100 1.570796 250 13\r\n",
       [](VekPmpScript* s) { return VekPmp_Paint(s, 255, 0, 0, 2, 100, M_PI / 2, 250, 13); }},
      {"-3 1 2 3 1 100 0 0 0\r\n",
       [](VekPmpScript* s) { return VekPmp_WriteRecord(s, PmpRecord::kPaint, {1, 2, 3, 1, 100, 0, 0, 0}); }},
      {"-4 250 350\r\n", [](VekPmpScript* s) { return VekPmp_CharSize(s, 250, 350); }},
      {"-10 [ＭＳ 明朝]\r\n", [](VekPmpScript* s) { return VekPmp_Face(s, "ＭＳ 明朝"); }},
      {"-41 2\r\n", [](VekPmpScript* s) { return VekPmp_TextStyle(s, 2); }},
      {"-42 3\r\n", [](VekPmpScript* s) { return VekPmp_TextMode(s, 3); }},
      {"-52 104 4\r\n", [](VekPmpScript* s) { return VekPmp_FontNumber(s, 104, 4); }},
  };
  for (const Case& c : cases) {
    int rc = -1;
    // rc is captured inside the callback because Lines returns the file's text. Every writer call
    // here must return 1.
    EXPECT_EQ(Lines([&](VekPmpScript* s) { rc = c.write(s); }), c.want);
    EXPECT_EQ(rc, 1) << c.want;
  }
}

TEST(PmpWriter, GoldenLinePerKeyForm) {
  // Header keys 0, 2 and 6 and image key 1 are the keys whose names the lines below expect.
  const PmpKey& vek_id = Pmp_HeaderKeys()[0];
  const PmpKey& title = Pmp_HeaderKeys()[2];
  const PmpKey& scale = Pmp_HeaderKeys()[6];
  const PmpKey& red = Pmp_ImageKeys()[1];
  EXPECT_EQ(Lines([&](VekPmpScript* s) { VekPmp_WriteKey(s, vek_id, 8651); }), "VEK_ID = 8651\r\n");
  EXPECT_EQ(Lines([&](VekPmpScript* s) { VekPmp_WriteKey(s, title, "ﾏﾙﾁ合成"); }), "TITLE = [ﾏﾙﾁ合成]\r\n");
  // Key values follow their type: integers plain, doubles with six decimals, strings in brackets.
  EXPECT_EQ(Lines([&](VekPmpScript* s) { VekPmp_WriteKey(s, scale, 1.0); }), "SCALE_X = 1.000000\r\n");
  EXPECT_EQ(Lines([&](VekPmpScript* s) { VekPmp_WriteKey(s, red, 255); }), "RGB_RED = 255\r\n");
  EXPECT_EQ(Lines([](VekPmpScript* s) { VekPmp_WriteCmsKeys(s); }), "CMS_FILENAME = []\r\nCMS_GAMMUT = 0\r\n");
  // A title longer than its field keeps its first 79 bytes, never half a
  // character.
  const std::string long_title = std::string(78, 'x') + "図面";
  // The title is 78 'x' followed by two multibyte characters. The first of them would cross byte
  // 79, so the cut falls back to the 78 x's.
  EXPECT_EQ(Lines([&](VekPmpScript* s) { VekPmp_WriteKey(s, title, long_title); }),
            "TITLE = [" + std::string(78, 'x') + "]\r\n");
}

TEST(PmpWriter, RealsAreWhatSnprintfWrites) {
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -7.0,
                           2147483647.0,
                           -2147483648.0,
                           2147483648.0,
                           -2147483649.0,
                           -1.5,
                           0.0000005,
                           0.0000015,
                           0.0000025,
                           -0.0000004,
                           2.5e-7,
                           123.4567895,
                           0.1 + 0.2,
                           1e15 / 3,
                           1e20,
                           -9.999999999,
                           M_PI,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           4503599627370495.5};
  for (double v : values) {
    char want[400], got[400];
    // want is the C library's %lf text. Pmp_FormatReal must match it byte for byte, including -0.0
    // as -0.000000, the half-unit cases and the largest double, whose 309 integer digits are why
    // the buffers hold 400 bytes.
    std::snprintf(want, sizeof want, "%lf", v);
    // got is terminated at the length the formatter returns.
    got[Pmp_FormatReal(got, v)] = 0;
    EXPECT_STREQ(got, want) << v;
  }
  // The loop after this list adds 9, 10, 11, 99, 100, 101 and so on up to 10^17, with each value's
  // negative. 10^18 already exceeds INT64_MAX / 10, and INT64_MIN and INT64_MAX cover the longest
  // lengths.
  std::vector<int64_t> ints = {0, -1, 7, 2147483647, -2147483648LL, INT64_MIN, INT64_MAX};
  // Each count of digits, at both of its ends, with either sign.
  for (int64_t ten = 10; ten <= INT64_MAX / 10; ten *= 10)
    for (int64_t v : {ten - 1, ten, ten + 1}) ints.insert(ints.end(), {v, -v});
  for (int64_t v : ints) {
    char want[32], got[32];
    std::snprintf(want, sizeof want, "%ld", static_cast<long>(v));
    got[Pmp_FormatInt(got, v)] = 0;
    EXPECT_STREQ(got, want) << v;
  }
}

TEST(PmpWriter, LineKindsOutsideZeroToFourAreWrittenSolidAsIntegers) {
  // An unknown kind sets the kind and all three lengths to 0, so kind 5 with 10, 20, 30 still
  // writes -2 0 0 0 0.
  for (int kind : {-1, 5, 6, 99})
    EXPECT_EQ(Lines([&](VekPmpScript* s) { VekPmp_LineType(s, kind, 10, 20, 30); }), "-2 0 0 0 0\r\n") << kind;
}

TEST(PmpWriter, TextsCannotEndTheirLine) {
  struct Case {
    std::string text;
    std::string want;
  };
  // CR and LF each become one space, so "a\r\n2 0 0 9 9" keeps two spaces and cannot start a
  // second record line. A trailing lead byte 0x82 also becomes a space, and in "\x82\r" the lead
  // byte and the CR give one space each.
  const Case cases[] = {
      {"a\r\n2 0 0 9 9", "77 1 2 3 4 0.0 [a  2 0 0 9 9]\r\n"},
      {"x\ny", "77 1 2 3 4 0.0 [x y]\r\n"},
      // A lead byte without its trail byte would take the bracket as its own.
      {"ab\x82", "77 1 2 3 4 0.0 [ab ]\r\n"},
      {"\x82\r", "77 1 2 3 4 0.0 [  ]\r\n"},
      {"表", "77 1 2 3 4 0.0 [表]\r\n"},
  };
  for (const Case& c : cases) {
    const std::string got = Lines([&](VekPmpScript* s) { VekPmp_Stamp(s, 1, 2, 3, 4, c.text); });
    EXPECT_EQ(got, c.want);
  }
  VekPmpInitRecord header;
  // The header's title field gets the same replacement as record texts.
  std::strcpy(header.title, "第1\r\n2 0 0 1 1");
  const std::string lines = Lines([&](VekPmpScript* s) { VekPmp_WriteHeader(s, header); });
  // The header writes many keys, so only the TITLE line is searched for.
  EXPECT_NE(lines.find("TITLE = [第1  2 0 0 1 1]\r\n"), std::string::npos);
}

TEST(PmpWriter, ImageWithLineBreakInItsPathIsLeftOut) {
  VekPmpImageRecord image;
  std::strcpy(image.filename, "C:\\DATA\\A.BMP\n2 0 0 1 1");
  int rc = -1;
  // A line break in the filename is not replaced. The whole key block is dropped and the call
  // returns 0.
  EXPECT_EQ(Lines([&](VekPmpScript* s) { rc = VekPmp_WriteImageKeys(s, image); }), "");
  EXPECT_EQ(rc, 0);
  std::strcpy(image.filename, "C:\\DATA\\A.BMP");
  const std::string keys = Lines([&](VekPmpScript* s) { rc = VekPmp_WriteImageKeys(s, image); });
  EXPECT_EQ(rc, 1);
  // 26 bytes is "FILENAME = [" (12) plus the 13-byte path plus the closing bracket.
  EXPECT_EQ(keys.substr(0, 26), "FILENAME = [C:\\DATA\\A.BMP]");
  // The image keys end with GO_IMAGE and CRLF, 10 bytes.
  EXPECT_EQ(keys.substr(keys.size() - 10), "GO_IMAGE\r\n");
}

TEST(PmpWriter, SectionsByNumberAndNullStream) {
  EXPECT_EQ(Lines([](VekPmpScript* s) {
              // 100 and 199 give the initialize start and end, 200/299 paint, 300/399 image and
              // 400/499 draft. 150 and 0 match no word and add nothing.
              for (int n : {100, 199, 200, 299, 300, 399, 400, 499, 150, 0}) VekPmp_WriteSection(s, n);
            }),
            "INITIALIZE_SECTION_START\r\nINITIALIZE_SECTION_END\r\nPAINT_SECTION_START\r\nPAINT_SECTION_END\r\n"
            "IMAGE_SECTION_START\r\nIMAGE_SECTION_END\r\nDRAFT_SECTION_START\r\nDRAFT_SECTION_END\r\n");
  // With a null script every write returns 0 and close returns false.
  EXPECT_EQ(VekPmp_WriteWord(nullptr, PmpWord::kStart), 0);
  EXPECT_EQ(VekPmp_WriteSection(nullptr, 100), 0);
  EXPECT_EQ(VekPmp_Line(nullptr, 1, 2, 3, 4), 0);
  EXPECT_EQ(VekPmp_WriteCmsKeys(nullptr), 0);
  EXPECT_EQ(VekPmp_WriteHeader(nullptr, VekPmpInitRecord{}), 0);
  EXPECT_FALSE(VekPmp_Close(nullptr));
}

TEST(PmpWriter, WrongValuesForARecordWriteNothing) {
  int rc = -1;
  // A line record needs four values; three write nothing and return 0.
  EXPECT_EQ(Lines([&](VekPmpScript* s) { rc = VekPmp_WriteRecord(s, PmpRecord::kLine, {1, 2, 3}); }), "");
  EXPECT_EQ(rc, 0);
  // A dot takes integers, so 2.5 is rejected, and so is a third value.
  EXPECT_EQ(Lines([&](VekPmpScript* s) { rc = VekPmp_WriteRecord(s, PmpRecord::kDot, {1, 2.5}); }), "");
  EXPECT_EQ(Lines([&](VekPmpScript* s) { rc = VekPmp_WriteRecord(s, PmpRecord::kDot, {1, 2, 3}); }), "");
  EXPECT_EQ(rc, 0);
}

TEST(PmpWriter, LinesAcrossTheBufferArriveWholeAndInOrder) {
  // Three megabytes of lines cross the stream's buffer several times.
  std::string want;
  const std::string got = Lines([&](VekPmpScript* s) {
    for (long i = 0; i < 150000; ++i) {
      VekPmp_Line(s, i, -i, i * 3, 2147483647 - i);
      want += "2 " + std::to_string(i) + " " + std::to_string(-i) + " " + std::to_string(i * 3) + " " +
              std::to_string(2147483647 - i) + "\r\n";
    }
    // VekPmp_Bytes counts every byte written so far, including bytes still buffered before the
    // close.
    EXPECT_EQ(VekPmp_Bytes(s), want.size());
  });
  EXPECT_EQ(got.size(), want.size());
  // Compared with == so a failure reports a bool, not two multi-megabyte strings.
  EXPECT_TRUE(got == want);
}

TEST(PmpWriter, RepeatedPensAndLineTypesAreTheLinesTheirValuesMake) {
  // Lines repeated from the last of their kind, and changed in any value.
  EXPECT_EQ(Lines([](VekPmpScript* s) {
              // No line is skipped for repeating the previous one. Two identical pens give two
              // lines, and line type 9 writes its zero line between two identical type-2 lines.
              VekPmp_Pen(s, 1, 2, 3, 40);
              VekPmp_Pen(s, 1, 2, 3, 40);
              VekPmp_LineType(s, 2, 100, 50, 0);
              VekPmp_Pen(s, 1, 2, 3, 4);
              VekPmp_LineType(s, 9, 1, 1, 1);
              VekPmp_LineType(s, 2, 100, 50, 0);
              VekPmp_Pen(s, 1, 2, 3, 40);
              VekPmp_Pen(s, 255, 2, 3, 40);
              VekPmp_CharSize(s, 250, 350);
              VekPmp_FontNumber(s, 0, 2);
              VekPmp_CharSize(s, 250, 350);
              VekPmp_FontNumber(s, 3, 2);
              VekPmp_CharSize(s, 250, 300);
            }),
            "0 1 2 3 40\r\n0 1 2 3 40\r\n-2 2 100 50 0\r\n0 1 2 3 4\r\n-2 0 0 0 0\r\n-2 2 100 50 0\r\n"
            "0 1 2 3 40\r\n0 255 2 3 40\r\n-4 250 350\r\n-52 0 2\r\n-4 250 350\r\n-52 3 2\r\n-4 250 300\r\n");
}

TEST(PmpWriter, ATextLongerThanTheBufferAndAWrongRecordBetweenLines) {
  // Records are formatted in the buffer's free end: one that cannot be
  // (a text of megabytes) is made apart, one with a wrong value leaves
  // nothing between its neighbours.
  const std::string text(3 << 20, 'x');
  const std::string got = Lines([&](VekPmpScript* s) {
    EXPECT_EQ(VekPmp_Dot(s, 1, 2), 1);
    // 3.5 in a line record is rejected, and nothing appears between the two dots.
    EXPECT_EQ(VekPmp_WriteRecord(s, PmpRecord::kLine, {1, 2, 3.5, 4}), 0);
    // The "a\r\n" prefix comes out as "a  ", and the oversized text still arrives whole after it.
    EXPECT_EQ(VekPmp_Text(s, 1, 2, 3, 4, 0.5, "a\r\n" + text), 1);
    EXPECT_EQ(VekPmp_Dot(s, 3, 4), 1);
  });
  EXPECT_TRUE(got == "1 1 2\r\n7 1 2 3 4 0.500000 [a  " + text + "]\r\n1 3 4\r\n");
}

TEST(PmpWriter, ManyBuffersReachTheFileWholeAndInOrder) {
  // Several megabytes of distinct lines pass through every buffer the file
  // writer holds many times over: a buffer written twice, lost or out of
  // turn shows as a line out of place.
  std::string want;
  const std::string got = Lines([&](VekPmpScript* s) {
    for (int i = 0; i < 300000; ++i) {
      EXPECT_EQ(VekPmp_Line(s, i, -i, i + 7, 1000000 - i), 1);
      want += "2 " + std::to_string(i) + " " + std::to_string(-i) + " " + std::to_string(i + 7) + " " +
              std::to_string(1000000 - i) + "\r\n";
    }
  });
  // Sizes are asserted first so the content comparison only runs on files of equal length.
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

TEST(PmpWriter, KeepsItsFirstFailureOnAFullDisk) {
  // Every write to /dev/full fails for lack of space, while opening it succeeds.
  VekPmpScript* s = VekPmp_Create("/dev/full");
  ASSERT_NE(s, nullptr);
  // Two megabytes: the first buffer's write fails, nothing after it runs.
  int last = 1;
  // Only the last return is kept. Once the first buffer's write has failed, later calls keep
  // returning 0.
  for (int i = 0; i < 100000; ++i) last = VekPmp_Line(s, i, i, i, i);
  EXPECT_EQ(last, 0);
  // VekPmp_Failure holds the first failure's code, and close still reports false.
  EXPECT_NE(VekPmp_Failure(s), 0u);
  EXPECT_FALSE(VekPmp_Close(s));
  // A short script fails at its close, when the buffer is written.
  s = VekPmp_Create("/dev/full");
  ASSERT_NE(s, nullptr);
  // A single word fits the buffer, so the write succeeds and the failure waits for the close.
  EXPECT_EQ(VekPmp_WriteWord(s, PmpWord::kStart), 1);
  EXPECT_FALSE(VekPmp_Close(s));
  // The failed close leaves a non-zero platform error code.
  EXPECT_NE(GetLastError(), 0u);
}

TEST(PmpWriter, AFormerLongerScriptLeavesNothingBehind) {
  // The former script is cut on the file writer's thread: whether the new
  // one ends before that thread ran (a few lines) or fills several of its
  // buffers meanwhile, nothing of the old bytes follows the new end.
  ScratchDir dir;
  const std::string path = dir.File("again.pmp");
  // 0 lines must leave an empty file, 3 lines end before the writer thread runs, and 100000 lines
  // pass through its buffers while the old content is still being cut.
  for (const int lines : {0, 3, 100000}) {
    {
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      // 8 << 20 bytes of 'x', longer than any of the new scripts.
      const std::string old(8 << 20, 'x');
      ASSERT_EQ(std::fwrite(old.data(), 1, old.size(), f), old.size());
      ASSERT_EQ(std::fclose(f), 0);
    }
    VekPmpScript* s = VekPmp_Create(path.c_str());
    ASSERT_NE(s, nullptr);
    std::string want;
    for (int i = 0; i < lines; ++i) {
      ASSERT_EQ(VekPmp_Dot(s, i, -i), 1);
      want += "1 " + std::to_string(i) + " " + std::to_string(-i) + "\r\n";
    }
    ASSERT_TRUE(VekPmp_Close(s));
    const std::string got = ReadAll(path);
    EXPECT_EQ(got.size(), want.size()) << lines << " lines";
    EXPECT_TRUE(got == want) << lines << " lines";
  }
}

TEST(PmpWriter, CreateFailsWhereTheFolderIsMissing) {
  ScratchDir dir;
  // The missing subfolder is not created; Create returns null.
  EXPECT_EQ(VekPmp_Create(dir.File("none/x.pmp").c_str()), nullptr);
}

}  // namespace
