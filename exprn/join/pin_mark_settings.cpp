/*
 * Loads and saves the dialog's settings in the machine's settings file under section 150, and
 * reads the stored distance on its own for other callers. Loading starts from the default
 * settings, with the dot stocker taken from the device's pen when it is at most 10. Each key is
 * then read with the current value as its fallback.
 */
#include "exprn/join/pin_mark_settings.h"

#include <cmath>
#include <cstdio>

#include "maker/settings/settings.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

constexpr const char* kSection = "150";

int ReadShort(const char* key, int fallback, int low, int high) {
  return VekIni_ReadMidIniShort(kSection, key, fallback, low, high);
}

// "%lf" takes "nan" and "inf" too: such a size would pass every "below"
// check and reach the device.
double ReadLength(const char* key, double fallback) {
  char text[64] = {};
  VekIni_ReadMidIni(kSection, key, "", text, sizeof text);
  double value;
  if (std::sscanf(text, "%lf", &value) != 1 || !std::isfinite(value) || value < 0) return fallback;
  return value;
}

}  // namespace

PinMarkSettings PinMark_LoadSettings(const VekSheetRecord* record) {
  PinMarkSettings s;
  const int device_dot = record->device.pen.dot_stocker;
  s.dot_stocker = device_dot <= 10 ? device_dot : 0;
  // When the file cannot be opened, the defaults are returned as they are, with the device's dot
  // stocker.
  if (!VekIni_ReadMidIni_Open(VekSheet_MachineId(record))) return s;
  s.type = ReadShort("150_no", s.type, 1, 2);
  s.side = ReadShort("150_dir", s.side, 1, 4);
  s.size = ReadLength("150_size", s.size);
  s.distance = ReadLength("150_leng", s.distance);
  s.mark_stocker = ReadShort("150_m_stocker", s.mark_stocker, 0, 10);
  s.dot_stocker = ReadShort("150_h_stocker", s.dot_stocker, 0, 10);
  VekIni_ReadMidIni_Close();
  return s;
}

bool PinMark_SaveSettings(const VekSheetRecord* record, const PinMarkSettings& s) {
  if (!VekIni_WriteMidIni_Open(VekSheet_MachineId(record))) return false;
  char text[64];
  bool ok = true;
  // Each write is made before ok is tested, so a failed key does not stop the later ones. The
  // result is false if any write failed.
  auto put_short = [&](const char* key, int v) {
    std::snprintf(text, sizeof text, "%hd", static_cast<short>(v));
    ok = VekIni_WriteMidIni(kSection, key, text) && ok;
  };
  auto put_length = [&](const char* key, double v) {
    std::snprintf(text, sizeof text, "%lf", v);
    ok = VekIni_WriteMidIni(kSection, key, text) && ok;
  };
  put_short("150_no", s.type);
  put_short("150_dir", s.side);
  put_length("150_size", s.size);
  put_length("150_leng", s.distance);
  put_short("150_m_stocker", s.mark_stocker);
  put_short("150_h_stocker", s.dot_stocker);
  VekIni_WriteMidIni_Close();
  return ok;
}

double PinMark_ReadDistance(int machine_id) {
  // Returns 0 when the file cannot be opened or the stored distance is missing, not finite or
  // negative.
  if (!VekIni_ReadMidIni_Open(machine_id)) return 0.0;
  const double d = ReadLength("150_leng", 0.0);
  VekIni_ReadMidIni_Close();
  return d;
}
