// Writer -> file -> reader (and -> parse) for every kind and table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/reader.h"
#include "maker/drawdb/records.h"
#include "maker/drawdb/tests/drawdb_fixture.h"

namespace {

// Each test starts with `cb_` open for reading on a saved copy of the kinds sample, and `d_` still
// in memory for comparison. `SetUp` must save before it opens, and `TearDown` closes the open that
// `SetUp` made.
class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    DrawDb_BuildKindsSample(&d_);
    path_ = dir_.File("KINDS.DRW");
    std::string error;
    ASSERT_TRUE(DrawDb_Save(path_, d_, &error)) << error;
    // The control block is zeroed before the open, as the other tests do with `DBCB{}`, so the
    // open never starts from leftover bytes.
    std::memset(&cb_, 0, sizeof cb_);
    ASSERT_EQ(ODB_OPEN_forREAD(&cb_, path_.c_str()), 0);
  }
  void TearDown() override { ODB_CLOSE(&cb_); }

  // Owns the scratch folder that holds `KINDS.DRW` for the life of the test.
  DrawDbTempDir dir_;
  // The in-memory drawing the file was written from; records read back are compared with its
  // `records`, whose index is element number minus 1.
  DrawDbDrawing d_;
  std::string path_;
  DBCB cb_;
};

}  // namespace

// Walks every element from the head. `ODB_RTN` returns 0 and the position for a live element and 1
// past the last one. Each record's length and bytes must match `d_`, and its first two bytes give
// its kind; all kinds 1 to 20 must be seen.
TEST_F(RoundTrip, EveryRecordReadsBackInOrderWithPositions) {
  ASSERT_EQ(ODB_HEAD(&cb_), 0);
  // 21 entries so kinds 1 to 20 index directly; entry 0 is never checked.
  std::vector<bool> kinds(21, false);
  int32_t n = 0;
  for (;;) {
    int32_t pos = 0;
    if (ODB_RTN(&cb_, &pos) == 1) {
      // At the end the position is one past the last element: with N elements, RTN reports N + 1.
      EXPECT_EQ(pos, DrawDb_ElementCount(d_) + 1);
      break;
    }
    ++n;
    EXPECT_EQ(pos, n);
    // The block's own `position` field holds an encoded form that must decode to the same 1-based
    // number.
    EXPECT_EQ(DrawDb_DecodePosition(cb_.position), n);
    int32_t len = -1;
    // A deleted element reports a length under 2 (see the edit test), so its bytes and kind are
    // skipped below.
    ODB_REST_RECORD(&cb_, &len);
    const DrawDbBytes& want = d_.records[n - 1];
    ASSERT_EQ(len, static_cast<int32_t>(want.size())) << "element " << n;
    if (len >= 2) {
      // 65535 bytes is the largest record `DrawDb_Append` accepts, so any record fits.
      std::vector<uint8_t> buf(65535);
      ASSERT_EQ(ODB_GET(&cb_, buf.data(), len), len);
      EXPECT_EQ(0, std::memcmp(buf.data(), want.data(), want.size()));
      int16_t k;
      // Copied out rather than cast, since the buffer start need not suit an `int16_t` read. Kinds
      // may be stored negative (the dump shows kind -2), so `abs` counts both signs as one kind.
      std::memcpy(&k, buf.data(), 2);
      kinds[std::abs(k)] = true;
    }
    ODB_SKP(&cb_);
  }
  for (int k = 1; k <= 20; ++k) EXPECT_TRUE(kinds[k]) << "kind " << k;
  // The walk that ran past the last element leaves `end_flag` at 1.
  EXPECT_EQ(cb_.end_flag, 1);
  // A seek lands on the element; past N + 1 it is refused.
  EXPECT_EQ(ODB_SEEK(&cb_, 7), 0);
  int32_t pos;
  EXPECT_EQ(ODB_RTN(&cb_, &pos), 0);
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(ODB_SEEK(&cb_, DrawDb_ElementCount(d_) + 2), -1);
  // Position 0 is refused as well, so valid seeks run from 1 to N + 1.
  EXPECT_EQ(ODB_SEEK(&cb_, 0), -1);
}

