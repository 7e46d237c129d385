// Enhanced and Windows metafiles and the DIBs inside them, damaged in
// seeded, bounded rounds: every damaged copy plays, converts or fails
// cleanly (the sanitizer build runs these and stops on any bad read, write
// or overflow).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/emf_internal.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/tests/byte_mutations.h"
#include "platform/gdi/tests/gdi_test_util.h"
#include "platform/gdi/tests/picture_fixtures.h"

namespace {

// Damaged copies per metafile test. The DIB test uses half of this per DIB.
constexpr int kRounds = 600;

// Records one picture that uses many kinds of records: a user-styled geometric pen, hatch and DIB
// pattern brushes, two-ring polygons, a pie, a region used as fill and as clip, text with dx, a
// stroked and filled path, DIB blits in five formats, and blits from a screen-like DC.
void DrawPictures(HDC m, HDC src) {
  HPEN user;
  {
    LOGBRUSH lb{BS_SOLID, RGB(0, 80, 160), 0};
    const DWORD style[] = {3, 1, 1, 1};
    // Four style entries, alternating dash and gap lengths.
    user = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 2, &lb, 4, style);
  }
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(90, 0, 90));
  PackedDib pal = PaletteDib();
  std::vector<uint8_t> patDib = pal.Joined();
  HBRUSH dibBrush = CreateDIBPatternBrushPt(patDib.data(), DIB_RGB_COLORS);
  HGDIOBJ oldPen = SelectObject(m, user);
  HGDIOBJ oldBrush = SelectObject(m, hatch);
  Rectangle(m, 2, 2, 30, 20);
  POINT zig[] = {{1, 40}, {20, 30}, {40, 45}, {60, 33}};
  Polyline(m, zig, 4);
  POINT ring[] = {{5, 50}, {40, 50}, {40, 62}, {5, 62}, {10, 53}, {20, 53}, {20, 58}};
  INT counts[] = {4, 3};
  PolyPolygon(m, ring, counts, 2);
  Pie(m, 30, 2, 60, 30, 60, 15, 30, 2);
  SelectObject(m, dibBrush);
  Ellipse(m, 36, 36, 62, 62);
  HRGN a = CreateRectRgn(0, 0, 30, 30), b = CreateEllipticRgn(10, 10, 50, 50);
  CombineRgn(a, a, b, RGN_XOR);
  FillRgn(m, a, hatch);
  SelectClipRgn(m, a);
  const INT dx[] = {6, 7, 8};
  RECT box{0, 0, 40, 20};
  ExtTextOutA(m, 3, 3, ETO_CLIPPED, &box, "abc", 3, dx);
  SelectClipRgn(m, 0);
  DeleteObject(a);
  DeleteObject(b);
  BeginPath(m);
  MoveToEx(m, 5, 5, nullptr);
  LineTo(m, 25, 8);
  POINT bez[] = {{30, 20}, {10, 30}, {5, 20}};
  PolyBezierTo(m, bez, 3);
  CloseFigure(m);
  EndPath(m);
  StrokeAndFillPath(m);
  // Each DIB draws its first three rows, scaled into 16 x 8 at (4,4).
  for (const PackedDib& d : {PaletteDib(), TrueColourDib(false), TrueColourDib(true), Rle8Dib(), Rle4Dib()})
    StretchDIBits(m, 4, 4, 16, 8, 0, 0, d.bmi()->bmiHeader.biWidth, 3, d.bits.data(), d.bmi(), DIB_RGB_COLORS,
                  SRCCOPY);
  PackedDib rle = Rle8Dib();
  SetDIBitsToDevice(m, 30, 30, 8, 4, 0, 0, 0, 4, rle.bits.data(), rle.bmi(), DIB_RGB_COLORS);
  // Passes the bits from 8 bytes in with start scan 1, so the player must relate an offset pointer
  // to the header's rows.
  SetDIBitsToDevice(m, 40, 2, 8, 2, 0, 1, 1, 2, pal.bits.data() + 8, pal.bmi(), DIB_RGB_COLORS);
  BitBlt(m, 44, 44, 12, 10, src, 1, 1, SRCCOPY);
  StretchBlt(m, 0, 44, 20, 16, src, 0, 0, 10, 8, SRCINVERT);
  SelectObject(m, oldPen);
  SelectObject(m, oldBrush);
  DeleteObject(user);
  DeleteObject(hatch);
  DeleteObject(dibBrush);
}

