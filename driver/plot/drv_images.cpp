/*
 * Turns pasted image records into groups of image keys in the page script. A record is copied
 * first. On machines whose output program does not place metafiles, a metafile is rendered into a
 * temporary bitmap and the copy is rewritten to place that bitmap. The copy then takes the bitmap
 * path when the image library can measure the file, and the direct path otherwise. Both paths map
 * drawing positions through the job's transform, and the margins when no_margin is 1, into 1/100
 * mm page units, then add angle, colour-management, sharpness and see-through keys. The temporary
 * bitmaps are listed on the job and removed by DraftRast_DeleteMfbFiles.
 */
#include "driver/plot/drv_images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawlib/images/image_type.h"
#include "drawlib/meta_files.h"
#include "drawlib/temp_files.h"
#include "driver/common/meta_band.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/drv_trace.h"
#include "platform/kernel/files.h"
#include "maker/devinfo/devinfo.h"
#include "tools/machines/machine_ids.h"
#include "maker/settings/settings.h"
#include "spooler/bmp_resolution.h"
#include "spooler/drawing_head.h"
#include "toolframe/dos_files.h"
#include "toolframe/geometry/plane.h"

namespace {

// A pasted record must be at least this long, because the fields read below, including the path at
// offset 70, lie within it.
constexpr int kPasteRecord = 327;
constexpr double kTwoPi = 6.283185307179586;

// I32 and F64 read record fields at any alignment, in host byte order.
int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
double F64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}


// Sheet sharpness 2, 3 and 4 become 1, 2 and 3; any other value becomes 0.
long SharpnessType(const VekPrintCondition* sheet) {
  switch (sheet->image_sharpness) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

}  // namespace

long VekDrv_SeeThroughRange(const VekDrvJob* job) {
  if (!VekDrv_IsRipOutput(job) && !job->paint_seen) return 0;
  const VekPrintCondition* sheet = &job->sheet;
  if (DevInf_VekMachine_IdCheck_PrintDriverUse(int(sheet->machine_id))) return 20;
  // For example, 0x0C80 has bit 7 set and gives 12, while 0x0C00 falls back to 15.
  return (sheet->see_through_range & 0x80) ? (sheet->see_through_range >> 8) : 15;
}

void VekDrv_SeeThrough(const VekDrvJob* job, int bit_count, VekPmpImageRecord* keys) {
  const long range = VekDrv_SeeThroughRange(job);
  // Through the RIP, SEETHROUGH follows whether the range is nonzero. Otherwise it is always 1.
  keys->seethrough = VekDrv_IsRipOutput(job) ? (range != 0) : 1;
  keys->seethrough_range = bit_count == 1 ? 0 : range;
}

int VekDrv_DrawingPasteCount(const char* drawing) {
  uint8_t head[2048] = {};
  if (!VekDb_Head_DirectRead(drawing, head)) return 0;
  int16_t count;
  std::memcpy(&count, head + kHeadPasteCount, 2);
  return count;
}

void VekDrv_CmsName(char out[260]) {
  // Opening the ini may fail, and then no key is read. An empty result falls back to DUMMY. The
  // close runs only after a successful open.
  const int open = VekIni_ReadOS2Ini_Open();
  out[0] = '\0';
  if (open) VekIni_ReadOS2Ini("CMS", "SCAN1", "DUMMY", out, 260);
  if (!out[0]) std::snprintf(out, 260, "%s", "DUMMY");
  if (open) VekIni_ReadOS2Ini_Close();
}

// The angle is in radians, because a quarter is 2π/4. For example, 1.5708 lies within 0.00001 of
// π/2 and gives 2. Negative angles and 2π give 0.
int VekDrv_KakudoId(double angle) {
  // The suite's tolerance: a quarter turn one ulp off is still a quarter.
  const double quarter = kTwoPi / 4;
  for (int i = 0; i < 4; ++i)
    if (std::fabs(angle - quarter * i) <= 0.00001) return i + 1;
  return 0;
}

