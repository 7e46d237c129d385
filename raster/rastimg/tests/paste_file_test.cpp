/*
 * Pastes small BMP sources into BMP targets with RastImg_PasteFile and checks the result pixel by
 * pixel, or byte by byte, after reading the target back through the fixture. Palette targets are
 * compared as indices and 24-bit targets as 0xRRGGBB. The depth-pair matrix runs one Check helper
 * over a table of cases. Later tests cover depth pairs that are refused, palette mapping,
 * clipping, a replaced palette and gamma, and growing a target's palette into its unused room.
 * Every test reuses one scratch folder, so each WriteBmp overwrites t.bmp and s.bmp before the
 * next paste.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "driver/common/bmp_file_ops.h"
#include "raster/rastimg/rast_image.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

namespace {

using namespace rastimgtest;

// Check swaps K for the target's fill before it compares. A want entry equal to K is therefore
// never compared as a colour, so K must differ from every colour and index the cases expect.
constexpr uint32_t K = 0xEEEEEEEE;  // the target's pixel stays

// Sources of four pixels: white, black, red, light grey where the depth
// can hold them (one bit: white, black, black, white).
struct Source {
  // Cases look up their source by this depth, so each depth appears only once in kSources.
  int bits;
  // The palette is empty at 24 bits. The pixels form one row of four: 0xRRGGBB colours at 24 bits
  // and palette indices below that.
  std::vector<uint32_t> palette, pixels;
};
// The lookup in the depth-pair test dereferences whatever find_if returns, so every source_bits
// used in its table (24, 8, 1) must have an entry here.
const Source kSources[] = {
    {24, {}, {kWhite, kBlack, kRed, kGrey}},
    {8, {kWhite, kBlack, kRed, kGrey}, {0, 1, 2, 3}},
    {1, {kWhite, kBlack}, {0, 1, 1, 0}},
};

struct Target {
  int bits;
  std::vector<uint32_t> palette;
  // The fill is a colour for a 24-bit target and a palette index for a palette target; it is
  // written to all 18 pixels and expected wherever nothing was pasted.
  uint32_t fill;
};

struct Case {
  int target_bits, source_bits;
  // A colour in 0xRRGGBB form, converted to a COLORREF in the test loop.
  int transparent;  // -1 none, else the colour
  // Indexed by pasted column: want[0] is target x = 1 and want[3] is x = 4.
  std::vector<uint32_t> want;  // the four pasted pixels; K: unchanged
};

// Pastes the source at (1, 1) of a 6 x 3 target and checks every pixel.
void Check(const std::string& dir, const Target& t, const Source& s, const COLORREF* transparent,
           const std::vector<uint32_t>& want) {
  const std::string target = dir + "/t.bmp", source = dir + "/s.bmp";
  // Three rows of six give a one-pixel border around the pasted row on every side, so any write
  // outside x 1 to 4 of row 1 shows up as a changed fill.
  WriteBmp(target, t.bits, t.palette, std::vector<std::vector<uint32_t>>(3, std::vector<uint32_t>(6, t.fill)));
  WriteBmp(source, s.bits, s.palette, {s.pixels});
  const BmpPoint at{1, 1};
  // Null from and to points paste the whole source, and a null palette with count 0 keeps the
  // source's own colours.
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, transparent, nullptr, 0), 0);
  const auto rows = ReadBmp(target);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      // Rows count from the bottom, so y == 1 is the second row in the file, the one the paste at
      // (1, 1) lands on.
      const bool pasted = y == 1 && x >= 1 && x <= 4;
      // For example, with want {K, kBlack, kRed, kGrey}, x = 1 expects the fill and x = 2 expects
      // kBlack.
      const uint32_t w = pasted && want[x - 1] != K ? want[x - 1] : t.fill;
      EXPECT_EQ(rows[y][x], w) << "pixel " << x << "," << y;
    }
}

TEST_F(RastImgFiles, EveryDepthPairUnderEachTransparentColour) {
  // Target palettes: eight bits hold the source colours and blue (the fill);
  // one bit is white and black, checked on both fills.
  const std::vector<uint32_t> pal8 = {kWhite, kBlack, kRed, kGrey, kBlue};
  // These are indices into pal8. The fill is index 4 (blue), which no source colour maps to, so a
  // pixel the paste left alone can be told apart.
  const uint32_t W8 = 0, B8 = 1, R8 = 2, G8 = 3;
  const Case cases[] = {
      {24, 24, -1, {kWhite, kBlack, kRed, kGrey}},
      {24, 24, kWhite, {K, kBlack, kRed, kGrey}},
      {24, 24, kBlack, {kWhite, K, kRed, kGrey}},
      {24, 8, -1, {kWhite, kBlack, kRed, kGrey}},
      {24, 8, kWhite, {K, kBlack, kRed, kGrey}},
      {24, 8, kBlack, {kWhite, K, kRed, kGrey}},
      {24, 1, -1, {kWhite, kBlack, kBlack, kWhite}},
      {24, 1, kWhite, {K, kBlack, kBlack, K}},
      {24, 1, kBlack, {kWhite, K, K, kWhite}},
      {8, 8, -1, {W8, B8, R8, G8}},
      {8, 8, kWhite, {K, B8, R8, G8}},
      {8, 8, kBlack, {W8, K, R8, G8}},
      {8, 1, -1, {W8, B8, B8, W8}},
      {8, 1, kWhite, {K, B8, B8, K}},
      {8, 1, kBlack, {W8, K, K, W8}},
      // One-bit targets: red is dark (darkness 70), light grey light (22);
      // a transparent colour keeps the side its darkness picks.
      {1, 24, -1, {0, 1, 1, 0}},
      {1, 24, kWhite, {K, 1, 1, K}},
      {1, 24, kBlack, {0, K, K, 0}},
      {1, 8, -1, {0, 1, 1, 0}},
      {1, 8, kWhite, {K, 1, 1, K}},
      {1, 8, kBlack, {0, K, K, 0}},
      {1, 1, -1, {0, 1, 1, 0}},
      {1, 1, kWhite, {K, 1, 1, K}},
      {1, 1, kBlack, {0, K, K, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target_bits << " source " << c.source_bits << " transparent "
                                    << c.transparent);
    const Source& s = *std::find_if(std::begin(kSources), std::end(kSources),
                                    [&](const Source& x) { return x.bits == c.source_bits; });
    // For example, kWhite 0xFFFFFF splits into RGB(255, 255, 255). The 0 used when there is no
    // transparent colour is never passed on.
    const COLORREF colour = c.transparent < 0 ? 0 : RGB(c.transparent >> 16, (c.transparent >> 8) & 0xFF, c.transparent & 0xFF);
    // A null pointer tells the paste that no colour is transparent.
    const COLORREF* transparent = c.transparent < 0 ? nullptr : &colour;
    if (c.target_bits == 24) Check(root_.dir(), {24, {}, kBlue}, s, transparent, c.want);
    if (c.target_bits == 8) Check(root_.dir(), {8, pal8, 4}, s, transparent, c.want);
    // A one-bit target is checked on fill 0 and on fill 1. A skipped pixel then differs from one
    // written with either index.
    if (c.target_bits == 1) {
      Check(root_.dir(), {1, {kWhite, kBlack}, 0}, s, transparent, c.want);
      Check(root_.dir(), {1, {kWhite, kBlack}, 1}, s, transparent, c.want);
    }
  }
}

// Each refused pair has one code from the file entry point and another from the DIB entry point.
// The target file must come out byte-for-byte unchanged after both calls.
TEST_F(RastImgFiles, DepthPairsThatCannotBePastedGiveTheirCodes) {
  const struct {
    int target_bits, source_bits, file_code, dib_code;
  } cases[] = {
      {1, 4, -9095, -9152}, {8, 4, -9096, -9153}, {24, 4, -9097, -9154}, {4, 8, -9098, -9155},
      {8, 24, -9096, -9153},
  };
  for (const auto& c : cases) {
    const std::string target = Path("t.bmp"), source = Path("s.bmp");
    // Palette targets get two white entries; a 24-bit target gets no palette.
    const std::vector<uint32_t> pal(c.target_bits == 24 ? 0 : 2, kWhite);
    WriteBmp(target, c.target_bits, pal, {{0, 0}, {0, 0}});
    WriteBmp(source, c.source_bits, std::vector<uint32_t>(c.source_bits == 24 ? 0 : 2, kBlack), {{1, 1}});
    // The raw bytes are taken before the paste and compared at the end of the loop, to prove that
    // neither failing call wrote to the target.
    const std::string before = Bytes(target);
    const BmpPoint at{0, 0};
    EXPECT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), c.file_code)
        << c.target_bits << " <- " << c.source_bits;
    void* pixels = nullptr;
    BITMAPINFO* info = nullptr;
    // The same source goes through the in-memory entry point. Both buffers from Bmp_Load are
    // released with Mem_Free.
    ASSERT_EQ(Bmp_Load(source.c_str(), &pixels, &info), 0);
    EXPECT_EQ(RastImg_PasteDib(target.c_str(), &at, info, pixels, nullptr), c.dib_code);
    Mem_Free(pixels);
    Mem_Free(info);
    EXPECT_EQ(Bytes(target), before);
  }
}

TEST_F(RastImgFiles, PaletteMapsCopyInvertOrTakeTheNearestEntry) {
  const std::string target = Path("t.bmp"), source = Path("s.bmp");
  const BmpPoint at{0, 0};
  // Ten one-bit pixels make a row of two bytes, so the copy must carry bits across a byte
  // boundary.
  const std::vector<std::vector<uint32_t>> eight = {{1, 0, 1, 1, 0, 0, 1, 0, 1, 1}};
  // Same palette: the rows are the source's bytes.
  WriteBmp(target, 1, {kWhite, kBlack}, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  WriteBmp(source, 1, {kWhite, kBlack}, eight);
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  // Same depth, size and palette, so the whole file, header included, equals the source once every
  // pixel is copied.
  EXPECT_EQ(Bytes(target), Bytes(source));
  // Entries the other way round: every bit inverted, the colours kept.
  WriteBmp(target, 1, {kBlack, kWhite}, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  // Each source index 1 (black) becomes 0, which is black in this palette, and each 0 becomes 1.
  EXPECT_EQ(ReadBmp(target), (std::vector<std::vector<uint32_t>>{{0, 1, 0, 0, 1, 1, 0, 1, 0, 0}}));
  // A colour the full target palette lacks lands on its nearest entry
  // (dark red nearest red, first of equals), never on an index 0xFFFF.
  WriteBmp(target, 8, {kWhite, kBlack, kRed, 0x00FF00, 0xFF0000}, {{0, 0, 0}});
  WriteBmp(source, 8, {0xC00000, 0x101010, 0x7F7F7F}, {{0, 1, 2}});
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  std::vector<uint32_t> palette;
  // The three colours absent from the target land on indices 2, 1 and 1.
  EXPECT_EQ(ReadBmp(target, &palette), (std::vector<std::vector<uint32_t>>{{2, 1, 1}}));
  // The palette reads back unchanged, so mapping to the nearest entry added no colour.
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kBlack, kRed, 0x00FF00, 0xFF0000}));
}

TEST_F(RastImgFiles, RectangleOfTheSourceLandsAtThePositionClipped) {
  const std::string target = Path("t.bmp"), source = Path("s.bmp");
  WriteBmp(target, 24, {}, std::vector<std::vector<uint32_t>>(3, std::vector<uint32_t>(4, kBlue)));
  // At 24 bits the values 1 to 9 act as nine distinct colours, so the test can see which source
  // pixel lands where.
  WriteBmp(source, 24, {}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Columns 1-2 of rows 1-2 at (3, 1): only column 1 fits.
  const BmpPoint at{3, 1}, from{1, 1}, to{2, 2};
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), &from, &to, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ReadBmp(target), (std::vector<std::vector<uint32_t>>{
                                 {kBlue, kBlue, kBlue, kBlue}, {kBlue, kBlue, kBlue, 5}, {kBlue, kBlue, kBlue, 8}}));
  const BmpPoint outside{9, 9};
  // A position past the target's size makes the paste fail with its own code.
  EXPECT_EQ(RastImg_PasteFile(target.c_str(), &outside, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), -9130);
}

TEST_F(RastImgFiles, ReplacedPaletteAndGammaOfTheSource) {
  const std::string target = Path("t.bmp"), source = Path("s.bmp");
  const BmpPoint at{0, 0};
  WriteBmp(target, 24, {}, {{0, 0}});
  // Index 0 is white and index 1 is black.
  WriteBmp(source, 1, {kWhite, kBlack}, {{0, 1}});
  const RGBQUAD ink[1] = {Quad(kRed)};  // replaces entry 0 only
  // The replacement palette and its count take the place of the source's palette entries, so index
  // 0 now draws red and index 1 keeps black.
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, ink, 1), 0);
  EXPECT_EQ(ReadBmp(target), (std::vector<std::vector<uint32_t>>{{kRed, kBlack}}));
  // Gamma 2 through count 500: 64 becomes trunc(255 x (64/255)^0.5) = 127.
  WriteBmp(source, 24, {}, {{0x404040, kWhite}});
  const double gamma = 2;
  // The same parameter takes a pointer to a double gamma when the count is 500. White stays 255,
  // since 1 raised to 0.5 is 1.
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, &gamma, 500), 0);
  EXPECT_EQ(ReadBmp(target), (std::vector<std::vector<uint32_t>>{{0x7F7F7F, kWhite}}));
}

}  // namespace

namespace {

// A new target of planning: colours-used 1 (white) and room for 2^bits entries.
void MakeOneColourTarget(const std::string& target, int bits, int width) {
  // The zeroed header gives one row of the given width and depth. BmpFile_CreateFilled fills it
  // with index 0.
  BITMAPINFOHEADER h{};
  h.biWidth = width;
  h.biHeight = 1;
  h.biBitCount = static_cast<WORD>(bits);
  ASSERT_EQ(BmpFile_CreateFilled(target.c_str(), &h, 0), 0);
  // This writes a full table of 2^bits white entries, so the file has room for every index its
  // depth allows.
  ASSERT_EQ(BmpFile_SetPalette(target.c_str(), std::vector<RGBQUAD>(1u << bits, Quad(kWhite)).data(), 1 << bits), 0);
  std::string bytes = progrun::ReadFile(target);
  const uint32_t used = 1;
  // Offset 46 is 14 bytes of file header plus 32 bytes into BITMAPINFOHEADER, which is biClrUsed.
  // Declaring 1 used leaves the rest of the table as room to grow into.
  bytes.replace(46, 4, reinterpret_cast<const char*>(&used), 4);
  std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST_F(RastImgFiles, ATargetWithOneColourUsedGrowsItsPaletteIntoItsRoom) {
  const std::string target = Path("t.bmp"), source = Path("s.bmp");
  const auto make = [&](int bits, int width) { MakeOneColourTarget(target, bits, width); };
  const BmpPoint at{0, 0};
  make(8, 4);
  WriteBmp(source, 8, {kWhite, kRed, kBlack}, {{1, 2, 0}});
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  std::vector<uint32_t> palette;
  // Source indices 1, 2 and 0 are red, black and white. White is already entry 0, so red and black
  // are appended as 1 and 2, and the fourth pixel keeps index 0.
  EXPECT_EQ(ReadBmp(target, &palette), (std::vector<std::vector<uint32_t>>{{1, 2, 0, 0}}));
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kRed, kBlack}));
  // A second paste adds only what is new.
  WriteBmp(source, 1, {kWhite, kBlue}, {{1, 0}});
  const BmpPoint next{2, 0};
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &next, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  // Source {1, 0} at x = 2 is blue, then white. Blue is new and becomes entry 3, while white
  // reuses entry 0.
  EXPECT_EQ(ReadBmp(target, &palette), (std::vector<std::vector<uint32_t>>{{1, 2, 3, 0}}));
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kRed, kBlack, kBlue}));
  // One bit: room for two.
  make(1, 3);
  WriteBmp(source, 1, {kWhite, kRed}, {{1, 0, 1}});
  ASSERT_EQ(RastImg_PasteFile(target.c_str(), &at, source.c_str(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  // With one used entry and room for two, red takes index 1 and white stays index 0.
  EXPECT_EQ(ReadBmp(target, &palette), (std::vector<std::vector<uint32_t>>{{1, 0, 1}}));
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kRed}));
}

TEST_F(RastImgFiles, ColoursAreAddedWhileTheRoomLasts) {
  const std::string target = Path("t.bmp");
  const std::vector<RGBQUAD> colours = {Quad(kWhite), Quad(kBlack), Quad(kRed), Quad(kBlue)};
  std::vector<uint32_t> palette;
  MakeOneColourTarget(target, 8, 2);
  // The room is 2^8 entries for an eight-bit target, whatever its colours-used count says.
  EXPECT_EQ(RastImg_PaletteRoom(target.c_str()), 256);
  // White is already present, so only black and red are added and the count 2 is returned.
  EXPECT_EQ(RastImg_AddColours(target.c_str(), colours.data(), 3), 2);
  ReadBmp(target, &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kBlack, kRed}));
  EXPECT_EQ(RastImg_AddColours(target.c_str(), colours.data(), 3), 0);  // nothing new
  MakeOneColourTarget(target, 1, 2);
  // The room is two entries and white already takes one. Only black fits, and blue and red are
  // dropped.
  EXPECT_EQ(RastImg_AddColours(target.c_str(), colours.data(), 4), 1);  // room for two
  ReadBmp(target, &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kBlack}));
  // A file whose palette fills its room, and a 24-bit file, take nothing.
  WriteBmp(target, 8, {kWhite, kGrey}, {{0, 1}});
  EXPECT_EQ(RastImg_AddColours(target.c_str(), colours.data(), 4), 0);
  WriteBmp(target, 24, {}, {{kWhite}});
  EXPECT_EQ(RastImg_AddColours(target.c_str(), colours.data(), 4), 0);
}

TEST_F(RastImgFiles, ACopysPaletteGetsRoomWithItsPixelsKept) {
  // 8 bits, three colours used, rows over a megabyte: the pixels move on in
  // several blocks.
  const std::string file = Path("copy.bmp");
  // 1001 eight-bit pixels pad to 1004 bytes a row. Over 1100 rows that is about 1.1 MB of pixels
  // to shift behind a larger palette.
  std::vector<std::vector<uint32_t>> rows(1100, std::vector<uint32_t>(1001));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) rows[y][x] = (x * 7 + y * 3) % 3;
  // The resolution goes into both pixels-per-metre fields, so the header carries non-zero values
  // through the rewrite.
  WriteBmp(file, 8, {kWhite, kGrey, kRed}, rows, 11811);
  // The room equals the three colours written, since the file holds no spare entries yet.
  ASSERT_EQ(RastImg_PaletteRoom(file.c_str()), 3);
  // Widening the table to 256 entries moves every pixel byte further into the file; the rows and
  // palette read back must be unchanged.
  ASSERT_EQ(RastImg_MakePaletteRoom(file.c_str()), 0);
  EXPECT_EQ(RastImg_PaletteRoom(file.c_str()), 256);
  std::vector<uint32_t> palette;
  EXPECT_EQ(ReadBmp(file, &palette), rows);
  EXPECT_EQ(palette, (std::vector<uint32_t>{kWhite, kGrey, kRed}));
  const std::string widened = Bytes(file);
  uint32_t size;
  // The BMP file header keeps the total file size at offset 2, and the rewrite must update it to
  // the new length.
  std::memcpy(&size, widened.data() + 2, 4);
  EXPECT_EQ(size, widened.size());
  const RGBQUAD blue = Quad(kBlue);
  // Once the room exists, a new colour is accepted.
  EXPECT_EQ(RastImg_AddColours(file.c_str(), &blue, 1), 1);
  // A file with its room, and a 24-bit one, stay as they are.
  const std::string roomy = Bytes(file);
  EXPECT_EQ(RastImg_MakePaletteRoom(file.c_str()), 0);
  EXPECT_EQ(Bytes(file), roomy);
  WriteBmp(Path("rgb.bmp"), 24, {}, {{kWhite, kRed}});
  const std::string rgb = Bytes(Path("rgb.bmp"));
  EXPECT_EQ(RastImg_MakePaletteRoom(Path("rgb.bmp").c_str()), 0);
  EXPECT_EQ(Bytes(Path("rgb.bmp")), rgb);
}
