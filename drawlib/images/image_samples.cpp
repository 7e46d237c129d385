/*
 * Writes a folder of sample images and a drawing that pastes each of them. Bitmaps and raster
 * files come from the sample-file library, and a WMF and an EMF are written here. A drawing of 297
 * x 210 is then built with back.bmp as background, three hatched rectangles (one with a circle and
 * a square hole) and one paste record per image, all named by full path.
 */
#include "drawlib/images/image_samples.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "drawlib/paste_records.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"

namespace {

// Low byte first.
void Word(std::vector<uint8_t>* b, int v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}

// A placeable WMF of 1000 x 1000 units at 1000 units an inch: a red
// square frame, nothing inside.
bool WriteFrameWmf(const std::string& path) {
  std::vector<uint8_t> records;
  // Each record begins with its size in 16-bit words, written as a 32-bit value (low word, then
  // 0), then the function word; hence 3 plus the parameters.
  auto record = [&](int function, std::initializer_list<int> params) {
    const int words = 3 + static_cast<int>(params.size());
    Word(&records, words), Word(&records, 0), Word(&records, function);
    for (int p : params) Word(&records, p);
  };
  record(0x020B, {0, 0});        // SetWindowOrg
  record(0x020C, {1000, 1000});  // SetWindowExt (y, x)
  record(0x02FA, {0, 20, 0, 0x00FF, 0x0000});  // CreatePenIndirect: solid, width 20, red
  record(0x012D, {0});           // SelectObject
  record(0x0325, {5, 10, 10, 990, 10, 990, 990, 10, 990, 10, 10});  // Polyline
  // A record with function 0 ends the metafile.
  record(0x0000, {});
  std::vector<uint8_t> b;
  const uint16_t head[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 1000, 1000, 0, 0};
  // The placeable header's checksum is the XOR of its first ten words.
  uint16_t sum = 0;
  for (uint16_t w : head) {
    Word(&b, w);
    sum ^= w;
  }
  Word(&b, sum);
  // The file size in words: the 9-word header plus the records.
  const size_t total_words = 9 + records.size() / 2;
  // Type 1, header of 9 words, version 0x300.
  Word(&b, 1), Word(&b, 9), Word(&b, 0x300);
  Word(&b, static_cast<int>(total_words & 0xFFFF)), Word(&b, static_cast<int>(total_words >> 16));
  Word(&b, 1), Word(&b, 14), Word(&b, 0), Word(&b, 0);  // objects, largest record (words), parameters
  b.insert(b.end(), records.begin(), records.end());
  FILE* f = crt_fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose must succeed too, since it flushes the buffered bytes.
  return fclose(f) == 0 && ok;
}

// An EMF of 60 x 30 mm: a blue ellipse.
bool WriteEllipseEmf(const std::string& path) {
  // An EMF frame counts 0.01 mm, so 6000 x 3000 is 60 x 30 mm.
  const RECT frame{0, 0, 6000, 3000};
  // The description is two texts, the program and the picture, ended by a
  // second zero.
  HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, "vekimg\0sample\0");
  if (!dc) return false;
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(dc, pen);
  Ellipse(dc, 10, 10, 220, 110);
  SelectObject(dc, old);
  DeleteObject(pen);
  // Closing writes the file; the returned handle is only released and the file stays.
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  if (!emf) return false;
  DeleteEnhMetaFile(emf);
  return true;
}

// Paste record of kind 20 on layer 1; crop_flag is -1 without a crop, 0 when the four crop values
// are copied in.
DrawDbBytes Paste(int32_t x, int32_t y, const std::string& file, double x_factor, double y_factor,
                  uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, const int32_t* crop = nullptr) {
  PasteRecord p{};
  p.kind = 20, p.layer = 1;
  p.x = x, p.y = y;
  p.crop_flag = crop ? 0 : -1;
  if (crop) std::memcpy(p.crop, crop, 4 * sizeof(int32_t));
  p.red = r, p.green = g, p.blue = b;
  p.x_factor = x_factor, p.y_factor = y_factor;
  std::snprintf(p.path, sizeof p.path, "%s", file.c_str());
  // The record is returned as its raw in-memory bytes.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
  return DrawDbBytes(bytes, bytes + sizeof p);
}

// Two bytes from the builder's record start, then six doubles, 50 bytes in all, the size the hole
// arrays copy.
std::vector<uint8_t> Segment(int16_t kind, double a, double b, double c, double d) {
  DrawDbRecordBuilder s(kind, 0, 0, 0);
  std::vector<uint8_t> out(s.Bytes().begin(), s.Bytes().begin() + 2);
  for (double v : {a, b, c, d, 0.0, 0.0}) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 8);
  }
  return out;
}

// A mode-4 fill of line segments around (x1, y1)-(x2, y2).
DrawDbBytes RectFill(int16_t line, int16_t face, double x1, double y1, double x2, double y2) {
  DrawDbRecordBuilder r(16, 1, 1, line);
  // After the face id come mode 4, three zero doubles and 24 zero bytes, then the four edges.
  r.I16(face).I16(4).F64(0).F64(0).F64(0).Zeros(24);
  const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  // Four edges from five corners, the last corner closing back on the first.
  for (int i = 0; i < 4; ++i) {
    const auto seg = Segment(2, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
    r.Raw(seg.data(), seg.size());
  }
  return r.Bytes();
}

}  // namespace