namespace {

// A page point of a drawing point (mm), as the emitter places it.
void ToPage(const VekDrvJob* job, double x, double y, long* px, long* py) {
  // The point goes through the transform, less the margins when no_margin is 1, then is rounded to
  // hundredths, so 12.345 becomes 1235.
  Mtx_ApplyPoint(&job->transform, &x, &y);
  if (job->sheet.no_margin == 1) {
    x -= job->margins[0];
    y -= job->margins[1];
  }
  *px = long(Math_RoundHalfAway(x * 100));
  *py = long(Math_RoundHalfAway(y * 100));
}

}  // namespace

// Fields read from the record: origin at 8 and 12, a whole-image flag at 16, the clip at 18..33,
// the two-colour flag at 42, the colour at 43..45, pixel scales at 46 (y) and 54 (x), and the
// image angle at 62.
void DraftRast_BitmapImage(VekDrvJob* job, const uint8_t* record, const char* path, const BITMAPINFOHEADER& info) {
  const VekPrintCondition* sheet = &job->sheet;
  VekPmpImageRecord keys;
  std::snprintf(keys.filename, sizeof keys.filename, "%s", path);
  const long w = info.biWidth, h = std::labs(long(info.biHeight));
  int16_t whole;
  std::memcpy(&whole, record + 16, 2);
  long clip[4] = {0, 0, w - 1, h - 1};
  if (!whole)
    for (int i = 0; i < 4; ++i) clip[i] = I32(record + 18 + 4 * i);
  // The clip start is raised to at least 0, and its end is cut to the image's width and height.
  clip[0] = std::max(clip[0], 0L);
  clip[1] = std::max(clip[1], 0L);
  clip[2] = std::min(clip[2], w);
  clip[3] = std::min(clip[3], h);
  const double fx = F64(record + 54), fy = F64(record + 46);
  // The page origin is the record origin plus the clipped-off start in scaled pixels, so start 10,
  // scale 2 and origin 100 give 120, truncated.
  const double sx = std::trunc(clip[0] * fx + I32(record + 8)), sy = std::trunc(clip[1] * fy + I32(record + 12));
  ToPage(job, Img_PixelsToMm(sx, info.biXPelsPerMeter), Img_PixelsToMm(sy, info.biYPelsPerMeter), &keys.offset_sx,
         &keys.offset_sy);
  const double per_pixel = 8.466666666666666785;
  // Width is pixels over pixels per metre, times the sheet scale, times 100000 hundredths per
  // metre. For example, 1000 pixels at 3937 per metre with scales 1 give 25400, which is 254 mm.
  // Without a resolution, each scaled pixel counts per_pixel hundredths.
  keys.offset_ex = keys.offset_sx + long(info.biXPelsPerMeter
                                             ? (clip[2] - clip[0]) * fx / info.biXPelsPerMeter * sheet->x_scale * 100000
                                             : (clip[2] - clip[0]) * fx * per_pixel * sheet->x_scale);
  keys.offset_ey = keys.offset_sy + long(info.biYPelsPerMeter
                                             ? (clip[3] - clip[1]) * fy / info.biYPelsPerMeter * sheet->y_scale * 100000
                                             : (clip[3] - clip[1]) * fy * per_pixel * sheet->y_scale);
  keys.clip_sx = clip[0];
  keys.clip_sy = clip[1];
  keys.clip_ex = clip[2];
  keys.clip_ey = clip[3];
  int id = VekDrv_KakudoId(sheet->angle);
  const int own = VekDrv_KakudoId(F64(record + 62));
  // Adds the image's own quarter turns to the sheet's. Sheet id 2 with own id 3 gives (2+3−2)%4+1
  // = 4. An own id of 0 or 1 leaves the sheet's id, and a sheet off the quarters stays 0.
  if (id && own > 1) id = (id + own - 2) % 4 + 1;
  keys.kakudo_id = id;
  keys.rgb_red = record[43];
  keys.rgb_green = record[44];
  keys.rgb_blue = record[45];
  keys.clr_2_flg = record[42];
  // Only images of more than one bit get a CMS file name.
  if (info.biBitCount != 1) VekDrv_CmsName(keys.cms_filename);
  keys.sharpness_type = SharpnessType(sheet);
  VekDrv_SeeThrough(job, info.biBitCount, &keys);
  VekPmp_WriteImageKeys(job->script, keys);
}

