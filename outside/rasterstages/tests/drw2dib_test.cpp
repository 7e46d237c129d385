/*
 * Tests that Drw2Dib_Draw reads a plan file and draws its records into a BMP target at 1, 8 and 24
 * bits. The plan holds the target path, three fixed lines and then the records. Each figure is
 * checked pixel for pixel against the same figure drawn by hand on a DIB section loaded from an
 * identical white target. The fixture's Target writes that white target and Draw writes the plan
 * and runs the stage. Reference reads the target without changing it and writes its result to a
 * separate r.bmp, so one target serves both sides. Further tests cover dot patterns, palette
 * matching, malformed records, unusable targets and the program's exit codes.
 */
#include "outside/rasterstages/drw2dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "drawlib/gdi_draw.h"
#include "drawlib/render/text_truetype.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/tests/program_run.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

extern char** environ;

namespace {

using namespace rastimgtest;
using Rows = std::vector<std::vector<uint32_t>>;

constexpr int kW = 40, kH = 30;
const std::vector<uint32_t> kGreys = {0x000000, 0x808080, 0xFFFFFF, 0xFF0000};

class Drw2Dib : public RastImgFiles {
 protected:
  // A white target of the depth.
  void Target(int bits) {
    // The white value ReadBmp returns: a colour at 24 bits, index 2 of kGreys (0xFFFFFF) at 8
    // bits, and index 1 of {0, kWhite} at 1 bit.
    const uint32_t white = bits == 24 ? kWhite : bits == 8 ? 2 : 1;
    WriteBmp(Path("t.bmp"), bits,
             bits == 24  ? std::vector<uint32_t>{}
             : bits == 8 ? kGreys
                         : std::vector<uint32_t>{0, kWhite},
             Rows(kH, std::vector<uint32_t>(kW, white)), 11811);
  }
  int Draw(const std::string& records, std::string* why = nullptr) {
    WriteFileText(Path("p.txt"), Path("t.bmp") + "\r\n1\r\n0 0 40 30\r\n8651\r\n" + records);
    std::string ignored;
    // Drw2Dib_Draw always gets a string to write its reason into, even when the caller wants none.
    return Drw2Dib_Draw(Path("p.txt").c_str(), why ? why : &ignored);
  }
  static void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The same figure drawn by hand on a DIB section of the target's kind,
  // in device pixels (y down).
  Rows Reference(int bits, const std::function<void(HDC)>& draw) {
    // The reference starts from the same white target, so its depth, palette and header match what
    // the stage draws into.
    Target(bits);
    void* pixels = nullptr;
    BITMAPINFO* info = nullptr;
    EXPECT_EQ(Bmp_Load(Path("t.bmp").c_str(), &pixels, &info), 0);
    void* bits_out = nullptr;
    // The section is built from the loaded BITMAPINFO, so GDI maps colours to the same palette.
    // The section owns its own memory, so the pixels are copied in here and copied back out after
    // drawing.
    HBITMAP bmp = CreateDIBSection(0, info, DIB_RGB_COLORS, &bits_out, 0, 0);
    std::memcpy(bits_out, pixels, size_t(Bmp_RowBytes64(kW, bits) * kH));
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Transparent background and winding fill are the device context state the expected image is
    // drawn with.
    SetBkMode(dc, TRANSPARENT);
    SetPolyFillMode(dc, WINDING);
    draw(dc);
    // The old bitmap is selected back before DeleteDC, so the section is no longer selected when
    // DeleteObject frees it.
    SelectObject(dc, old);
    DeleteDC(dc);
    std::memcpy(pixels, bits_out, size_t(Bmp_RowBytes64(kW, bits) * kH));
    DeleteObject(bmp);
    // The result is saved and read back through ReadBmp, so both sides of the comparison are
    // decoded the same way.
    EXPECT_EQ(BmpImg_Save(info, pixels, Path("r.bmp").c_str()), 0);
    Mem_Free(pixels);
    Mem_Free(info);
    return ReadBmp(Path("r.bmp"));
  }
};

// A red pen: the nearest entry on palette targets (black on 1 bit).
void Pen(HDC dc, int bits, int width) {
  // One-bit targets hold only black and white, so black stands in for red there.
  const COLORREF c = bits == 1 ? RGB(0, 0, 0) : RGB(255, 0, 0);
  HPEN pen;
  // A width of 1 uses a cosmetic pen. Wider pens are geometric with round caps and joins. The
  // brush in the same colour fills closed paths.
  if (width == 1) {
    pen = CreatePen(PS_SOLID, 1, c);
  } else {
    LOGBRUSH lb{BS_SOLID, c, 0};
    pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, DWORD(width), &lb, 0, nullptr);
  }
  SelectObject(dc, pen);
  SelectObject(dc, CreateSolidBrush(c));
}