bool VekImg_WriteSamples(const std::string& folder, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The folder is created only when it does not exist yet.
  if (GetFileAttributes(folder.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(folder.c_str(), nullptr))
    return fail("cannot create the folder");
  char full[MAX_PATH];
  // A return of the buffer size or more means the path did not fit.
  const DWORD length = GetFullPathName(folder.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return fail("cannot find the folder's full path");
  // Drawings name their images by full path, so a copy finds them anywhere.
  auto join = [&](const char* name) {
    std::string p = full;
    // The separator matches the path's style: '/' when it starts with one, otherwise a backslash.
    if (!p.empty() && !Path_EndsInSeparator(p)) p += p[0] == '/' ? '/' : '\\';
    return p + name;
  };
  // Every rc is computed while the array is built, so all samples are written before any is
  // checked, and the first failure in order is reported.
  const struct {
    const char* name;
    int rc;
  } files[] = {
      {"b1.bmp", ImgSample_Bmp(join("b1.bmp").c_str(), 160, 120, 1, false, 3780)},
      {"b4.bmp", ImgSample_Bmp(join("b4.bmp").c_str(), 160, 120, 4, false, 3780)},
      {"b8.bmp", ImgSample_Bmp(join("b8.bmp").c_str(), 160, 120, 8, false, 3780)},
      {"b24.bmp", ImgSample_Bmp(join("b24.bmp").c_str(), 160, 120, 24, false, 3780)},
      {"os2.bmp", ImgSample_Bmp(join("os2.bmp").c_str(), 160, 120, 8, true, 0)},
      {"back.bmp", ImgSample_Bmp(join("back.bmp").c_str(), 297, 210, 24, false, 1000)},
      {"scan.tif", ImgSample_BilevelTiff(join("scan.tif").c_str(), 400, 300, 2, 200)},
      {"photo.jpg", ImgSample_Jpeg(join("photo.jpg").c_str(), 200, 150, 200, false)},
      {"logo.gif", ImgSample_Gif(join("logo.gif").c_str(), 120, 90)},
      {"alpha.png", ImgSample_Png(join("alpha.png").c_str(), 120, 90, 3780)},
  };
  for (const auto& f : files)
    if (f.rc != IMGKT_OK) return fail(std::string("cannot write ") + f.name);
  if (!WriteFrameWmf(join("frame.wmf"))) return fail("cannot write frame.wmf");
  if (!WriteEllipseEmf(join("ellipse.emf"))) return fail("cannot write ellipse.emf");

  DrawDbDrawing d;
  // The drawing takes the new-drawing defaults before its frame is set to 297 x 210.
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 297, 210);
  // The paper rectangle is what a print sheet places: without it the
  // drawing has no size to put on paper.
  const double paper[4] = {0, 0, 297, 210};
  DrawDb_SetPaperRect(&d, paper);
  const uint8_t four[4] = {};
  // A false return is reported as a path too long for the record.
  if (!DrawDb_SetBackground(&d, true, join("back.bmp"), 0, 0, four)) return fail("the folder's path is too long");
  const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  const int16_t hatch = DrawDb_RegisterAttr(&d, kAttrFace, 4, 18, nullptr);
  const int16_t cross = DrawDb_RegisterAttr(&d, kAttrFace, 5, 23, nullptr);
  DrawDb_Append(&d, RectFill(line, hatch, 10, 10, 140, 100));
  DrawDb_Append(&d, RectFill(line, cross, 150, 10, 287, 100));
  // The index kept here is where the holes are attached.
  const int32_t holed = DrawDb_Append(&d, RectFill(line, hatch, 10, 110, 287, 200));
  DrawDbHole circle, square;
  // The circle hole is a single segment of kind 4; the square hole is four kind-2 edges.
  circle.segments.push_back([&] {
    std::array<uint8_t, 50> s{};
    const auto seg = Segment(4, 60, 155, 25, 0);
    std::memcpy(s.data(), seg.data(), 50);
    return s;
  }());
  for (const auto& c : {std::array<double, 4>{200, 130, 260, 130}, {260, 130, 260, 180}, {260, 180, 200, 180},
                        {200, 180, 200, 130}}) {
    std::array<uint8_t, 50> s{};
    const auto seg = Segment(2, c[0], c[1], c[2], c[3]);
    std::memcpy(s.data(), seg.data(), 50);
    square.segments.push_back(s);
  }
  DrawDb_SetHoles(&d, holed, {circle, square});
  // Bitmaps: position in image pixels, factors; metafiles: 0.01 units and size.
  const int32_t crop[4] = {20, 20, 140, 100};
  const DrawDbBytes pastes[] = {
      Paste(0, 0, join("b1.bmp"), 1.0, 1.0, 255, 0, 0, crop),
      Paste(0, 400, join("b4.bmp"), 1.0, 1.0),
      Paste(200, 0, join("b8.bmp"), 1.0, 1.0),
      Paste(200, 400, join("b24.bmp"), 1.0, 1.0),
      Paste(400, 0, join("scan.tif"), 1.0, 1.0),
      Paste(400, 400, join("photo.jpg"), 1.0, 1.0),
      Paste(600, 0, join("logo.gif"), 1.0, 1.0),
      Paste(600, 400, join("alpha.png"), 1.0, 1.0),
      Paste(20000, 12000, join("frame.wmf"), 40, 20),
      Paste(20000, 15000, join("ellipse.emf"), 60, 30),
  };
  for (const DrawDbBytes& p : pastes) DrawDb_Append(&d, p);
  // The header's paste count must equal the number of pastes appended.
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, static_cast<int16_t>(std::size(pastes)));
  std::string why;
  // Save errors carry the reason from DrawDb_Save.
  if (!DrawDb_Save(join("PASTES.DRW"), d, &why)) return fail("cannot write PASTES.DRW: " + why);
  return true;
}
