// The page script reader: what the callback hears of a valid script, how a
// read ends, and that reading a file and checking the same bytes give the
// same verdict over a corpus of damaged scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "driver/pmp/pmp_check_file.h"
#include "driver/pmp/pmp_reader.h"
#include "driver/pmp/pmp_writer.h"
#include "driver/pmp/tests/golden_scripts.h"

namespace {

struct Heard {
  int code = 0;
  std::string line;
  PmpInitRecord init{};
  PmpImageRecord image{};
  PmpRecordFields fields{};
  std::string text{};  // the record's text field, kept past the call
  bool hasSize = false;
  int32_t w = 0, h = 0;
};

struct Recorder {
  std::vector<Heard> heard;
  int refuseCode = -1;
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Heard& h : heard) out.push_back(h.code);
    return out;
  }
  const Heard* First(int code) const {
    for (const Heard& h : heard)
      if (h.code == code) return &h;
    return nullptr;
  }
};

int Record(int code, const void* record, const char* line, void* context) {
  auto* r = static_cast<Recorder*>(context);
  Heard h;
  h.code = code;
  h.line = line ? line : "";
  if (code == kPmpInitialize) h.init = *static_cast<const PmpInitRecord*>(record);
  if (code == kPmpImage) h.image = *static_cast<const PmpImageRecord*>(record);
  if (code == kPmpPaint || code == kPmpDraft) {
    h.fields = *static_cast<const PmpRecordFields*>(record);
    h.text = std::string(h.fields.text);
    h.fields.text = {};
  }
  if (code == kPmpPageChange && record) {
    h.hasSize = true;
    h.w = static_cast<const int32_t*>(record)[0];
    h.h = static_cast<const int32_t*>(record)[1];
  }
  r->heard.push_back(h);
  return code == r->refuseCode ? 0 : 1;
}

