// What the tool keeps beside its frame file: the work-field reset, the
// fitting dialogs' offsets in the machine's ini and the previous placement.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "tools/frame/frame_file.h"
#include "tools/pset/pset.h"

void PSet_PrepareRecords(VekSheetRecord* block, int count, void*) {
  for (int i = 0; i < count; ++i) {
    VekPrintCondition& p = block[i].print;
    p.scale_selection = 0;
    p.placement_state = 1;
    p.binding_margin_mm = 0;
    p.margin_x = 0.0;
    p.margin_y = 0.0;
  }
}

double PSet_ReadOffset(int mid, const char* section, const char* axis) {
  char key[32], text[64] = "";
  std::snprintf(key, sizeof key, "%s_Off%s", section, axis);
  VekIni_ReadMidIni_Open(mid);
  VekIni_ReadMidIni(section, key, "0.0", text, sizeof text);
  VekIni_ReadMidIni_Close();
  return std::strtod(text, nullptr);
}

void PSet_WriteOffset(int mid, const char* section, const char* axis, double value) {
  char key[32], text[64];
  std::snprintf(key, sizeof key, "%s_Off%s", section, axis);
  std::snprintf(text, sizeof text, "%lf", value);
  VekIni_WriteMidIni_Open(mid);
  VekIni_WriteMidIni(section, key, text);
  VekIni_WriteMidIni_Close();
}

std::string PSet_PrevPlacementPath(int mid) {
  char cabinet[MAX_PATH] = "";
  if (!VekIni_GetTolvanCabinetDir(2, cabinet) || !cabinet[0]) return "";
  char path[MAX_PATH];
  if (std::snprintf(path, sizeof path, "%s\\%ld%s", cabinet, long(mid), ".MTX") >= int(sizeof path)) return "";
  return path;
}

bool PSet_SavePrevPlacement(const VekSheetRecord* record) {
  const std::string path = PSet_PrevPlacementPath(VekSheet_MachineId(record));
  // Written whole under a temporary name and renamed: a file cut short
  // would be taken as missing anyway, but the last good one stays.
  return !path.empty() && FrameExeFile_Write(path.c_str(), record, 1) == 1;
}

bool PSet_LoadPrevPlacement(VekSheetRecord* record) {
  const std::string path = PSet_PrevPlacementPath(VekSheet_MachineId(record));
  if (path.empty()) return false;
  HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  VekSheetRecord stored;
  DWORD read = 0;
  // Only a whole record of exactly one record's size is a placement: a
  // shorter or longer file is some other file or a torn one.
  const bool whole = GetFileSize(file, nullptr) == sizeof stored &&
                     ReadFile(file, &stored, sizeof stored, &read, nullptr) && read == sizeof stored;
  CloseHandle(file);
  if (!whole) return false;
  VekPrintCondition& p = record->print;
  const VekPrintCondition& s = stored.print;
  p.x_offset = s.x_offset;
  p.y_offset = s.y_offset;
  p.angle = s.angle;
  p.x_scale = s.x_scale;
  p.y_scale = s.y_scale;
  p.mirror = s.mirror;
  std::memcpy(p.transform, s.transform, sizeof p.transform);
  // The method comes with the matrix it made: a calibration's sheared
  // matrix is no composition of the values, and under the sheet's own
  // method the next redraw would rebuild it orthogonal.
  p.placement_kind = s.placement_kind;
  return true;
}