// The recorded bytes together with the length words that Mutate receives beside them.
struct EmfFixture {
  std::vector<uint8_t> bytes;
  std::vector<LengthWord> words;
};

// The recorded pictures and their length words.
EmfFixture RecordPictures() {
  // A bottom-up gradient source, so the blits record pixels that differ by position.
  TestDib src(16, 16, 24, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixelV(src.dc, x, y, RGB(x * 16, y * 16, 128));
  RECT frame{0, 0, 1700, 1700};
  // The description is two NUL-terminated strings followed by the final NUL.
  HDC m = CreateEnhMetaFileA(0, nullptr, &frame, "vek\0mutations\0");
  EXPECT_NE(m, 0u);
  DrawPictures(m, src.dc);
  HENHMETAFILE emf = CloseEnhMetaFile(m);
  EmfFixture f;
  f.bytes.resize(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(f.bytes.size()), f.bytes.data());
  DeleteEnhMetaFile(emf);
  f.words = EmfLengthWords(f.bytes);
  return f;
}

// Reads the header before playing, so damaged bytes also pass through the header query. Return
// values are ignored because only returning matters here.
void PlayInto(HENHMETAFILE e, HDC dc, const RECT& dest) {
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(e, sizeof h, &h);
  PlayEnhMetaFile(dc, e, &dest);
}

// Plays the bytes into a raster DIB and, now and then, re-records them
// through an enhanced-metafile DC and plays that copy too.
void PlayEmfBytes(const std::vector<uint8_t>& t, HDC raster, bool rerecord) {
  // Damaged bytes may be rejected outright, and then there is nothing to play.
  HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(t.size()), t.data());
  if (!e) return;
  RECT dest{0, 0, 63, 63};
  PlayInto(e, raster, dest);
  if (rerecord) {
    // Playing into a metafile DC sends the damaged records through the recording side as well. The
    // copy is played only when closing produced one.
    HDC m = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
    PlayEnhMetaFile(m, e, &dest);
    HENHMETAFILE copy = CloseEnhMetaFile(m);
    if (copy) {
      PlayInto(copy, raster, dest);
      DeleteEnhMetaFile(copy);
    }
  }
  DeleteEnhMetaFile(e);
}

TEST(MetafileMutation, DamagedEmfPlaysOrFails) {
  EmfFixture f = RecordPictures();
  ASSERT_GT(f.bytes.size(), 400u);
  TestDib d24(64, 64, 24, true);
  TestDib d8(64, 64, 8, false);
  // The undamaged fixture plays and re-records first.
  PlayEmfBytes(f.bytes, d24.dc, true);  // the fixture itself plays
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(13013);
  for (int round = 0; round < kRounds; ++round) {
    std::vector<uint8_t> t = Mutate(f.bytes, f.words, rng, 0);
    // Odd rounds use the 24-bit top-down target and even rounds the 8-bit bottom-up one. Every
    // fifth round also re-records.
    PlayEmfBytes(t, round % 2 ? d24.dc : d8.dc, round % 5 == 0);
  }
  SUCCEED();
}

