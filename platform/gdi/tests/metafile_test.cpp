// Enhanced and Windows metafiles: recording, files, playing, and hostile
// input that must play or fail without reading past the data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/tests/gdi_test_util.h"
#include "platform/gdi/tests/test_files.h"

namespace {

// A frame of exactly the reference device's size, so a play into
// (0, 0, HORZRES, VERTRES) maps one reference pixel onto one pixel.
RECT DisplayFrame(int& devX, int& devY) {
  // HORZSIZE and VERTSIZE are millimetres, and times 100 they give the 0.01 mm units of a frame.
  // The pixel size comes back through devX and devY.
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  devX = GetDeviceCaps(ic, HORZRES);
  devY = GetDeviceCaps(ic, VERTRES);
  RECT f{0, 0, GetDeviceCaps(ic, HORZSIZE) * 100, GetDeviceCaps(ic, VERTSIZE) * 100};
  DeleteDC(ic);
  return f;
}

void Fill(HDC dc, int w, int h) {
  RECT r{0, 0, w, h};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// Lines, dashed and wide pens, hatch and pattern fills, a polygon with a
// hole, a blit and (when fonts are there) text.
void DrawScene(HDC dc, HDC src, bool withText) {
  HPEN dash = CreatePen(PS_DASH, 0, RGB(200, 0, 0));
  HPEN wide = CreatePen(PS_SOLID, 7, RGB(0, 0, 160));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  // Each row of a 1-bpp bitmap is padded to a WORD, so the low byte of each entry holds that row's
  // eight pixels.
  static const WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0x0F, 0xF0, 0x0F};
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH pattern = CreatePatternBrush(pat);
  HBRUSH solid = CreateSolidBrush(RGB(250, 200, 0));

  MoveToEx(dc, 5, 5, nullptr);
  LineTo(dc, 150, 40);
  HGDIOBJ oldPen = SelectObject(dc, dash);
  POINT zig[] = {{10, 60}, {80, 90}, {150, 60}, {190, 100}};
  Polyline(dc, zig, 4);
  SelectObject(dc, wide);
  MoveToEx(dc, 20, 120, nullptr);
  LineTo(dc, 180, 150);
  // Geometric dashes: predefined (in pen widths) and a user style.
  LOGBRUSH teal{BS_SOLID, RGB(0, 120, 120), 0};
  // Dash and gap lengths alternate: a dash of 6, a gap of 2, a dash of 1, a gap of 2.
  const DWORD user[] = {6, 2, 1, 2};
  HPEN gdash = ExtCreatePen(PS_GEOMETRIC | PS_DASHDOT | PS_ENDCAP_FLAT | PS_JOIN_MITER, 5, &teal, 0, nullptr);
  HPEN guser = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE, 3, &teal, 4, user);
  SelectObject(dc, gdash);
  POINT bend[] = {{280, 10}, {280, 120}, {295, 140}, {280, 160}};
  Polyline(dc, bend, 4);
  SelectObject(dc, guser);
  MoveToEx(dc, 292, 10, nullptr);
  LineTo(dc, 292, 130);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(gdash);
  DeleteObject(guser);
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  // With the default opaque background mode, this colour fills the gaps between hatch lines.
  SetBkColor(dc, RGB(220, 220, 255));
  Rectangle(dc, 200, 10, 260, 70);
  // A monochrome pattern brush takes its two colours from the text and background colours, so
  // these must be set before the ellipse.
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, RGB(0, 0, 255));
  SelectObject(dc, pattern);
  Ellipse(dc, 200, 80, 270, 140);
  SelectObject(dc, solid);
  // ALTERNATE makes the inner square of the second ring a hole in the first.
  SetPolyFillMode(dc, ALTERNATE);
  POINT ring[] = {{20, 170}, {120, 170}, {120, 270}, {20, 270}, {50, 200}, {90, 200}, {90, 240}, {50, 240}};
  INT counts[] = {4, 4};
  PolyPolygon(dc, ring, counts, 2);
  BitBlt(dc, 140, 180, 40, 30, src, 3, 4, SRCCOPY);
  StretchBlt(dc, 190, 180, 80, 60, src, 0, 0, 40, 30, SRCCOPY);
  // Frames, inversions and the blits with a mask, a key colour or a blend.
  RECT frame{130, 100, 190, 140}, inv{100, 40, 170, 75};
  FrameRect(dc, &frame, hatch);
  InvertRect(dc, &inv);
  static const WORD maskRows[16] = {0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0xFF00, 0x00FF, 0xAAAA, 0x5555,
                                    0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0xFF00, 0x00FF, 0xAAAA, 0x5555};
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskRows);
  // MAKEROP4 uses SRCCOPY where the mask bit is 1 and DSTINVERT where it is 0.
  MaskBlt(dc, 230, 150, 14, 12, src, 2, 3, mask, 1, 2, MAKEROP4(SRCCOPY, DSTINVERT));
  // The key colour is the source's own pixel at (4,2), so some pixels are certain to be left out.
  TransparentBlt(dc, 5, 280, 60, 15, src, 0, 0, 30, 15, GetPixel(src, 4, 2));
  // A constant alpha of 128 blends roughly half source and half destination.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  AlphaBlend(dc, 70, 275, 40, 20, src, 5, 5, 40, 20, half);
  POINT slant[3] = {{150, 215}, {180, 222}, {145, 240}};
  PlgBlt(dc, slant, src, 4, 4, 20, 12, mask, 0, 0);
  static const POINT drawPts[] = {{130, 150}, {160, 150}, {170, 160}, {150, 175}, {135, 170}};
  static const BYTE drawTypes[] = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE};
  PolyDraw(dc, drawPts, drawTypes, 5);
  DeleteObject(mask);
  // Text is drawn only when fonts exist. Both the direct and the recorded drawing take the same
  // flag, so they stay comparable.
  if (withText) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 150, 250, "ABC", 3);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(dash);
  DeleteObject(wide);
  DeleteObject(hatch);
  DeleteObject(pattern);
  DeleteObject(pat);
  DeleteObject(solid);
}