// Checks header values, attribute tables and their extended forms, pens, fonts, holes, images, the
// kind index, layers and print conditions against the values `DrawDb_BuildKindsSample` writes.
TEST_F(RoundTrip, HeaderTablesAndPerElementData) {
  double x1, y1, x2, y2;
  OGET_PFRAME(&cb_, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2, 420);
  EXPECT_EQ(y2, 297);
  OGET_PSIZE(&cb_, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, -10);
  EXPECT_EQ(y2, 307);
  int32_t flag = -1;
  ODB_Get_PDBHeadInfo(&cb_, 0, &flag);
  EXPECT_EQ(flag, 2);
  double angle = 0;
  // `OGET_MODE_INF` copies the given byte count from the given header offset and returns 0; at
  // offset 2044 it returns -1.
  ASSERT_EQ(OGET_MODE_INF(&cb_, 896, &angle, 8), 0);
  EXPECT_DOUBLE_EQ(angle, 0.261799);
  int16_t w = 0;
  // Offsets 1024 to 1054 hold -1 in the new-drawing defaults too.
  OGET_MODE_INF(&cb_, 1024, &w, 2);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(OGET_MODE_INF(&cb_, 2044, &angle, 8), -1);

  int16_t pen, v2;
  double pitches[3];
  ASSERT_EQ(OGET_ATT_LINE(&cb_, 2, &pen, &v2, pitches), 0);
  EXPECT_EQ(v2, 6);
  EXPECT_EQ(pitches[2], 0.25);
  // The getters check the attribute's class as well as its number: number 2 exists, but only as a
  // line attribute.
  EXPECT_EQ(OGET_ATT_PNT(&cb_, 2, &pen), -1);  // a line attribute is no point attribute
  double size;
  ASSERT_EQ(OGET_ATT_SYMB(&cb_, 4, &pen, &v2, &size), 0);
  EXPECT_EQ(v2, 100);
  EXPECT_EQ(size, 5.0);
  EXPECT_EQ(OGET_ATT_ARROW(&cb_, 6, &pen, &v2, &size), 0);
  EXPECT_EQ(size, 3.0);
  EXPECT_EQ(OGET_ATT_FACE(&cb_, 3, &pen, &v2), 0);
  EXPECT_EQ(OGET_ATT_MARK(&cb_, 5, &pen, &v2, &size), 0);

  int16_t count;
  float dash[10];
  EXPECT_EQ(ODB_LinePlusCount(&cb_), 1);
  EXPECT_EQ(ODB_SymbPlusCount(&cb_), 1);
  // A value-initialised block that was never opened; the count functions answer -1 for it.
  DBCB closed{};
  EXPECT_EQ(ODB_LinePlusCount(&closed), -1);
  EXPECT_EQ(ODB_SymbPlusCount(&closed), -1);
  EXPECT_EQ(ODB_RecordBytes(&closed), -1);
  int64_t record_bytes = 0;
  // RTN accepts a null position. The sum of all `REST_RECORD` lengths must equal
  // `ODB_RecordBytes`.
  for (ODB_HEAD(&cb_); ODB_RTN(&cb_, nullptr) == 0; ODB_SKP(&cb_)) {
    int32_t length = 0;
    ODB_REST_RECORD(&cb_, &length);
    record_bytes += length;
  }
  EXPECT_EQ(ODB_RecordBytes(&cb_), record_bytes);
  // Unlike the `OGET_` calls, the `_Plus` getters return nonzero when found and 0 when not:
  // attribute 2 has a 4-entry dash pattern starting at 3.0, and attribute 3 has none.
  EXPECT_NE(ODB_GET_ATT_LINE_Plus(&cb_, 2, &count, dash), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(dash[0], 3.0f);
  EXPECT_EQ(ODB_GET_ATT_LINE_Plus(&cb_, 3, &count, dash), 0);
  double a, b, c;
  int32_t italic;
  EXPECT_NE(ODB_GET_ATT_SYMB_Plus(&cb_, 7, &a, &italic, &b, &c), 0);
  EXPECT_EQ(a, 0.8);
  EXPECT_EQ(italic, 1);
  EXPECT_EQ(c, 2.5);

  uint8_t r, g, bl;
  double width;
  int32_t value, wn;
  EXPECT_NE(ODB_Get_PenInfo_CL(&cb_, 2, &r, &g, &bl, &width, &value, &wn), 0);
  EXPECT_EQ(r, 160);
  EXPECT_EQ(width, 0.5);
  EXPECT_EQ(wn, 12);
  EXPECT_NE(ODB_Get_PaintPenInfo_CL(&cb_, 3, &r, &g, &bl, &width, nullptr, nullptr), 0);
  EXPECT_EQ(g, 180);
  EXPECT_EQ(ODB_Get_PenInfo_CL(&cb_, 9, &r, &g, &bl, &width, nullptr, nullptr), 0);
  char face[32];
  // Returns 0 for a TrueType font entry and -1 for font 5. The name must fit the 32-byte buffer.
  EXPECT_EQ(ODB_DB_Get_TrueTypeFontName(&cb_, 100, face), 0);
  EXPECT_STREQ(face, "ＭＳ ゴシック");
  EXPECT_EQ(ODB_DB_Get_TrueTypeFontName(&cb_, 5, face), -1);

  // Holes: element 6 has two, element 5 one, element 21 one.
  EXPECT_EQ(ODB_Get_hole_chk(&cb_, 6), 2);
  // Element 7 has no holes, so the count is 0.
  EXPECT_EQ(ODB_Get_hole_chk(&cb_, 5), 1);
  EXPECT_EQ(ODB_Get_hole_chk(&cb_, 7), 0);
  uint8_t seg[50];
  int segments = 0;
  // `hole_prm` fetches the first segment of a hole and `hole_prmNext` the following ones, each
  // returning 0 until -1. Hole 1 of element 6 has three segments.
  for (int rc = ODB_Get_hole_prm(&cb_, 6, 1, seg); rc == 0; rc = ODB_Get_hole_prmNext(&cb_, 6, 1, seg)) ++segments;
  EXPECT_EQ(segments, 3);
  // Hole 2 has a single segment whose first two bytes hold kind 4, so Next fails at once. Hole 3
  // does not exist.
  ASSERT_EQ(ODB_Get_hole_prm(&cb_, 6, 2, seg), 0);
  int16_t sk;
  std::memcpy(&sk, seg, 2);
  EXPECT_EQ(sk, 4);
  EXPECT_EQ(ODB_Get_hole_prmNext(&cb_, 6, 2, seg), -1);
  EXPECT_EQ(ODB_Get_hole_prm(&cb_, 6, 3, seg), -1);

  EXPECT_EQ(ODB_GET_IMAGE_File_PasteCount(&cb_), 1);
  char name[257];
  int32_t bx, by;
  uint8_t four[4];
  // Nonzero means no background; `IMAGES.DRW`, which has one, returns 0.
  EXPECT_NE(ODB_GET_IMAGE_File_Inf2(&cb_, name, &bx, &by, four), 0);  // KINDS has no background

  // Kind index: pasted images, then groups.
  int32_t pos;
  // Returns the first element after the start number that has the given kind, and fills `pos`. The
  // one pasted image (kind 20) is element 26; searching on from 26 gives -1 and a negative `pos`.
  // The first kind-13 element after 17 is 18.
  EXPECT_EQ(OPIC_LAYVIEW(&cb_, 0, 0, 0, 0, 0, 20, &pos, nullptr, nullptr, nullptr), 26);
  EXPECT_EQ(OPIC_LAYVIEW(&cb_, 26, 0, 0, 0, 0, 20, &pos, nullptr, nullptr, nullptr), -1);
  EXPECT_LT(pos, 0);
  EXPECT_EQ(OPIC_LAYVIEW(&cb_, 17, 0, 0, 0, 0, 13, &pos, nullptr, nullptr, nullptr), 18);

  char text[280];
  int16_t status;
  // The text is the layer name, a comma, then the number. Status 0 means found, and layer 5 gives
  // a nonzero status.
  OREP_LAYER(&cb_, 1, nullptr, nullptr, nullptr, text, &status);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(text, "一般レイヤー（長い名前）,1");
  OREP_LAYER(&cb_, 32767, nullptr, nullptr, nullptr, text, &status);
  EXPECT_STREQ(text, "L32767,32767");
  OREP_LAYER(&cb_, 5, nullptr, nullptr, nullptr, text, &status);
  EXPECT_NE(status, 0);
  // The highest layer number in the table.
  EXPECT_EQ(OMAX_LAYER(&cb_), 32767);

  // Nonzero when print conditions exist. `INFREP` fills the buffer for condition 3 and returns -1
  // for the absent condition 2.
  EXPECT_NE(OPRTJKN_CHKREP(&cb_), 0);
  std::vector<uint8_t> cond(2048);
  EXPECT_EQ(OPRTJKN_INFREP(&cb_, 3, 0, cond.data(), 2048), 0);
  EXPECT_EQ(cond[1], 7);
  EXPECT_EQ(OPRTJKN_INFREP(&cb_, 2, 0, cond.data(), 2048), -1);
}

// Parsing a serialized image and serializing it again must give identical bytes, so no table is
// dropped or reordered.
TEST(DrawDbFormat, ParseSerializeIsStableAndKeepsEveryTable) {
  DrawDbDrawing d, back;
  DrawDb_BuildKindsSample(&d);
  const DrawDbBytes image = DrawDb_Serialize(d);
  std::string error;
  ASSERT_TRUE(DrawDb_Parse(image.data(), image.size(), &back, &error)) << error;
  EXPECT_EQ(DrawDb_Serialize(back), image);
  EXPECT_EQ(back.layers.size(), d.layers.size());
  EXPECT_EQ(back.holes.at(6).size(), 2u);
  EXPECT_EQ(back.next_attr, d.next_attr);
  // An empty string means no fault was found; vekdb `check` treats any other text as the first
  // fault.
  EXPECT_EQ(DrawDb_CheckConsistency(back), "");
  EXPECT_EQ(DrawDb_PrintCondCount(back), 3);
}

// `STEP.DRW` carries extension level "STEP" and 20 doubles from header offset 1580, 8 bytes apart,
// holding 0.1·(i+1): 0.1 at 1580 and 2.0 at 1732.
TEST(DrawDbFormat, StepTableAndExtensionLevel) {
  DrawDbTempDir dir;
  std::string error;
  ASSERT_TRUE(DrawDb_WriteSamples(dir.path, &error)) << error;
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, dir.File("STEP.DRW").c_str()), 0);
  char level[8];
  OGET_EXTEND_LEVEL(&cb, 0, level);
  EXPECT_STREQ(level, "STEP");
  for (int i = 0; i < 20; ++i) {
    double v = 0;
    ASSERT_EQ(OGET_MODE_INF(&cb, 1580 + 8 * i, &v, 8), 0);
    EXPECT_DOUBLE_EQ(v, 0.1 * (i + 1));
  }
  int32_t mode;
  // Head item 0 is 1 here, against 2 in the kinds sample.
  ODB_Get_PDBHeadInfo(&cb, 0, &mode);
  EXPECT_EQ(mode, 1);
  ODB_CLOSE(&cb);

  // The same block is reused after close. `IMAGES.DRW` has a background and two pasted images at
  // elements 1 and 2.
  ASSERT_EQ(ODB_OPEN_LONG(&cb, dir.File("IMAGES.DRW").c_str()), 0);
  char name[257];
  int32_t x, y;
  uint8_t four[4];
  ASSERT_EQ(ODB_GET_IMAGE_File_Inf2(&cb, name, &x, &y, four), 0);
  EXPECT_NE(std::string(name).find("BACK.BMP"), std::string::npos);
  EXPECT_EQ(ODB_GET_IMAGE_File_PasteCount(&cb), 2);
  int32_t pos;
  EXPECT_EQ(OPIC_LAYVIEW(&cb, 0, 0, 0, 0, 0, 20, &pos, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(OPIC_LAYVIEW(&cb, 1, 0, 0, 0, 0, 20, &pos, nullptr, nullptr, nullptr), 2);
  ODB_CLOSE(&cb);
}

// A sample drawing that names an image it does not come with warns on every
// send and prints without it: each pasted image and background must exist.
TEST(DrawDbFormat, SampleDrawingsComeWithEveryImageTheyName) {
  DrawDbTempDir dir;
  std::string error;
  ASSERT_TRUE(DrawDb_WriteSamples(dir.path, &error)) << error;
  for (const char* drawing : {"KINDS.DRW", "IMAGES.DRW"}) {
    DrawDbDrawing d;
    ASSERT_TRUE(DrawDb_Load(dir.File(drawing), &d, &error)) << error;
    std::vector<std::string> named;
    for (const DrawDbBytes& record : d.records) {
      int16_t kind = 0;
      // Kind 20 marks a pasted image; records too short to hold a kind are skipped.
      if (!DrawDb_RecI16(record, 0, &kind) || kind != 20) continue;
      ASSERT_EQ(record.size(), kDrawDbPasteRecord);
      // The image path is a NUL-terminated string filling the record's last 257 bytes.
      named.emplace_back(reinterpret_cast<const char*>(record.data() + kDrawDbPasteRecord - 257));
    }
    ASSERT_FALSE(named.empty()) << drawing;
    for (const std::string& image : named) {
      // `rfind` at 0 is true only when the path begins with the sample folder, so each name is a
      // full path.
      EXPECT_EQ(image.rfind(dir.path, 0), 0u) << drawing << " names " << image;
      EXPECT_TRUE(std::filesystem::is_regular_file(image)) << drawing << " names " << image;
    }
  }
}

// Element numbers only grow: the deleted number 2 is not handed out again. Append returns 0 for
// lengths under 2 or over 65535. Attributes of every class draw numbers from the one counter
// `next_attr`.
TEST(DrawDbEdit, NumbersAreNeverReusedAndAttributesShareOneCounter) {
  DrawDbDrawing d;
  DrawDb_InitEmpty(&d);
  const uint8_t rec[24] = {1};
  EXPECT_EQ(DrawDb_Append(&d, rec, 24), 1);
  EXPECT_EQ(DrawDb_Append(&d, rec, 24), 2);
  EXPECT_TRUE(DrawDb_Delete(&d, 2));
  EXPECT_EQ(DrawDb_Append(&d, rec, 24), 3);
  EXPECT_EQ(DrawDb_Append(&d, rec, 1), 0);
  std::vector<uint8_t> big(65536);
  EXPECT_EQ(DrawDb_Append(&d, big.data(), big.size()), 0);
  EXPECT_EQ(DrawDb_Append(&d, big.data(), 65535), 4);

  const int16_t p = DrawDb_RegisterAttr(&d, kAttrPoint, 1, 0, nullptr);
  const int16_t f = DrawDb_RegisterAttr(&d, kAttrFace, 1, 0, nullptr);  // same values, another class
  EXPECT_NE(p, f);
  // The same class and values return the existing number instead of a new one.
  EXPECT_EQ(DrawDb_RegisterAttr(&d, kAttrPoint, 1, 0, nullptr), p);
  d.next_attr = 32767;
  EXPECT_EQ(DrawDb_RegisterAttr(&d, kAttrPoint, 9, 0, nullptr), 32767);
  // With the counter at 32767, that number is issued once; after that 0 means none is left, and
  // the saved counter reads back as 32768.
  EXPECT_EQ(DrawDb_RegisterAttr(&d, kAttrPoint, 10, 0, nullptr), 0);  // used up

  DrawDbTempDir dir;
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir.File("E.DRW"), d, &error)) << error;
  DrawDbDrawing back;
  ASSERT_TRUE(DrawDb_Load(dir.File("E.DRW"), &back, &error)) << error;
  // The count includes the deleted element 2, whose record loads back empty.
  EXPECT_EQ(DrawDb_ElementCount(back), 4);
  EXPECT_TRUE(back.records[1].empty());
  EXPECT_EQ(back.next_attr, 32768);
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, dir.File("E.DRW").c_str()), 0);
  ODB_SEEK(&cb, 2);
  int32_t len = -1;
  ODB_REST_RECORD(&cb, &len);
  EXPECT_LT(len, 2);
  ODB_EOF(&cb);
  int32_t pos;
  EXPECT_EQ(ODB_RTN(&cb, &pos), 1);
  // After `ODB_EOF` the position is count + 1, so 5 for four elements.
  EXPECT_EQ(pos, 5);
  ODB_CLOSE(&cb);
}