std::string Put(const pmptest::ScratchDir& dir, const std::string& bytes) {
  const std::string path = dir.File("s.pmp");
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(PmpReader, RecordsAndLinesOfTheGoldenScriptInOrder) {
  pmptest::ScratchDir dir;
  const std::string script = pmptest::Written(pmptest::WriteOneSheet);
  Recorder r;
  const PmpReadOutcome outcome = Pmp_ReadScript(Put(dir, script).c_str(), Record, &r);
  ASSERT_EQ(outcome.status, PmpReadStatus::kRead) << outcome.problem.line << ": " << outcome.problem.reason;
  EXPECT_FALSE(outcome.stopped);
  const std::vector<int> codes = r.Codes();
  ASSERT_GE(codes.size(), 5u);
  EXPECT_EQ(codes.front(), kPmpStart);
  EXPECT_EQ(codes[1], kPmpInitialize);
  EXPECT_EQ(codes.back(), kPmpEnd);

  const PmpInitRecord& init = r.First(kPmpInitialize)->init;
  EXPECT_EQ(+init.vekId, 103);
  EXPECT_EQ(+init.paperX, 420);
  EXPECT_EQ(+init.paperY, 297);
  EXPECT_DOUBLE_EQ(init.scaleX, 1.0);
  EXPECT_STREQ(init.propertyFile, "C:\\VEK\\PRN\\A3.PPT");
  EXPECT_EQ(+init.bindSize2, 0);

  const PmpImageRecord& image = r.First(kPmpImage)->image;
  EXPECT_EQ(+image.offsetSX, 5000);
  EXPECT_EQ(+image.offsetEY, 21000);
  EXPECT_EQ(+image.clipEX, 639);
  EXPECT_EQ(+image.kakudoId, 1);

  // The first paint record: -3 255 128 0 1 100 0.000000 0 0.
  const Heard* paint = r.First(kPmpPaint);
  ASSERT_TRUE(paint);
  EXPECT_EQ(paint->line, "-3 255 128 0 1 100 0.000000 0 0");
  EXPECT_EQ(paint->fields.record, PmpRecord::kPaint);
  EXPECT_EQ(paint->fields.integer[1], 128);
  EXPECT_EQ(paint->fields.integer[4], 100);
  // A hatch's angle as a real, and a text without its brackets.
  bool angle = false, text = false;
  for (const Heard& h : r.heard) {
    if (h.code == kPmpPaint && h.fields.record == PmpRecord::kPaint && h.fields.integer[3] == 2)
      angle = h.fields.real[5] > 0.785 && h.fields.real[5] < 0.786;
    if (h.fields.record == PmpRecord::kStamp && h.code == kPmpDraft) text = h.text == "- 1 -";
  }
  EXPECT_TRUE(angle);
  EXPECT_TRUE(text);

  // The same bytes in memory are heard alike.
  Recorder memory;
  ASSERT_EQ(Pmp_ReadBytes(script, Record, &memory).status, PmpReadStatus::kRead);
  EXPECT_EQ(memory.Codes(), codes);
}

TEST(PmpReader, PageSizesPassOnceAndNeverForFreeSize) {
  pmptest::ScratchDir dir;
  std::string script = pmptest::Written(pmptest::WriteOneSheet);
  const std::string end = "DRVVKPRN_END\r\n";
  script.insert(script.size() - end.size(),
                "DRVVKPRN_PAGE_SIZE_CHG = 594, 420\r\nDRVVKPRN_PAGE_CHANGE\r\nDRVVKPRN_PAGE_CHANGE\r\n");
  Recorder r;
  ASSERT_EQ(Pmp_ReadScript(Put(dir, script).c_str(), Record, &r).status, PmpReadStatus::kRead);
  std::vector<const Heard*> changes;
  for (const Heard& h : r.heard)
    if (h.code == kPmpPageChange) changes.push_back(&h);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0]->hasSize);
  EXPECT_EQ(changes[0]->w, 594);
  EXPECT_EQ(changes[0]->h, 420);
  EXPECT_FALSE(changes[1]->hasSize);

  std::string free = script;
  free.replace(free.find("FREE_SIZE = 0"), 13, "FREE_SIZE = 1");
  Recorder f;
  ASSERT_EQ(Pmp_ReadScript(Put(dir, free).c_str(), Record, &f).status, PmpReadStatus::kRead);
  for (const Heard& h : f.heard) EXPECT_FALSE(h.hasSize);

  // The two fields are trimmed of blanks, tabs and full-width blanks; a size
  // that is no paper is passed over, and the change passes none.
  struct Size {
    const char* value;
    int32_t w, h;
  } sizes[] = {{"594,420", 594, 420}, {" 594 ,\t420\x81\x40", 594, 420}, {"594, 0", 0, 0}, {"594", 0, 0},
               {"A3", 0, 0}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.value);
    std::string other = script;
    other.replace(other.find("594, 420"), 8, size.value);
    Recorder o;
    const PmpReadOutcome outcome = Pmp_ReadBytes(other, Record, &o);
    ASSERT_EQ(outcome.status, PmpReadStatus::kRead) << outcome.problem.reason;
    EXPECT_EQ(outcome.warnings.size(), size.w ? 0u : 1u);
    const Heard* change = o.First(kPmpPageChange);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->hasSize, size.w != 0);
    EXPECT_EQ(change->w, size.w);
    EXPECT_EQ(change->h, size.h);
  }
}