int VekDrv_PlacesMetafiles(long mid) {
  if (VekDrv_IsRipMid(mid) || DevInf_VekMachine_IdCheck_PrintDriverUse(int(mid))) return 1;
  int output_class = 0;
  VekDev_OutputClass(int(mid), &output_class);
  switch (output_class) {
    case 2: case 4: case 6: case 8: return 1;
    // Output class 3 places metafiles only for machine 8118.
    case 3: return mid == 8118;
    default: return 0;
  }
}

namespace {

void PutI32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
void PutF64(uint8_t* p, double v) { std::memcpy(p, &v, 8); }

}  // namespace

int DraftRast_MetafileToBitmap(VekDrvJob* job, uint8_t* record, char path[260]) {
  if (Meta_Check(path) != 0) return 1;
  const VekPrintCondition* sheet = &job->sheet;
  const double ppm = VekDrv_DeviceResolution(sheet);
  // rx and ry are device pixels per metre times the sheet scale. Record fields 54 and 46 act here
  // as the metafile's size in mm, so 100 mm at 11811 per metre gives 1181 pixels.
  const double rx = std::trunc(ppm * sheet->x_scale), ry = std::trunc(ppm * sheet->y_scale);
  const double width = std::fabs(Math_RoundHalfAway(rx * F64(record + 54) * 0.001));
  const double height = std::fabs(Math_RoundHalfAway(ry * F64(record + 46) * 0.001));
  // A machine without a resolution (or an image of no size) gives no
  // bitmap to render into: the image is dropped, never sized by garbage.
  if (rx < 1 || ry < 1 || width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    VekDrv_Trace("DraftRast_MetafileToBitmap: no bitmap size (%.0f x %.0f pixels at %.0f per metre) FileName[%s]\n",
                 width, height, ppm, path);
    return 0;
  }
  char bmp[MAX_PATH] = {};
  if (!TmpFile_Create(int(sheet->machine_id), "MFB", bmp)) {
    VekDrv_Trace("DraftRast_MetafileToBitmap: no temporary file for [%s]\n", path);
    return 0;
  }
  // Known to the job before it is filled, so even a half-made bitmap goes
  // at the job's end; the machine's other temporary bitmaps are not ours.
  job->temp_files.push_back(bmp);
  const SIZE target{static_cast<LONG>(width), static_cast<LONG>(height)};  // both checked to fit above
  const COLORREF white = RGB(255, 255, 255);
  // Renders the metafile at exactly the target size, on white.
  const int rendered = MetaBand_Render(path, bmp, &target, nullptr, nullptr, 1, &white);
  if (rendered != 0) {
    VekDrv_Trace("DraftRast_MetafileToBitmap: MetaBand_Render=%d FileName[%s]\n", rendered, path);
    // A failed render removes both the file and its list entry, so DeleteMfbFiles never looks for
    // it.
    DeleteFile(bmp);
    job->temp_files.pop_back();
    return 0;
  }
  // The bitmap carries rx and ry, so the image library measures it at the resolution it was
  // rendered at.
  VekBmp_SetResolution(bmp, int32_t(rx), int32_t(ry));
  // The origin goes from 1/100 mm to pixels, so 5000 at rx 11811 gives 5000·11811·0.00001 =
  // 590.55, which rounds to 591.
  PutI32(record + 8, int32_t(Math_RoundHalfAway(I32(record + 8) * rx * 0.00001)));
  PutI32(record + 12, int32_t(Math_RoundHalfAway(I32(record + 12) * ry * 0.00001)));
  // Whole image, no two-colour colour, scales 1 and angle 0: BitmapImage then places the bitmap
  // pixel for pixel from the converted origin.
  int16_t whole = -1;
  std::memcpy(record + 16, &whole, 2);
  std::memset(record + 42, 0, 4);  // two-colour flag and colour
  PutF64(record + 46, 1.0);
  PutF64(record + 54, 1.0);
  PutF64(record + 62, 0.0);
  // From here on, path names the bitmap instead of the metafile.
  std::snprintf(path, 260, "%s", bmp);
  return 1;
}