// A 48 x 40 gradient, so a blit from the wrong offset changes the pixels.
struct Source {
  TestDib dib{48, 40, 24, true};
  Source() {
    for (int y = 0; y < dib.h; ++y)
      for (int x = 0; x < dib.w; ++x) SetPixelV(dib.dc, x, y, RGB(x * 5, y * 6, (x * y) & 255));
  }
};

HENHMETAFILE RecordScene(const Source& src, bool withText, RECT& frame, int& devX, int& devY) {
  frame = DisplayFrame(devX, devY);
  HDC mdc = CreateEnhMetaFileA(0, nullptr, &frame, "vek\0scene\0");
  EXPECT_NE(mdc, 0u);
  DrawScene(mdc, src.dib.dc, withText);
  return CloseEnhMetaFile(mdc);
}

// Probes, as TextAvailable does, whether a font gives "A" a width.
bool HaveText() {
  TestDib d(8, 8, 24, true);
  SIZE s{};
  return GetTextExtentPoint32A(d.dc, "A", 1, &s) && s.cx > 0;
}

TEST(Metafile, RecordedSavedReloadedPlayGivesDirectPixels) {
  Source src;
  bool text = HaveText();
  RECT frame;
  int devX, devY;
  HENHMETAFILE emf = RecordScene(src, text, frame, devX, devY);
  ASSERT_NE(emf, 0u);
  TempDir tmp("gmeta");
  std::string path = tmp.path + "/a.emf";
  // Writing to a file and reloading the metafile from it puts the file round trip into the pixel
  // comparison.
  HENHMETAFILE saved = CopyEnhMetaFileA(emf, path.c_str());
  ASSERT_NE(saved, 0u);
  DeleteEnhMetaFile(saved);
  DeleteEnhMetaFile(emf);
  HENHMETAFILE loaded = GetEnhMetaFileA(path.c_str());
  ASSERT_NE(loaded, 0u);
  {
    // The blits with a mask, a key colour or a blend keep their own records.
    std::vector<uint8_t> b = MetafileBytes(loaded);
    bool mask = false, transparent = false, alpha = false;
    for (size_t at = 0; at + 8 <= b.size();) {
      gdi::emr::Rec r;
      std::memcpy(&r, b.data() + at, sizeof(r));
      mask |= r.iType == gdi::emr::MASKBLT;
      transparent |= r.iType == gdi::emr::TRANSPARENTBLT;
      alpha |= r.iType == gdi::emr::ALPHABLEND;
      if (r.nSize < 8) break;
      at += r.nSize;
    }
    EXPECT_TRUE(mask && transparent && alpha);
  }

  const int W = 300, H = 300;
  // Bottom-up DIBs here, while the other tests use top-down ones.
  TestDib direct(W, H, 24, false), played(W, H, 24, false);
  Fill(direct.dc, W, H);
  Fill(played.dc, W, H);
  DrawScene(direct.dc, src.dib.dc, text);
  RECT dest{0, 0, devX, devY};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, loaded, &dest));
  int diff = 0, ink = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // diff counts every mismatch, but only the first 11 are reported.
      if (direct.stored(x, y) != played.stored(x, y) && ++diff < 12)
        ADD_FAILURE() << x << "," << y << " direct " << std::hex << direct.stored(x, y) << " played "
                      << played.stored(x, y) << std::dec;
      ink += direct.stored(x, y) != 0xFFFFFF;
    }
  EXPECT_EQ(diff, 0);
  // More than 10000 inked pixels rules out a scene that failed to draw.
  EXPECT_GT(ink, 10000);
  // The play left the DC as it was.
  EXPECT_EQ(GetGraphicsMode(played.dc), GM_COMPATIBLE);
  EXPECT_EQ(GetCurrentObject(played.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  DeleteEnhMetaFile(loaded);
}

TEST(Metafile, HeaderBoundsFrameAndHandles) {
  HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(mdc, b);
  // Bounds are inclusive, so the rectangle 10,20,50,60 gives a right of 49 and a bottom of 59.
  Rectangle(mdc, 10, 20, 50, 60);
  SelectObject(mdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
  HENHMETAFILE emf = CloseEnhMetaFile(mdc);
  ASSERT_NE(emf, 0u);
  ENHMETAHEADER h{};
  ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof(h), &h), sizeof(h));
  EXPECT_EQ(h.dSignature, 0x464D4520u);
  EXPECT_EQ(h.rclBounds.left, 10);
  EXPECT_EQ(h.rclBounds.top, 20);
  EXPECT_EQ(h.rclBounds.right, 49);
  EXPECT_EQ(h.rclBounds.bottom, 59);
  // Two handles: the table's reserved slot 0 plus the one brush.
  EXPECT_EQ(h.nHandles, 2);
  EXPECT_EQ(h.nBytes, GetEnhMetaFileBits(emf, 0, nullptr));
  // A metafile DC with a file writes it on closing.
  TempDir tmp("gmeta");
  std::string path = tmp.path + "/b.emf";
  HDC fdc = CreateEnhMetaFileA(0, path.c_str(), nullptr, nullptr);
  ASSERT_NE(fdc, 0u);
  Ellipse(fdc, 0, 0, 30, 30);
  HENHMETAFILE fe = CloseEnhMetaFile(fdc);
  ASSERT_NE(fe, 0u);
  HENHMETAFILE back = GetEnhMetaFileA(path.c_str());
  ASSERT_NE(back, 0u);
  EXPECT_EQ(GetEnhMetaFileBits(back, 0, nullptr), GetEnhMetaFileBits(fe, 0, nullptr));
  DeleteEnhMetaFile(back);
  DeleteEnhMetaFile(fe);
  // The frame is the bounds in 0.01 mm of the reference device.
  EXPECT_NEAR(h.rclFrame.right * double(h.szlDevice.cx) / (h.szlMillimeters.cx * 100.0), 49, 0.5);
  DeleteEnhMetaFile(emf);
}