// What the reader hands on of lines the plot driver does not write so: a
// second key in place of the first, a text key's value without its first
// and last characters, the two-colour method, a line type it does not know
// as solid; records it does not draw, and lines before the start and after
// the end, are not heard at all.
TEST(PmpReader, ReadsWhatItTakesOtherwiseAndPassesOverTheRest) {
  std::string script = "% made by hand\n" + pmptest::Written(pmptest::WriteOneSheet) + "\r\n";
  auto change = [&script](const std::string& from, const std::string& to) {
    ASSERT_NE(script.find(from), std::string::npos) << from;
    script.replace(script.find(from), from.size(), to);
  };
  change("BIND_SIZE = 0\r\n", "BIND_SIZE = 5\r\nBIND_SIZE = 7\r\n");
  change("PROPERTY_FILE = [C:\\VEK\\PRN\\A3.PPT]", "PROPERTY_FILE = xABCx");
  change("SEETHROUGH_RANGE = 0\r\n", "SEETHROUGH_RANGE = 0\r\nCLR_2_METHOD = 2\r\n");
  change("-2 0 0 0 0\r\n", "-2 7 10 20 30\r\n-50 1 2 3 4\r\n12 1 2\r\n");
  change("-10 [ＭＳ ゴシック]", "-10 {ＭＳ 明朝}");
  Recorder r;
  const PmpReadOutcome outcome = Pmp_ReadBytes(script, Record, &r);
  ASSERT_EQ(outcome.status, PmpReadStatus::kRead) << outcome.problem.line << ": " << outcome.problem.reason;
  // Told: the line before the start, the text keys and the face out of
  // brackets, the two-colour method's place, the line type, the two records
  // not drawn, the line after the end. A second BIND_SIZE, a key the stage
  // never uses, is not.
  EXPECT_EQ(outcome.warnings.size(), 7u);
  // A face out of brackets is its value less the first and last characters.
  const auto face = std::find_if(r.heard.begin(), r.heard.end(),
                                 [](const Heard& h) { return h.fields.record == PmpRecord::kFace; });
  ASSERT_NE(face, r.heard.end());
  EXPECT_EQ(face->text, "ＭＳ 明朝");
  const Heard* init = r.First(kPmpInitialize);
  ASSERT_NE(init, nullptr);
  const int32_t bind = init->init.bindSize, bind2 = init->init.bindSize2;
  EXPECT_EQ(bind, 7);
  EXPECT_EQ(bind2, 0);
  EXPECT_STREQ(init->init.propertyFile, "ABC");
  const Heard* image = r.First(kPmpImage);
  ASSERT_NE(image, nullptr);
  const int16_t method = image->image.clr2Method;
  EXPECT_EQ(method, 2);
  std::vector<int> codes;
  for (const Heard& h : r.heard)
    if (h.code == kPmpDraft || h.code == kPmpPaint) codes.push_back(h.fields.code);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), -50), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 12), 0);
  // The line type 7 is heard, as solid.
  const auto line_type = std::find_if(r.heard.begin(), r.heard.end(), [](const Heard& h) {
    return h.code == kPmpDraft && h.fields.record == PmpRecord::kLineType && h.fields.integer[1] == 10;
  });
  ASSERT_NE(line_type, r.heard.end());
  EXPECT_EQ(line_type->fields.integer[0], 0);
  EXPECT_EQ(line_type->fields.integer[3], 30);
  EXPECT_EQ(r.heard.front().code, kPmpStart);
  EXPECT_EQ(r.heard.back().code, kPmpEnd);
}

TEST(PmpReader, ARefusalEndsWithOneEndAndAProblemWithNone) {
  pmptest::ScratchDir dir;
  const std::string script = pmptest::Written(pmptest::WriteThreeSheets);
  Recorder refused;
  refused.refuseCode = kPmpInitialize;
  PmpReadOutcome outcome = Pmp_ReadScript(Put(dir, script).c_str(), Record, &refused);
  EXPECT_EQ(outcome.status, PmpReadStatus::kRead);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(refused.Codes(), (std::vector<int>{kPmpStart, kPmpInitialize, kPmpEnd}));

  // A fault after the first records: what came before was heard, no END
  // follows, and the line is named.
  std::string bad = script;
  bad.replace(bad.find("GO_DRAFT\r\n") + 10, 0, "2 1 2\r\n");
  Recorder r;
  outcome = Pmp_ReadScript(Put(dir, bad).c_str(), Record, &r);
  EXPECT_EQ(outcome.status, PmpReadStatus::kInvalid);
  EXPECT_NE(outcome.problem.reason.find("has 2 fields, needs 4"), std::string::npos) << outcome.problem.reason;
  ASSERT_FALSE(r.heard.empty());
  EXPECT_NE(r.heard.back().code, kPmpEnd);

  Recorder none;
  outcome = Pmp_ReadScript(dir.File("missing.pmp").c_str(), Record, &none);
  EXPECT_EQ(outcome.status, PmpReadStatus::kUnreadable);
  EXPECT_NE(outcome.error, 0u);
  EXPECT_TRUE(none.heard.empty());
}

