/*
 * Builds drawings from images. StartDrawing writes header rectangles, layer 1 and the frame in a
 * freshly opened drawing, and Finish closes it. Either one removes the file when a step fails, so
 * a failed call leaves no drawing behind. The bitmap and metafile entry points size the drawing
 * from the image header, snap it to a paper and then attach the image.
 */
#include "drawlib/images/image_drafts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawlib/db_image_requests.h"
#include "drawlib/images/image_type.h"
#include "drawlib/images/paste_list.h"
#include "drawlib/meta_files.h"
#include "maker/drawimage/drawimage.h"
#include "platform/kernel/files.h"
#include "toolframe/dbcal.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

// Mode passed to DB_OPEN_LONG to create each new drawing.
constexpr int32_t kNewLongDrawing = 8;

// The frame: a closed rectangle of kind 6 in coordinate system 1 with the
// line and face attributes, written as a raw element record.
bool WriteFrame(DBCB* dbcb, int16_t layer, double width, double height) {
  // Both attributes are registered with empty parameters; an id of 0 means registration failed.
  const int32_t no_params[6] = {};
  const int16_t line = DB_PUT_ATT_LINE(dbcb, 1, 0, no_params);
  const int16_t face = DB_PUT_ATT_FACE(dbcb, 1, 0);
  if (line == 0 || face == 0) return false;
  // Record layout: five 16-bit head fields (10 bytes), then five points of two doubles (80 bytes),
  // the last repeating the first to close the rectangle.
  uint8_t record[10 + 80];
  const int16_t head[5] = {6, layer, 1, line, face};
  const double points[10] = {0, 0, width, 0, width, height, 0, height, 0, 0};
  std::memcpy(record, head, sizeof head);
  std::memcpy(record + 10, points, sizeof points);
  return DB_APPEND(dbcb) == 0 && DB_WRITE_DATA(dbcb, record, sizeof record) == 0 && DB_NEXT(dbcb) == 0;
}

// Header rectangles, layer 1 and the frame of a drawing just opened as
// new; false after closing and removing it when a step fails.
bool StartDrawing(DBCB* dbcb, const char* path, double width, double height, int16_t frame_layer) {
  const double rect[4] = {0, 0, width, height};
  int32_t layer_values[18] = {};
  // The layer keeps the size as whole numbers: 210.4 becomes 210.
  layer_values[2] = static_cast<int32_t>(std::lround(width));
  layer_values[3] = static_cast<int32_t>(std::lround(height));
  if (DB_PUT_HEADRECT_A(dbcb, rect) == 0 && DB_PUT_HEADRECT_B(dbcb, rect) == 0 &&
      DB_DEF_LAYER(dbcb, 1, "", layer_values) == 0 && WriteFrame(dbcb, frame_layer, width, height))
    return true;
  DB_CLOSE(dbcb);
  DeleteFile(path);
  return false;
}

bool Finish(DBCB* dbcb, const char* path, bool ok) {
  // DB_CLOSE runs before ok is tested, so the drawing is closed even after an earlier failure.
  ok = DB_CLOSE(dbcb) == 0 && ok;
  if (!ok) DeleteFile(path);
  return ok;
}

// Little-endian read; the top byte is widened to unsigned first so the shift by 24 stays defined.
int32_t I32At(const uint8_t* b) { return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24); }

}  // namespace

void Paper_SnapToAB(double* a, double* b, double tolerance) {
  if (!a || !b) return;
  // Sides are compared shorter to shorter, so 297 x 210 and 210 x 297 both match A4's pair, and
  // the result goes back in the caller's orientation.
  const bool a_smaller = *a <= *b;
  const double small = a_smaller ? *a : *b, large = a_smaller ? *b : *a;
  for (int series : {2, 3})
    for (int number = 0; number <= 6; ++number) {
      double h = 0, w = 0;
      // Sizes the paper table cannot give are skipped.
      if (!VekPrn_IsoPaperSize(series, number, 1, &h, &w)) continue;
      const double short_side = std::fmin(h, w), long_side = std::fmax(h, w);
      if (std::fabs(short_side - small) <= tolerance && std::fabs(long_side - large) <= tolerance) {
        *a = a_smaller ? short_side : long_side;
        *b = a_smaller ? long_side : short_side;
        return;
      }
    }
}

// Null gives 0.
int Paper_IsABSeries(const char* name) { return name && (name[0] == 'A' || name[0] == 'B') ? 1 : 0; }