// seen counts callbacks. A stopAt of 0 means never stop.
struct EnumCount {
  int seen = 0;
  int stopAt = 0;
};

int CountRecords(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* rec, int handles, LPARAM data) {
  auto* c = reinterpret_cast<EnumCount*>(data);
  ++c->seen;
  PlayEnhMetaFileRecord(hdc, table, rec, static_cast<UINT>(handles));
  // Returning 0 stops the enumeration, and EnumEnhMetaFile then returns FALSE.
  return c->stopAt && c->seen >= c->stopAt ? 0 : 1;
}

TEST(Metafile, EnumerationPlaysAndStopsOnZero) {
  Source src;
  RECT frame;
  int devX, devY;
  HENHMETAFILE emf = RecordScene(src, false, frame, devX, devY);
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(emf, sizeof(h), &h);
  TestDib a(300, 300, 24, true), b(300, 300, 24, true);
  Fill(a.dc, 300, 300);
  Fill(b.dc, 300, 300);
  RECT dest{0, 0, devX, devY};
  EnumCount all;
  EXPECT_TRUE(EnumEnhMetaFile(a.dc, emf, CountRecords, reinterpret_cast<LPARAM>(&all), &dest));
  // The callback runs once per record, header and end record included, so the count equals
  // nRecords.
  EXPECT_EQ(static_cast<DWORD>(all.seen), h.nRecords);
  PlayEnhMetaFile(b.dc, emf, &dest);
  // Playing record by record from the callback must give the same pixels as PlayEnhMetaFile.
  EXPECT_EQ(std::memcmp(a.bits, b.bits, a.surface().stride * 300), 0);
  EnumCount some;
  some.stopAt = 3;
  EXPECT_FALSE(EnumEnhMetaFile(a.dc, emf, CountRecords, reinterpret_cast<LPARAM>(&some), &dest));
  EXPECT_EQ(some.seen, 3);
  DeleteEnhMetaFile(emf);
}

