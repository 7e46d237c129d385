// The page job's initialise section, the background image of a drawing and
// the page-number stamp.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/devdef/device_def.h"
#include "drawlib/images/image_type.h"
#include "drawlib/images/paste_list.h"
#include "driver/plot/drv_images.h"
#include "driver/plot/drv_job.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/drv_rip_page.h"
#include "driver/plot/drv_trace.h"
#include "maker/devinfo/devinfo.h"
#include "maker/settings/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "base/dbgprt/dbgprt.h"
#include "platform/user/msgbox.h"
#include "spooler/drawing_head.h"
#include "spooler/machine/machine.h"
#include "toolframe/geometry/fit_area.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

// Magnitudes at or below this count as zero.
constexpr double kNearZero = 0.00001;

// A null text writes an empty string. Longer text is cut to size.
void CopyText(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

long RoundLong(double v) { return long(Math_RoundHalfAway(v)); }

// Image resolution in dots per inch from the definition's dot pitch.
long ImageMaxRes(const VekPrintCondition* sheet) {
  // dpi is 1000/pitch·0.0254, so a pitch of 0.0423 mm gives about 600, and a divisor of 2 gives
  // 300. An unreadable definition or a zero pitch gives 0. Divisors outside 1..10 are ignored.
  VekDeviceDef def;
  if (!device_machine_read(int(sheet->machine_id), &def)) return 0;
  const double pitch = VekDevDef_DotPitchMm(&def);
  if (std::fabs(pitch) <= kNearZero) return 0;
  double dpi = 1000.0 / pitch * 0.0254;
  const int divisor = sheet->resolution_divisor;
  if (divisor >= 1 && divisor <= 10) dpi /= divisor;
  return RoundLong(dpi);
}

// PaperSize yields height before width. x takes the width and y the height, truncated.
void PaperOfSheet(const VekPrintCondition* sheet, long* x, long* y) {
  double height = 0, width = 0;
  VekPrn_PaperSize(&sheet->paper, &height, &width);
  *x = long(width);
  *y = long(height);
}

}  // namespace

// Bit 0 marks a book page, bit 1 the first page and bit 2 the last. For example, page 5 of 5 gives
// 5, and page 1 of 1 gives 7. A count of 0, an index of 0 or an index past the count gives 0.
long VekPrn_GetBookFlags(const VekPrintCondition* sheet) {
  const int count = sheet->book_page_count, index = sheet->book_page_index;
  if (count == 0 || index == 0 || count < index) return 0;
  return 1 | (index == 1 ? 2 : 0) | (index == count ? 4 : 0);
}

// Measures text in a fixed 350-high font in a memory DC, and returns 0 when there is no DC or the
// extent is empty. The old object is selected back before the font is deleted, and both the font
// and the DC are freed on the success path.
int VekDrv_TextExtent(const char* text, double* width, double* height) {
  HDC dc = CreateCompatibleDC(0);
  if (!dc) return 0;
  HFONT font = CreateFontA(-350, 175, 0, 0, 400, 0, 0, 0, 128 /*SHIFTJIS_CHARSET*/, 0, 0, 0, 0, "ＭＳ 明朝");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  *width = size.cx;
  *height = size.cy;
  return size.cx > 0 && size.cy > 0 ? 1 : 0;
}