TEST(DrawDbEdit, NewDefaults) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  EXPECT_EQ(DrawDb_HeaderI16(d, 0), 255);
  EXPECT_EQ(DrawDb_HeaderI16(d, 512), 1);
  EXPECT_EQ(DrawDb_HeaderI16(d, 514), 1);
  EXPECT_DOUBLE_EQ(DrawDb_HeaderF64(d, 896), 0.261799);
  // Every 2-byte value from offset 1024 through 1054 defaults to -1.
  for (int off = 1024; off <= 1054; off += 2) EXPECT_EQ(DrawDb_HeaderI16(d, off), -1) << off;
  EXPECT_EQ(DrawDb_HeadItem(d, 'A'), "ＫＯＲベース    ");
  ASSERT_EQ(d.coords.count(1), 1u);
  const double width = d.coords[1].values[2];
  EXPECT_EQ(width, 1000);
}

TEST(DrawDbReader, ClosedOrForeignDbcbIsRefused) {
  DBCB cb{};
  int32_t pos;
  EXPECT_EQ(ODB_HEAD(&cb), -1);
  EXPECT_EQ(ODB_RTN(&cb, &pos), -1);
  EXPECT_EQ(ODB_OPEN_forREAD(&cb, "/nonexistent/X.DRW"), -1);
  std::string longpath(300, 'a');
  DrawDbTempDir dir;
  DrawDbDrawing d;
  DrawDb_InitEmpty(&d);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir.File("A.DRW"), d, &error));
  // A path with a 300-character component is refused, although its ".." would lead back to
  // `A.DRW`.
  EXPECT_EQ(ODB_OPEN_forREAD(&cb, (dir.path + "/" + std::string(300, '.') + "/../A.DRW").c_str()), -1);
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, dir.File("A.DRW").c_str()), 0);
  DBCB copy = cb;
  ASSERT_EQ(ODB_CLOSE(&cb), 0);
  // The close is tracked apart from the block's bytes, so a copy made while open is refused once
  // the original closes.
  EXPECT_EQ(ODB_HEAD(&copy), -1);  // the open is gone, a stale copy names nothing
}

