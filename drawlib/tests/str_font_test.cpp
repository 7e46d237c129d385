/*
 * Tests the stroke-font reader against font files that each test writes itself into a fresh
 * temporary folder. Glyph strokes are encoded for the three sets: fixed KANJI records, and keyed
 * JIS and KANGI data. They are written to disk, loaded with StrFont_LoadAll, drawn with
 * StrFont_DrawGlyph, and read back point by point through StrFont_NextStroke. StrFont_LastGlyph
 * reports on the glyph drawn last, so each check follows its own draw. Other tests hand-build
 * malformed key and data bytes, check the Shift-JIS index arithmetic and the encoders' limits, and
 * run the glyph command of the device tool.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drawlib/str_font.h"
#include "drawlib/str_font_writer.h"

namespace {

// One point as the reader hands it back: pen 0 moves to the point and pen 1 draws to it, as
// Expected and BoxDrawn build them.
struct Drawn {
  int pen;
  double x;
  double y;
};

// Drains every point of the glyph drawn last; the loop ends on the first false return from
// StrFont_NextStroke.
std::vector<Drawn> Collect() {
  std::vector<Drawn> out;
  int pen;
  double x, y;
  while (StrFont_NextStroke(&pen, &x, &y)) out.push_back({pen, x, y});
  return out;
}

// The square drawn in place of a missing or refused glyph: a move to the origin, then four draws
// round the unit square back to it.
std::vector<Drawn> BoxDrawn() { return {{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0}}; }

// The size check is an ASSERT, so a length mismatch stops the point comparison at once; each
// point's index is streamed so a failure names it. The tolerance absorbs grid rounding.
void ExpectSame(const std::vector<Drawn>& got, const std::vector<Drawn>& want, double tolerance = 1e-6) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].pen, want[i].pen) << i;
    EXPECT_NEAR(got[i].x, want[i].x, tolerance) << i;
    EXPECT_NEAR(got[i].y, want[i].y, tolerance) << i;
  }
}

// Small glyphs: every step fits one byte in JIS and KANGI, so the decoded
// points are the glyph's points on the format's grid.
const StrFontStrokes kPlus = {{{0.2, 0.5}, {0.8, 0.5}}, {{0.5, 0.2}, {0.5, 0.8}}};
const StrFontStrokes kVee = {{{0.2, 0.8}, {0.5, 0.2}, {0.8, 0.8}}};

// Snaps the source strokes to the set's grid step, so tests compare against what that format can
// hold rather than the raw coordinates. Kind 0 uses the KANJI step, 1 the JIS step, and any other
// value the KANGI step. Each stroke's first point gets pen 0 and the rest pen 1.
std::vector<Drawn> Expected(const StrFontStrokes& strokes, int kind) {
  std::vector<Drawn> out;
  double step = kind == kStrFontKanji ? kStrFontKanjiStep : kind == kStrFontJis ? kStrFontJisStep : kStrFontKangiStep;
  for (const StrFontStroke& s : StrFontGrid_Snap(strokes, step))
    for (size_t i = 0; i < s.size(); ++i) out.push_back({i == 0 ? 0 : 1, s[i].x, s[i].y});
  return out;
}

class StrFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-fonts-strfont-XXXXXX";
    // mkdtemp rewrites the XXXXXX in the local array; dir_ copies the name before the array goes
    // out of scope.
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // Closes the loaded fonts before their folder is removed.
    StrFont_Close();
    std::filesystem::remove_all(dir_);
  }

  // Writes every set (or those in `kinds`) from code -> strokes; KANJI.
  // gets explicit box records up to its last glyph.
  void WriteFonts(const std::map<std::string, StrFontStrokes>& glyphs, std::vector<int> kinds = {0, 1, 2}) {
    // Every glyph is encoded for all three sets first, keyed by its location in each set; only the
    // kinds asked for are then written.
    std::map<int, StrFontKanjiRecord> kanji;
    std::map<long, std::vector<uint8_t>> jis, kangi;
    for (const auto& [code, strokes] : glyphs) {
      // An ASSERT here returns only from this helper, not from the calling test.
      int index = StrFont_SjisIndex(code.c_str());
      ASSERT_GE(index, 0) << code;
      StrFontKanjiRecord r;
      ASSERT_TRUE(StrFontEncode_Kanji(strokes, &r));
      kanji[StrFontLoc_KanjiRecord(index)] = r;
      jis[StrFontLoc_JisEntry(index)] = StrFontEncode_Jis(strokes);
      kangi[StrFontLoc_KangiEntry(index)] = StrFontEncode_Kangi(strokes);
    }
    for (int kind : kinds) {
      if (kind == kStrFontKanji) {
        // KANJI is a dense array of 1-based records, hence records[record - 1]. It is sized to the
        // highest record used, and every gap holds the box record. For example, Ａ (index 233) goes
        // to record 333, stored at records[332]. rbegin() needs at least one glyph.
        std::vector<StrFontKanjiRecord> records(kanji.rbegin()->first, StrFontEncode_KanjiBox());
        for (const auto& [record, r] : kanji) records[record - 1] = r;
        ASSERT_TRUE(StrFontWrite_Kanji(dir_.c_str(), records));
      } else {
        // JIS and KANGI are written from maps of entry number to encoded bytes.
        ASSERT_TRUE(StrFontWrite_Keyed(dir_.c_str(), kind, kind == kStrFontJis ? jis : kangi));
      }
    }
  }

  // The digits and the full stop use the plus; these are the glyphs the cache tests draw.
  std::map<std::string, StrFontStrokes> Standard() {
    std::map<std::string, StrFontStrokes> g;
    for (const char* digit : {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９", "．"}) g[digit] = kPlus;
    g["Ａ"] = kVee;
    g["十"] = kPlus;
    g["あ"] = kVee;
    g["東"] = kPlus;  // beyond 測, so 測 falls on an explicit box record
    return g;
  }

  std::string dir_;
};

// Index = row * 200 + cell: lead 0x82 gives row 1 and trail 0x60 cell 33, so 233. A lone lead
// byte, a control or 0x7F trail, a trail of 0xFD and a single-byte character all give -1.
TEST(StrFontIndex, RowsCellsAndRefusedPairs) {
  struct Case {
    const char* bytes;
    int index;
  } cases[] = {
      {"\x82\x60", 233},            // Ａ: row 1, cell 33
      {"\x88\x9F", 7 * 200 + 101},  // trail 0x9F: cell 95 + 6
      {"\x8F\x5C", 14 * 200 + 29},  // 十 with its 0x5C trail
      {"\xE0\x40", 31 * 200 + 1},
      {"\x82", -1},                 // lone lead byte
      {"\x82\x1F", -1},             // lead byte before a control byte
      {"\x82\x7F", -1},
      {"\x82\xFD", -1},
      {"A", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(StrFont_SjisIndex(c.bytes), c.index) << c.bytes;
  // The record mapping is not one offset: 233 and 9499 move up by 100 to 333 and 9599, while 9500
  // drops back to record 900.
  EXPECT_EQ(StrFontLoc_KanjiRecord(233), 333);
  EXPECT_EQ(StrFontLoc_KanjiRecord(9500), 900);
  EXPECT_EQ(StrFontLoc_KanjiRecord(9499), 9599);
}

// Draws the same characters through all three sets and expects identical snapped points, the box
// for glyphs that have no data, and nothing for a blank.
TEST_F(StrFontTest, AllThreeKindsDrawTheSameGlyphs) {
  WriteFonts(Standard());
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(StrFont_KindMap(kind), kind);
    StrFontGlyphInfo info;
    StrFont_DrawGlyph(kind, "A");  // half-width A finds the full-width glyph
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.code, 0x8260);
    EXPECT_EQ(info.index, 233);
    // Box 0 marks a glyph read from the font rather than the substitute square.
    EXPECT_EQ(info.box, 0);
    // One index, three locations: for index 233, KANJI reads record 333, JIS reads entry 332 and
    // KANGI reads entry 220 (33 + 2 * 94 - 1).
    const int locations[3] = {333, 332, 33 + 2 * 94 - 1};
    EXPECT_EQ(info.location, locations[kind]);
    ExpectSame(Collect(), Expected(kVee, kind));

    StrFont_DrawGlyph(kind, "十");
    ExpectSame(Collect(), Expected(kPlus, kind));
    StrFont_DrawGlyph(kind, "あ");
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.box, 0);
    ExpectSame(Collect(), Expected(kVee, kind));

    StrFont_DrawGlyph(kind, "測");  // explicit box record / key 0
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.box, 1);
    ExpectSame(Collect(), BoxDrawn());
    StrFont_DrawGlyph(kind, "本");  // beyond the last record / key
    ExpectSame(Collect(), BoxDrawn());

    // The full-width space draws nothing at all, not the box.
    StrFont_DrawGlyph(kind, "　");
    EXPECT_TRUE(Collect().empty());
  }
}

// Broken Shift-JIS input and set kinds outside 0..2 both fall back to the box; KindMap reports -1
// for an unknown kind.
TEST_F(StrFontTest, RefusedCharactersAndKindsDrawTheBox) {
  WriteFonts(Standard());
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  for (const char* text : {"\x82", "\x82\x1F", "\x93"}) {
    StrFont_DrawGlyph(0, text);
    ExpectSame(Collect(), BoxDrawn());
  }
  for (int kind : {3, -1, 100}) {
    StrFont_DrawGlyph(kind, "A");
    ExpectSame(Collect(), BoxDrawn());
  }
  EXPECT_EQ(StrFont_KindMap(3), -1);
}

// A half-width "1" resolves to full-width code 0x8250, is reported as cached in every set, and
// gives the same points as the font data.
TEST_F(StrFontTest, DigitsComeFromTheCache) {
  WriteFonts(Standard());
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  for (int kind = 0; kind < 3; ++kind) {
    StrFont_DrawGlyph(kind, "1");
    StrFontGlyphInfo info;
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.code, 0x8250);
    EXPECT_EQ(info.cached, 1);
    ExpectSame(Collect(), Expected(kPlus, kind));
  }
}

// A single 64-point stroke, with only the KANJI set written, must come back whole from the cache.
// The last point, i = 63, is at x = 13 * 0.02 and y = 63 / 50 * 0.5 = 0.5.
TEST_F(StrFontTest, FullLengthKanjiDigitIsDrawnWholeFromTheCache) {
  StrFontStrokes long_glyph(1);
  for (int i = 0; i < 64; ++i) long_glyph[0].push_back({(i % 50) * 0.02, (i / 50) * 0.5});
  auto glyphs = Standard();
  glyphs["１"] = long_glyph;
  WriteFonts(glyphs, {0});
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  StrFont_DrawGlyph(0, "1");
  StrFontGlyphInfo info;
  StrFont_LastGlyph(&info);
  EXPECT_EQ(info.cached, 1);
  auto drawn = Collect();
  ASSERT_EQ(drawn.size(), 64u);
  EXPECT_NEAR(drawn[63].x, 13 * 0.02, 1e-6);
  EXPECT_NEAR(drawn[63].y, 0.5, 1e-6);
}

// With only KANGI on disk, every kind maps to it, and the glyph info names KANGI as the set used.
TEST_F(StrFontTest, OnlyKangiServesEveryKind) {
  WriteFonts(Standard(), {2});
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  for (int kind = 0; kind < 3; ++kind) {
    EXPECT_EQ(StrFont_KindMap(kind), kStrFontKangi);
    StrFont_DrawGlyph(kind, "Ａ");
    StrFontGlyphInfo info;
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.set, kStrFontKangi);
    ExpectSame(Collect(), Expected(kVee, kStrFontKangi));
  }
}

// In an empty folder, loading returns 0, no set is mapped, and drawing still yields the box.
TEST_F(StrFontTest, NothingLoadedFailsAndDrawsTheBox) {
  EXPECT_EQ(StrFont_LoadAll(dir_.c_str()), 0);
  EXPECT_EQ(StrFont_KindMap(0), kStrFontNoSet);
  StrFont_DrawGlyph(0, "A");
  ExpectSame(Collect(), BoxDrawn());
}

TEST_F(StrFontTest, HighIndexesReadTheLowKanjiRecords) {
  // 0xF0 0x9F: index 47 * 200 + 101 = 9501, read from record 901.
  std::vector<StrFontKanjiRecord> records(901, StrFontEncode_KanjiBox());
  ASSERT_TRUE(StrFontEncode_Kanji(kVee, &records[900]));
  ASSERT_TRUE(StrFontWrite_Kanji(dir_.c_str(), records));
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  StrFont_DrawGlyph(0, "\xF0\x9F");
  StrFontGlyphInfo info;
  StrFont_LastGlyph(&info);
  EXPECT_EQ(info.index, 9501);
  EXPECT_EQ(info.location, 901);
  ExpectSame(Collect(), Expected(kVee, 0));
}

TEST_F(StrFontTest, JisStepBytesAndBoundedDecoding) {
  int a = StrFont_SjisIndex("Ａ");
  int b = StrFont_SjisIndex("Ｂ");
  int c = StrFont_SjisIndex("Ｃ");
  // Ａ: 0x85 moves x by -10 (held at 0), its y byte 0x03 by +6.
  // Ｂ: an offset past the data. Ｃ: no terminator before the data's end.
  std::map<long, std::vector<uint8_t>> jis = {{StrFontLoc_JisEntry(a), {0x85, 0x03, 0xFF}},
                                              {StrFontLoc_JisEntry(c), {0x0F, 0x42, 0x42}}};
  ASSERT_TRUE(StrFontWrite_Keyed(dir_.c_str(), kStrFontJis, jis));
  // Point Ｂ's key past the end of JIS.DAT.
  std::string key = dir_ + "/JIS.KEY";
  // Reads the whole key file and grows it if needed, so that Ｂ's 4-byte slot at entry * 4 exists.
  // It then stores an offset of 100000 there in host byte order and writes everything back.
  std::vector<unsigned char> bytes(std::filesystem::file_size(key));
  FILE* f = fopen(key.c_str(), "r+b");
  ASSERT_TRUE(f);
  ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  bytes.resize(std::max<size_t>(bytes.size(), (StrFontLoc_JisEntry(b) + 1) * 4));
  uint32_t past = 100000;
  memcpy(&bytes[StrFontLoc_JisEntry(b) * 4], &past, 4);
  fseek(f, 0, SEEK_SET);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  StrFont_DrawGlyph(1, "Ａ");
  // Ａ comes back as a single move, with x held at 0 and y at 6/24.
  ExpectSame(Collect(), {{0, 0, 6 / 24.0}});
  StrFont_DrawGlyph(1, "Ｂ");
  // An offset past the data gives the box instead of reading outside it.
  ExpectSame(Collect(), BoxDrawn());
  StrFont_DrawGlyph(1, "Ｃ");
  // Ｃ's two step bytes each draw a point, and decoding ends at the data's end with no terminator.
  ExpectSame(Collect(), {{1, 4 / 24.0, 0}, {1, 8 / 24.0, 0}});
}

// Neither keyed format runs past its data. In KANGI, 'd' followed by 10 and 20 draws to (0.10,
// 0.20), and the trailing lone byte yields no point.
TEST_F(StrFontTest, UnterminatedGlyphsStopAtTheDataEnd) {
  int a = StrFont_SjisIndex("Ａ");
  ASSERT_TRUE(StrFontWrite_Keyed(dir_.c_str(), kStrFontJis, {{StrFontLoc_JisEntry(a), {0x0F, 0x42}}}));
  ASSERT_TRUE(StrFontWrite_Keyed(dir_.c_str(), kStrFontKangi, {{StrFontLoc_KangiEntry(a), {'d', 10, 20, 5}}}));
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  StrFont_DrawGlyph(1, "Ａ");
  ExpectSame(Collect(), {{1, 4 / 24.0, 0}});
  StrFont_DrawGlyph(2, "Ａ");
  ExpectSame(Collect(), {{1, 0.10, 0.20}});
}

TEST_F(StrFontTest, LongKeyedGlyphsAreCutAtTheBuffer) {
  int a = StrFont_SjisIndex("Ａ");
  std::vector<uint8_t> many(600, 0x41);  // x + 2 steps, no terminator needed
  many.push_back(0xFF);
  ASSERT_TRUE(StrFontWrite_Keyed(dir_.c_str(), kStrFontJis, {{StrFontLoc_JisEntry(a), many}}));
  ASSERT_EQ(StrFont_LoadAll(dir_.c_str()), 1);
  StrFont_DrawGlyph(1, "Ａ");
  // 600 steps are stored, but the reader's glyph buffer returns only kStrFontGlyphEntries - 1
  // points.
  EXPECT_EQ(Collect().size(), static_cast<size_t>(kStrFontGlyphEntries - 1));
}

// The encoders must never produce a step byte that could be read as a marker. In JIS, no step byte
// other than 0xFF, 0x0F and 0x8F may have 0x0F as its low nibble. In KANGI, coordinate pairs may
// not contain 0x80, 'd', 'e', 'f' or 0x9C.
TEST(StrFontEncoding, StepsStayInsideTheirLimits) {
  StrFontStrokes far = {{{0, 0}, {1, 1}, {0, 1}, {1, 0}}};
  for (uint8_t b : StrFontEncode_Jis(far)) {
    if (b == 0xFF || b == 0x0F || b == 0x8F) continue;
    EXPECT_NE(b & 0x0F, 0x0F);
  }
  auto kangi = StrFontEncode_Kangi(far);
  for (size_t i = 0; i + 1 < kangi.size(); ++i) {
    uint8_t b = kangi[i];
    if (b == 'd' || b == 0x9C) continue;
    EXPECT_NE(b, 0x80);
    uint8_t y = kangi[++i];
    EXPECT_NE(y, 0x80);
    EXPECT_TRUE(b != 'd' && b != 'e' && b != 'f' && b != 0x9C) << int(b);
  }
  StrFontStrokes long_one(1);
  for (int i = 0; i < 200; ++i) long_one[0].push_back({i / 200.0, 0.5 + 0.4 * std::sin(i / 10.0)});
  StrFontKanjiRecord r;
  // 200 points do not fit one KANJI record, but the simplified stroke does.
  EXPECT_FALSE(StrFontEncode_Kanji(long_one, &r));
  EXPECT_TRUE(StrFontEncode_Kanji(StrFontEncode_SimplifyForKanji(long_one), &r));
}

}  // namespace

#include "drawlib/vekdev_glyph.h"
#include "toolframe/tests/temp_root.h"

namespace {

// Writes 333 KANJI records under root/fonts, with record 333 (Ａ) holding the vee, and runs the
// glyph command on set 0 with the UTF-8 text "A測". The output must list Ａ's index, set, record and
// moves and draws with four decimals, and a box line for 測. A non-numeric set argument returns
// exit code 2.
TEST(VekDevGlyph, PrintsIndexRecordAndStrokes) {
  TempRoot root;
  std::filesystem::create_directories(root.dir() + "/fonts");
  std::vector<StrFontKanjiRecord> records(333, StrFontEncode_KanjiBox());
  ASSERT_TRUE(StrFontEncode_Kanji(kVee, &records[332]));
  ASSERT_TRUE(StrFontWrite_Kanji((root.dir() + "/fonts").c_str(), records));
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream collects output in a malloc'd buffer whose size is valid after fclose; the
  // buffer is freed once copied.
  FILE* out = open_memstream(&buffer, &size);
  const char* args[] = {"0", "A\xE6\xB8\xAC"};  // "A測" in UTF-8
  EXPECT_EQ(VekDev_GlyphCommand(2, args, out, stderr), 0);
  fclose(out);
  std::string text(buffer, size);
  free(buffer);
  EXPECT_NE(text.find("index 233 set KANJI. record 333\n  move 0.2000 0.8000\n  draw 0.5000 0.2000"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" box\n"), std::string::npos) << text;
  const char* bad[] = {"x", "A"};
  FILE* null_out = fopen("/dev/null", "w");
  EXPECT_EQ(VekDev_GlyphCommand(2, bad, null_out, null_out), 2);
  fclose(null_out);
}

}  // namespace
