// Text: face mapping, sizes, extents, alignment, escapement, opaque and
// clipped output, enumeration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/tests/gdi_test_util.h"
#include "platform/kernel/config.h"

namespace {

// The tests treat kAbc as six bytes, two for each of its three characters, and pass 6 as its
// length.
const char kGothic[] = "ＭＳ ゴシック";
const char kAbc[] = "ＡＢＣ";

// One value sets both escapement and orientation. A width of 0 lets the font choose its own width.
// Every font asks for the Shift-JIS character set.
HFONT MakeFont(int height, const char* face, int escapement = 0, int width = 0) {
  return CreateFontA(height, width, escapement, escapement, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET,
                     0, 0, 0, 0, face);
}

struct Ink {
  // The bounds start beyond any pixel, so the first inked pixel sets all four of them. While count
  // is 0 the box means nothing.
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
  int count = 0;
};

// Pixels that are not white, as a box with inclusive ends.
Ink FindInk(const TestDib& d) {
  // Scans every pixel with GetPixel; anything other than pure white counts as ink, including
  // anti-aliased grey.
  Ink k;
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x)
      if (GetPixel(d.dc, x, y) != RGB(255, 255, 255)) {
        k.left = std::min(k.left, x);
        k.right = std::max(k.right, x);
        k.top = std::min(k.top, y);
        k.bottom = std::max(k.bottom, y);
        ++k.count;
      }
  return k;
}

void Clear(TestDib& d) {
  // Whitens the whole bitmap so that FindInk sees only what the next call draws.
  RECT rc{0, 0, d.w, d.h};
  FillRect(d.dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

TEST(Text, FullWidthAbcAtMinus40Measures120ByCellHeight) {
  TestDib d(64, 64, 24, true);
  HFONT f = MakeFont(-40, kGothic);
  HGDIOBJ old = SelectObject(d.dc, f);
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentPoint32A(d.dc, kAbc, static_cast<int>(std::strlen(kAbc)), &sz));
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(d.dc, &tm));
  // A negative height sets the em: three full-width characters of 40 px each measure 120.
  EXPECT_EQ(sz.cx, 120);
  EXPECT_EQ(sz.cy, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // The cell is the 40 px em plus internal leading, which is allowed up to 8 px.
  EXPECT_GE(tm.tmHeight, 40);
  EXPECT_LE(tm.tmHeight, 48);
  // The advances metafiles carry add up to the same extent.
  std::vector<INT> dx;
  std::vector<uint32_t> chars;
  // Six bytes give three advances, one per character, with code points in chars.
  ASSERT_TRUE(gdi::TextAdvances(d.dc, kAbc, 6, dx, chars));
  ASSERT_EQ(dx.size(), 3u);
  EXPECT_EQ(dx[0] + dx[1] + dx[2], 120);
  EXPECT_EQ(chars, (std::vector<uint32_t>{0xFF21, 0xFF22, 0xFF23}));
  SelectObject(d.dc, old);
  DeleteObject(f);
}

TEST(Text, HeightRules) {
  TestDib d(8, 8, 24, true);
  struct Case {
    int height;
    int cellMin, cellMax;
  } cases[] = {{30, 30, 30}, {-30, 30, 36}, {0, 16, 20}};
  for (const Case& c : cases) {
    HFONT f = MakeFont(c.height, kGothic);
    HGDIOBJ old = SelectObject(d.dc, f);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(d.dc, &tm));
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32A(d.dc, "A", 1, &sz));
    EXPECT_GE(tm.tmHeight, c.cellMin) << c.height;
    EXPECT_LE(tm.tmHeight, c.cellMax) << c.height;
    EXPECT_EQ(sz.cy, tm.tmHeight) << c.height;
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    SelectObject(d.dc, old);
    DeleteObject(f);
  }
}