// Inserts a record before the end record and fixes the header.
std::vector<uint8_t> WithRecord(std::vector<uint8_t> b, const std::vector<uint8_t>& rec) {
  // Requires b to end with an end record of sizeof(Eof) bytes. The header's byte and record counts
  // are raised to match the insert.
  ENHMETAHEADER h;
  std::memcpy(&h, b.data(), sizeof(h));
  b.insert(b.end() - sizeof(gdi::emr::Eof), rec.begin(), rec.end());
  h.nBytes += static_cast<DWORD>(rec.size());
  h.nRecords += 1;
  std::memcpy(b.data(), &h, sizeof(h));
  return b;
}

// Builds a record of type and size followed by each parameter as a DWORD. The size includes the
// 8-byte head.
std::vector<uint8_t> RecordBytes(DWORD type, std::vector<DWORD> params) {
  std::vector<uint8_t> r(8 + params.size() * 4);
  DWORD head[2] = {type, static_cast<DWORD>(r.size())};
  std::memcpy(r.data(), head, 8);
  if (!params.empty()) std::memcpy(r.data() + 8, params.data(), params.size() * 4);
  return r;
}

TEST(Metafile, CommentsAndUnknownRecordsAreSkippedBadIndexFails) {
  HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  Rectangle(mdc, 0, 0, 10, 10);
  HENHMETAFILE emf = CloseEnhMetaFile(mdc);
  auto base = MetafileBytes(emf);
  DeleteEnhMetaFile(emf);
  TestDib d(20, 20, 24, true);
  RECT dest{0, 0, 9, 9};
  struct Case {
    const char* what;
    std::vector<uint8_t> rec;
    bool plays;
    uint32_t skipped;
  } cases[] = {
      {"EMF+ comment", RecordBytes(gdi::emr::GDICOMMENT, {8, 0x2B464D45, 0}), true, 1},
      {"unknown record", RecordBytes(250, {1, 2}), true, 1},
      {"comment longer than its record", RecordBytes(gdi::emr::GDICOMMENT, {400}), false, 0},
      {"object index past the table", RecordBytes(gdi::emr::SELECTOBJECT, {999}), false, 0},
      {"stock index past the stock", RecordBytes(gdi::emr::SELECTOBJECT, {0x80000000u + 40}), false, 0},
      {"polyline count past the record", RecordBytes(gdi::emr::POLYLINE, {0, 0, 9, 9, 1000, 1, 1}), false, 0},
      {"restore below the play", RecordBytes(gdi::emr::RESTOREDC, {static_cast<DWORD>(-1)}), false, 0},
      {"record shorter than its fields", RecordBytes(gdi::emr::ROUNDRECT, {1, 2}), false, 0},
  };
  for (const Case& c : cases) {
    auto bytes = WithRecord(base, c.rec);
    HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(e, 0u) << c.what;
    EXPECT_EQ(PlayEnhMetaFile(d.dc, e, &dest) != FALSE, c.plays) << c.what;
    if (c.plays) {
      EXPECT_EQ(gdi::LastMetaPlayStats().skipped, c.skipped) << c.what;
    }
    DeleteEnhMetaFile(e);
  }
}

TEST(Metafile, SaveDepthIsCapped) {
  HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  // Saving one level more than the cap allows makes the play fail.
  for (int i = 0; i < gdi::kMetaMaxSaveDepth + 1; ++i) SaveDC(mdc);
  HENHMETAFILE emf = CloseEnhMetaFile(mdc);
  TestDib d(4, 4, 24, true);
  RECT dest{0, 0, 3, 3};
  EXPECT_FALSE(PlayEnhMetaFile(d.dc, emf, &dest));
  // SaveDC returning 1 shows the save stack is empty again after the failed play.
  EXPECT_EQ(SaveDC(d.dc), 1);  // the play restored everything it saved
  DeleteEnhMetaFile(emf);
}