void VekPmp_InitRecordOfSheet(const VekPrintCondition* s, const char* property_file, VekPmpInitRecord* out) {
  const long mid = s->machine_id;
  VekPmpInitRecord rec;
  rec.vek_id = mid;
  rec.copies = 1;
  PaperOfSheet(s, &rec.paper_x, &rec.paper_y);
  rec.free_size = s->paper.paper_kind == 1 ? 1 : 0;
  // Only machines 8030 and 8031 take the sheet's double-sided setting. A binding side is set only
  // when doubleface is 1.
  rec.doubleface = (mid == 8030 || mid == 8031) ? s->double_sided : 0;
  rec.bind_pos = rec.doubleface == 1 ? s->binding_side : 0;
  rec.bind_size = 0;
  rec.image_max_res = ImageMaxRes(s);
  CopyText(rec.property_file, sizeof rec.property_file, property_file ? property_file : "");
  const bool image_print = VekDev_IsImagePrintMid(mid);
  if (image_print) {
    rec.vector_merge = s->rip_vector_merge == 1 ? 2 : 1;
    // End caps 2 and 3 become 3 and the rest 1. Joins 3 and 4 become 2 and 3, and the rest 1.
    rec.vector_line_endcap = (s->line_end_cap == 2 || s->line_end_cap == 3) ? 3 : 1;
    rec.vector_line_join = s->line_join == 3 ? 2 : s->line_join == 4 ? 3 : 1;
    rec.cutter = s->cutter;
  }
  std::snprintf(rec.plotter_code, sizeof rec.plotter_code, "%ld", mid);
  // Image-print machines use the sheet's material number, or 2 when it is 0. Others use 0. The
  // code reads mid-paper-material, so mid 1234 with paper 3 gives 1234-3-2.
  const long material = image_print ? (s->material_number ? s->material_number : 2) : 0;
  std::snprintf(rec.material_code, sizeof rec.material_code, "%ld-%ld-%ld", mid, long(s->paper.paper_code), material);
  // On RIP machines, VekDrv_RipMaterialCheck may rewrite the material code.
  if (image_print && VekDrv_IsRipMid(mid))
    VekDrv_RipMaterialCheck(mid, s->paper.paper_code, material, rec.material_code, sizeof rec.material_code);
  rec.dither_pat = s->dither_pattern == 2 ? 1 : 0;
  rec.dither_mode = s->dither_mode == 2 ? 1 : s->dither_mode == 3 ? 2 : 0;
  rec.mirror = s->mirror == 2 ? 1 : 0;
  VekDrv_RipPort(mid, rec.port, sizeof rec.port);
  rec.book = VekPrn_GetBookFlags(s);
  // Colour mode 1 forces colour and 2 forces monochrome. Any other mode follows the device's
  // colour use.
  if (s->colour_mode == 1)
    rec.monochrome = 0;
  else if (s->colour_mode == 2)
    rec.monochrome = 1;
  else
    rec.monochrome = DevInf_QueryDeviceUseColor(int(mid)) ? 0 : 1;
  // Sheet sub kinds 6 and 7 get fixed titles. The rest take the sheet's name text.
  if (s->sheet_sub_kind == 6)
    CopyText(rec.title, sizeof rec.title, "ﾏﾙﾁ合成");
  else if (s->sheet_sub_kind == 7)
    CopyText(rec.title, sizeof rec.title, "ﾏﾙﾁ一括");
  else
    VekPrn_GetText(s, kVekPrnTextName, rec.title, sizeof rec.title);
  *out = rec;
}

// Writes section 100 with the header and the initialize word, closed by 199. A nonzero extra
// length adds a draft section 400..499 holding one dot. Returns 1 unless the script reports a
// failure.
int VekPmp_WriteInitialize(VekDrvJob* job, size_t sheet_index, int first) {
  const VekPrintCondition* s = &job->sheet;
  const long mid = s->machine_id;
  VekPmpInitRecord rec;
  VekPmp_InitRecordOfSheet(s, job->param.header.ppt_file, &rec);
  if (VekDrv_IsRipMid(mid) && sheet_index < job->param.sheets.size()) {
    // The RIP engine's page is the placed frame plus 20 mm: the largest
    // frame of all sheets when one page job holds them all, else this
    // sheet's own.
    const bool all = first && s->sheet_sub_kind != 5;
    const VekDrvSheetEntry* entries = all ? job->param.sheets.data() : &job->param.sheets[sheet_index];
    // When no frame can be read, PAPER_X and PAPER_Y keep the paper size from the sheet, and a
    // trace records it.
    if (!VekDrv_RipPageSize(entries, all ? job->param.sheets.size() : 1, all ? s->extra_length : 0.0, &rec.paper_x,
                            &rec.paper_y))
      VekDrv_Trace("VekPmp_WriteInitialize Mid=%ld: no frame on the paper could be read; PAPER_X/Y from the paper\n",
                   mid);
  }

  VekPmpScript* script = job->script;
  VekPmp_WriteSection(script, 100);
  VekPmp_WriteHeader(script, rec);
  VekPmp_WriteWord(script, PmpWord::kGoInitialize);
  VekPmp_WriteSection(script, 199);
  DbgPrt_Printf("描画領域　幅     [%ld]mm\n", rec.paper_x);
  DbgPrt_Printf("描画領域　高     [%ld]mm\n", rec.paper_y);
  DbgPrt_Printf("プロッタコード   [%s]\n", rec.plotter_code);
  DbgPrt_Printf("マテリアルコード [%s]\n", rec.material_code);
  DbgPrt_Printf("出力先ポート     [%s]\n", rec.port);
  // The extra section draws a black dot of width 10 at x = paper_x·100 − 100 and y = 0, which is 1
  // mm short of the paper's right edge.
  if (std::fabs(s->extra_length) > kNearZero) {
    VekPmp_WriteSection(script, 400);
    VekPmp_WriteCmsKeys(script);
    VekPmp_WriteWord(script, PmpWord::kGoDraft);
    VekPmp_Pen(script, 0, 0, 0, 10);
    VekPmp_Dot(script, rec.paper_x * 100 - 100, 0);
    VekPmp_WriteWord(script, PmpWord::kFinishDraft);
    VekPmp_WriteSection(script, 499);
  }
  return VekPmp_Failure(script) == 0;
}