TEST(Text, WidthStretchesToTheAverageCharacterWidth) {
  TestDib d(8, 8, 24, true);
  HFONT natural = MakeFont(-40, kGothic);
  HFONT narrow = MakeFont(-40, kGothic, 0, 10);
  HGDIOBJ old = SelectObject(d.dc, natural);
  TEXTMETRICA tm{};
  GetTextMetricsA(d.dc, &tm);
  EXPECT_EQ(tm.tmAveCharWidth, 20);  // half-width letters of a gothic face
  SelectObject(d.dc, narrow);
  GetTextMetricsA(d.dc, &tm);
  EXPECT_EQ(tm.tmAveCharWidth, 10);
  SIZE sz{};
  GetTextExtentPoint32A(d.dc, kAbc, 6, &sz);
  // The width of 10 halves every advance: three full-width characters at twice 10 each give 60.
  EXPECT_EQ(sz.cx, 60);
  SelectObject(d.dc, old);
  DeleteObject(natural);
  DeleteObject(narrow);
}

TEST(Text, EscapementTurnsTheTextAroundTheReferencePoint) {
  TestDib d(400, 400, 24, true);
  const int x0 = 200, y0 = 200;
  // Escapement is in tenths of a degree. At 900 the text runs upward from the reference point; at
  // 1800 it runs leftward and upside down, with its cell above y0.
  for (int esc : {0, 900, 1800}) {
    Clear(d);
    HFONT f = MakeFont(-40, kGothic, esc);
    HGDIOBJ old = SelectObject(d.dc, f);
    SetBkMode(d.dc, TRANSPARENT);
    SetTextAlign(d.dc, TA_TOP | TA_LEFT);
    SIZE sz{};
    GetTextExtentPoint32A(d.dc, kAbc, 6, &sz);
    const int cy = sz.cy;
    ASSERT_TRUE(TextOutA(d.dc, x0, y0, kAbc, 6));
    Ink k = FindInk(d);
    // Requiring ink keeps the box checks from passing on an empty box.
    ASSERT_GT(k.count, 100) << esc;
    if (esc == 0) {
      EXPECT_GE(k.left, x0);
      EXPECT_LE(k.right, x0 + 120);
      EXPECT_GE(k.top, y0);
      EXPECT_LE(k.bottom, y0 + cy);
      // A span of at least 100 of the 120 pixels shows the text kept its length rather than
      // shrinking.
      EXPECT_GE(k.right - k.left, 100);
    } else if (esc == 900) {
      EXPECT_GE(k.left, x0);
      EXPECT_LE(k.right, x0 + cy);
      EXPECT_GE(k.top, y0 - 120);
      EXPECT_LE(k.bottom, y0);
      EXPECT_GE(k.bottom - k.top, 100);
    } else {
      EXPECT_GE(k.left, x0 - 120);
      EXPECT_LE(k.right, x0);
      EXPECT_GE(k.top, y0 - cy);
      EXPECT_LE(k.bottom, y0);
      EXPECT_GE(k.right - k.left, 100);
    }
    SelectObject(d.dc, old);
    DeleteObject(f);
  }
}

TEST(Text, AlignmentAndUpdateCp) {
  TestDib d(300, 100, 24, true);
  Clear(d);
  HFONT f = MakeFont(-20, kGothic);
  HGDIOBJ old = SelectObject(d.dc, f);
  SetBkMode(d.dc, TRANSPARENT);
  TEXTMETRICA tm{};
  GetTextMetricsA(d.dc, &tm);
  // TA_RIGHT | TA_BASELINE: the ink ends at x and stands on y.
  SetTextAlign(d.dc, TA_RIGHT | TA_BASELINE);
  // With TA_RIGHT the 60-wide string (3 × 20) must ink between x 90 and 150; with TA_BASELINE it
  // must stay within ascent above and descent below y = 50.
  TextOutA(d.dc, 150, 50, kAbc, 6);
  Ink k = FindInk(d);
  EXPECT_LE(k.right, 150);
  EXPECT_GE(k.left, 150 - 60);
  EXPECT_LE(k.bottom, 50 + tm.tmDescent);
  EXPECT_GE(k.top, 50 - tm.tmAscent);
  // TA_UPDATECP: drawn at the current position, which moves past the text.
  SetTextAlign(d.dc, TA_UPDATECP);
  MoveToEx(d.dc, 10, 10, nullptr);
  // The 999 coordinates are ignored under TA_UPDATECP. The text is drawn at (10,10), and the
  // position advances by the 60 px extent to x = 70 while y stays the same.
  TextOutA(d.dc, 999, 999, kAbc, 6);
  POINT p{};
  GetCurrentPositionEx(d.dc, &p);
  EXPECT_EQ(p.x, 70);
  EXPECT_EQ(p.y, 10);
  SelectObject(d.dc, old);
  DeleteObject(f);
}

