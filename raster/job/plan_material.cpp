/*
 * Builds the material parameters of a raster job: a temporary copy of the suite's Material.ini,
 * made per machine and thread, whose printer profiles QualifyProfiles rewrites, plus the name,
 * scan profile and byte-derived codes. On any failure the copy is deleted, a reason goes to why
 * (or to a local string when why is null), and out is left as it was.
 */
#include <cstdio>
#include <cstring>

#include "drawlib/programs.h"
#include "drawlib/temp_files.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/path_split.h"
#include "raster/job/plan_values.h"

namespace {

// The copy's profiles name files of the program folder, whatever folder
// the suite's Material.ini names them in.
bool QualifyProfiles(const char* copy) {
  // Sections MATERIAL00 to MATERIAL99 are read. The default ReadFailure marks an absent key, which
  // is skipped. The first failing qualify or write stops the loop.
  for (int n = 0; n <= 99; ++n) {
    char section[24];
    std::snprintf(section, sizeof section, "MATERIAL%02d", n);
    char value[261];
    GetPrivateProfileString(section, "PrintterProfile", "ReadFailure", value, sizeof value, copy);
    if (std::strcmp(value, "ReadFailure") == 0) continue;
    // Split where a separator is one, not at the trail byte 0x5C of a
    // double-byte character ("ソ" is 83 5C).
    const char* name = value + Path_NameStart(value);
    char path[2 * MAX_PATH];
    std::snprintf(path, sizeof path, "%s", name);
    if (!Exe_QualifyPath(path, sizeof path)) return false;
    if (!WritePrivateProfileString(section, "PrintterProfile", path, copy)) return false;
  }
  return true;
}

}  // namespace

bool RastPlan_Material(const RasterJob& job, RastPrmMaterial* out, std::string* why) {
  std::string local;
  std::string& what = why ? *why : local;
  const int mid = RastJob_MachineId(job);
  char ext[16];
  // The extension differs per thread: thread 3 gives MI3.
  std::snprintf(ext, sizeof ext, "MI%01ld", static_cast<long>(job.thread));
  char copy[MAX_PATH];
  if (!TmpFile_Create(mid, ext, copy)) {
    what = "cannot create the Material.ini copy in the temporary folder of machine " + std::to_string(mid);
    return false;
  }
  char dir[MAX_PATH];
  char source[MAX_PATH + 16] = "";
  if (VekIni_GetVekDir(dir)) std::snprintf(source, sizeof source, "%s\\Material.ini", dir);
  // Without the suite's Material.ini the copy stays empty: the stages then
  // use their own defaults.
  if (source[0] && GetFileAttributes(source) != INVALID_FILE_ATTRIBUTES && !CopyFile(source, copy, FALSE)) {
    DeleteFile(copy);
    what = std::string("cannot copy ") + source + " to " + copy;
    return false;
  }
  if (!QualifyProfiles(copy)) {
    DeleteFile(copy);
    what = std::string("cannot rewrite the profiles of ") + copy;
    return false;
  }
  RastPrmMaterial m;
  // Only lead is carried over from out; every other field is set anew.
  m.lead = out->lead;
  m.name = RastPlan_MaterialName(job, RastPlan_DeviceResolution(job));
  const int number = RastJob_MaterialNumber(job);
  m.numbered = number != -1 && number != 0;
  char scan[261] = "DUMMY";
  if (VekIni_ReadOS2Ini_Open()) {
    VekIni_ReadOS2Ini("CMS", "SCAN1", "DUMMY", scan, sizeof scan);
    VekIni_ReadOS2Ini_Close();
  }
  m.scanProfile = scan;
  m.flag1601 = RastJob_Byte(job, 1601) == 2;
  const uint8_t b1602 = RastJob_Byte(job, 1602), b1603 = RastJob_Byte(job, 1603);
  // Byte 1602 maps 2 to 1 and 3 to 2; byte 1603 also maps 4 to 3. Any other value gives 0.
  m.code1602 = b1602 == 2 ? 1 : b1602 == 3 ? 2 : 0;
  m.code1603 = b1603 == 2 ? 1 : b1603 == 3 ? 2 : b1603 == 4 ? 3 : 0;
  m.materialIni = copy;
  m.last = 0;
  *out = m;
  return true;
}