// The walk remembers the last open per thread: alternating between two
// opens, reopening the same DBCB on another file, and a close made by
// another thread must never read through the remembered open.
TEST(DrawDbReader, WalkCursorFollowsTheDbcbNotTheLastCall) {
  DrawDbTempDir dir;
  auto save = [&](const char* name, int records) {
    DrawDbDrawing d;
    DrawDb_InitEmpty(&d);
    for (int i = 0; i < records; ++i) {
      DrawDbRecordBuilder r(1, 1, 1, 0);
      r.F64(i).F64(records);
      // Each record is 24 bytes; bytes 8 to 23 hold the element's index and the file's record
      // count as doubles.
      DrawDb_Append(&d, r.Bytes());
    }
    std::string error;
    EXPECT_TRUE(DrawDb_Save(dir.File(name), d, &error)) << error;
    return dir.File(name);
  };
  const std::string a = save("A.DRW", 3), b = save("B.DRW", 5);
  DBCB ca{}, cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&ca, a.c_str()), 0);
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, b.c_str()), 0);
  int32_t pa = 0, pb = 0;
  // One skip puts A at element 2 and two put B at 3, so each block keeps its own place.
  ODB_SKP(&ca);
  ODB_SKP(&cb);
  ODB_SKP(&cb);
  EXPECT_EQ(ODB_RTN(&ca, &pa), 0);
  EXPECT_EQ(ODB_RTN(&cb, &pb), 0);
  EXPECT_EQ(pa, 2);
  EXPECT_EQ(pb, 3);
  uint8_t rec[64];
  double v[2];
  ASSERT_EQ(ODB_GET(&ca, rec, sizeof rec), 24);
  std::memcpy(v, rec + 8, 16);
  // The second double is A's record count, so the bytes came from A, not B.
  EXPECT_EQ(v[1], 3.0);

  // The same DBCB reopened on B: the walk sees B's records and count.
  ASSERT_EQ(ODB_OPEN_forREAD(&ca, b.c_str()), 0);
  // Five skips pass B's five elements, so RTN reports the end at 6 rather than A's 4.
  for (int i = 0; i < 5; ++i) ODB_SKP(&ca);
  EXPECT_EQ(ODB_RTN(&ca, &pa), 1);
  EXPECT_EQ(pa, 6);

  // Closed by another thread while this one remembers it.
  std::thread([&] { ODB_CLOSE(&cb); }).join();
  // Preset to 7 to show a refused call still writes 0 into the length.
  int32_t len = 7;
  EXPECT_EQ(ODB_SKP(&cb), -1);
  EXPECT_EQ(ODB_REST_RECORD(&cb, &len), -1);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(ODB_GET(&cb, rec, sizeof rec), -1);

  // A copy walked here while another thread closes the original: the
  // copy names a freed open and must be refused, not read through.
  DBCB cc{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cc, a.c_str()), 0);
  DBCB copy = cc;
  // The copy walks while the original is still open.
  EXPECT_EQ(ODB_SKP(&copy), 0);
  std::thread([&] { ODB_CLOSE(&cc); }).join();
  EXPECT_EQ(ODB_SKP(&copy), -1);
  EXPECT_EQ(ODB_RTN(&copy, &pa), -1);
  EXPECT_EQ(ODB_GET(&copy, rec, sizeof rec), -1);
  // `ca` is still open; `cb` and `cc` were closed by the threads.
  ODB_CLOSE(&ca);
}
