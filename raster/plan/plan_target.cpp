// The target bitmap of a planned pass: checked against the disk and the
// placement's rotation, then copied from the one image or made white.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawlib/bmp_files.h"
#include "driver/common/bmp_file_ops.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/user/msgbox.h"
#include "raster/job/plan_values.h"
#include "raster/plan/colour_mode.h"
#include "raster/plan/passes.h"
#include "raster/plan/plan.h"
#include "raster/plan/plan_trace.h"
#include "raster/rastimg/rast_image.h"
#include "spooler/bmp_resolution.h"

namespace {

constexpr const char* kErrorTitle = "ﾗｽﾀ出力ｴﾗｰ";

// The box is system-modal with a stop icon.
void ErrorBox(const char* text) { MessageBoxA(0, text, kErrorTitle, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL); }

long FreeMegabytes(const std::string& target) {
  const size_t start = Path_NameStart(target);
  // When Path_NameStart gives 0, the whole path is passed to the free-space query.
  const std::string folder = start == 0 ? target : target.substr(0, start);
  ULARGE_INTEGER free{}, total{}, total_free{};
  // A failed query reports 0 free megabytes, so the disk check fails.
  if (!GetDiskFreeSpaceEx(folder.c_str(), &free, &total, &total_free)) return 0;
  // The result is capped so a large disk still fits in a long.
  return static_cast<long>(std::min<ULONGLONG>(free.QuadPart / 1048576, 0x7FFFFFFF));
}

// A picture below 24 bits whose palette has no white cannot stand for a
// target that vectors are knocked out of.
bool PaletteHasWhite(const char* path) {
  RGBQUAD palette[256];
  const int bytes = BmpFile_GetPalette(path, nullptr);
  // A palette of more than 256 entries, or one that cannot be read, counts as having no white.
  if (bytes <= 0 || bytes > static_cast<int>(sizeof palette) || BmpFile_GetPalette(path, palette) < 0) return false;
  for (int i = 0; i < bytes / 4; ++i)
    if (palette[i].rgbRed == 255 && palette[i].rgbGreen == 255 && palette[i].rgbBlue == 255) return true;
  return false;
}

// Copies the one image as the target, then gives the copy the same treatment a made target gets:
// the target resolution, the one-bit ink, palette room, gamma and the slot's adjustments.
bool CopySingleImage(RasterJob* job, RastPlanTrace* trace) {
  const char* target = job->targetPath.c_str();
  // Background index 0 becomes entry 1 and pasted index n + 1 becomes entry n + 2, the same
  // entries RastPlan_BitCount uses.
  const int entry = job->singleIndex + 1;
  BITMAPINFOHEADER h{};
  if (Bmp_ReadInfoHeader(job->singlePath.c_str(), &h) != 0 || !CopyFile(job->singlePath.c_str(), target, FALSE))
    return false;
  RastPlan_Note(trace, "イメージ・オンリー・ワン\n");
  const int32_t q = static_cast<int32_t>(job->resolution);
  if (VekBmp_SetResolution(target, q, q) != 0) return false;
  // singleInk is held blue, green, red, so it is passed in reverse order.
  if (h.biBitCount == 1 &&
      RastImg_InkColor(target, job->singleInk[2], job->singleInk[1], job->singleInk[0]) != 0)
    return false;
  // The vectors' pens add their colours to the target's palette later: the
  // copy gets the room a made target has.
  if (h.biBitCount <= 8 && (RastJob_Byte(*job, 1522) & 1) && RastImg_MakePaletteRoom(target) != 0) return false;
  const double gamma = RastPlan_Gamma(*job, entry);
  // One-bit images skip the gamma step.
  if (h.biBitCount > 1 && std::fabs(gamma - 1) > 0.00001 && RastImg_GammaFile(target, gamma) != 0) return false;
  return RastImg_AdjustBySlot(target, target, *job, entry) >= 0;
}

// A new target: white, or below 24 bits palette entry 0 (white in plain
// mode, else the first gathered colour) as its one colour used, with room
// for the whole palette that the image stage merges into.
bool CreateWhite(RasterJob* job) {
  const char* target = job->targetPath.c_str();
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  // The margin is added on both sides of each axis.
  h.biWidth = static_cast<LONG>(job->targetWidth + 2 * job->marginX);
  h.biHeight = static_cast<LONG>(job->targetHeight + 2 * job->marginY);
  h.biPlanes = 1;
  h.biBitCount = job->bitCount;
  h.biXPelsPerMeter = h.biYPelsPerMeter = static_cast<LONG>(job->resolution);
  // 0xFF fills a 24-bit target with white; below 24 bits every pixel is index 0, whose entry is
  // written next.
  if (BmpFile_CreateFilled(target, &h, job->bitCount == 24 ? 0xFF : 0) != 0) return false;
  if (job->bitCount >= 24) return true;
  const RGBQUAD first = job->colourMode == kRastModePlain ? RGBQUAD{255, 255, 255, 0} : job->palette[0];
  FILE* file = crt_fopen(target, "r+b");
  if (!file) return false;
  const uint32_t used = 1;
  // Offset 14 + 32 is biClrUsed in the info header, and the palette begins at 54.
  bool ok = std::fseek(file, 14 + 32, SEEK_SET) == 0 && std::fwrite(&used, 4, 1, file) == 1 &&
            std::fseek(file, 54, SEEK_SET) == 0 && std::fwrite(&first, 4, 1, file) == 1;
  // The file is closed even after a failed write, and a failed close also fails the result.
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace

bool RastPlan_CreateTarget(RasterJob* job, long device_kb, RastPlanTrace* trace) {
  // Nothing to make counts as success.
  if (job->targetWidth <= 0 || job->targetHeight <= 0 || job->resolution == 0 || job->bitCount == 0) return true;
  const long t =
      static_cast<long>(RastPlan_TargetFileBytes(job->targetWidth, job->targetHeight, job->bitCount) / 1048576);
  // The larger of three times the target and the target plus the device pass, plus 20 MB: t 100
  // with device_kb 409600 gives max(300, 500) + 20 = 520.
  const long needed = std::max(3 * t, t + device_kb / 1024) + 20;
  const long free = FreeMegabytes(job->targetPath);
  RastPlan_Note(trace, "必要容量は %ld MBです\n", needed);
  if (free < needed) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "ｲﾒｰｼﾞ処理容量不足の為、ラスタを出力できません。\n[%c] ﾄﾞﾗｲﾌﾞの空き容量を増やしてください。\n"
                  "HD残量[%ldMB] 必要容量[%ldMB]",
                  job->targetPath.empty() ? ' ' : job->targetPath[0], free, needed);
    ErrorBox(text);
    return false;
  }
  // Only quarter turns can be drawn into a target.
  if (RastPlan_RotationCode(RastJob_Double(*job, 1736)) == 0) {
    ErrorBox("イメージ及びアウトラインフォントを出力する時は、用紙設定の回転角が９０度毎でなければなりません");
    return false;
  }
  // CMYK mode adds a 10-pixel margin on each side; a copied image gets none.
  job->marginX = job->marginY = job->colourMode == kRastModeCmyk ? 10 : 0;
  if (job->singleImage) {
    job->marginX = job->marginY = 0;
    BITMAPINFOHEADER h{};
    const bool vectors = RastJob_Byte(*job, 1522) & 1;
    // A single image is refused when unreadable, or when it is below 24 bits, vectors print and
    // its palette holds no white.
    if (Bmp_ReadInfoHeader(job->singlePath.c_str(), &h) != 0 ||
        (h.biBitCount < 24 && vectors && !PaletteHasWhite(job->singlePath.c_str())))
      job->singleImage = false;
  }
  bool made;
  if (job->singleImage) {
    made = CopySingleImage(job, trace);
  } else {
    // The origin moves out by the margin so the margin lies outside the planned extent.
    job->originX -= job->marginX;
    job->originY -= job->marginY;
    job->imageWidth += 2 * job->marginX;
    job->imageHeight += 2 * job->marginY;
    made = CreateWhite(job);
  }
  // A failed target leaves no file behind.
  if (!made) DeleteFile(job->targetPath.c_str());
  return made;
}