// Scripts damaged as a disk, a transfer or a careless editor would: bytes
// flipped, dropped and doubled, lines removed, swapped and doubled, cut
// short. Large enough that the file is read in several pieces.
std::vector<std::string> Corpus() {
  std::vector<std::string> bases = {pmptest::Written(pmptest::WriteOneSheet),
                                    pmptest::Written(pmptest::WriteThreeSheets)};
  // A long draft run: lines cross the reader's 64 KB pieces.
  std::string big = bases[0];
  std::string records;
  for (int i = 0; i < 4000; ++i) records += "2 " + std::to_string(i) + " 0 " + std::to_string(i + 100) + " 5000\r\n";
  big.insert(big.find("FINISH_DRAFT\r\n"), records);
  bases.push_back(big);

  std::mt19937 random(20261213);
  std::vector<std::string> corpus = bases;
  const char bytes[] = {'\r', '\n', ' ', '0', '9', '-', '[', ']', '=', '\0', '\x82', '\x1a', 'A', '.'};
  for (const std::string& base : bases) {
    for (int n = 0; n < 300; ++n) {
      std::string s = base;
      const size_t at = random() % s.size();
      switch (random() % 8) {
        case 0: s[at] = bytes[random() % sizeof bytes]; break;
        case 1: s.erase(at, 1); break;
        case 2: s.insert(at, 1, s[at]); break;
        case 3: s.resize(at); break;
        case 4: {  // a line removed
          const size_t start = s.rfind("\r\n", at);
          const size_t end = s.find("\r\n", at);
          if (start != std::string::npos && end != std::string::npos) s.erase(start, end - start);
          break;
        }
        case 5: {  // a line doubled
          const size_t start = s.rfind("\r\n", at);
          const size_t end = s.find("\r\n", at);
          if (start != std::string::npos && end != std::string::npos) s.insert(end, s.substr(start, end - start));
          break;
        }
        case 6: s[at] = static_cast<char>(s[at] ^ (1 << (random() % 8))); break;
        default: s.insert(at, std::string(1 + random() % 3, ' ')); break;
      }
      corpus.push_back(std::move(s));
    }
  }
  return corpus;
}

int Quiet(int, const void*, const char*, void*) { return 1; }

TEST(PmpReader, ReadingAFileAndCheckingItsBytesGiveOneVerdict) {
  pmptest::ScratchDir dir;
  size_t refused = 0;
  const std::vector<std::string> corpus = Corpus();
  for (const std::string& script : corpus) {
    const PmpProblem checked = Pmp_Check(script, false);
    const std::string path = Put(dir, script);
    const PmpReadOutcome read = Pmp_ReadScript(path.c_str(), Quiet, nullptr);
    PmpProblem file_problem;
    DWORD error = 0;
    const int file_rc = Pmp_CheckFile(path.c_str(), false, &file_problem, &error);
    ASSERT_NE(read.status, PmpReadStatus::kUnreadable);
    EXPECT_EQ(read.status == PmpReadStatus::kInvalid, static_cast<bool>(checked)) << checked.reason;
    EXPECT_EQ(read.problem.line, checked.line);
    EXPECT_EQ(read.problem.reason, checked.reason);
    EXPECT_EQ(file_rc, checked ? kPmpCheckInvalid : kPmpCheckValid);
    refused += static_cast<bool>(checked);
  }
  // The corpus holds both kinds.
  EXPECT_GT(refused, corpus.size() / 3);
  EXPECT_LT(refused, corpus.size());
}

}  // namespace

