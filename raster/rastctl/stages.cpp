/*
 * Runs stages 2 to 4 of a raster pass. Each stage returns 1 at once when its machine is stopped.
 * Otherwise it makes its temporary parameter files through StageFile and, for the outline-font and
 * RTL stages, a Material.ini copy through MaterialCopy. Both delete their files when the stage
 * function returns, after the program has run, whatever its end. The parameter struct is filled
 * from the job, its sheet bytes and the target's bitmap header, then written, and the program is
 * started from the suite folder by Run. A result of 1 means every step worked.
 */
#include "raster/rastctl/stages.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/bmp_files.h"
#include "drawlib/programs.h"
#include "drawlib/temp_files.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "raster/job/plan_values.h"
#include "raster/params/stage_params.h"
#include "raster/plan/passes.h"
#include "raster/rastimg/pen_colours.h"
#include "spooler/state/vek_state.h"
#include "toolframe/dos_files.h"

namespace {

// A new parameter file of the machine's temporary folder, deleted when
// the stage ends.
class StageFile {
 public:
  // Only a file that was made is deleted later, so a failed create deletes nothing.
  explicit StageFile(int machine_id) { made_ = TmpFile_Create(machine_id, "PRM", path_) != 0; }
  ~StageFile() {
    if (made_) DeleteFile(path_);
  }
  // Not copyable, so no two objects delete the same file.
  StageFile(const StageFile&) = delete;
  StageFile& operator=(const StageFile&) = delete;
  bool made() const { return made_; }
  const char* path() const { return path_; }

 private:
  char path_[MAX_PATH] = {};
  bool made_ = false;
};

// This thread's Material.ini copy, deleted when the stage ends.
class MaterialCopy {
 public:
  MaterialCopy(const RasterJob& job, long lead, const char* stage) {
    material_.lead = lead;
    std::string why;
    made_ = RastPlan_Material(job, &material_, &why);
    if (!made_) DbgPrt_PrintfNmp("%s: %s\n", stage, why.c_str());
  }
  ~MaterialCopy() {
    if (made_) DeleteFile(material_.materialIni.c_str());
  }
  MaterialCopy(const MaterialCopy&) = delete;
  MaterialCopy& operator=(const MaterialCopy&) = delete;
  bool made() const { return made_; }
  RastPrmMaterial& material() { return material_; }

 private:
  RastPrmMaterial material_;
  bool made_ = false;
};

// Only the value 1 counts as stopped.
bool Stopped(const RasterJob& job) { return VekState_StopGet(RastJob_MachineId(job)) == 1; }

std::string DrawingPath(const RasterJob& job) {
  // The record's field need not be terminated; the extra zero byte ends the string.
  char path[sizeof job.record.drawing_path + 1] = {};
  std::memcpy(path, job.record.drawing_path, sizeof job.record.drawing_path);
  return path;
}

// Runs the program and waits: true on exit 0.
bool Run(const char* stage, const std::string& name, const std::string& arg1, const char* arg2 = nullptr,
         const char* arg3 = nullptr) {
  const std::string program = RastCtl_ProgramPath(name);
  const intptr_t rc = Exe_Spawn(0, program.c_str(), program.c_str(), arg1.c_str(), arg2, arg3,
                                static_cast<const char*>(nullptr));
  // A failing exit code is traced together with the program's path.
  if (rc != 0) DbgPrt_PrintfNmp("%s: %s ended with %ld\n", stage, program.c_str(), static_cast<long>(rc));
  return rc == 0;
}

bool Written(const char* stage, bool written, const std::string& why) {
  if (!written) DbgPrt_PrintfNmp("%s: %s\n", stage, why.c_str());
  return written;
}

// The colours of the pens DRAWRAST wrote join a palette target before
// DRW2DIB draws them in its nearest entries.
bool AddPenColours(const RasterJob& job, const char* primitives) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(crt_fopen(primitives, "rb"), std::fclose);
  // A primitives file that will not open takes the same failure path, with a code of its own.
  const int rc = file ? RastImg_AddPenColours(job.targetPath.c_str(), file.get()) : -9151;
  if (rc < 0)
    DbgPrt_PrintfNmp("RastCtl_StageKnockOut: the pens' colours of %s cannot join %s: %d\n", primitives,
                     job.targetPath.c_str(), rc);
  return rc >= 0;
}

}  // namespace

std::string RastCtl_ProgramPath(const std::string& name) {
  char folder[MAX_PATH] = "";
  VekIni_GetVekDir(folder);
  std::string path = folder;
  // A trailing separator is dropped so that joining with the name does not give a doubled one.
  if (Path_EndsInSeparator(path)) path.pop_back();
  return path + "\\" + name;
}