TEST_F(Drw2Dib, EachRecordDrawsAsTheSameFiguresThroughTheGraphicsLayer) {
  // Records in hundredths of a pixel, y up from the bottom row (29 - y).
  struct Case {
    const char* what;
    std::string records;
    std::function<void(HDC, int)> draw;
  };
  // Example for "a line": "2 200 300 3550 2049" gives (2, 3) and (35.5, 20.49) pixels. With y = 29
  // - y and rounding these become (2, 26) and (36, 9). The arc maps (30,15), (20,25), (10,15) the
  // same way, and the circle's 1000 is a radius of 10.
  const Case cases[] = {
      {"a line", "0 255 0 0 1\r\n2 200 300 3550 2049\r\n",
       [](HDC dc, int bits) {
         Pen(dc, bits, 1);
         const MathPt a{2, 26}, b{36, 9};
         Gdi_DrawLine(dc, &a, &b);
       }},
      {"a wide line", "0 255 0 0 3\r\n2 500 500 3000 1500\r\n",
       [](HDC dc, int bits) {
         Pen(dc, bits, 3);
         const MathPt a{5, 24}, b{30, 14};
         Gdi_DrawLine(dc, &a, &b);
       }},
      {"an arc", "0 255 0 0 1\r\n3 3000 1500 2000 2500 1000 1500\r\n",
       [](HDC dc, int bits) {
         Pen(dc, bits, 1);
         const MathPt a{30, 14}, m{20, 4}, b{10, 14};
         Gdi_DrawArc3P(dc, &a, &m, &b);
       }},
      {"a circle", "0 255 0 0 1\r\n4 2000 1500 1000\r\n",
       [](HDC dc, int bits) {
         Pen(dc, bits, 1);
         const MathPt c{20, 14};
         Gdi_DrawCircle(dc, &c, 10);
       }},
      {"a filled outline", "0 255 0 0 1\r\n16 0 0 0 ST\r\n2 500 500 3000 500\r\n2 3000 500 1500 2500\r\n"
                           "2 1500 2500 500 500\r\n16 0 0 0 ED\r\n",
       [](HDC dc, int bits) {
         Pen(dc, bits, 1);
         BeginPath(dc);
         MoveToEx(dc, 5, 24, nullptr);
         LineTo(dc, 30, 24);
         LineTo(dc, 15, 4);
         LineTo(dc, 5, 24);
         EndPath(dc);
         FillPath(dc);
       }},
      {"a text", "0 255 0 0 1\r\n-10 [ＭＳ ゴシック]\r\n-4 1200 1200\r\n-41 0\r\n-42 1\r\n"
                 "7 300 500 3800 500 0.000000 [Ab]\r\n",
       [](HDC dc, int bits) {
         Pen(dc, bits, 1);
         SetTextColor(dc, bits == 1 ? RGB(0, 0, 0) : RGB(255, 0, 0));
         // As the monitor sets it: spread from (3, 24) to (38, 24), the
         // cell 12 high above the base line.
         Text_OutTrueType(dc, "ＭＳ ゴシック", 0, "Ab", 2, {3, 24}, {38, 24}, 12, 12);
       }},
  };
  // Every case runs at every depth, and SCOPED_TRACE names the failing pair.
  for (int bits : {1, 8, 24})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(bits) + " bits");
      const Rows want = Reference(bits, [&](HDC dc) { c.draw(dc, bits); });
      Target(bits);
      // The header is 54 bytes, that is 14 file header bytes and 40 info header bytes. The palette
      // adds 4 bytes per entry: 4 greys give 16 bytes and 2 entries give 8.
      const std::string head = Bytes(Path("t.bmp")).substr(0, 54 + (bits == 24 ? 0 : bits == 8 ? 16 : 8));
      const uint32_t white = bits == 24 ? kWhite : bits == 8 ? 2 : 1;
      long inked = 0;
      for (const auto& row : want)
        for (uint32_t v : row) inked += v != white;
      // This guards the reference itself, so a stage that draws nothing cannot pass against an
      // empty expected image.
      EXPECT_GT(inked, 0) << "the figure draws nothing";
      ASSERT_EQ(Draw(c.records), kDrw2DibDone);
      EXPECT_EQ(ReadBmp(Path("t.bmp")), want);
      // Only the pixels changed.
      EXPECT_EQ(Bytes(Path("t.bmp")).substr(0, head.size()), head);
    }
}