// Returns 0 when the drawing's header or the background image cannot be read; only the header
// failure shows a message box. Returns 1 when header byte 1620 says no background is pasted, or
// once the keys are written. The header holds the pixel position at 1878 and 1882, the two-colour
// flag at 1886 and the colour at 1887..1889.
int VekPmp_WriteBackgroundImage(VekDrvJob* job, const char* drawing) {
  uint8_t head[2048] = {};
  if (!VekDb_Head_DirectRead(drawing, head)) {
    VekDrv_Trace("図面を開けませんFileName[%s]\n", drawing);
    char text[400];
    std::snprintf(text, sizeof text, "図面を開けません\nFileName[%s]", drawing);
    MessageBoxA(0, text, job->variant->program, MB_OK | MB_ICONSTOP);
    return 0;
  }
  if (head[1620] == 0) {
    DbgPrt_Printf("この図面に背景イメージは貼り込まれていません\n");
    return 1;
  }
  PasteRecord background{};
  VekPasteList* list = VekDb_PasteList_Open(drawing);
  const int found = list && VekDb_PasteList_GetBackground(list, &background);
  if (list) VekDb_PasteList_Free(list);
  BITMAPINFOHEADER info{};
  // Any image the image library reads is measured by it: TIFF and JPEG
  // headers are no BMP headers.
  if (!found || !Img_GetInfoHeader(background.path, &info)) {
    VekDrv_Trace("ｲﾒｰｼﾞを開けませんFileName[%s]\n", found ? background.path : drawing);
    return 0;
  }
  const VekPrintCondition* s = &job->sheet;
  int32_t px, py;
  std::memcpy(&px, head + 1878, 4);
  std::memcpy(&py, head + 1882, 4);
  VekPmpImageRecord keys;
  CopyText(keys.filename, sizeof keys.filename, background.path);
  keys.rgb_red = head[1887];
  keys.rgb_green = head[1888];
  keys.rgb_blue = head[1889];
  double x = Img_PixelsToMm(px, info.biXPelsPerMeter), y = Img_PixelsToMm(py, info.biYPelsPerMeter);
  Mtx_ApplyPoint(&job->transform, &x, &y);
  keys.offset_sx = RoundLong(x * 100);
  keys.offset_sy = RoundLong(y * 100);
  // The height is taken as an absolute value, since a bottom-up bitmap stores a negative biHeight.
  const double w = info.biWidth, h = std::abs(info.biHeight);
  // The same sizing as pasted bitmaps: pixels over pixels per metre, times the scale, times
  // 100000, or a fixed per-pixel factor without a resolution.
  keys.offset_ex = keys.offset_sx + long(info.biXPelsPerMeter ? w / info.biXPelsPerMeter * s->x_scale * 100000
                                                              : 8.4688346883468828 * w * s->x_scale);
  keys.offset_ey = keys.offset_sy + long(info.biYPelsPerMeter ? h / info.biYPelsPerMeter * s->y_scale * 100000
                                                              : 8.4688346883468828 * h * s->y_scale);
  // Clip kinds other than 0 and 2 set only the ends, to the whole image. Kinds 0 and 2 cut the
  // image to the sheet's extent. For example, px −50, w 1000 and an extent of 800 pixels give a
  // clip from 50 to 850.
  if (s->image_clip_kind != 0 && s->image_clip_kind != 2) {
    keys.clip_ex = long(w);
    keys.clip_ey = long(h);
  } else {
    keys.clip_sx = px < 0 ? -px : 0;
    keys.clip_sy = py < 0 ? -py : 0;
    // Extent in mm becomes pixels, so 200 mm at 3937 per metre gives 787.
    const long ext_x = RoundLong(s->extent_x * info.biXPelsPerMeter / 1000.0);
    const long ext_y = RoundLong(s->extent_y * info.biYPelsPerMeter / 1000.0);
    keys.clip_ex = px + long(w) > ext_x ? ext_x - px : long(w);
    keys.clip_ey = py + long(h) > ext_y ? ext_y - py : long(h);
  }
  keys.kakudo_id = VekDrv_KakudoId(s->angle);
  keys.clr_2_flg = head[1886];
  if (info.biBitCount != 1) VekDrv_CmsName(keys.cms_filename);
  // The same mapping as the pasted images: 2..4 become 1..3, and other values become 0.
  keys.sharpness_type = s->image_sharpness >= 2 && s->image_sharpness <= 4 ? s->image_sharpness - 1 : 0;
  keys.sharpness_rate = 100;
  VekDrv_SeeThrough(job, info.biBitCount, &keys);
  VekPmp_WriteImageKeys(job->script, keys);
  return 1;
}

