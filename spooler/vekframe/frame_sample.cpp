// The sample files of the paper settings tool's tests and reviews: a
// drawing with a background and two pasted images, a three-page text, and
// frame files of them on the machines the reviews use.
#include <cstring>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "spooler/vekframe/frame_tool.h"
#include "tools/frame/frame_file.h"

namespace {

using RB = DrawDbRecordBuilder;
// The drawing's size in millimetres. It is also the background's size in pixels, at 1 pixel a
// millimetre.
constexpr double kWidth = 400, kHeight = 280;
// 300 dots per inch divided by 0.0254 metres per inch is about 11811.
constexpr int32_t kPixelsPerMetre300 = 11811;

// Creates or truncates the file. Success needs every byte written, and the handle is closed on
// both paths.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  HANDLE f = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  DWORD written = 0;
  const bool ok = f != INVALID_HANDLE_VALUE &&
                  WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  if (!ok) *error = "cannot write " + Kernel_UserPath(path.c_str());
  return ok;
}

// Writes the low n bytes of v, least significant first: put(b, 2, 0x12345678, 4) stores 78 56 34
// 12.
void put(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A bottom-up BMP; colour(x, y) gives 0xRRGGBB (24 bits) or the index.
template <typename Colour>
std::vector<uint8_t> bmp(int w, int h, int bits, int32_t ppm, const std::vector<uint32_t>& palette, Colour colour) {
  // Each row's bits are rounded up to whole 32-bit words. A 1-bit row 200 wide takes (200 + 31) /
  // 32 * 4 = 28 bytes, and a 24-bit row 400 wide takes 1200. Pixels start after the 14- and
  // 40-byte headers and 4 bytes per palette colour, so 62 for two colours.
  const uint32_t row = uint32_t((bits * w + 31) / 32 * 4), offset = 54 + 4 * uint32_t(palette.size());
  std::vector<uint8_t> b(offset + size_t(row) * size_t(h), 0);
  b[0] = 'B', b[1] = 'M';
  // These are the file size, the pixel offset, the header size of 40, the width and the height. A
  // positive height marks the rows as stored bottom-up.
  put(b, 2, uint32_t(b.size()), 4), put(b, 10, offset, 4), put(b, 14, 40, 4), put(b, 18, uint32_t(w), 4);
  put(b, 22, uint32_t(h), 4), put(b, 26, 1, 2), put(b, 28, uint32_t(bits), 2), put(b, 34, row * uint32_t(h), 4);
  // The resolution is the same ppm on both axes, and the colours-used count is the palette size, 0
  // for 24 bits.
  put(b, 38, uint32_t(ppm), 4), put(b, 42, uint32_t(ppm), 4), put(b, 46, uint32_t(palette.size()), 4);
  for (size_t i = 0; i < palette.size(); ++i) put(b, 54 + 4 * i, palette[i], 4);
  // Row y = 0 is stored first, and a bottom-up BMP shows it as the bottom row.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = offset + size_t(y) * row;
      const uint32_t c = colour(x, y);
      // 24-bit pixels are stored blue, green, red.
      if (bits == 24) {
        b[at + 3 * size_t(x)] = uint8_t(c), b[at + 3 * size_t(x) + 1] = uint8_t(c >> 8);
        b[at + 3 * size_t(x) + 2] = uint8_t(c >> 16);
      } else if (c) {
        b[at + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
  return b;
}


bool writeDrawing(const std::string& dir, const std::string& suite_dir, std::string* error) {
  // Background: 1 pixel a millimetre over the frame, light grey with a 20 mm grid.
  const auto back = bmp(int(kWidth), int(kHeight), 24, 1000, {}, [](int x, int y) {
    // At 1 pixel a millimetre, every 20th pixel is a 20 mm grid line.
    return (x % 20 == 0 || y % 20 == 0) ? 0xC0C0C0u : 0xF0F0F0u;
  });
  // Pasted image 1: a red checker of 10-pixel squares, set pixels red.
  const auto red = bmp(200, 100, 1, kPixelsPerMetre300, {0xFFFFFF, 0xFF0000},
                       [](int x, int y) { return uint32_t((x / 10 + y / 10) % 2 == 0); });
  // Pasted image 2: larger than the preview, a colour ramp.
  const auto big = bmp(2000, 1000, 24, kPixelsPerMetre300, {},
                       [](int x, int y) { return uint32_t((x * 255 / 1999) << 16 | (y * 255 / 999) << 8 | 0x80); });
  // The images go into dir before the drawing that names them. The first failure stops the rest.
  if (!writeFile(dir + "/BACK.BMP", back, error) || !writeFile(dir + "/RED.BMP", red, error) ||
      !writeFile(dir + "/RAMP.BMP", big, error))
    return false;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, kWidth, kHeight);
  const double paper[4] = {0, 0, kWidth, kHeight};
  DrawDb_SetPaperRect(&d, paper);
  DrawDb_SetPen(&d, false, 1, 0, 0, 0, 0.35, 1, 1);
  DrawDb_SetPen(&d, false, 2, 0, 0, 255, 0.13, 2, 2);
  double pitches[3] = {0, 0, 0};
  const int16_t pen1 = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  const int16_t pen2 = DrawDb_RegisterAttr(&d, kAttrLine, 2, 0, reinterpret_cast<uint8_t*>(pitches));
  const double corners[5][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    DrawDb_Append(&d, RB(2, 1, 1, pen1).F64(corners[i][0]).F64(corners[i][1]).F64(corners[i + 1][0])
                          .F64(corners[i + 1][1]).Bytes());
  DrawDb_Append(&d, RB(2, 2, 1, pen2).F64(20).F64(20).F64(380).F64(260).Bytes());
  DrawDb_Append(&d, RB(2, 2, 1, pen2).F64(20).F64(260).F64(380).F64(20).Bytes());
  const uint8_t four[4] = {0, 0, 0, 0};
  // The records name the images in the suite's form, while the files themselves are written
  // through dir.
  const std::string back_path = suite_dir + "\\BACK.BMP", red_path = suite_dir + "\\RED.BMP",
                    big_path = suite_dir + "\\RAMP.BMP";
  // RAMP.BMP's path is the one measured, being as long as the longest of the three. A refused
  // background gets the same message.
  if (big_path.size() >= 257 || !DrawDb_SetBackground(&d, true, back_path, 0, 0, four)) {
    *error = "the folder's path is too long for an image record: " + Kernel_MessageText(suite_dir);
    return false;
  }
  // At (100, 100) mm and (200, 150) mm: pixels of 300 dpi.
  DrawDb_Append(&d, DrawDb_PasteRecord(1181, 1181, red_path, 255, 0, 0));
  // 200 mm at 300 dpi is 200 / 25.4 * 300 ≈ 2362, and 150 mm is ≈ 1772.
  DrawDb_Append(&d, DrawDb_PasteRecord(2362, 1772, big_path, 0, 0, 0));
  // The paste count matches the two paste records appended above.
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 2);
  return DrawDb_Save(dir + "/SHEET.DRW", d, error);
}

// Three pages separated by form feeds, each one a heading and five lines such as "  2-3", all
// ending in CR LF. The string's bytes are written as they are.
bool writeText(const std::string& dir, std::string* error) {
  std::string text;
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) text += "\f";
    text += "ページ" + std::to_string(page) + "\r\n";
    for (int line = 1; line <= 5; ++line) text += "  " + std::to_string(page) + "-" + std::to_string(line) + "\r\n";
  }
  return writeFile(dir + "/SAMPLE.TXT", std::vector<uint8_t>(text.begin(), text.end()), error);
}

