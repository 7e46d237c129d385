// MidIni, the per-machine ini files, and the OS/2-style system ini.
//
// The open file is kept per thread: the spooler's threads each work for
// their own machine and must not see each other's open.
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/settings/settings.h"
#include "maker/settings/settings_internal.h"
#include "platform/kernel/files.h"
#include "platform/kernel/ini.h"

namespace {

// Set by the Open calls and emptied by the Close calls on the same thread; an empty name means no
// file is open, and reads then return nothing.
thread_local std::string t_read_mid_ini;
thread_local std::string t_write_mid_ini;
thread_local std::string t_os2_ini;

// A negative machine number, no root or a path that does not fit all give an empty name.
std::string MidIniText(int mid) {
  if (mid < 0) return {};
  return vek_settings::RootFileText(vek_settings::MidIniRelative(mid));
}

// The buffer is cleared first. With no open file the result is 0 and the buffer stays empty; the
// default is not copied. Otherwise it returns GetPrivateProfileString's count of characters
// copied.
int ReadIni(const std::string& file, const char* section, const char* key, const char* default_value,
            char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (file.empty()) return 0;
  return static_cast<int>(GetPrivateProfileString(section, key, default_value ? default_value : "", buffer,
                                                  static_cast<DWORD>(size), file.c_str()));
}

// Opens nothing; the file is found from mid on each call, and the default is returned when there
// is no file.
int ReadInt(int mid, const char* section, const char* key, int default_value) {
  std::string file = MidIniText(mid);
  if (file.empty()) return default_value;
  return static_cast<int>(GetPrivateProfileInt(section, key, default_value, file.c_str()));
}

int WriteInt(int mid, const char* section, const char* key, int value) {
  std::string file = MidIniText(mid);
  std::string root = vek_settings::RootFolder();
  // The ini folder is made before writing, because writing into a folder that does not exist would
  // fail.
  if (file.empty() || !vek_settings::MakeFolders(root, "ini")) return 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return WritePrivateProfileString(section, key, text, file.c_str()) ? 1 : 0;
}

}  // namespace

// Must come before VekIni_ReadMidIni on the same thread; a read from another thread does not see
// this open.
int VekIni_ReadMidIni_Open(int mid) {
  t_read_mid_ini = MidIniText(mid);
  return t_read_mid_ini.empty() ? 0 : 1;
}

int VekIni_ReadMidIni(const char* section, const char* key, const char* default_value, char* buffer,
                      int size) {
  return ReadIni(t_read_mid_ini, section, key, default_value, buffer, size);
}

// Reads through the open file and keeps only a number that parses as a short within low..high:
// "12" with range 0..20 gives 12, while "abc", "", "30" or no open file give the fallback.
int VekIni_ReadMidIniShort(const char* section, const char* key, int fallback, int low, int high) {
  char text[64] = {};
  VekIni_ReadMidIni(section, key, "", text, sizeof text);
  short value;
  if (std::sscanf(text, "%hd", &value) != 1 || value < low || value > high) return fallback;
  return value;
}

void VekIni_ReadMidIni_Close() { t_read_mid_ini.clear(); }

// The ini folder is made when the file is opened; if that fails the open is undone and 0 is
// returned.
int VekIni_WriteMidIni_Open(int mid) {
  t_write_mid_ini = MidIniText(mid);
  if (!t_write_mid_ini.empty() && !vek_settings::MakeFolders(vek_settings::RootFolder(), "ini"))
    t_write_mid_ini.clear();
  return t_write_mid_ini.empty() ? 0 : 1;
}

int VekIni_WriteMidIni(const char* section, const char* key, const char* value) {
  if (t_write_mid_ini.empty() || !section || !key) return 0;
  // A null value is passed on; WritePrivateProfileString treats it as deleting the key.
  return WritePrivateProfileString(section, key, value, t_write_mid_ini.c_str()) ? 1 : 0;
}

void VekIni_WriteMidIni_Close() { t_write_mid_ini.clear(); }

int VekIni_ReadMid_Spl_SplMode(int mid) {
  int mode = ReadInt(mid, "SPL", "SplMode", 1);
  // Values outside 1..3 fall back to 1, so a stored 7 reads as 1.
  return mode >= 1 && mode <= 3 ? mode : 1;
}

int VekIni_ReadMid_Spl_ProgressBar(int mid) { return ReadInt(mid, "SPL", "ProgressBar", 1); }
int VekIni_ReadMid_Spl_VekPen(int mid) { return ReadInt(mid, "SPL", "VekPen", 0); }

int VekIni_WriteMid_Spl_SplMode(int mid, int value) { return WriteInt(mid, "SPL", "SplMode", value); }
int VekIni_WriteMid_Spl_ProgressBar(int mid, int value) {
  return WriteInt(mid, "SPL", "ProgressBar", value);
}
int VekIni_WriteMid_Spl_VekPen(int mid, int value) { return WriteInt(mid, "SPL", "VekPen", value); }

// One switch for the whole computer, so it lives in machine 0's file.
int VekIni_ReadMid_Spl_LomVarV2() { return ReadInt(0, "SPL", "LOMVARV2", 0); }
int VekIni_WriteMid_Spl_LomVarV2(int value) { return WriteInt(0, "SPL", "LOMVARV2", value); }

int VekIni_ReadMid_Def_Count(int mid) {
  int count = ReadInt(mid, "DEF", "Count", 1);
  // Any count below 1 reads as 1.
  return count >= 1 ? count : 1;
}

// Any non-zero value reads as 1.
int VekIni_ReadMid_Def_HardInner(int mid) { return ReadInt(mid, "DEF", "HardInner", 0) != 0 ? 1 : 0; }

int VekIni_ReadOS2Ini_Open() {
  // Unlike the machine files, this file must already exist as a regular file for the open to
  // succeed.
  t_os2_ini = vek_settings::RootFileText("ini/QUZOS2.INI");
  if (!t_os2_ini.empty()) {
    DWORD attributes = GetFileAttributes(t_os2_ini.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) t_os2_ini.clear();
  }
  return t_os2_ini.empty() ? 0 : 1;
}

int VekIni_ReadOS2Ini(const char* section, const char* key, const char* default_value, char* buffer,
                      int size) {
  return ReadIni(t_os2_ini, section, key, default_value, buffer, size);
}

void VekIni_ReadOS2Ini_Close() { t_os2_ini.clear(); }
