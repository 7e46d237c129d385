// PolyDraw, ExtFloodFill, PlgBlt and PolyTextOut: drawn directly, and
// recorded into an enhanced metafile and played, they give the same pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/tests/gdi_test_util.h"

namespace {

// The size of every picture in this file. Clear and the pixel loops rely on it.
const int W = 80, H = 60;

// A white background lets "ink" count every pixel that is not 0xFFFFFF.
void Clear(HDC dc) {
  RECT r{0, 0, W, H};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// A metafile DC whose frame is the display's surface, so playing into
// (0, 0, HORZRES, VERTRES) is one pixel per pixel.
struct Recorder {
  // The frame uses HORZSIZE and VERTSIZE (millimetres) times 100, because a metafile frame is in
  // 0.01 mm. Playing into Dest's device pixel size then maps each recorded pixel onto one pixel.
  HDC dc = 0;
  int devX = 0, devY = 0;
  Recorder() {
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    devX = GetDeviceCaps(ic, HORZRES);
    devY = GetDeviceCaps(ic, VERTRES);
    RECT f{0, 0, GetDeviceCaps(ic, HORZSIZE) * 100, GetDeviceCaps(ic, VERTSIZE) * 100};
    DeleteDC(ic);
    dc = CreateEnhMetaFileA(0, nullptr, &f, nullptr);
  }
  RECT Dest() const { return RECT{0, 0, devX, devY}; }
};

// Walks the records by their nSize, starting at offset 0, where the header is the first record.
// The loop stops when fewer than 8 bytes remain, or when a size below 8 would keep it from
// advancing.
bool HasRecord(HENHMETAFILE emf, DWORD type) {
  std::vector<uint8_t> b = MetafileBytes(emf);
  for (size_t at = 0; at + 8 <= b.size();) {
    gdi::emr::Rec r;
    std::memcpy(&r, b.data() + at, sizeof(r));
    if (r.iType == type) return true;
    if (r.nSize < 8) break;
    at += r.nSize;
  }
  return false;
}

// Draws directly and through a recorded metafile; the pixels must agree
// and the metafile must hold the record.
void ExpectSamePlayed(const std::function<void(HDC)>& draw, DWORD record) {
  // Draws the same callback twice onto white 24-bit DIBs: once directly, once recorded and played.
  // Zero skipped records means the player handled every record. More than 20 inked pixels means
  // the callback really drew.
  TestDib direct(W, H, 24, true), played(W, H, 24, true);
  Clear(direct.dc);
  Clear(played.dc);
  draw(direct.dc);
  Recorder rec;
  ASSERT_NE(rec.dc, 0u);
  draw(rec.dc);
  HENHMETAFILE emf = CloseEnhMetaFile(rec.dc);
  ASSERT_NE(emf, 0u);
  EXPECT_TRUE(HasRecord(emf, record)) << record;
  RECT dest = rec.Dest();
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &dest));
  EXPECT_EQ(gdi::LastMetaPlayStats().skipped, 0u);
  int diff = 0, ink = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Compares the stored pixel values, not GetPixel's COLORREF, so any stored difference
      // counts.
      diff += direct.stored(x, y) != played.stored(x, y);
      ink += direct.stored(x, y) != 0xFFFFFF;
    }
  EXPECT_EQ(diff, 0) << record;
  EXPECT_GT(ink, 20) << record;
  DeleteEnhMetaFile(emf);
}

// Figure one moves to (5,5), lines to (40,5), takes (50,20) (60,40) (40,50) as one Bézier, then
// lines to (10,40) and closes back to (5,5). Figure two is the line (20,30) to (30,35).
const POINT kDrawPts[] = {{5, 5}, {40, 5}, {50, 20}, {60, 40}, {40, 50}, {10, 40}, {20, 30}, {30, 35}};
const BYTE kDrawTypes[] = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO | PT_CLOSEFIGURE,
                           PT_MOVETO, PT_LINETO};

}  // namespace