void VekPmp_WritePageNumberOf(VekPmpScript* script, const VekDrvVariant& variant, const VekPrintCondition* s,
                              const char* property_file, long number) {
  // Only book pages with numbering on and a column of 1..3 get a number. n is number plus the
  // start, minus 1, so number 3 with start 5 gives 7. A value below 1 is skipped.
  if (!(VekPrn_GetBookFlags(s) & 1) || !s->page_numbering || s->page_number_column < 1 || s->page_number_column > 3) return;
  const long n = number + s->page_number_start - 1;
  if (n < 1) return;
  char text[64];
  std::snprintf(text, sizeof text, "%s %ld %s", "-", n, "-");
  double tw = 0, th = 0;
  if (!VekDrv_TextExtent(text, &tw, &th)) return;
  double height = 0, width = 0;
  VekPrn_PaperSize(&s->paper, &height, &width);
  double m[4];
  // Orientation 2 is used when the paper is at least as wide as it is high. The box is the paper
  // less the printable-area margins and 2 mm more, in hundredths.
  VekDrv_PrintableArea(variant, s->machine_id, property_file, width >= height ? 2 : 1, m);
  const double box_w = (width - m[0] - m[2] - 2) * 100, box_h = (height - m[1] - m[3] - 2) * 100;
  if (box_w <= 0 || box_h <= 0) return;
  const int column = s->page_number_column;
  // Row 1 places the number in places 7..9, and any other row in 1..3, by column.
  const int place = (s->page_number_row == 1 ? 6 : 0) + column;
  double x = 0, y = 0, w = 0, h = 0;
  Math_FitRectInBox(100, 100, box_w, box_h, tw, th, place, 0, 0, &x, &y, &w, &h);
  VekPmp_Face(script, "ＭＳ 明朝");
  VekPmp_FontNumber(script, 1, 2);
  VekPmp_CharSize(script, 350, 350);
  VekPmp_Pen(script, 0, 0, 0, 0);
  VekPmp_Stamp(script, RoundLong(x), RoundLong(y), RoundLong(x + w), RoundLong(y + h), text);
}

void VekPmp_WritePageNumber(VekDrvJob* job) {
  // The job's sheet counter serves as the page number.
  VekPmp_WritePageNumberOf(job->script, *job->variant, &job->sheet, job->param.header.ppt_file, job->sheet_counter);
}
