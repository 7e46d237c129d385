/*
 * Tests MetaBand_ReadBandSize and MetaBand_Render against an enhanced metafile that the fixture
 * records with GDI and a [META_BND_SIZE] section it writes into vek/VEKEXT.INI. The tests check
 * the band size defaults and limits, that cutting a 5000 x 3000 target into 2 x 2 bands gives the
 * same bytes as one band, the error codes for bad input, sizing from the picture's own frame, and
 * rendering a part of the source.
 */
#include "driver/common/meta_band.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawlib/bmp_layout.h"
#include "driver/common/tests/drv_common_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"

namespace {

class MetaBand : public drvtest::DrvRoot {
 protected:
  // A 1000 x 600 picture whose shapes cross the bands' edges.
  std::string MakeEmf() {
    const std::string path = Path("work/PIC.EMF");
    HDC dc = CreateEnhMetaFileA(0, path.c_str(), nullptr, nullptr);
    EXPECT_NE(dc, 0u);
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
    HGDIOBJ old_brush = SelectObject(dc, red);
    HGDIOBJ old_pen = SelectObject(dc, blue);
    Rectangle(dc, 0, 0, 1000, 600);
    Ellipse(dc, 300, 200, 700, 450);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 999, 599);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(red);
    DeleteObject(blue);
    // Closing the recorder writes PIC.EMF; the returned handle is only deleted, so the file stays
    // on disk.
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    return path;
  }
  // Only X and Y are written, so the mono sizes keep their defaults.
  void BandSize(int x, int y) {
    Write(Path("vek/VEKEXT.INI"),
          "[META_BND_SIZE]\r\nBND_SIZE_X=" + std::to_string(x) + "\r\nBND_SIZE_Y=" + std::to_string(y) + "\r\n");
  }
};

TEST_F(MetaBand, BandSizeDefaultsAndRanges) {
  MetaBandSize s = MetaBand_ReadBandSize();  // no file
  EXPECT_EQ(s.x, 2500);
  EXPECT_EQ(s.y, 2500);
  EXPECT_EQ(s.mono_x, 12000);
  // Each key is checked on its own: 50 and 999 fall back to their defaults, while 10000 and 100000
  // are kept as written.
  Write(Path("vek/VEKEXT.INI"),
        "[META_BND_SIZE]\r\nBND_SIZE_X=50\r\nBND_SIZE_Y=10000\r\nBND_SIZE_MonoX=999\r\nBND_SIZE_MonoY=100000\r\n");
  s = MetaBand_ReadBandSize();
  EXPECT_EQ(s.x, 2500);  // below 100: the default
  EXPECT_EQ(s.y, 10000);
  EXPECT_EQ(s.mono_x, 12000);
  EXPECT_EQ(s.mono_y, 100000);
}

TEST_F(MetaBand, FourBandsEqualOneBand) {
  const std::string emf = MakeEmf();
  const SIZE target{5000, 3000};
  const COLORREF white = RGB(255, 255, 255);
  // One band as large as the whole target.
  BandSize(5000, 3000);
  ASSERT_EQ(MetaBand_Render(emf.c_str(), Path("work/ONE.BMP").c_str(), &target, nullptr, nullptr, 1, &white), 0);
  Write(Path("vek/VEKEXT.INI"), "");  // defaults: 2500 x 2500, so 2 x 2 bands
  ASSERT_EQ(MetaBand_Render(emf.c_str(), Path("work/FOUR.BMP").c_str(), &target, nullptr, nullptr, 1, &white), 0);
  const std::string one = Read(Path("work/ONE.BMP")), four = Read(Path("work/FOUR.BMP"));
  // The header is 54 bytes, and each row is 5000 x 3 = 15000 bytes, already a multiple of 4, so
  // there is no padding, times 3000 rows.
  ASSERT_EQ(one.size(), 54u + 15000u * 3000u);
  EXPECT_TRUE(one == four);
  // Not a blank page: the ellipse's red at (400, 380) of the picture, y from the top.
  BmpLayout l;
  ASSERT_EQ(Bmp_ParseLayout(reinterpret_cast<const uint8_t*>(one.data()), one.size(), &l), 0);
  // Scaling 1000 x 600 to 5000 x 3000 multiplies by 5, so (400, 380) becomes (2000, 1900). BMP
  // rows are stored from the bottom, giving row 3000 - 1 - 1900 = 1099, and 3 bytes per pixel.
  const uint8_t* centre = reinterpret_cast<const uint8_t*>(one.data()) + l.RowOffset(3000 - 1 - 1900) + 3 * 2000;
  // The pixel bytes are blue, green, red, so byte 2 is red.
  EXPECT_EQ(centre[2], 200);
  EXPECT_EQ(centre[0], 0);
}

TEST_F(MetaBand, SourcePartAndFailures) {
  const std::string emf = MakeEmf();
  const std::string out = Path("work/OUT.BMP");
  EXPECT_EQ(MetaBand_Render(nullptr, out.c_str(), nullptr, nullptr, nullptr, 1, nullptr), kMetaBandBadArgs);
  EXPECT_EQ(MetaBand_Render(Path("work/NONE.EMF").c_str(), out.c_str(), nullptr, nullptr, nullptr, 1, nullptr),
            kMetaBandNoSize);
  const SIZE huge{70000, 70000};
  // The target is refused before any output file is made.
  EXPECT_EQ(MetaBand_Render(emf.c_str(), out.c_str(), &huge, nullptr, nullptr, 1, nullptr), kMetaBandTarget);
  EXPECT_FALSE(std::filesystem::exists(out));
  // A missing output folder gives the same code as an unusable target.
  EXPECT_EQ(MetaBand_Render(emf.c_str(), Path("nofolder/X.BMP").c_str(), nullptr, nullptr, nullptr, 1, nullptr),
            kMetaBandTarget);
  // Without a size the picture's own: its frame in pixels, plus 1.
  ASSERT_EQ(MetaBand_Render(emf.c_str(), out.c_str(), nullptr, nullptr, nullptr, 1, nullptr), 0);
  BITMAPINFOHEADER h;
  std::string bytes = Read(out);
  // BITMAPINFOHEADER follows the 14-byte file header.
  std::memcpy(&h, bytes.data() + 14, 40);
  EXPECT_GE(h.biWidth, 1000);
  EXPECT_LE(h.biWidth, 1002);
  // The inside of the ellipse alone, 100 x 50 pixels: all red.
  const POINT offset{450, 300};
  const SIZE part{100, 50};
  ASSERT_EQ(MetaBand_Render(emf.c_str(), out.c_str(), nullptr, &offset, &part, 1, nullptr), 0);
  bytes = Read(out);
  // Each row is 100 x 3 = 300 bytes with no padding, for 50 rows.
  ASSERT_EQ(bytes.size(), 54u + 300u * 50u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 2]), 200);
  // These are the first stored pixel and the last pixel of row 49, column 99, which are opposite
  // corners of the part.
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 300 * 49 + 3 * 99 + 2]), 200);
}

}  // namespace