void Zmn_KindName(int id, char out[9]) {
  if (id == 0) {
    std::snprintf(out, 9, "%s", "不明    ");
    return;
  }
  char name[9] = {};
  // Without a name from the image library the asterisk text is written instead.
  if (VekIMG_ZmnID_GetZmnName(id, 0, name, 0)) std::snprintf(out, 9, "%s", name);
  else std::snprintf(out, 9, "%s", " *******");
}

int VekDb_MakeBlankDraft(double width, double height, const char* path, int frame_on_layer1) {
  if (!path) return 0;
  // Any old file at path is removed first, so the drawing starts empty.
  DeleteFile(path);
  DBCB dbcb{};
  if (DB_OPEN_LONG(&dbcb, path, kNewLongDrawing) != 0) return 0;
  if (!StartDrawing(&dbcb, path, width, height, frame_on_layer1 ? 1 : 0)) return 0;
  return Finish(&dbcb, path, true) ? 1 : 0;
}

int VekDb_WinBmp_MakeDraft(const char* bitmap, const uint8_t header[54], const char* drawing) {
  if (!bitmap || !header || !drawing) return 0;
  // Offsets 18, 22, 38 and 42 are the width, height and two resolutions, past the 14-byte file
  // header; height is made positive because a negative height only marks top-down rows.
  const int64_t pixels_w = I32At(header + 18), pixels_h = std::llabs(I32At(header + 22));
  double width = Img_PixelsToMm(static_cast<double>(pixels_w), I32At(header + 38));
  double height = Img_PixelsToMm(static_cast<double>(pixels_h), I32At(header + 42));
  Paper_SnapToAB(&width, &height, 1.0);
  DBCB dbcb{};
  if (DB_OPEN_LONG(&dbcb, drawing, kNewLongDrawing) != 0) {
    std::printf("VekDb_WinBmp_HeadDirectRead DB_OPEN_LONG Error[%s]\n", drawing);
    return 0;
  }
  // StartDrawing has already closed and removed the drawing on failure.
  if (!StartDrawing(&dbcb, drawing, width, height, 0)) return 0;
  const bool ok = DB_Put_IMAGE_File_Inf(&dbcb, bitmap, 0, 0, 0, 0, 0, 0) == 0;
  return Finish(&dbcb, drawing, ok) ? 1 : 0;
}

int VekDb_WinBmp_ToDraft(const char* bitmap, const char* drawing) {
  uint8_t header[54];
  if (!VekDb_WinBmp_HeadDirectRead(bitmap, header)) return 0;
  BITMAPINFOHEADER info;
  // The info header starts after the 14-byte file header; it is copied out and back in place.
  std::memcpy(&info, header + 14, sizeof info);
  Bmp_DefaultResolution(&info);
  std::memcpy(header + 14, &info, sizeof info);
  return VekDb_WinBmp_MakeDraft(bitmap, header, drawing);
}

int VekDb_EnhMeta_ToDraft(const char* metafile, const char* drawing) {
  if (!metafile || !drawing) return 0;
  // The frame is in 0.01 mm.
  ENHMETAHEADER header{};
  if (Meta_GetHeader(metafile, &header) != 0) return 0;
  double width = (header.rclFrame.right - header.rclFrame.left) * 0.01;
  double height = (header.rclFrame.bottom - header.rclFrame.top) * 0.01;
  // Written negated so a NaN size also fails.
  if (!(width > 0) || !(height > 0)) return 0;
  Paper_SnapToAB(&width, &height, 1.0);
  if (!VekDb_MakeBlankDraft(width, height, drawing, 0)) return 0;
  VekPasteList* list = VekDb_PasteList_Open(drawing);
  // The entry just added is read back at index n, the total after adding, then filled in.
  bool ok = list && VekDb_PasteList_Add(list);
  const int n = VekImg_PasteTotal(list);
  PasteRecord record{};
  // A path that would not fit is refused rather than cut short.
  ok = ok && VekDb_PasteList_Get(list, &record, n) && std::strlen(metafile) < sizeof record.path;
  if (ok) {
    std::snprintf(record.path, sizeof record.path, "%s", metafile);
    record.x = 0, record.y = 0;
    record.x_factor = width;
    record.y_factor = height;
    // The paste's factors carry the size in mm.
    ok = VekDb_PasteList_Set(list, &record, n) && VekDb_PasteList_Save(list);
  }
  VekDb_PasteList_Free(list);
  // On any failure the blank drawing made above is removed too.
  if (!ok) DeleteFile(drawing);
  return ok ? 1 : 0;
}
