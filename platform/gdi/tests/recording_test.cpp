// The recording DC: one line per drawing call, with device points, pen,
// brush, ROP and modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/recording_dc.h"
#include "platform/gdi/tests/gdi_test_util.h"

namespace {

// Wraps a 1000 by 800 recording DC. Take returns the recorded text and clears it, so each
// expectation sees only the calls made since the previous Take.
struct Rec {
  HDC dc = gdi::CreateRecordingDC(1000, 800);
  ~Rec() { DeleteDC(dc); }
  std::string Take() {
    std::string s = gdi::RecordingText(dc);
    gdi::RecordingClear(dc);
    return s;
  }
};

// Counts records, one per newline.
int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace

TEST(RecordingDc, LinesAndPolylines) {
  Rec r;
  ASSERT_NE(r.dc, 0u);
  EXPECT_EQ(gdi::GetDcKind(r.dc), gdi::DcKind::Recording);
  EXPECT_EQ(GetDeviceCaps(r.dc, HORZRES), 1000);
  MoveToEx(r.dc, 10, 20, nullptr);
  LineTo(r.dc, 30, 40);
  // A fresh DC records its defaults: a solid black pen of width 0 and an opaque white background.
  EXPECT_EQ(r.Take(), "lineto 10,20 30,40 pen=solid:0:#000000 rop2=13 bk=opaque:#ffffff\n");

  HPEN dash = CreatePen(PS_DASH, 0, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(r.dc, dash);
  SetROP2(r.dc, R2_XORPEN);
  SetBkMode(r.dc, TRANSPARENT);
  POINT pts[3] = {{0, 0}, {100, 0}, {100, 50}};
  Polyline(r.dc, pts, 3);
  // The dashed red pen, XOR and the transparent background all show in the record.
  EXPECT_EQ(r.Take(), "polyline 0,0 100,0 100,50 pen=dash:0:#ff0000 rop2=7 bk=transparent\n");
  SelectObject(r.dc, old);
  DeleteObject(dash);
  SetROP2(r.dc, R2_COPYPEN);

  // A wide pen is still one call; PolyPolyline is one line per polyline.
  HPEN wide = CreatePen(PS_SOLID, 9, RGB(0, 0, 255));
  old = SelectObject(r.dc, wide);
  Polyline(r.dc, pts, 3);
  DWORD counts[2] = {2, 1};
  POINT pp[3] = {{1, 1}, {2, 2}, {3, 3}};
  counts[1] = 2;
  POINT pp4[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  // counts {2, 2} splits the four points into two polylines of two points each; with the Polyline
  // before it that makes three records.
  PolyPolyline(r.dc, pp4, counts, 2);
  (void)pp;
  std::string s = r.Take();
  EXPECT_EQ(Lines(s), 3) << s;
  EXPECT_NE(s.find("polyline 0,0 100,0 100,50 pen=solid:9:#0000ff"), std::string::npos) << s;
  SelectObject(r.dc, old);
  DeleteObject(wide);

  // Device points: the mapping mode applies.
  SetMapMode(r.dc, MM_ANISOTROPIC);
  SetWindowExtEx(r.dc, 10, 10, nullptr);
  SetViewportExtEx(r.dc, 20, -20, nullptr);
  SetViewportOrgEx(r.dc, 0, 400, nullptr);
  MoveToEx(r.dc, 5, 5, nullptr);
  LineTo(r.dc, 10, 10);
  // Window extent 10 against viewport 20 and -20, with origin y 400, maps (x, y) to (2x, 400 -
  // 2y): (5,5) becomes (10,390) and (10,10) becomes (20,380). The transparent background carries
  // over from earlier.
  EXPECT_EQ(r.Take(), "lineto 10,390 20,380 pen=solid:0:#000000 rop2=13 bk=transparent\n");
}

TEST(RecordingDc, ArcsStayArcs) {
  Rec r;
  // A quarter arc of radius 100 is one anglearc line (its line from the
  // current position included).
  MoveToEx(r.dc, 300, 200, nullptr);
  AngleArc(r.dc, 200, 200, 100, 0, 90);
  // The record keeps the current position (300,200) as the arc's start, which is the centre plus
  // radius 100 at 0 degrees.
  EXPECT_EQ(r.Take(), "anglearc 200,200 300,200 r=100 start=0 sweep=90 pen=solid:0:#000000 rop2=13 bk=opaque:#ffffff\n");
  SetArcDirection(r.dc, AD_CLOCKWISE);
  Arc(r.dc, 0, 0, 100, 100, 100, 50, 50, 0);
  // After SetArcDirection the record carries dir=cw; a pie also records the brush.
  EXPECT_EQ(r.Take(), "arc 0,0 100,100 100,50 50,0 pen=solid:0:#000000 rop2=13 bk=opaque:#ffffff dir=cw\n");
  Pie(r.dc, 0, 0, 100, 100, 100, 50, 50, 0);
  EXPECT_EQ(r.Take(),
            "pie 0,0 100,100 100,50 50,0 pen=solid:0:#000000 brush=solid:#ffffff rop2=13 bk=opaque:#ffffff dir=cw\n");
}

TEST(RecordingDc, FillsRegionsAndBlits) {
  Rec r;
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 128, 0));
  HGDIOBJ old = SelectObject(r.dc, hatch);
  SetPolyFillMode(r.dc, WINDING);
  POINT tri[3] = {{0, 0}, {50, 0}, {0, 50}};
  Polygon(r.dc, tri, 3);
  EXPECT_EQ(r.Take(),
            "polygon 0,0 50,0 0,50 pen=solid:0:#000000 brush=hatch4:#008000 rop2=13 bk=opaque:#ffffff fill=winding\n");
  Rectangle(r.dc, 10, 10, 20, 30);
  EXPECT_EQ(r.Take(), "rectangle 10,10 20,30 pen=solid:0:#000000 brush=hatch4:#008000 rop2=13 bk=opaque:#ffffff\n");
  SelectObject(r.dc, old);

  HRGN rgn = CreateRectRgn(5, 6, 15, 16);
  FillRgn(r.dc, rgn, hatch);
  // A rectangular region records one rectangle, equal to its box, along with the brush size and
  // origin.
  EXPECT_EQ(r.Take(), "fillrgn box=5,6,15,16 rects=1 [5,6,15,16] paint=hatch4:8x8 org=0,0 rop2=13\n");
  DeleteObject(rgn);
  DeleteObject(hatch);

  TestDib src(16, 8, 24, true);
  BitBlt(r.dc, 1, 2, 16, 8, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(r.Take(), "blt dst=1,2,16,8 rop3=0xCC src=0,0,16,8 of 16x8x24 stretch=1\n");
  StretchBlt(r.dc, 0, 0, -32, 16, src.dc, 0, 0, 16, 8, SRCAND);
  // The negative destination width is recorded as given, not normalised.
  EXPECT_EQ(r.Take(), "blt dst=0,0,-32,16 rop3=0x88 src=0,0,16,8 of 16x8x24 stretch=1\n");
  PatBlt(r.dc, 0, 0, 4, 4, PATCOPY);
  EXPECT_EQ(r.Take(), "blt dst=0,0,4,4 rop3=0xF0 brush=solid:#ffffff stretch=1\n");
  SetPixel(r.dc, 3, 4, RGB(1, 2, 3));
  EXPECT_EQ(r.Take(), "setpixel 3,4 #010203\n");
  // A DC that does not record returns empty text.
  EXPECT_EQ(gdi::RecordingText(src.dc), "");  // not a recording DC
}

TEST(RecordingDc, Text) {
  Rec r;
  HFONT f = CreateFontA(-40, 0, 900, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  HGDIOBJ old = SelectObject(r.dc, f);
  const char* text = "ＡＢＣ";
  SetBkMode(r.dc, TRANSPARENT);  // an opaque box would be a fill of its own
  // If TextOutA fails, the font is released before skipping, since the skip returns at once.
  if (!TextOutA(r.dc, 100, 200, text, static_cast<int>(std::strlen(text)))) {
    SelectObject(r.dc, old);
    DeleteObject(f);
    GTEST_SKIP() << "text output is not available in this build";
  }
  std::string s = r.Take();
  EXPECT_EQ(Lines(s), 1) << s;
  // Only the start of the record is matched, through rfind at position 0; anything after the
  // reference point is left free.
  EXPECT_EQ(s.rfind("text \"ＡＢＣ\" face=\"ＭＳ ゴシック\" height=-40 em=40 esc=90 ref=100,200 ", 0), 0u) << s;
  SelectObject(r.dc, old);
  DeleteObject(f);
}

TEST(RecordingDc, RefusesBadSizes) {
  // A zero width, a negative height and a width of two million are all refused with 0.
  EXPECT_EQ(gdi::CreateRecordingDC(0, 10), 0u);
  EXPECT_EQ(gdi::CreateRecordingDC(10, -1), 0u);
  EXPECT_EQ(gdi::CreateRecordingDC(2000000, 10), 0u);
}
