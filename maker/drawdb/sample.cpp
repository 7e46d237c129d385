// The sample drawings of `vekdb sample`; also fixtures for tests.
#include <cmath>
#include <cstring>

#include "maker/drawdb/records.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_split.h"

namespace {

// Zero-fills the built record out to `total` bytes; a record already longer than `total` is cut to
// it. Kinds 14 and 15 use it, for example "opaque14" after the head padded out to 54 bytes.
DrawDbBytes Pad(DrawDbRecordBuilder b, size_t total) {
  DrawDbBytes r = b.Bytes();
  r.resize(total, 0);
  return r;
}

// Packs a 50-byte segment: the kind as 2 host-order bytes, then six doubles (48 bytes). Points
// left at their default stay 0, so a two-point kind-2 segment ends in 16 zero bytes.
std::array<uint8_t, 50> Segment(int16_t kind, double x1, double y1, double x2, double y2, double x3 = 0, double y3 = 0) {
  std::array<uint8_t, 50> s{};
  std::memcpy(s.data(), &kind, 2);
  const double v[6] = {x1, y1, x2, y2, x3, y3};
  std::memcpy(s.data() + 2, v, 48);
  return s;
}

// Builds a kind-13 group record. It keeps the builder's first 4 bytes, then adds a 56-byte zero
// block whose first 16 bytes take the name, then each member's element number as 4 host-order
// bytes. A name of 16 bytes or more is cut to 16 with no terminator. Three members make 4 + 56 +
// 12 = 72 bytes.
DrawDbBytes Group(int16_t layer, const std::string& name, const std::vector<int32_t>& members) {
  DrawDbRecordBuilder b(13, layer, 0, 0);
  DrawDbBytes r = b.Bytes();
  r.resize(4);  // the name takes the place of the coordinate system and attribute
  DrawDbBytes tail;
  tail.resize(56, 0);
  std::memcpy(tail.data(), name.data(), std::min<size_t>(name.size(), 16));
  r.insert(r.end(), tail.begin(), tail.end());
  for (int32_t m : members) {
    const auto* p = reinterpret_cast<const uint8_t*>(&m);
    r.insert(r.end(), p, p + 4);
  }
  return r;
}


bool WriteFileBytes(const std::string& path, const DrawDbBytes& bytes) {
  // Opens for writing with no sharing and replaces any file already at the path.
  HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as failure even when WriteFile itself succeeds. The handle is closed on
  // both outcomes.
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(h);
  return ok;
}

// A 24-bit bottom-up BMP of w x h pixels at `ppm` pixels per metre: one
// colour with a darker line every `grid` pixels (none when 0), so a printed
// or shown image tells its size, place and orientation at a glance.
DrawDbBytes SampleBmp(int w, int h, int ppm, int grid, uint8_t r, uint8_t g, uint8_t b) {
  // Each BMP row is padded up to a multiple of 4 bytes. For w = 113: 339 bytes round up to 340,
  // and with h = 57 the pixel data is 19380 bytes, so the file is 19434.
  const int row = (w * 3 + 3) & ~3, data = row * h;
  // The 54 bytes are the 14-byte file header and the 40-byte info header. Zero-filling leaves
  // compression, palette counts and row padding at 0.
  DrawDbBytes out(54 + static_cast<size_t>(data), 0);
  auto put32 = [&](size_t off, uint32_t v) { std::memcpy(out.data() + off, &v, 4); };
  auto put16 = [&](size_t off, uint16_t v) { std::memcpy(out.data() + off, &v, 2); };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  // A positive height marks the rows as stored bottom-up, so y = 0 below is the bottom row.
  put32(22, static_cast<uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, static_cast<uint32_t>(data));
  put32(38, static_cast<uint32_t>(ppm));
  put32(42, static_cast<uint32_t>(ppm));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Besides every grid-th row and column, the last row and column are darkened too, which
      // closes the frame. With grid 0 the `&&` short-circuits before any modulo by zero.
      const bool line = grid > 0 && (x % grid == 0 || y % grid == 0 || x == w - 1 || y == h - 1);
      const auto dim = [&](uint8_t c) { return static_cast<uint8_t>(line ? c / 2 : c); };
      const size_t off = 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
      // BMP stores each pixel as blue, green, red.
      out[off] = dim(b);
      out[off + 1] = dim(g);
      out[off + 2] = dim(r);
    }
  }
  return out;
}

}  // namespace