// An empty origins_x gives one free record. Otherwise there is one fixed record per origin, so {4,
// 4, 50} gives three, at x 4, 4 and 50.
bool writeFrame(const std::string& path, int mid, const std::string& file, const FrameToolSheetOptions& options,
                const std::vector<double>& origins_x, std::string* error) {
  std::vector<VekSheetRecord> records(origins_x.empty() ? 1 : origins_x.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (!FrameTool_MakeRecord(mid, file, options, &records[i], error)) return false;
    if (!origins_x.empty()) {
      // Fixed sheets at the given origin.
      records[i].print.placement_state = 1;
      records[i].print.x_offset = origins_x[i];
    }
  }
  if (!FrameExeFile_Write(path.c_str(), records.data(), int(records.size()))) {
    *error = "cannot write " + Kernel_UserPath(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

// dir has to exist. Its suite form is used only for the paths written inside the records.
bool FrameTool_WriteSample(const std::string& dir, std::string* error) {
  // The records name the files as the suite names them (a drive letter).
  const auto native = Kernel_MapPath(dir, PathMust::Exist);
  const auto suite = native ? Kernel_NativeToWindows(*native) : std::nullopt;
  if (!suite) {
    *error = "cannot find the folder " + Kernel_UserPath(dir.c_str());
    return false;
  }
  // The drawing and the text must exist before any frame names them.
  if (!writeDrawing(dir, *suite, error) || !writeText(dir, error)) return false;
  const std::string sheet = *suite + "\\SHEET.DRW", text = *suite + "\\SAMPLE.TXT";
  FrameToolSheetOptions drawing;
  FrameToolSheetOptions page_text;
  page_text.sheet_kind = kVekSheetText;
  // The && chain stops at the first frame that fails, leaving any files already written in place.
  return writeFrame(dir + "/F103.WF", 103, sheet, drawing, {}, error) &&
         writeFrame(dir + "/F8030.WF", 8030, sheet, drawing, {4, 4, 50}, error) &&
         writeFrame(dir + "/FTEXT.WF", 101, text, page_text, {}, error);
}