// ---- Windows metafiles ----

struct WmfBuilder {
  // Holds the records as 16-bit words. objects is the handle-table size written into the header.
  std::vector<uint16_t> w;
  int objects = 0;
  // Each record is a 32-bit size in words (3 head words plus the parameters), low word first, then
  // the function word.
  void Rec(uint16_t fn, std::vector<uint16_t> params) {
    uint32_t size = static_cast<uint32_t>(3 + params.size());
    w.push_back(static_cast<uint16_t>(size));
    w.push_back(static_cast<uint16_t>(size >> 16));
    w.push_back(fn);
    w.insert(w.end(), params.begin(), params.end());
  }
  std::vector<uint8_t> Bytes() {
    // A 9-word header: memory type 1, header size 9, version 0x300, the file size in words (filled
    // in below), the object count, and zeros.
    std::vector<uint16_t> all = {1, 9, 0x300, 0, 0, static_cast<uint16_t>(objects), 0, 0, 0};
    all.insert(all.end(), w.begin(), w.end());
    // The end record has size 3 and function 0.
    all.insert(all.end(), {3, 0, 0});
    uint32_t words = static_cast<uint32_t>(all.size());
    all[3] = static_cast<uint16_t>(words);
    all[4] = static_cast<uint16_t>(words >> 16);
    std::vector<uint8_t> out(all.size() * 2);
    std::memcpy(out.data(), all.data(), out.size());
    return out;
  }
};

// Splits a COLORREF into the low and high words a Windows metafile stores.
uint16_t Lo(COLORREF c) { return static_cast<uint16_t>(c); }
uint16_t Hi(COLORREF c) { return static_cast<uint16_t>(c >> 16); }

TEST(Metafile, WmfObjectsTakeTheLowestFreeSlot) {
  using namespace gdi::wmr;
  WmfBuilder b;
  b.objects = 3;
  b.Rec(SETWINDOWEXT, {100, 100});
  b.Rec(CREATEBRUSHINDIRECT, {BS_SOLID, Lo(RGB(255, 0, 0)), Hi(RGB(255, 0, 0)), 0});  // slot 0
  b.Rec(CREATEPENINDIRECT, {PS_NULL, 0, 0, 0, 0});                                   // slot 1
  b.Rec(SELECTOBJECT, {1});
  // Deleting slot 0 frees it, so the blue brush takes slot 0 and SELECTOBJECT 0 picks it. With the
  // null pen, the rectangle is filled with no outline.
  b.Rec(DELETEOBJECT, {0});
  b.Rec(CREATEBRUSHINDIRECT, {BS_SOLID, Lo(RGB(0, 0, 255)), Hi(RGB(0, 0, 255)), 0});  // slot 0 again
  b.Rec(SELECTOBJECT, {0});
  // Windows metafile rectangle parameters are stored bottom, right, top, left, so this is 0,0 to
  // 101,101 over a window of 100 x 100.
  b.Rec(RECTANGLE, {101, 101, 0, 0});
  auto bytes = b.Bytes();
  HMETAFILE wmf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(wmf, 0u);
  DeleteMetaFile(wmf);
  // 100 px / 96 dpi * 25.4 mm = 26.46 mm, which is 2646 in 0.01 mm.
  METAFILEPICT mfp{MM_ANISOTROPIC, 2646, 2646, 0};  // 100 pixels at 96 dpi
  HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), 0, &mfp);
  ASSERT_NE(emf, 0u);
  TestDib d(60, 60, 24, true);
  Fill(d.dc, 60, 60);
  RECT dest{0, 0, 49, 49};
  ASSERT_TRUE(PlayEnhMetaFile(d.dc, emf, &dest));
  EXPECT_EQ(GetPixel(d.dc, 25, 25), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 0, 255));
  // (55,55) is outside the 0..49 destination and stays white.
  EXPECT_EQ(GetPixel(d.dc, 55, 55), RGB(255, 255, 255));
  DeleteEnhMetaFile(emf);
}