void DraftRast_PastedImage(VekDrvJob* job, const uint8_t* source, int length) {
  // A null record, or one shorter than kPasteRecord, is ignored.
  if (!source || length < kPasteRecord) return;
  const VekPrintCondition* sheet = &job->sheet;
  VekPmpImageRecord keys;
  // A copy: a metafile turned into a bitmap gets the bitmap's placement.
  uint8_t record[kPasteRecord];
  std::memcpy(record, source, kPasteRecord);
  // The path field is cut at its zero (or its end) within the record.
  const char* path = reinterpret_cast<const char*>(source + 70);
  // strnlen cannot read past the given length, and the copy is cut to fit keys.filename.
  size_t path_length = strnlen(path, size_t(length - 70));
  if (path_length >= sizeof keys.filename) path_length = sizeof keys.filename - 1;
  std::memcpy(keys.filename, path, path_length);
  // Machines that place metafiles skip the conversion. On other machines a failed conversion drops
  // the image.
  if (!VekDrv_PlacesMetafiles(sheet->machine_id) && !DraftRast_MetafileToBitmap(job, record, keys.filename))
    return;
  // Bitmaps the image library can measure (BMP, TIFF, JPEG) are placed by
  // their size; metafiles and the rest by the record's placement.
  BITMAPINFOHEADER info{};
  if (Meta_Check(keys.filename) != 0 && Img_CheckUsable(keys.filename, 1) == 0) {
    // A measurable file whose header cannot be read is traced and dropped, never placed directly.
    if (!Img_GetInfoHeader(keys.filename, &info)) {
      VekDrv_Trace("ｲﾒｰｼﾞを開けませんFileName[%s]\n", keys.filename);
      return;
    }
    DraftRast_BitmapImage(job, record, keys.filename, info);
    return;
  }
  DraftRast_DirectImage(job, record, keys.filename);
}

// Size is the sheet scale times the record's size field in mm, times 100, so 120 mm at scale 1
// gives 12000. Every direct image gets SEETHROUGH 1 with no range, and a CMS name.
void DraftRast_DirectImage(VekDrvJob* job, const uint8_t* record, const char* path) {
  const VekPrintCondition* sheet = &job->sheet;
  VekPmpImageRecord keys;
  std::snprintf(keys.filename, sizeof keys.filename, "%s", path);
  // The position is in 1/100 mm of the drawing: through the placement into
  // page units.
  double x = I32(record + 8) * 0.01, y = I32(record + 12) * 0.01;
  Mtx_ApplyPoint(&job->transform, &x, &y);
  if (sheet->no_margin == 1) {
    x -= job->margins[0];
    y -= job->margins[1];
  }
  keys.offset_sx = long(Math_RoundHalfAway(x * 100));
  keys.offset_sy = long(Math_RoundHalfAway(y * 100));
  keys.offset_ex = keys.offset_sx + long(Math_RoundHalfAway(sheet->x_scale * F64(record + 54) * 100));
  keys.offset_ey = keys.offset_sy + long(Math_RoundHalfAway(sheet->y_scale * F64(record + 46) * 100));
  keys.kakudo_id = VekDrv_KakudoId(sheet->angle);
  VekDrv_CmsName(keys.cms_filename);
  keys.sharpness_type = SharpnessType(sheet);
  keys.seethrough = 1;
  VekPmp_WriteImageKeys(job->script, keys);
}

void DraftRast_DeleteMfbFiles(VekDrvJob* job) {
  // Only the bitmaps this job made: other jobs' and programs' temporary
  // files in the machine's folder are not ours to delete.
  for (const std::string& path : job->temp_files)
    if (VekDos_FileExistQuiet(path.c_str())) VekDos_RemoveFile(path.c_str());
  // The list is cleared, so a later call has nothing to remove again.
  job->temp_files.clear();
}