TEST(MetafileCalls, PolyDrawIsItsLinesAndBeziers) {
  TestDib a(W, H, 24, true), b(W, H, 24, true);
  Clear(a.dc);
  Clear(b.dc);
  ASSERT_TRUE(PolyDraw(a.dc, kDrawPts, kDrawTypes, 8));
  MoveToEx(b.dc, 5, 5, nullptr);
  LineTo(b.dc, 40, 5);
  PolyBezierTo(b.dc, kDrawPts + 2, 3);
  LineTo(b.dc, 10, 40);
  LineTo(b.dc, 5, 5);  // the closing line back to the figure's start
  MoveToEx(b.dc, 20, 30, nullptr);
  LineTo(b.dc, 30, 35);
  // Both DIBs have the same size and depth, so stride * H covers every pixel byte.
  EXPECT_EQ(std::memcmp(a.bits, b.bits, a.surface().stride * H), 0);
  POINT pos;
  GetCurrentPositionEx(a.dc, &pos);
  // The current position ends at the last point, (30,35).
  EXPECT_EQ(pos.x, 30);
  // Béziers come in threes; unknown types fail before anything is drawn.
  const BYTE shortBezier[] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO};
  // 8 is not a valid point type.
  const BYTE unknown[] = {PT_MOVETO, 8};
  Clear(a.dc);
  EXPECT_FALSE(PolyDraw(a.dc, kDrawPts, shortBezier, 3));
  EXPECT_FALSE(PolyDraw(a.dc, kDrawPts, unknown, 2));
  // (5,5) is the figures' first point, so white there shows neither failing call drew anything.
  EXPECT_EQ(GetPixel(a.dc, 5, 5), kWhite);

  ExpectSamePlayed([](HDC dc) { PolyDraw(dc, kDrawPts, kDrawTypes, 8); }, gdi::emr::POLYDRAW);
}

TEST(MetafileCalls, FloodFillStopsAtTheBorderOrKeepsToTheSurface) {
  // First a black outline with a null brush, then a red fill bounded by black, then a blue fill of
  // the white surface from the top-left corner. The state from the first fill decides what the
  // second can reach.
  auto scene = [](HDC dc) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 10, 10, 50, 40);  // black outline on white
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    ExtFloodFill(dc, 20, 20, RGB(0, 0, 0), FLOODFILLBORDER);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, blue);
    ExtFloodFill(dc, 2, 2, kWhite, FLOODFILLSURFACE);
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(blue);
  };
  TestDib d(W, H, 24, true);
  Clear(d.dc);
  scene(d.dc);
  EXPECT_EQ(GetPixel(d.dc, 11, 11), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 48, 38), RGB(255, 0, 0));
  // 0 is black: the outline itself is left as drawn by the border fill.
  EXPECT_EQ(GetPixel(d.dc, 10, 10), 0u);
  // The surface fill reaches every white pixel outside the outline, including the far corner and
  // (9,20) just left of it.
  EXPECT_EQ(GetPixel(d.dc, 79, 59), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(d.dc, 9, 20), RGB(0, 0, 255));
  // A start on the border colour, or off the surface colour, fills nothing.
  EXPECT_FALSE(ExtFloodFill(d.dc, 10, 10, RGB(0, 0, 0), FLOODFILLBORDER));
  // (20,20) is red after the first fill, so a fill of the white surface starting there finds
  // nothing.
  EXPECT_FALSE(ExtFloodFill(d.dc, 20, 20, kWhite, FLOODFILLSURFACE));
  EXPECT_FALSE(ExtFloodFill(d.dc, -5, 20, kWhite, FLOODFILLSURFACE));

  ExpectSamePlayed(scene, gdi::emr::EXTFLOODFILL);
}

TEST(MetafileCalls, PlgBltMapsTheSourceOntoTheParallelogram) {
  TestDib src(4, 2, 24, true);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) SetPixelV(src.dc, x, y, RGB(40 * x + 10, 100 * y + 20, 7));
  // Upright: a plain copy.
  TestDib d(W, H, 24, true);
  Clear(d.dc);
  // The points are the destination's upper-left, upper-right and lower-left corners. A 4 x 2 box
  // matching the source size gives a plain copy, so (14,10) just past it stays white.
  POINT upright[3] = {{10, 10}, {14, 10}, {10, 12}};
  ASSERT_TRUE(PlgBlt(d.dc, upright, src.dc, 0, 0, 4, 2, 0, 0, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(d.dc, 10 + x, 10 + y), GetPixel(src.dc, x, y));
  EXPECT_EQ(GetPixel(d.dc, 14, 10), kWhite);
  // A quarter turn: the source's top row runs down column 31, doubled in size.
  POINT turned[3] = {{32, 20}, {32, 28}, {28, 20}};
  ASSERT_TRUE(PlgBlt(d.dc, turned, src.dc, 0, 0, 4, 2, 0, 0, 0));
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(GetPixel(d.dc, 31, 20 + k), GetPixel(src.dc, k / 2, 0)) << k;
    EXPECT_EQ(GetPixel(d.dc, 28, 20 + k), GetPixel(src.dc, k / 2, 1)) << k;
  }
  EXPECT_EQ(GetPixel(d.dc, 32, 20), kWhite);
  // The mask's 0 bits keep the destination.
  static const WORD rows[2] = {0x00A0, 0x0050};  // first bytes 1010 / 0101
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, rows);
  POINT third[3] = {{50, 10}, {54, 10}, {50, 12}};
  ASSERT_TRUE(PlgBlt(d.dc, third, src.dc, 0, 0, 4, 2, mask, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 50, 10), GetPixel(src.dc, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 51, 10), kWhite);
  // (51,10) has mask bit 0, so it keeps the white; (51,11) has mask bit 1, so it takes source
  // (1,1).
  EXPECT_EQ(GetPixel(d.dc, 51, 11), GetPixel(src.dc, 1, 1));

  ExpectSamePlayed(
      [&](HDC dc) {
        PlgBlt(dc, turned, src.dc, 0, 0, 4, 2, 0, 0, 0);
        // A sheared parallelogram with the mask covers a mapping that is neither a copy nor a
        // quarter turn.
        POINT sheared[3] = {{40, 30}, {60, 34}, {44, 50}};
        PlgBlt(dc, sheared, src.dc, 0, 0, 4, 2, mask, 0, 0);
      },
      gdi::emr::PLGBLT);
  DeleteObject(mask);
}