namespace {

// The page key of a page job's image: read into the record, in the range of
// a page.
TEST(PmpReader, ThePageOfAManyPageImage) {
  const std::string script = pmptest::Written(pmptest::WriteOneSheet);
  const size_t go = script.find("GO_IMAGE\r\n");
  ASSERT_NE(go, std::string::npos);
  std::string with_page = script;
  with_page.insert(go, "PAGE_NO = 3\r\n");
  Recorder r;
  EXPECT_EQ(Pmp_ReadBytes(with_page, Record, &r).status, PmpReadStatus::kRead);
  ASSERT_NE(r.First(kPmpImage), nullptr);
  const int32_t page = r.First(kPmpImage)->image.pageNo;  // packed fields are read by value
  EXPECT_EQ(page, 3);
  Recorder plain;
  EXPECT_EQ(Pmp_ReadBytes(script, Record, &plain).status, PmpReadStatus::kRead);
  const int32_t none = plain.First(kPmpImage)->image.pageNo;
  EXPECT_EQ(none, 0);

  // Anywhere among the image keys; given twice, the last counts.
  std::string twice = with_page;
  twice.insert(go, "PAGE_NO = 4\r\n");
  Recorder t;
  const PmpReadOutcome read_twice = Pmp_ReadBytes(twice, Record, &t);
  EXPECT_EQ(read_twice.status, PmpReadStatus::kRead);
  EXPECT_EQ(read_twice.warnings.size(), 1u);
  const int32_t last = t.First(kPmpImage)->image.pageNo;
  EXPECT_EQ(last, 3);
  std::string early = script;
  early.insert(script.find("SEETHROUGH_RANGE"), "PAGE_NO = 3\r\n");
  EXPECT_EQ(Pmp_ReadBytes(early, nullptr, nullptr).status, PmpReadStatus::kRead);
  std::string zero = script;
  zero.insert(go, "PAGE_NO = 0\r\n");
  EXPECT_EQ(Pmp_ReadBytes(zero, nullptr, nullptr).status, PmpReadStatus::kInvalid);
}

void WriteImagePage(VekPmpScript* s) {
  VekPmpImageRecord image;
  std::strcpy(image.filename, "C:\\three.tif");
  image.page_no = 2;
  VekPmp_WriteImageKeys(s, image);
}

TEST(PmpWriter, ThePageKeyIsWrittenOnlyForAPage) {
  const std::string written = pmptest::Written(WriteImagePage);
  EXPECT_NE(written.find("SEETHROUGH_RANGE = 0\r\nPAGE_NO = 2\r\nGO_IMAGE\r\n"), std::string::npos) << written;
  EXPECT_EQ(pmptest::Written(pmptest::WriteOneSheet).find("PAGE_NO"), std::string::npos);
}

}  // namespace

namespace {

// What the stage cannot work out is not read into its records: a paper side
// beyond what its 1/100 mm arithmetic holds in 32 bits is refused (a page
// size change beyond it is passed over, as one that is no paper); a text key
// of one character reads as empty, its value copied from nothing.
TEST(PmpReader, ValuesStayWithinWhatTheStageWorksOut) {
  const std::string script = pmptest::Written(pmptest::WriteOneSheet);
  auto with = [&script](const std::string& from, const std::string& to) {
    std::string s = script;
    EXPECT_NE(s.find(from), std::string::npos) << from;
    if (s.find(from) != std::string::npos) s.replace(s.find(from), from.size(), to);
    return s;
  };
  Recorder one;
  ASSERT_EQ(Pmp_ReadBytes(with("PROPERTY_FILE = [C:\\VEK\\PRN\\A3.PPT]", "PROPERTY_FILE = x"), Record, &one).status,
            PmpReadStatus::kRead);
  ASSERT_NE(one.First(kPmpInitialize), nullptr);
  EXPECT_STREQ(one.First(kPmpInitialize)->init.propertyFile, "");

  struct Paper {
    const char* line;
    bool read;
  } papers[] = {{"PAPER_X = 21474836", true},
                {"PAPER_X = 21474837", false},
                {"PAPER_X = 2147483647", false},
                {"PAPER_Y = 2147483647", false}};
  for (const Paper& p : papers) {
    SCOPED_TRACE(p.line);
    const std::string key = std::string(p.line).substr(0, 7);
    const PmpReadOutcome outcome =
        Pmp_ReadBytes(with(key + " = " + (key == "PAPER_X" ? "420" : "297"), p.line), nullptr, nullptr);
    EXPECT_EQ(outcome.status, p.read ? PmpReadStatus::kRead : PmpReadStatus::kInvalid);
    if (!p.read) {
      EXPECT_NE(outcome.problem.reason.find(key + " "), std::string::npos) << outcome.problem.reason;
    }
  }

  const std::string end = "DRVVKPRN_END\r\n";
  std::string sized = script;
  sized.insert(sized.size() - end.size(), "DRVVKPRN_PAGE_SIZE_CHG = 2147483647, 2147483647\r\nDRVVKPRN_PAGE_CHANGE\r\n");
  Recorder r;
  const PmpReadOutcome outcome = Pmp_ReadBytes(sized, Record, &r);
  ASSERT_EQ(outcome.status, PmpReadStatus::kRead) << outcome.problem.reason;
  ASSERT_EQ(outcome.warnings.size(), 1u);
  EXPECT_NE(outcome.warnings[0].reason.find("not read"), std::string::npos);
  ASSERT_NE(r.First(kPmpPageChange), nullptr);
  EXPECT_FALSE(r.First(kPmpPageChange)->hasSize);
}

}  // namespace

