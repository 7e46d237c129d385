// The store of standard inputs: STDINPUT.INI in the vek folder, a section
// "<mid>.<object>" each, one key per field of the machine's model.
#include <cstdio>
#include <string>

#include "spooler/printobj/print_object.h"
#include "maker/settings/settings.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/win_types.h"

namespace {

bool StorePath(std::string* path) {
  char dir[MAX_PATH] = {};
  if (!VekIni_GetVekDir(dir)) return false;
  *path = std::string(dir) + "\\" + kVekStdInputFile;
  return true;
}

std::string SectionOf(int machine_id, int object_id) {
  char section[32];
  std::snprintf(section, sizeof section, "%d.%d", machine_id, object_id);
  return section;
}

bool ValidIds(int object_id, int machine_id) {
  return object_id >= kVekStdObjectFirst && object_id <= kVekStdObjectLast && machine_id > 0;
}

// What a machine prints with until its operator chose otherwise: A1 on the
// roll for the raster plotters, A4 (A3 landscape for 8026's drawings) on the
// printers, at 1:1 where the drawing is plotted and shrunk where it is
// printed. Texts and the other page documents (object 7) are written as
// pages, so 8026 keeps A4 portrait for them.
// The RIP engine (8551) is used for images, not for plain CAD drawings.
void SetModelDefaults(VekStdInput* in, int object_id) {
  struct Default {
    VekStdField field;
    int value;
  };
  static constexpr Default kDefaults[] = {
      {kStdQuality, 2},      {kStdColour, 1},      {kStdMaterial, 1},    {kStdFeed, 2},
      {kStdSeries, 2},       {kStdNumber, 1},      {kStdOrientation, 1}, {kStdScale, -1},
      {kStdFitFrame, 0},     {kStdImageLevel, 4},  {kStdRipColour, 1},   {kStdRipDither, 1},
      {kStdRipSharpness, 1}, {kStdBackLayer, 0},   {kStdTransparency, 0}, {kStdLevelOrEdge, 4},
  };
  for (const Default& d : kDefaults) VekStdInput_Set(in, d.field, d.value);
  switch (VekStdInput_Model(in)) {
    case 8021: case 8025: case 11001:
      VekStdInput_Set(in, kStdNumber, 4);
      VekStdInput_Set(in, kStdScale, -2);
      break;
    case 8026:
      VekStdInput_Set(in, kStdNumber, object_id == kVekStdObjectText ? 4 : 3);
      VekStdInput_Set(in, kStdOrientation, object_id == kVekStdObjectText ? 1 : 2);
      VekStdInput_Set(in, kStdScale, -2);
      break;
    case 8551:
      VekStdInput_Set(in, kStdRasterKind, object_id == 1 ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace

int VekR3Ctl_Object_GetStanderdInput(int object_id, int machine_id, VekStdInput* out) {
  if (!out) return 0;
  VekStdInput_Init(out, 0, 0, 0);
  if (!ValidIds(object_id, machine_id)) return 0;
  VekStdInput_Init(out, machine_id, VekR3Ctl_MachineModel(machine_id), object_id);
  SetModelDefaults(out, object_id);
  std::string path;
  if (!StorePath(&path)) return 1;
  std::string section = SectionOf(machine_id, object_id);
  for (int f = 0; f < kStdFieldCount; ++f) {
    VekStdField field = static_cast<VekStdField>(f);
    if (VekStdInput_Offset(VekStdInput_Model(out), field, nullptr) < 0) continue;
    int value = static_cast<int>(GetPrivateProfileInt(section.c_str(), VekStdInput_Key(field),
                                                      VekStdInput_Get(out, field), path.c_str()));
    VekStdInput_Set(out, field, value);
  }
  return 1;
}

int VekR3Ctl_Object_SetStanderdInput(int object_id, const VekStdInput* in) {
  if (!in) return 0;
  int machine_id = VekStdInput_MachineId(in);
  std::string path;
  if (!ValidIds(object_id, machine_id) || !StorePath(&path)) return 0;
  std::string section = SectionOf(machine_id, object_id);
  for (int f = 0; f < kStdFieldCount; ++f) {
    VekStdField field = static_cast<VekStdField>(f);
    if (VekStdInput_Offset(VekStdInput_Model(in), field, nullptr) < 0) continue;
    char value[16];
    std::snprintf(value, sizeof value, "%d", VekStdInput_Get(in, field));
    if (!WritePrivateProfileString(section.c_str(), VekStdInput_Key(field), value, path.c_str())) return 0;
  }
  return 1;
}