TEST(Text, ExtTextOutOpaqueAndClipped) {
  TestDib d(200, 100, 24, true);
  Clear(d);
  HFONT f = MakeFont(-40, kGothic);
  HGDIOBJ old = SelectObject(d.dc, f);
  SetBkColor(d.dc, RGB(0, 0, 255));
  SetTextColor(d.dc, RGB(255, 0, 0));
  // Opaque: the rectangle takes the background colour, all of it.
  RECT rc{10, 10, 50, 30};
  // With an empty string, only the opaque rectangle is drawn. The checked 60×40 area covers the
  // rectangle, whose right and bottom edges are exclusive, plus a white margin.
  ASSERT_TRUE(ExtTextOutA(d.dc, 0, 0, ETO_OPAQUE, &rc, "", 0, nullptr));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      bool in = x >= 10 && x < 50 && y >= 10 && y < 30;
      ASSERT_EQ(GetPixel(d.dc, x, y), in ? RGB(0, 0, 255) : RGB(255, 255, 255)) << x << "," << y;
    }
  // Clipped: nothing lands outside the rectangle, something inside.
  Clear(d);
  SetBkMode(d.dc, TRANSPARENT);
  RECT clip{20, 0, 70, 100};
  // The text, 120 px wide from x = 0, extends past the clip on both sides, so any ink outside x
  // 20..69 would have escaped the clip.
  ASSERT_TRUE(ExtTextOutA(d.dc, 0, 10, ETO_CLIPPED, &clip, kAbc, 6, nullptr));
  Ink k = FindInk(d);
  ASSERT_GT(k.count, 0);
  EXPECT_GE(k.left, 20);
  EXPECT_LT(k.right, 70);
  // dx places each character: one entry per byte, a double-byte character
  // takes both of its entries.
  Clear(d);
  // Each lead byte advances 60 and each trail byte 0, so the characters start at 0, 60 and 120.
  // Ink past 130 is only possible with the wider spacing, since natural spacing ends at 120.
  INT dx[6] = {60, 0, 60, 0, 60, 0};
  ASSERT_TRUE(ExtTextOutA(d.dc, 0, 0, 0, nullptr, kAbc, 6, dx));
  k = FindInk(d);
  EXPECT_GT(k.right, 130);
  SelectObject(d.dc, old);
  DeleteObject(f);
}

