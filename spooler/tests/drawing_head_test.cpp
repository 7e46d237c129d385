/*
 * Tests the drawing header helpers: direct reads and writes of the fixed-size header, the step
 * check read from the header's extended level text, and queries that walk a drawing's elements
 * through the database manager. A FakeDbMan answers each request through a handler. ElementManager
 * supplies a handler that serves a small list of numbered element records, so the results of
 * walking, positioning and reading can be checked against known numbers. The last test calls
 * DbServe_SetStartWait(-1, 0) first, and each query must then fail with its empty answer.
 */
#include "spooler/drawing_head.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "toolframe/tests/fake_dbman.h"
#include "toolframe/tests/db_test_root.h"

namespace {

using F = FakeDbMan;

class DrawingHeadTest : public ::testing::Test {
 protected:
  std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = root_.dir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // Builds a zeroed drawing image of size bytes with the 16-bit value 255 at offset 0. With
  // level_text it stores a length byte at kHeadExtendLevel and the text right after it; "STEP",
  // for example, puts 4 there followed by the four letters.
  static std::vector<uint8_t> Drawing(const char* level_text, size_t size = 40960) {
    std::vector<uint8_t> bytes(size, 0);
    int16_t level = 255;
    std::memcpy(bytes.data(), &level, 2);
    if (level_text) {
      bytes[kHeadExtendLevel] = static_cast<uint8_t>(std::strlen(level_text));
      std::memcpy(bytes.data() + kHeadExtendLevel + 1, level_text, std::strlen(level_text));
    }
    return bytes;
  }
  DbTestRoot root_;
};

// A 100-byte file is shorter than the header. The read still answers 1 and copies the 100 bytes,
// leaving buffer[100] onward at 0x22. A missing file answers 0.
TEST_F(DrawingHeadTest, ShortFileAnswersOneAndKeepsTheRest) {
  std::string path = Write("short.drw", std::vector<uint8_t>(100, 0x11));
  std::vector<uint8_t> buffer(kDrawingHeadSize, 0x22);
  EXPECT_EQ(VekDb_Head_DirectRead(path.c_str(), buffer.data()), 1);
  EXPECT_EQ(buffer[99], 0x11);
  EXPECT_EQ(buffer[100], 0x22);
  EXPECT_EQ(VekDb_Head_DirectRead((root_.dir() + "/none.drw").c_str(), buffer.data()), 0);
}

// Writing over a 40960-byte drawing replaces only the first kDrawingHeadSize bytes and keeps the
// file's length. A missing file is not created and answers 0.
TEST_F(DrawingHeadTest, WriteOverwritesOnlyTheHeaderOfAnExistingFile) {
  std::string path = Write("d.drw", Drawing(nullptr));
  std::vector<uint8_t> header(kDrawingHeadSize, 0x33);
  EXPECT_EQ(VekDb_Head_DirectWrite(path.c_str(), header.data()), 1);
  std::vector<uint8_t> back(kDrawingHeadSize);
  ASSERT_EQ(VekDb_Head_DirectReadCount(path.c_str(), back.data()), kDrawingHeadSize);
  EXPECT_EQ(back, header);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(in.tellg(), 40960);
  EXPECT_EQ(VekDb_Head_DirectWrite((root_.dir() + "/none.drw").c_str(), header.data()), 0);
}

// The level text matches "STEP" in any case and only at exactly that length, so "STEPX" and the
// empty text answer 0. A 300-byte file of 'S' also answers 0, and so does a missing file.
TEST_F(DrawingHeadTest, StepTest) {
  struct Case {
    std::vector<uint8_t> bytes;
    int step;
  } cases[] = {
      {Drawing("STEP"), 1}, {Drawing("step"), 1}, {Drawing("StEp"), 1}, {Drawing("STEPX"), 0},
      {Drawing(""), 0},     {std::vector<uint8_t>(300, 'S'), 0},  // short: nothing stale
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string path = Write(("s" + std::to_string(i++) + ".drw").c_str(), c.bytes);
    // i has already been incremented when it is streamed, so a failure message shows the case
    // counted from 1.
    EXPECT_EQ(VekDb_IsStepDrawing(path.c_str()), c.step) << i;
  }
  EXPECT_EQ(VekDb_IsStepDrawing((root_.dir() + "/none.drw").c_str()), 0);
}

// A manager with kind-7 and kind-20 elements: 432 walks them, 11 positions,
// 17 reads the element's record, 38 answers font numbers by attribute.
struct ElementManager {
  // The first two bytes of each record hold the element kind; Add also stores the attribute at
  // offset 6.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> elements;  // number, record
  int32_t current = 0;
  size_t read_at = 0;
  // The handler copies the request and writes its answer at fixed byte offsets through F::Get and
  // F::Set. A request with any other code comes back unchanged.
  F::Handler handler() {
    return [this](const DbcalRequest& in) {
      DbcalRequest out = in;
      if (in.code == 432) {
        int32_t start = F::Get<int32_t>(in, 290);
        uint16_t kind = F::Get<uint16_t>(in, 306);
        int32_t next = -1;
        for (const auto& e : elements) {
          int16_t k;
          std::memcpy(&k, e.second.data(), 2);
          // Code 432 answers the first element numbered above start that has the wanted kind, or
          // -1. This relies on elements being added in rising number order.
          if (e.first > start && k == kind) { next = e.first; break; }
        }
        F::Set<int32_t>(out, 302, next);
      } else if (in.code == 11) {
        current = F::Get<int32_t>(in, 290);
        // Positioning resets the read offset, so every read of an element starts at its first
        // byte.
        read_at = 0;
        out.dbcb.end_flag = 0;
      } else if (in.code == 17) {
        int n = F::Get<uint16_t>(in, 290);
        for (const auto& e : elements) {
          if (e.first != current) continue;
          // Bytes past the record read as zero. end_flag becomes 1 only once read_at has gone
          // beyond the record's size, so reading exactly the whole record leaves it at 0.
          for (int i = 0; i < n; ++i) {
            uint8_t b = read_at < e.second.size() ? e.second[read_at] : 0;
            reinterpret_cast<uint8_t*>(&out)[292 + i] = b;
            ++read_at;
          }
          out.dbcb.end_flag = read_at > e.second.size() ? 1 : 0;
        }
      } else if (in.code == 38) {
        int16_t attribute = F::Get<int16_t>(in, 302);
        F::Set<int16_t>(out, 290, 1);
        // The answer is a count of 1 at offset 290 and a font number at 292: 120 for attribute 5,
        // otherwise 2.
        F::Set<int16_t>(out, 292, static_cast<int16_t>(attribute == 5 ? 120 : 2));
      }
      return std::vector<DbcalRequest>{out};
    };
  }
  void Add(int32_t number, int16_t kind, int16_t attribute, size_t size) {
    std::vector<uint8_t> record(size, 0);
    std::memcpy(record.data(), &kind, 2);
    std::memcpy(record.data() + 6, &attribute, 2);
    // A record longer than 70 bytes gets 'A' at offset 70, so a full read can be told apart from a
    // short one.
    if (size > 70) record[70] = 'A';
    elements.push_back({number, record});
  }
};

// Elements 3 and 9 are kind 20 with 327-byte records. ReadPasteRecord answers 3 for argument 0 and
// 9 for argument 2, and fills the buffer with element 9's bytes. With argument 3 it fails after
// issuing only walk requests.
TEST_F(DrawingHeadTest, PasteRecordsAndTrueTypeTexts) {
  ElementManager manager;
  manager.Add(2, 7, 1, 60);
  manager.Add(3, 20, 0, 327);
  manager.Add(5, 7, 5, 60);
  manager.Add(9, 20, 0, 327);
  F fake(manager.handler());
  DBCB dbcb{};
  std::vector<uint8_t> record(327, 0);
  EXPECT_EQ(VekDb_ReadPasteRecord(&dbcb, 0, record.data()), 3);
  EXPECT_EQ(VekDb_ReadPasteRecord(&dbcb, 2, record.data()), 9);
  EXPECT_EQ(record[70], 'A');
  size_t before = fake.requests().size();
  EXPECT_LT(VekDb_ReadPasteRecord(&dbcb, 3, record.data()), 0);
  for (size_t i = before; i < fake.requests().size(); ++i) EXPECT_EQ(fake.requests()[i].code, 432);
  // Element 5 is the only one with attribute 5, so the search from 0 finds it and the search from
  // 5 finds nothing.
  EXPECT_EQ(VekDb_FindTrueTypeText(&dbcb, 0), 5);
  EXPECT_EQ(VekDb_FindTrueTypeText(&dbcb, 5), -1);
  EXPECT_EQ(VekDb_NextOfKind(&dbcb, 3, 20), 9);
}

// With no kind-20 element the read fails after a single walk request and leaves the caller's
// buffer as it was.
TEST_F(DrawingHeadTest, DrawingWithoutPastedImagesReadsNothing) {
  ElementManager manager;
  manager.Add(1, 7, 1, 60);
  F fake(manager.handler());
  DBCB dbcb{};
  std::vector<uint8_t> record(327, 0x5A);
  EXPECT_LT(VekDb_ReadPasteRecord(&dbcb, 1, record.data()), 0);
  EXPECT_EQ(fake.codes(), std::vector<int16_t>{432});
  EXPECT_EQ(record[0], 0x5A);
}

// DB_LAYVIEW must return nonzero and still reset next from 77 to -1 and v1 from 7 to 0.
// HasTrueTypeText answers 0 both for a 40960-byte drawing and for one a byte longer.
TEST_F(DrawingHeadTest, QueriesFailWithoutManager) {
  DbServe_SetStartWait(-1, 0);
  DBCB dbcb{};
  int32_t next = 77;
  uint16_t v1 = 7;
  EXPECT_NE(DB_LAYVIEW(&dbcb, 0, 0, 0, 0, 0, 20, &next, &v1, nullptr, nullptr), 0);
  EXPECT_EQ(next, -1);
  EXPECT_EQ(v1, 0);
  EXPECT_EQ(VekDb_FindTrueTypeText(&dbcb, 0), -1);
  int32_t element = 0;
  std::string path = Write("d.drw", Drawing(nullptr));
  EXPECT_EQ(VekDb_HasTrueTypeText(path.c_str(), &element), 0);
  std::string bad = Write("bad.drw", Drawing(nullptr, 40961));
  EXPECT_EQ(VekDb_HasTrueTypeText(bad.c_str(), &element), 0);
}

}  // namespace