TEST(MetafileCalls, PolyTextOutRecordsPlayAsTheirTexts) {
  TestDib probe(8, 8, 24, true);
  SIZE s{};
  // Without a font that gives "A" a width there is no text to compare.
  if (!GetTextExtentPoint32A(probe.dc, "A", 1, &s) || s.cx <= 0) GTEST_SKIP() << "no fonts";
  // Each entry gives x, y, the count, the string, no options, an empty rectangle and no dx array.
  POLYTEXTA texts[2] = {{5, 5, 2, "AB", 0, {0, 0, 0, 0}, nullptr}, {20, 30, 3, "xyz", 0, {0, 0, 0, 0}, nullptr}};
  TestDib direct(W, H, 24, true);
  Clear(direct.dc);
  ASSERT_TRUE(PolyTextOutA(direct.dc, texts, 2));

  // A hand-made EMR_POLYTEXTOUTA / W with the same two texts (no dx).
  for (DWORD type : {gdi::emr::POLYTEXTOUTA, gdi::emr::POLYTEXTOUTW}) {
    bool wide = type == gdi::emr::POLYTEXTOUTW;
    Recorder rec;
    // Closing an empty recorder yields a metafile of just a header and the end record. The
    // hand-made record is spliced in before the end record.
    HENHMETAFILE empty = CloseEnhMetaFile(rec.dc);
    std::vector<uint8_t> b = MetafileBytes(empty);
    DeleteEnhMetaFile(empty);
    // Layout as built here: type and size in bytes 0..7, zeros up to 36, the string count at 36,
    // the EmrText entries from 40, then the strings.
    std::vector<uint8_t> r(40 + 2 * sizeof(gdi::emr::EmrText), 0);
    DWORD n = 2;
    std::memcpy(r.data() + 36, &n, 4);
    for (int i = 0; i < 2; ++i) {
      gdi::emr::EmrText t{};
      t.ptlReference = POINT{texts[i].x, texts[i].y};
      t.nChars = texts[i].n;
      // offString counts from the record's start, so it is the record's size at the moment its
      // string is appended.
      t.offString = static_cast<DWORD>(r.size());
      for (UINT k = 0; k < texts[i].n; ++k) {
        r.push_back(static_cast<uint8_t>(texts[i].lpstr[k]));
        // The wide record stores each ASCII byte as a UTF-16 unit whose high byte is zero.
        if (wide) r.push_back(0);
      }
      while (r.size() % 4) r.push_back(0);
      std::memcpy(r.data() + 40 + i * sizeof(t), &t, sizeof(t));
    }
    // The size is only known once all strings are appended.
    DWORD head[2] = {type, static_cast<DWORD>(r.size())};
    std::memcpy(r.data(), head, 8);
    ENHMETAHEADER h;
    std::memcpy(&h, b.data(), sizeof(h));
    // Same splice as WithRecord in metafile_test.cpp: insert before the end record and add the
    // record to the header's byte and record counts.
    b.insert(b.end() - sizeof(gdi::emr::Eof), r.begin(), r.end());
    h.nBytes += static_cast<DWORD>(r.size());
    h.nRecords += 1;
    std::memcpy(b.data(), &h, sizeof(h));
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(emf, 0u);
    TestDib played(W, H, 24, true);
    Clear(played.dc);
    RECT dest = rec.Dest();
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &dest));
    EXPECT_EQ(std::memcmp(direct.bits, played.bits, direct.surface().stride * H), 0) << wide;
    // A count beyond the record fails the play.
    DWORD huge = 0x10000000;
    // The spliced record starts at b.size() - sizeof(Eof) - r.size(), and its count sits 36 bytes
    // in. 0x10000000 texts need far more bytes than the record holds.
    std::memcpy(b.data() + b.size() - sizeof(gdi::emr::Eof) - r.size() + 36, &huge, 4);
    HENHMETAFILE bad = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    EXPECT_FALSE(PlayEnhMetaFile(played.dc, bad, &dest));
    DeleteEnhMetaFile(bad);
    DeleteEnhMetaFile(emf);
  }
}