void ConvertWmfBytes(const std::vector<uint8_t>& t, HDC raster, bool withPicture) {
  // Round-trips the bytes through a Windows metafile handle when they are accepted, whether or not
  // conversion below succeeds.
  if (HMETAFILE w = SetMetaFileBitsEx(static_cast<UINT>(t.size()), t.data())) {
    std::vector<uint8_t> back(GetMetaFileBitsEx(w, 0, nullptr));
    GetMetaFileBitsEx(w, static_cast<UINT>(back.size()), back.data());
    DeleteMetaFile(w);
  }
  // Even rounds pass a METAFILEPICT with anisotropic mapping and a 1600 x 2100 extent. Odd rounds
  // pass none, so both conversion paths see damaged input.
  METAFILEPICT mfp{MM_ANISOTROPIC, 1600, 2100, 0};
  HENHMETAFILE e = SetWinMetaFileBits(static_cast<UINT>(t.size()), t.data(), 0, withPicture ? &mfp : nullptr);
  if (!e) return;
  RECT dest{0, 0, 63, 63};
  PlayInto(e, raster, dest);
  DeleteEnhMetaFile(e);
}

TEST(MetafileMutation, DamagedWmfConvertsOrFails) {
  WmfImage scene = SceneWmf();
  std::vector<uint8_t> good = scene.Bytes();
  std::vector<LengthWord> words = scene.LengthWords();
  TestDib d(64, 64, 24, true);
  {
    HENHMETAFILE e = SetWinMetaFileBits(static_cast<UINT>(good.size()), good.data(), 0, nullptr);
    ASSERT_NE(e, 0u);  // the fixture itself converts
    DeleteEnhMetaFile(e);
  }
  std::mt19937 rng(13014);
  for (int round = 0; round < kRounds; ++round) ConvertWmfBytes(Mutate(good, words, rng), d.dc, round % 2 == 0);
  SUCCEED();
}

// A DIB handed on by a careful caller: its header and colours checked
// against what is there, as the players check theirs, then drawn and made
// into bitmaps and brushes every way the layer offers.
void UseDib(const std::vector<uint8_t>& packed, size_t infoBytes, HDC dc) {
  // Input shorter than the header and colours cannot be handed on.
  if (packed.size() < infoBytes) return;
  uint64_t need = 0;
  // Only DIBs whose checked header and colour size equals infoBytes go on, so the bits begin where
  // the check assumed they do.
  if (!gdi::CheckRecordDib(packed.data(), infoBytes, packed.size() - infoBytes, DIB_RGB_COLORS, -1, &need))
    return;
  if (need != infoBytes) return;
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(packed.data());
  const uint8_t* bits = packed.data() + infoBytes;
  StretchDIBits(dc, 2, 2, 40, 30, 0, 0, 8, 4, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
  // Negative destination extents draw the source mirrored in both axes.
  StretchDIBits(dc, 50, 40, -20, -10, 1, 1, 6, 3, bits, bmi, DIB_RGB_COLORS, SRCINVERT);
  SetDIBitsToDevice(dc, 10, 40, 8, 4, 0, 0, 0, 4, bits, bmi, DIB_RGB_COLORS);
  // Creation may fail on damaged input, so handles are deleted only when they exist.
  if (HBITMAP b = CreateDIBitmap(dc, &bmi->bmiHeader, CBM_INIT, bits, bmi, DIB_RGB_COLORS)) DeleteObject(b);
  if (HBRUSH br = CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS)) DeleteObject(br);
}

TEST(MetafileMutation, DamagedDibsDrawOrFail) {
  TestDib d(64, 64, 24, true);
  std::mt19937 rng(13015);
  for (const PackedDib& dib : {PaletteDib(), TrueColourDib(true), Rle8Dib(), Rle4Dib()}) {
    std::vector<uint8_t> good = dib.Joined();
    std::vector<LengthWord> words;
    DibLengthWords(0, words);
    UseDib(good, dib.info.size(), d.dc);
    // Four DIBs at kRounds / 2 each gives 1200 damaged DIBs from one seeded generator.
    for (int round = 0; round < kRounds / 2; ++round) UseDib(Mutate(good, words, rng), dib.info.size(), d.dc);
  }
  SUCCEED();
}

}  // namespace