int RastCtl_StageKnockOut(const RasterJob& job, const RastCtlPrograms& programs) {
  constexpr const char* kStage = "RastCtl_StageKnockOut";
  if (Stopped(job)) return 1;
  const uint8_t content = RastJob_Byte(job, 1522);
  // There is nothing to knock out unless bits 1 and 4 of byte 1522 are both set and stage 1 pasted
  // at least one image.
  if (!(content & 1) || !(content & 4) || job.pastedCount < 1) return 1;
  const int mid = RastJob_MachineId(job);
  StageFile param(mid), primitives(mid);
  if (!param.made() || !primitives.made()) return 0;
  RastPrmDrawRast p;
  p.drawingPath = DrawingPath(job);
  p.sheetPath = job.sheetPath;
  // Bit 1 of byte 1525 adds the drawing's .PPP file; when the extension cannot be changed, the
  // path stays empty.
  if (RastJob_Byte(job, 1525) & 1) {
    char ppp[MAX_PATH];
    if (VekDos_ChangeExt(p.drawingPath.c_str(), ".PPP", ppp, sizeof ppp) == 0) p.penPropertyPath = ppp;
  }
  p.targetPath = job.targetPath;
  p.deviceByte = RastJob_Byte(job, 1571);
  BITMAPINFOHEADER h{};
  if (Bmp_ReadInfoHeader(job.targetPath.c_str(), &h) != 0) return 0;
  // The origin is given in millimetres, negated: originX 2362 at 11811 pixels a metre gives about
  // -200. A header without a resolution gives 0.
  p.offsetX = h.biXPelsPerMeter ? -job.originX * 1000.0 / h.biXPelsPerMeter : 0;
  p.offsetY = h.biYPelsPerMeter ? -job.originY * 1000.0 / h.biYPelsPerMeter : 0;
  p.imageX = job.imageX;
  p.imageY = job.imageY;
  p.imageWidth = job.imageWidth;
  p.imageHeight = job.imageHeight;
  p.machineId = mid;
  p.primitivePath = primitives.path();
  p.plain = job.colourMode == 3;
  std::string why;
  if (!Written(kStage, RastPrm_WriteDrawRast(param.path(), p, &why), why)) return 0;
  // The order matters: DRAWRAST writes the primitives, their pen colours join the palette, and
  // only then does DRW2DIB draw them.
  if (!Run(kStage, programs.drawRast, param.path())) return 0;
  if (!AddPenColours(job, primitives.path())) return 0;
  return Run(kStage, programs.drw2Dib, primitives.path()) ? 1 : 0;
}

int RastCtl_StageOutlineFont(const RasterJob& job, const RastCtlPrograms& programs) {
  constexpr const char* kStage = "RastCtl_StageOutlineFont";
  if (Stopped(job)) return 1;
  StageFile param(RastJob_MachineId(job));
  MaterialCopy copy(job, job.colourMode == 3, kStage);
  if (!param.made() || !copy.made()) return 0;
  RastPrmFontDib p;
  p.targetPath = job.targetPath;
  p.originX = job.originX;
  p.originY = job.originY;
  // The outline-font stage takes the material's name and copy only.
  p.material = copy.material();
  p.material.numbered = p.material.flag1601 = p.material.code1602 = p.material.code1603 = 0;
  p.material.scanProfile = "DUMMY";
  p.material.last = 0;
  std::string why;
  if (!Written(kStage, RastPrm_WriteFontDib(param.path(), p, &why), why)) return 0;
  return Run(kStage, programs.fontDib, DrawingPath(job), param.path(), job.sheetPath.c_str()) ? 1 : 0;
}

int RastCtl_StageRtl(const RasterJob& job, const RastCtlPrograms& programs) {
  constexpr const char* kStage = "RastCtl_StageRtl";
  if (Stopped(job)) return 1;
  const int mid = RastJob_MachineId(job);
  StageFile param(mid);
  // Here the material's lead holds the device resolution, not the colour-mode flag.
  MaterialCopy copy(job, RastPlan_DeviceResolution(job), kStage);
  if (!param.made() || !copy.made()) return 0;
  BITMAPINFOHEADER h{};
  if (Bmp_ReadInfoHeader(job.targetPath.c_str(), &h) != 0) return 0;
  RastPrmDib2Rtl p;
  p.targetPath = job.targetPath;
  p.rtlPath = job.rtlPath;
  p.rotation = RastPlan_RotationCode(RastJob_Double(job, 1736));
  p.scaleX = RastJob_Double(job, 1744);
  p.scaleY = RastJob_Double(job, 1752);
  RastPrmRtlPlacement place;
  place.resolutionX = h.biXPelsPerMeter;
  place.resolutionY = h.biYPelsPerMeter;
  place.placeX = RastJob_Double(job, 1720);
  place.placeY = RastJob_Double(job, 1728);
  place.originX = job.originX;
  place.originY = job.originY;
  place.width = h.biWidth;
  // A negative height marks a top-down bitmap; the placement wants the row count.
  place.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  place.marginX = job.marginX;
  place.marginY = job.marginY;
  place.scaleX = p.scaleX;
  place.scaleY = p.scaleY;
  // Only quarter-turn rotations can be placed; any other fails the stage.
  if (!RastPrm_RtlPosition(p.rotation, place, &p.positionX, &p.positionY)) {
    DbgPrt_PrintfNmp("%s: the placement's rotation is no quarter turn\n", kStage);
    return 0;
  }
  p.machineId = mid;
  p.colourMode = job.colourMode;
  p.material = copy.material();
  p.areaFlag = 1;
  p.areaLeft = job.marginX;
  p.areaBottom = job.marginY;
  // The printable area lies inside the margins, corners inclusive: a width of 1000 and a margin of
  // 10 give columns 10 to 989.
  p.areaRight = place.width - job.marginX - 1;
  p.areaTop = place.height - job.marginY - 1;
  const uint8_t cmyk = RastJob_Byte(job, 1577);
  // A value of 2 in byte 1577 forces CMYK and 1 forbids it; any other value turns it on for two
  // machine ids only.
  p.cmyk = cmyk == 2 || (cmyk != 1 && (mid == 8651 || mid == 8653));
  // A pass is first when no fewer passes would fit, and last when no more would.
  p.firstPass = !job.fewerPassesFit;
  p.lastPass = !job.morePassesFit;
  std::string why;
  if (!Written(kStage, RastPrm_WriteDib2Rtl(param.path(), p, &why), why)) return 0;
  return Run(kStage, programs.dib2Rtl, param.path()) ? 1 : 0;
}
