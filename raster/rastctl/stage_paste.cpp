#include "raster/rastctl/stage_paste.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/bmp_files.h"
#include "drawlib/meta_files.h"
#include "drawlib/programs.h"
#include "drawlib/temp_files.h"
#include "platform/kernel/files.h"
#include "raster/job/plan_values.h"
#include "raster/params/stage_params.h"
#include "spooler/state/vek_state.h"

namespace {

// The paste of one image: its parameter file written, the program run
// and the file deleted whatever the program's end.
bool RunPaste(const RasterJob& job, const RastPrmPasteImg& p, const char* program) {
  char path[MAX_PATH];
  if (!TmpFile_Create(RastJob_MachineId(job), "PRM", path)) return false;
  std::string why;
  if (!RastPrm_WritePasteImg(path, p, &why)) {
    DbgPrt_PrintfNmp("RastCtl_StagePaste: %s\n", why.c_str());
    DeleteFile(path);
    return false;
  }
  const intptr_t rc = Exe_Spawn(0, program, program, path, static_cast<const char*>(nullptr));
  DeleteFile(path);
  return rc == 0;
}

// A bitmap enlarged beyond what a device takes is refused in words before
// anything is pasted, whether or not it meets this pass's band: the plan
// left it out of the target's extent, and the sheet cannot print as drawn
// (it would be a picture metres wide, placed metres away).
bool CoarseImageRefused(const RasterJob& job, const PasteRecord& r) {
  if (Meta_Check(r.path) == 0) return false;  // made a bitmap at the target's resolution
  BITMAPINFOHEADER h{};
  const long res = RastJob_ImageResolution(job, r.path, &h);
  if (res <= 0 || !RastJob_ImageTooCoarse(job, res)) return false;
  char line[512];
  std::snprintf(line, sizeof line,
                "RastCtl_StagePaste: the image %s of %ld pixels a metre would be enlarged %.0f times (at most %.0f): "
                "not printed\n",
                r.path, res, RastJob_ImageEnlargement(job, res), kRastJobMaxEnlargement);
  DbgPrt_PrintfNmp("%s", line);
  std::fputs(line, stderr);
  return true;
}

// An image whose bitmap header cannot be read (a missing file, or one that
// is no uncompressed bitmap: this stage pastes bitmaps and metafiles only)
// fails the stage in words: the sheet never prints as if nothing were
// pasted there.
bool HeaderUnread(const char* path) {
  char line[512];
  std::snprintf(line, sizeof line, "RastCtl_StagePaste: the image %s is no bitmap this stage reads: not printed\n", path);
  DbgPrt_PrintfNmp("%s", line);
  std::fputs(line, stderr);
  return false;
}

RastPrmPasteImg Common(const RasterJob& job, const RastPrmMaterial& material, const PasteRecord& r, int entry) {
  RastPrmPasteImg p;
  p.targetPath = job.targetPath;
  p.imagePath = r.path;
  const RasterInk ink = RastJob_ImageInk(job, r, entry == 1);
  p.inkRed = ink.red;
  p.inkGreen = ink.green;
  p.inkBlue = ink.blue;
  p.machineId = RastJob_MachineId(job);
  p.gamma = RastPlan_Gamma(job, entry);
  const RasterImageSettings s = RastJob_ImageSettings(job, entry);
  p.hue = s.hue;
  p.saturation = s.saturation;
  p.brightness = s.brightness;
  p.channels = s.channels;
  p.material = material;
  return p;
}

// The background's clip in image pixels: the print sheet's clip (version
// 300, kinds 0 and 2) taken relative to the image, else the whole image.
void BackgroundClip(const RasterJob& job, const PasteRecord& r, const BITMAPINFOHEADER& h, long res, long* x0,
                    long* y0, long* x1, long* y1) {
  const long w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  long a = 0, b = 0, c = w - 1, d = ht - 1;
  const int kind = RastJob_ClipKind(job);
  if (RastJob_SheetVersion(job) == 300 && (kind == 0 || kind == 2)) {
    const double cx = RastJob_Double(job, 1158 + 237), cy = RastJob_Double(job, 1158 + 245);
    const double cw = RastJob_Double(job, 1158 + 253), ch = RastJob_Double(job, 1158 + 261);
    a = std::lround(res * cx * 0.001) - r.x;
    c = std::lround(res * (cx + cw) * 0.001) - r.x;
    b = std::lround(res * cy * 0.001) - r.y;
    d = std::lround(res * (cy + ch) * 0.001) - r.y;
  }
  *x0 = std::clamp(std::min(a, c), 0L, w - 1);
  *x1 = std::clamp(std::max(a, c), 0L, w - 1);
  *y0 = std::clamp(std::min(b, d), 0L, ht - 1);
  *y1 = std::clamp(std::max(b, d), 0L, ht - 1);
}

bool PasteBackground(RasterJob& job, const RastPrmMaterial& material, const char* program) {
  PasteRecord r = job.background[0];
  PasteRecord_Terminate(&r);
  if (CoarseImageRefused(job, r)) return false;
  if (!RastCtl_ImageOverlaps(job, r)) return true;
  BITMAPINFOHEADER h{};
  const long res = RastJob_ImageResolution(job, r.path, &h);
  if (res <= 0) return HeaderUnread(r.path);
  RastPrmPasteImg p = Common(job, material, r, 1);
  BackgroundClip(job, r, h, res, &p.clipStartX, &p.clipStartY, &p.clipEndX, &p.clipEndY);
  const double q = job.resolution;
  p.scaleX = p.scaleY = q / res;
  // A clip that starts inside the image lands where that part lies in the
  // whole image: the image's place plus the clip start in target pixels.
  p.positionX = static_cast<long>(std::trunc(r.x * q / res - job.originX)) + std::lround(p.clipStartX * q / res);
  p.positionY = static_cast<long>(std::trunc(r.y * q / res - job.originY)) + std::lround(p.clipStartY * q / res);
  if (!RunPaste(job, p, program)) return false;
  ++job.pastedCount;
  return true;
}

bool PastePasted(RasterJob& job, size_t n, const RastPrmMaterial& material, const char* program) {
  PasteRecord& record = job.pasted[n];
  PasteRecord_Terminate(&record);
  if (CoarseImageRefused(job, record)) return false;
  const bool metafile = Meta_Check(record.path) == 0;
  if (metafile && !RastCtl_MetaToBitmap(job, record)) return false;
  const PasteRecord r = record;
  bool ok = true;
  if (RastCtl_ImageOverlaps(job, r)) {
    BITMAPINFOHEADER h{};
    const long res = RastJob_ImageResolution(job, r.path, &h);
    if (res <= 0) return HeaderUnread(r.path);
    RastPrmPasteImg p = Common(job, material, r, static_cast<int>(n) + 2);
    RastJob_RecordClip(r, h, &p.clipStartX, &p.clipStartY, &p.clipEndX, &p.clipEndY);
    const double q = job.resolution;
    p.positionX = static_cast<long>(std::trunc((p.clipStartX * r.x_factor + r.x) * q / res - job.originX));
    p.positionY = static_cast<long>(std::trunc((p.clipStartY * r.y_factor + r.y) * q / res - job.originY));
    p.scaleX = r.x_factor * q / res;
    p.scaleY = r.y_factor * q / res;
    p.metafile = metafile;
    ok = RunPaste(job, p, program);
    if (ok) ++job.pastedCount;
  }
  // A converted metafile's bitmap is this stage's own file.
  if (metafile && std::strlen(r.path) >= 4 && strcasecmp(r.path + std::strlen(r.path) - 4, ".MFB") == 0)
    DeleteFile(r.path);
  return ok;
}

}  // namespace

int RastCtl_StagePaste(RasterJob& job) { return RastCtl_StagePasteWith(job, "PASTEIMG.EXE"); }

int RastCtl_StagePasteWith(RasterJob& job, const char* program) {
  const int mid = RastJob_MachineId(job);
  if (VekState_StopGet(mid)) return 1;
  if (job.singleImage) {
    job.pastedCount = 1;
    return 1;
  }
  job.pastedCount = 0;
  BITMAPINFOHEADER target{};
  if (Bmp_ReadInfoHeader(job.targetPath.c_str(), &target) != 0) return 0;
  RastPrmMaterial material;
  material.lead = job.colourMode == 3;
  std::string why;
  if (!RastPlan_Material(job, &material, &why)) {
    DbgPrt_PrintfNmp("RastCtl_StagePaste: %s\n", why.c_str());
    return 0;
  }
  bool ok = true;
  if ((RastJob_Byte(job, 1522) & 4) && !job.background.empty()) ok = PasteBackground(job, material, program);
  for (size_t n = 0; ok && n < job.pasted.size(); ++n) ok = PastePasted(job, n, material, program);
  DeleteFile(material.materialIni.c_str());
  return ok ? 1 : 0;
}