TEST(Text, OpaqueModeFillsTheCellAndXorTextUndoesItself) {
  // The bitmap is 1 bit per pixel: 100 bits round up to 16-byte rows, so 60 × 16 bytes cover it
  // all.
  TestDib d(100, 60, 1, false);
  HFONT f = MakeFont(-20, kGothic);
  HGDIOBJ old = SelectObject(d.dc, f);
  RECT all{0, 0, 100, 60};
  FillRect(d.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(d.dc, TRANSPARENT);
  // White text XORed onto the surface flips its ink pixels, and drawing it again flips them back.
  // TRANSPARENT keeps the background out of it.
  SetROP2(d.dc, R2_XORPEN);
  SetTextColor(d.dc, RGB(255, 255, 255));
  std::vector<uint8_t> before(static_cast<const uint8_t*>(d.bits),
                              static_cast<const uint8_t*>(d.bits) + 60 * 16);
  TextOutA(d.dc, 5, 5, kAbc, 6);
  EXPECT_NE(std::memcmp(before.data(), d.bits, before.size()), 0);
  TextOutA(d.dc, 5, 5, kAbc, 6);
  EXPECT_EQ(std::memcmp(before.data(), d.bits, before.size()), 0);
  // OPAQUE fills the text's cell in the background colour.
  SetROP2(d.dc, R2_COPYPEN);
  SetBkMode(d.dc, OPAQUE);
  SetBkColor(d.dc, RGB(0, 0, 0));
  SetTextColor(d.dc, RGB(0, 0, 0));
  SetTextAlign(d.dc, TA_TOP | TA_LEFT);
  // With both background and text black, the whole cell must come out black whatever the glyph
  // shapes are.
  TextOutA(d.dc, 10, 10, kAbc, 6);
  SIZE sz{};
  GetTextExtentPoint32A(d.dc, kAbc, 6, &sz);
  for (int y = 10; y < 10 + sz.cy; ++y)
    for (int x = 10; x < 70; ++x) ASSERT_EQ(GetPixel(d.dc, x, y), RGB(0, 0, 0)) << x << "," << y;
  // x = 70 and y = 10 + cy are the first column and row past the cell.
  EXPECT_EQ(GetPixel(d.dc, 70, 10), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(d.dc, 10, 10 + sz.cy), RGB(255, 255, 255));
  SelectObject(d.dc, old);
  DeleteObject(f);
}

TEST(Text, FacesAsAskedAndUnknownFacesFallBack) {
  TestDib d(8, 8, 24, true);
  HFONT known = MakeFont(-30, kGothic);
  HFONT unknown = MakeFont(-30, "NoSuchFaceAnywhere");
  LOGFONTA lf{};
  // The font object keeps the requested name even though no such face exists.
  ASSERT_EQ(GetObjectA(unknown, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "NoSuchFaceAnywhere");
  HGDIOBJ old = SelectObject(d.dc, unknown);
  char face[LF_FACESIZE] = {};
  EXPECT_GT(GetTextFaceA(d.dc, sizeof face, face), 0);
  EXPECT_STREQ(face, "NoSuchFaceAnywhere");
  SIZE a{}, b{};
  GetTextExtentPoint32A(d.dc, "Wi", 2, &a);
  SelectObject(d.dc, known);
  GetTextExtentPoint32A(d.dc, "Wi", 2, &b);
  // Equal extents show that the unknown face falls back to the same font as kGothic.
  EXPECT_EQ(a.cx, b.cx);
  EXPECT_EQ(a.cy, b.cy);
  SelectObject(d.dc, old);
  DeleteObject(known);
  DeleteObject(unknown);
}

TEST(Text, StockFontsAreTheMappedGothic) {
  TestDib d(8, 8, 24, true);
  LOGFONTA lf{};
  ASSERT_GT(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, kGothic);
  EXPECT_EQ(lf.lfHeight, 12);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(d.dc, &tm));  // a new DC has SYSTEM_FONT
  // The stock font's cell is 16 px high.
  EXPECT_EQ(tm.tmHeight, 16);
}

// data carries the vector. The record is read as ENUMLOGFONTEXA to reach the full name. Returning
// 1 continues the enumeration.
int CollectFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto* out = reinterpret_cast<std::vector<std::pair<std::string, int>>*>(data);
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
  EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
  EXPECT_NE(elf->elfFullName[0], 0);
  out->emplace_back(lf->lfFaceName, lf->lfCharSet);
  return 1;
}

TEST(Text, EnumerationListsSuiteFacesThenFamilies) {
  LOGFONTA all{};
  all.lfCharSet = DEFAULT_CHARSET;
  std::vector<std::pair<std::string, int>> seen;
  // The enumeration returns the callback's last value, so the expected result is 1.
  EXPECT_EQ(EnumFontFamiliesExA(0, &all, CollectFace, reinterpret_cast<LPARAM>(&seen), 0), 1);
  auto has = [&](const std::string& face, int cs) {
    for (auto& s : seen)
      if (s.first == face && s.second == cs) return true;
    return false;
  };
  EXPECT_TRUE(has(kGothic, SHIFTJIS_CHARSET));
  EXPECT_TRUE(has(kGothic, ANSI_CHARSET));
  EXPECT_TRUE(has("IPAGothic", SHIFTJIS_CHARSET));
  EXPECT_EQ(seen.front().first, kGothic);
  // One face once per character set.
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_FALSE(seen[i] == seen[j]) << seen[i].first;
  // A face and a character set narrow it down.
  LOGFONTA one{};
  one.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(one.lfFaceName, kGothic);
  seen.clear();
  EnumFontFamiliesExA(0, &one, CollectFace, reinterpret_cast<LPARAM>(&seen), 0);
  // Naming both the face and the character set leaves exactly one entry.
  ASSERT_EQ(seen.size(), 1u);
}