TEST(Metafile, WmfHeaderIsChecked) {
  WmfBuilder b;
  b.Rec(gdi::wmr::LINETO, {5, 5});
  auto good = b.Bytes();
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  } cases[] = {{"type 3", 0, 3}, {"header size 8", 2, 8}, {"version 0x200", 4, 0x200}};
  for (const Case& c : cases) {
    auto bad = good;
    std::memcpy(bad.data() + c.at, &c.value, 2);
    EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(bad.size()), bad.data()), 0u) << c.what;
  }
  // 17 bytes is one short of the 18-byte header.
  EXPECT_EQ(SetMetaFileBitsEx(17, good.data()), 0u);
  HMETAFILE ok = SetMetaFileBitsEx(static_cast<UINT>(good.size()), good.data());
  EXPECT_NE(ok, 0u);
  DeleteMetaFile(ok);
}

// ---- hostile input ----

// Plays damaged bytes into a small DIB; the test is that this returns (the
// sanitizer build checks no read leaves the data).
void PlayBytes(const std::vector<uint8_t>& bytes, HDC dc) {
  HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (!e) return;
  RECT dest{0, 0, 63, 63};
  PlayEnhMetaFile(dc, e, &dest);
  DeleteEnhMetaFile(e);
}

TEST(Metafile, TruncatedAndFlippedEmfPlaysOrFails) {
  Source src;
  RECT frame;
  int devX, devY;
  HENHMETAFILE emf = RecordScene(src, false, frame, devX, devY);
  auto good = MetafileBytes(emf);
  DeleteEnhMetaFile(emf);
  TestDib d(64, 64, 24, true);
  // Cut at every record boundary, with the header's length following the cut.
  std::vector<size_t> ends;
  // Collects each record's end offset by walking the sizes.
  for (size_t off = 0; off + 8 <= good.size();) {
    uint32_t size;
    std::memcpy(&size, good.data() + off + 4, 4);
    off += size;
    ends.push_back(off);
  }
  for (size_t end : ends) {
    // Cuts at a record's end, and again 4 bytes before it, which leaves a torn record.
    for (size_t cut : {end, end - 4}) {
      std::vector<uint8_t> t(good.begin(), good.begin() + static_cast<long>(cut));
      // The header's nBytes sits at byte 48. Setting it to the cut length makes the header agree
      // with the shorter data.
      if (t.size() >= 48) {
        uint32_t n = static_cast<uint32_t>(t.size());
        std::memcpy(t.data() + 48, &n, 4);
      }
      PlayBytes(t, d.dc);
    }
  }
  std::mt19937 rng(20240607);
  for (int round = 0; round < 400; ++round) {
    auto t = good;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) {
      // Flips start at byte 8, leaving the header record's type and size whole.
      size_t at = 8 + rng() % (t.size() - 8);
      t[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
    PlayBytes(t, d.dc);
  }
  SUCCEED();
}

TEST(Metafile, TruncatedAndFlippedWmfConvertsOrFails) {
  using namespace gdi::wmr;
  WmfBuilder b;
  b.objects = 2;
  b.Rec(SETWINDOWEXT, {50, 80});
  b.Rec(CREATEBRUSHINDIRECT, {BS_HATCHED, Lo(RGB(9, 9, 9)), 0, HS_CROSS});
  b.Rec(SELECTOBJECT, {0});
  b.Rec(POLYGON, {3, 0, 0, 60, 10, 30, 40});
  // Two polygons of three points each, followed by their six points.
  b.Rec(POLYPOLYGON, {2, 3, 3, 0, 0, 10, 0, 0, 10, 20, 20, 30, 20, 20, 30});
  // y, x, a count of 3, options 0, then "ABC" packed two bytes per word, then three dx values.
  b.Rec(EXTTEXTOUT, {10, 10, 3, 0, 'A' | ('B' << 8), 'C', 5, 5, 5});
  b.Rec(ROUNDRECT, {5, 5, 40, 40, 1, 1});
  b.Rec(DELETEOBJECT, {0});
  auto good = b.Bytes();
  TestDib d(64, 64, 24, true);
  RECT dest{0, 0, 63, 63};
  auto run = [&](const std::vector<uint8_t>& t) {
    HENHMETAFILE e = SetWinMetaFileBits(static_cast<UINT>(t.size()), t.data(), 0, nullptr);
    if (e) {
      PlayEnhMetaFile(d.dc, e, &dest);
      DeleteEnhMetaFile(e);
    }
  };
  // Cuts in whole words, from the 18-byte header up to the full length.
  for (size_t cut = 18; cut <= good.size(); cut += 2) run(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    auto t = good;
    // Two single-bit flips anywhere, header included.
    for (int i = 0; i < 2; ++i) t[rng() % t.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    run(t);
  }
  SUCCEED();
}

}  // namespace