TEST_F(Drw2Dib, APointIsADotOfThePenWidthAndTypeOneDotsRunOn) {
  Target(24);
  // The point record "1 1000 1000" lands at (10, 10). "-2 1 300 300 0" sets a dot pattern for the
  // two lines that follow, which run along the bottom row.
  ASSERT_EQ(Draw("0 0 0 0 1\r\n1 1000 1000\r\n-2 1 300 300 0\r\n2 0 0 500 0\r\n2 500 0 1000 0\r\n"), kDrw2DibDone);
  const Rows rows = ReadBmp(Path("t.bmp"));
  EXPECT_EQ(rows[10][10], kBlack);
  // Dots every 3 pixels from x 0, the phase carried into the second piece.
  std::string bottom;
  // ReadBmp's row 0 is the bottom row, the record y 0. The second line starts at x 5, yet its dots
  // fall at 6 and 9 and not at 5 and 8, because the pattern's phase carries over.
  for (int x = 0; x <= 10; ++x) bottom += rows[0][x] == kBlack ? '*' : '.';
  EXPECT_EQ(bottom, "*..*..*..*.");
}

TEST_F(Drw2Dib, ALightPenOnAPaletteTargetStaysInk) {
  // Nearer to white than to any other entry, yet ink: yellow on a one-bit
  // target of black and white, a near-white on the greys.
  const struct {
    int bits;
    const char* pen;
    uint32_t index;
  } cases[] = {{1, "0 255 255 0 1", 0}, {8, "0 250 250 250 1", 1}};
  for (const auto& c : cases) {
    Target(c.bits);
    ASSERT_EQ(Draw(std::string(c.pen) + "\r\n2 0 500 4500 500\r\n"), kDrw2DibDone) << c.bits;
    const Rows rows = ReadBmp(Path("t.bmp"));
    EXPECT_EQ(rows[5], std::vector<uint32_t>(kW, c.index)) << c.bits;
  }
}

TEST_F(Drw2Dib, AMalformedRecordNamesItsLine) {
  Target(24);
  std::string why;
  EXPECT_EQ(Draw("0 0 0 0 1\r\n2 1 2 3\r\n", &why), kDrw2DibMalformed);
  EXPECT_NE(why.find(Path("p.txt") + ":6:"), std::string::npos) << why;
  EXPECT_EQ(Draw("9 1 2\r\n", &why), kDrw2DibMalformed);
  EXPECT_EQ(Draw("0 300 0 0 1\r\n", &why), kDrw2DibMalformed);  // a colour beyond 255
}

TEST_F(Drw2Dib, TargetsItCannotDrawInto) {
  // A top-down or 4-bit target, a missing one.
  WriteBmp(Path("t.bmp"), 4, {0, kWhite}, Rows(2, std::vector<uint32_t>(2, 1)));
  std::string why;
  EXPECT_EQ(Draw("", &why), kDrw2DibUnreadable);
  EXPECT_NE(why.find(Path("t.bmp")), std::string::npos) << why;
  std::filesystem::remove(Path("t.bmp"));
  EXPECT_EQ(Draw("", &why), kDrw2DibUnreadable);
}

TEST_F(Drw2Dib, ProgramManners) {
  // Exit codes: 0 for --help, 2 for a plan it cannot read, and 1 for no argument or an unknown
  // option.
  const progrun::Outcome help = progrun::Run("drw2dib", {"--help"}, root_.dir(), environ);
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: drw2dib"), std::string::npos);
  const progrun::Outcome missing = progrun::Run("drw2dib", {"no/such.txt"}, root_.dir(), environ);
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no/such.txt"), std::string::npos) << missing.err;
  EXPECT_EQ(progrun::Run("drw2dib", {}, root_.dir(), environ).code, 1);
  EXPECT_EQ(progrun::Run("drw2dib", {"--fast"}, root_.dir(), environ).code, 1);
}

}  // namespace