TEST(Text, FontMapOfTheConfigurationMapsSuiteFaces) {
  char dir[] = "/tmp/gtextXXXXXX";
  // mkdtemp fills in the X's of dir in place.
  ASSERT_NE(mkdtemp(dir), nullptr);
  {
    std::ofstream conf(std::string(dir) + "/vek.conf");
    conf << "[FontMap]\n" << reinterpret_cast<const char*>(u8"テスト明朝") << " = IPAMincho\n";
  }
  const char* prev = std::getenv("VEK_ROOT");
  std::string saved = prev ? prev : "";
  setenv("VEK_ROOT", dir, 1);
  // The config is reloaded and the font cache dropped, in that order, so the new map takes effect.
  // Both steps are repeated after VEK_ROOT is restored, so that later tests do not see the
  // temporary map.
  Kernel_ConfigReload();
  gdi::ResetFontCache();
  LOGFONTA one{};
  one.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(one.lfFaceName, "テスト明朝");
  std::vector<std::pair<std::string, int>> seen;
  EnumFontFamiliesExA(0, &one, CollectFace, reinterpret_cast<LPARAM>(&seen), 0);
  // The face exists only through the map, so any entry shows the map was applied.
  EXPECT_FALSE(seen.empty());
  if (prev) setenv("VEK_ROOT", saved.c_str(), 1); else unsetenv("VEK_ROOT");
  Kernel_ConfigReload();
  gdi::ResetFontCache();
  // The file is removed first, because rmdir only removes an empty directory.
  std::remove((std::string(dir) + "/vek.conf").c_str());
  rmdir(dir);
}

}  // namespace

namespace {

TEST(Text, UnderlineStrikeOutAndSyntheticBold) {
  TestDib d(200, 80, 24, true);
  // Each call clears the bitmap, draws s at (10,10) with a fresh font and returns its ink, so
  // calls do not affect one another.
  auto inkOf = [&](int weight, bool underline, bool strike, const char* s, int n) {
    Clear(d);
    HFONT f = CreateFontA(-30, 0, 0, 0, weight, 0, underline, strike, SHIFTJIS_CHARSET, 0, 0, 0,
                          0, kGothic);
    HGDIOBJ old = SelectObject(d.dc, f);
    SetBkMode(d.dc, TRANSPARENT);
    TextOutA(d.dc, 10, 10, s, n);
    Ink k = FindInk(d);
    SelectObject(d.dc, old);
    DeleteObject(f);
    return k;
  };
  // Spaces have no ink of their own: the lines are all there is.
  Ink under = inkOf(FW_NORMAL, true, false, "    ", 4);
  ASSERT_GT(under.count, 0);
  EXPECT_EQ(under.left, 10);
  // Each space is 15 px wide (half of the 30 px em), so four of them underline x 10 to 69
  // inclusive.
  EXPECT_EQ(under.right, 10 + 4 * 15 - 1);
  EXPECT_GT(under.top, 10 + 26);  // below the baseline (ascent of a 30 px em is about 26)
  Ink strike = inkOf(FW_NORMAL, false, true, "    ", 4);
  ASSERT_GT(strike.count, 0);
  EXPECT_LT(strike.bottom, 10 + 26);  // above it
  // With no lines, spaces leave no ink at all.
  EXPECT_EQ(inkOf(FW_NORMAL, false, false, "    ", 4).count, 0);
  // IPA Gothic has no bold face: weight 700 emboldens the outlines.
  Ink normal = inkOf(FW_NORMAL, false, false, kAbc, 6);
  Ink bold = inkOf(FW_BOLD, false, false, kAbc, 6);
  // Bold must add more than a fifth of normal's ink pixels.
  EXPECT_GT(bold.count, normal.count + normal.count / 5);
}

}  // namespace
