/*
 * Holds SXF's table of predefined colours and reads and writes the print colour of each entry in
 * an INI file. Load starts from each entry's built-in colour and replaces it only with a value
 * that parseColour accepts, so a missing or faulty entry keeps the default. Save writes all
 * sixteen entries under their names.
 */
#include "maker/stepfile/sxf_colours.h"

#include <cstdio>
#include <cstdlib>

#include "maker/settings/settings.h"
#include "platform/kernel/ini.h"

const SxfNamedColour kSxfPredefinedColours[kSxfPredefinedColourCount] = {
    {"black", RGB(0, 0, 0)},           {"red", RGB(255, 0, 0)},
    {"green", RGB(0, 255, 0)},         {"blue", RGB(0, 0, 255)},
    {"yellow", RGB(255, 255, 0)},      {"magenta", RGB(255, 0, 255)},
    {"cyan", RGB(0, 255, 255)},        {"white", RGB(255, 255, 255)},
    {"deeppink", RGB(192, 0, 128)},    {"brown", RGB(192, 128, 64)},
    {"orange", RGB(255, 128, 0)},      {"lightgreen", RGB(128, 192, 128)},
    {"lightblue", RGB(0, 128, 255)},   {"lavender", RGB(128, 64, 255)},
    {"lightgray", RGB(192, 192, 192)}, {"darkgray", RGB(128, 128, 128)},
};

namespace {

constexpr const char* kSection = "SXFCOLOR";

// "r,g,b" with each part 0..255 and nothing else.
bool parseColour(const char* text, COLORREF* out) {
  long parts[3];
  const char* p = text;
  // Example: " 12, 34 ,56" is accepted, while "-1,0,0", "256,0,0", "1,2" and "1,2,3x" are refused.
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    while (*p == ' ') ++p;
    // A digit must come first, so strtol never sees a sign; a very large value saturates and then
    // fails the range check.
    if (*p < '0' || *p > '9') return false;
    parts[i] = std::strtol(p, &end, 10);
    if (parts[i] < 0 || parts[i] > 255) return false;
    p = end;
    while (*p == ' ') ++p;
    if (i < 2 && *p++ != ',') return false;
  }
  if (*p) return false;
  *out = RGB(parts[0], parts[1], parts[2]);
  return true;
}

}  // namespace

std::string SxfColor_IniPath() {
  char folder[MAX_PATH] = "";
  if (!VekIni_GetVekDir(folder) || !folder[0]) return std::string();
  return std::string(folder) + "\\SXFCOLOR.INI";
}

SxfColourTable SxfColor_Load(const std::string& path) {
  SxfColourTable colours;
  for (int i = 0; i < kSxfPredefinedColourCount; ++i) {
    colours[i] = kSxfPredefinedColours[i].rgb;
    // With no path, every entry keeps its built-in colour.
    if (path.empty()) continue;
    char text[64] = "";
    GetPrivateProfileString(kSection, kSxfPredefinedColours[i].name, "", text, sizeof text, path.c_str());
    COLORREF set;
    if (text[0] && parseColour(text, &set)) colours[i] = set;
  }
  return colours;
}

bool SxfColor_Save(const std::string& path, const SxfColourTable& colours) {
  if (path.empty()) return false;
  for (int i = 0; i < kSxfPredefinedColourCount; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%u,%u,%u", GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]));
    // Stops at the first failed write; the entries written before it stay in the file.
    if (!WritePrivateProfileString(kSection, kSxfPredefinedColours[i].name, text, path.c_str())) return false;
  }
  return true;
}