// The position words are passed through as given. The callers convert millimetres to pixels of a
// 72 dpi image, for example 330 mm × 2.835 ≈ 935.
DrawDbBytes DrawDb_PasteRecord(int32_t x, int32_t y, const std::string& file, uint8_t r, uint8_t g, uint8_t b) {
  DrawDbRecordBuilder p(20, 1, 0, 0);
  p.I32(x).I32(y).I16(-1).Zeros(24).Raw("\0", 1).Raw(&r, 1).Raw(&g, 1).Raw(&b, 1).F64(1.0).F64(1.0).F64(0.0);
  p.Field(file, 257);
  DrawDbBytes rec = p.Bytes();
  // After an 8-byte record head (kind-1 records built the same way read back their coordinates at
  // byte 8), the 257-byte path field spans bytes 70 to 326. Clearing byte 326 keeps the field
  // terminated however long the path is.
  rec[326] = 0;
  return rec;
}

// Fills `d` with elements of kinds 1 to 20 and a kind -2. It also sets edge layers 0, 32766 and
// 32767, a layer defined then undefined, pens, faces, attributes, a group-bounded fill, holes, a
// dash and print conditions. Attributes are registered first because the records carry their
// numbers. Holes, dashes and extended values come last because they need the element numbers that
// DrawDb_Append returns.
void DrawDb_BuildKindsSample(DrawDbDrawing* d, const std::string& image_path) {
  DrawDb_InitNewDefaults(d);
  DrawDb_SetFrame(d, 0, 0, 420, 297);
  // The paper rectangle reaches 10 mm past the 420 x 297 frame on every side.
  const double paper[4] = {-10, -10, 430, 307};
  DrawDb_SetPaperRect(d, paper);
  DrawDb_SetHeadItem(d, 'D', "見本図面 KINDS");
  DrawDb_SetHeadLine(d, 1, "全種類の要素");
  // The kind name is written straight into the header as 16 bytes, space-padded and unterminated.
  std::memcpy(d->header.data() + drawdb_hdr::kKindName, "SAMPLE          ", 16);
  const int32_t lv[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  DrawDb_DefineLayer(d, 0, "LAYER0", lv, 18);
  DrawDb_DefineLayer(d, 1, "一般", lv, 18);
  DrawDb_DefineLayer(d, 32766, "L32766", lv, 18);
  DrawDb_DefineLayer(d, 32767, "L32767", lv, 18);
  const uint8_t b3[3] = {1, 2, 3};
  DrawDb_DefineLayerPlus(d, 1, "一般レイヤー（長い名前）", b3, 10, 20);
  // Layer 5 is defined and then undefined, so the saved file carries a removed layer.
  DrawDb_DefineLayer(d, 5, "GONE", nullptr, 0);
  DrawDb_UndefineLayer(d, 5);
  for (int16_t pen = 1; pen <= 3; ++pen) {
    // 80 * pen peaks at 240 for pen 3 and 60 * pen at 180, so both colour bytes fit in uint8_t
    // without wrapping.
    DrawDb_SetPen(d, false, pen, static_cast<uint8_t>(80 * pen), 10, 200, 0.25 * pen, pen, pen + 10);
    DrawDb_SetPen(d, true, pen, 200, static_cast<uint8_t>(60 * pen), 0, 0.1 * pen, 0, pen);
  }
  DrawDb_SetFace(d, 100, "ＭＳ ゴシック");
  DrawDb_SetFace(d, 101, "ＭＳ 明朝");
  d->items.head_info[1] = 2;

  double pitches[3] = {1.5, 0.5, 0.25};
  const int16_t a_point = DrawDb_RegisterAttr(d, kAttrPoint, 1, 0, nullptr);
  const int16_t a_line = DrawDb_RegisterAttr(d, kAttrLine, 1, 6, reinterpret_cast<uint8_t*>(pitches));
  const int16_t a_face = DrawDb_RegisterAttr(d, kAttrFace, 2, 3, nullptr);
  double h[3] = {5.0, 0, 0};
  const int16_t a_text = DrawDb_RegisterAttr(d, kAttrText, 2, 100, reinterpret_cast<uint8_t*>(h));
  double ms[3] = {2.0, 0, 0};
  const int16_t a_mark = DrawDb_RegisterAttr(d, kAttrMark, 3, 1, reinterpret_cast<uint8_t*>(ms));
  double as[3] = {3.0, 0, 0};
  const int16_t a_arrow = DrawDb_RegisterAttr(d, kAttrArrow, 1, 3, reinterpret_cast<uint8_t*>(as));

  using RB = DrawDbRecordBuilder;
  DrawDb_Append(d, RB(1, 1, 1, a_point).F64(10).F64(20).Bytes());                                  // 1
  const int32_t l1 = DrawDb_Append(d, RB(2, 1, 1, a_line).F64(0).F64(0).F64(100).F64(0).Bytes());  // 2
  DrawDb_Append(d, RB(3, 1, 1, a_line).F64(0).F64(0).F64(50).F64(50).F64(100).F64(0).Bytes());     // 3
  DrawDb_Append(d, RB(4, 32766, 1, a_line).F64(200).F64(100).F64(30).Bytes());                     // 4
  // Kinds 5, 6 and 16 take a face attribute word ahead of their coordinates. The returned numbers
  // c5, p6 and t7 are kept for the holes and the extended value below.
  const int32_t c5 = DrawDb_Append(d, RB(5, 1, 1, a_line).I16(a_face).F64(150).F64(150).F64(40).Bytes());
  const int32_t p6 = DrawDb_Append(
      d, RB(6, 1, 1, a_line).I16(a_face).F64(0).F64(0).F64(60).F64(0).F64(60).F64(60).F64(0).F64(60).F64(0).F64(0).Bytes());
  const int32_t t7 = DrawDb_Append(d, RB(7, 1, 1, a_text).F64(10).F64(200).F64(110).F64(200).F64(0).Text("日本語の文字 ABC").Bytes());
  DrawDb_Append(d, RB(8, 1, 1, a_text).F64(300).F64(200).F64(0).Text("丸").Bytes());
  DrawDb_Append(d, RB(9, 0, 1, a_mark).F64(5).F64(5).Bytes());
  DrawDb_Append(d, RB(10, 1, 1, a_line).I16(a_arrow).F64(0).F64(0).F64(10).F64(10).F64(20).F64(10).Bytes());
  DrawDb_Append(d, RB(11, 1, 1, a_line).I16(a_arrow).F64(0).F64(50).F64(80).F64(50).Bytes());
  DrawDb_Append(d, RB(12, 1, 1, a_line).I16(a_arrow).F64(0).F64(80).F64(40).F64(120).F64(80).F64(80).Bytes());
  // The outline group and a hole group of a group-bounded fill.
  const int32_t e1 = DrawDb_Append(d, RB(2, 1, 1, a_line).F64(0).F64(0).F64(40).F64(0).Bytes());
  const int32_t e2 = DrawDb_Append(d, RB(2, 1, 1, a_line).F64(40).F64(0).F64(40).F64(40).Bytes());
  const int32_t e3 = DrawDb_Append(d, RB(6, 1, 1, a_line).I16(a_face).F64(40).F64(40).F64(0).F64(40).F64(0).F64(0).Bytes());
  const int32_t hc = DrawDb_Append(d, RB(4, 1, 1, a_line).F64(20).F64(20).F64(5).Bytes());
  const int32_t g1 = DrawDb_Append(d, Group(1, "外形", {e1, e2, e3}));
  const int32_t g2 = DrawDb_Append(d, Group(1, "穴", {hc}));
  // Kinds 14 and 15 carry only filler bytes, padded to 54 and 28 bytes in all.
  DrawDb_Append(d, Pad(RB(14, 1, 1, 0).Raw("opaque14", 8), 54));
  DrawDb_Append(d, Pad(RB(15, 1, 1, 0).Raw("op15", 4), 28));
  // The three segments close the outline: (0,0) to (100,0), a kind-3 segment through (120,50) to
  // (100,100), then back to (0,0).
  const int32_t f16 = DrawDb_Append(d, RB(16, 1, 1, a_line).I16(a_face).I16(4).F64(0).F64(0).F64(0).Zeros(24)
                                         .Raw(Segment(2, 0, 0, 100, 0).data(), 50)
                                         .Raw(Segment(3, 100, 0, 120, 50, 100, 100).data(), 50)
                                         .Raw(Segment(2, 100, 100, 0, 0).data(), 50)
                                         .Bytes());
  // The same kind with -4 in that word names groups g1 and g2 in place of segments. The groups
  // must already be appended so that their element numbers exist.
  DrawDb_Append(d, RB(16, 1, 1, a_line).I16(a_face).I16(-4).F64(0).F64(0).F64(0).Zeros(24).I32(g1).I32(g2).Bytes());
  {
    RB s(17, 1, 1, a_line);
    // Each of the three entries is three doubles and two floats (32 bytes); the entry for i = 2 is
    // (20, 10, 0.5, 2, 2).
    for (int i = 0; i < 3; ++i) s.F64(i * 10.0).F64(i * 5.0).F64(0.5).F32(2.0f).F32(2.0f);
    DrawDb_Append(d, s.Bytes());
  }
  {
    RB c(18, 1, 1, a_line);
    const double v[13] = {50, 0, 0, 0, 0, 50, 10, 100, 0, 0, 0, 0, 0};
    for (double x : v) c.F64(x);
    DrawDb_Append(d, c.Bytes());
  }
  // The third double is π/4 ≈ 0.785. The record sits on layer 32767, the top of the 16-bit range.
  DrawDb_Append(d, RB(19, 32767, 1, a_text).I16(7).F64(250).F64(250).F64(M_PI / 4).Bytes());
  // At (330, 40) mm in pixels of the image's 72 dpi: inside the frame, clear
  // of the other elements.
  DrawDb_Append(d, DrawDb_PasteRecord(935, 113, image_path, 0, 0, 255));
  // Set to the number of kind-20 records appended, here one; IMAGES.DRW below sets two for its two
  // pastes.
  DrawDb_SetHeaderI16(d, drawdb_hdr::kPasteCount, 1);
  DrawDb_Append(d, RB(-2, 1, 1, a_line).F64(0).F64(300).F64(100).F64(300).Bytes());  // loaded, not drawn
  // Appended and then deleted, so the file holds a deleted element.
  const int32_t del = DrawDb_Append(d, RB(1, 1, 1, a_point).F64(1).F64(1).Bytes());
  DrawDb_Delete(d, del);

  DrawDbHole hole;
  hole.segments.push_back(Segment(4, 150, 150, 10, 0));
  DrawDb_SetHoles(d, c5, {hole});
  DrawDbHole sq;
  // Three segments from (10,10) around to (10,10) again. p6 gets this hole and the kind-4 hole,
  // and f16 gets this one only.
  sq.segments = {Segment(2, 10, 10, 20, 10), Segment(2, 20, 10, 20, 20), Segment(2, 20, 20, 10, 10)};
  DrawDb_SetHoles(d, p6, {sq, hole});
  DrawDb_SetHoles(d, f16, {sq});
  DrawDb_SetExtValue(d, t7, 0.8, 1, 0.0, 2.5);
  // Only the first 4 of the 10 entries are used: 3, 1, 1, 1.
  const float dash[10] = {3, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  DrawDb_SetDash(d, l1, 4, dash);
  uint8_t cond[kDrawDbBlock];
  // The byte wraps: i = 37 gives 259, stored as 3. The same block is set as print conditions 1 and
  // 3.
  for (size_t i = 0; i < sizeof cond; ++i) cond[i] = static_cast<uint8_t>(i * 7);
  DrawDb_SetPrintCond(d, 1, cond);
  DrawDb_SetPrintCond(d, 3, cond);
}

// Writes SAMPLE.BMP and KINDS.DRW, then BACK.BMP, PASTE1.BMP, PASTE2.BMP and IMAGES.DRW, then
// STEP.DRW into `folder`, stopping at the first failure. The `fail` helper fills `*error` only
// when it is non-null and sets the thread's last error. Length failures set ERROR_SUCCESS, so a
// caller reading GetLastError sees 0 for them. A failed DrawDb_Save returns false with whatever
// error it filled.
bool DrawDb_WriteSamples(const std::string& folder, std::string* error) {
  auto fail = [&](const std::string& why, DWORD code) {
    if (error) *error = why;
    SetLastError(code);
    return false;
  };
  // The folder is made when missing; the drawings name their images by full
  // path, so that a copy of a drawing finds them from any folder.
  if (GetFileAttributes(folder.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(folder.c_str(), nullptr))
    return fail("cannot create the folder", GetLastError());
  char full[MAX_PATH];
  DWORD length = GetFullPathName(folder.c_str(), sizeof full, full, nullptr);
  if (length == 0) return fail("cannot find the folder's full path", GetLastError());
  // When the buffer is too small, GetFullPathName returns the size it needs instead of writing, so
  // a length of MAX_PATH or more means no usable path.
  if (length >= sizeof full) return fail("the folder's full path is too long", ERROR_SUCCESS);
  auto join = [&](const char* name) {
    std::string p = full;
    // The separator follows the path's first character, and none is added when one is already
    // there. "/tmp/x" gives "/tmp/x/SAMPLE.BMP"; "C:\out" gives "C:\out\SAMPLE.BMP".
    if (!p.empty() && !Path_EndsInSeparator(p)) p += p[0] == '/' ? '/' : '\\';
    return p + name;
  };
  // KINDS.DRW pastes an image of its own: a drawing that names a missing
  // file makes every send of it warn and prints without its image.
  const std::string kinds_image = join("SAMPLE.BMP");
  // Paths must fit the 257-byte path field of the paste record with its last byte cleared, so 256
  // characters at most.
  if (kinds_image.size() >= 257) return fail("the image paths are too long", ERROR_SUCCESS);
  // 113 x 57 pixels at 2835 per metre is about 39.9 x 20.1 mm.
  if (!WriteFileBytes(kinds_image, SampleBmp(113, 57, 2835, 10, 0, 160, 80)))
    return fail("cannot write the sample bitmaps", GetLastError());
  DrawDbDrawing kinds;
  DrawDb_BuildKindsSample(&kinds, kinds_image);
  if (!DrawDb_Save(join("KINDS.DRW"), kinds, error)) return false;

  DrawDbDrawing images;
  DrawDb_InitNewDefaults(&images);
  // Frame and paper alike, as the suite makes a drawing of an image.
  DrawDb_SetFrame(&images, 0, 0, 297, 210);
  const double sheet[4] = {0, 0, 297, 210};
  DrawDb_SetPaperRect(&images, sheet);
  const std::string bg = join("BACK.BMP"), p1 = join("PASTE1.BMP"), p2 = join("PASTE2.BMP");
  // The background covers the frame at 1 pixel a millimetre with a 10 mm
  // grid; the pasted images are 72 dpi (2835 pixels a metre), placed in
  // pixels of their own resolution: 40 x 20 mm at (20, 30) mm and
  // 60 x 40 mm at (150, 110) mm on the frame.
  if (!WriteFileBytes(bg, SampleBmp(297, 210, 1000, 10, 235, 235, 235)) ||
      !WriteFileBytes(p1, SampleBmp(113, 57, 2835, 0, 255, 0, 0)) ||
      !WriteFileBytes(p2, SampleBmp(170, 113, 2835, 17, 80, 80, 255)))
    return fail("cannot write the sample bitmaps", GetLastError());
  const uint8_t four[4] = {0, 0, 0, 0};
  // Returns false when the background path does not fit.
  if (!DrawDb_SetBackground(&images, true, bg, 0, 0, four)) return fail("the background path is too long", ERROR_SUCCESS);
  if (p1.size() >= 257 || p2.size() >= 257) return fail("the image paths are too long", ERROR_SUCCESS);
  // 20 mm × 2.835 = 56.7 → 57 and 30 mm × 2.835 = 85.05 → 85. For the second paste, 150 and 110 mm
  // give 425.25 → 425 and 311.85 → 312.
  DrawDb_Append(&images, DrawDb_PasteRecord(57, 85, p1, 255, 0, 0));
  DrawDb_Append(&images, DrawDb_PasteRecord(425, 312, p2, 0, 0, 255));
  DrawDb_SetHeaderI16(&images, drawdb_hdr::kPasteCount, 2);
  if (!DrawDb_Save(join("IMAGES.DRW"), images, error)) return false;

  DrawDbDrawing step;
  DrawDb_InitNewDefaults(&step);
  DrawDb_SetExtendLevel(&step, "STEP");
  // An A4 frame, as the suite's drawings have one: a drawing without a
  // frame cannot be placed on a sheet, so it could not be sent to print.
  DrawDb_SetFrame(&step, 0, 0, 297, 210);
  DrawDb_SetPaperRect(&step, sheet);
  // The 20 angles run from 0.1 up to 2.0 at i = 19.
  for (int i = 0; i < 20; ++i) step.step_angles[i] = 0.1 * (i + 1);
  step.items.head_info[1] = 1;
  const int16_t a = DrawDb_RegisterAttr(&step, kAttrLine, 1, 0, nullptr);
  DrawDb_Append(&step, DrawDbRecordBuilder(2, 1, 1, a).F64(0).F64(0).F64(10).F64(10).Bytes());
  return DrawDb_Save(join("STEP.DRW"), step, error);
}