namespace {

// Record lines as the stage scans them: what each field reads as, what is
// told, and what stays refused.
TEST(PmpReader, RecordLinesReadAsTheStageScansThem) {
  struct Case {
    const char* line;
    PmpRecord record;
    std::vector<double> values;  // the fields in order (integer fields as their integers)
    const char* told;            // part of the warning; "" none; null: refused
  };
  const Case cases[] = {
      {"2\t1000 1000\t\t20000 1000", PmpRecord::kLine, {1000, 1000, 20000, 1000}, ""},
      {"  +2 01000 1000.9 -0 5 ", PmpRecord::kLine, {1000, 1000, 0, 5}, "field 2 1000.9 is read as 1000"},
      {"2 1 2 3 4 5 6", PmpRecord::kLine, {1, 2, 3, 4}, "more than its 4 fields: the rest is not read: \"5 6\""},
      {"-2 0 0.000000 0.000000 0.000000", PmpRecord::kLineType, {0, 0, 0, 0}, ""},
      {"-2 9 50 50 0", PmpRecord::kLineType, {0, 50, 50, 0}, "line type 9 is read as 0"},
      {"7 1 2 3 4 0 [A  B]", PmpRecord::kText, {1, 2, 3, 4, 0}, ""},
      {"77 1 2 3 4 0.000000 [- 1 -]", PmpRecord::kStamp, {1, 2, 3, 4, 0}, ""},
      {"16 5 6 -7 ST", PmpRecord::kOutlineStart, {5, 6, -7}, ""},
      {"16 1 2 3 HS", PmpRecord::kHoleStart, {1, 2, 3}, ""},
      {"33 1 2 3 4 5 6 0", PmpRecord::kArcCentre, {1, 2, 3, 4, 5, 6, 0}, ""},
      {"-3 1 2 3 4 150 1 2.0 3", PmpRecord::kPaint, {1, 2, 3, 4, 150, 1, 2, 3}, ""},
      {"0 255 0 0 -35", PmpRecord::kPen, {255, 0, 0, -35}, ""},
      {"-41 17", PmpRecord::kTextStyle, {17}, ""},
      {"-52 x y", PmpRecord::kFontNumber, {}, ""},
      {"0 300 0 0 35", PmpRecord::kPen, {}, nullptr},
      {"2 1000 1000 20000", PmpRecord::kLine, {}, nullptr},
      {"2 1000 1000 20000 1e", PmpRecord::kLine, {}, nullptr},
      {"7 1 2 3 4 nan [A]", PmpRecord::kText, {}, nullptr},
      {"16 0 0 0 XX", PmpRecord::kOutlineEnd, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PmpRecordFields fields;
    bool ignored = true;
    std::string warning;
    const std::string problem = Pmp_ParseRecord(c.line, &fields, &ignored, &warning);
    if (!c.told) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    ASSERT_EQ(problem, "");
    EXPECT_FALSE(ignored);
    EXPECT_EQ(fields.record, c.record);
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(fields.real[i], c.values[i]) << "field " << i + 1;
    if (*c.told == '\0')
      EXPECT_EQ(warning, "");
    else
      EXPECT_NE(warning.find(c.told), std::string::npos) << warning;
  }
}

}  // namespace
