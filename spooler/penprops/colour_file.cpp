/*
 * Reads and writes a machine's colour file, an INI file with the sections "information",
 * "data_rgb" and "chg_rgb", and recolours pen RGB values by its select mode. VekClr_Read builds
 * the path, reads the information keys, writing defaults for missing ones, and only in palette
 * mode reads the replacement and then the source colours. VekClr_ConvertRgb then maps one colour
 * at a time: white to black, everything to black, or through the palette by an exact or a nearest
 * match.
 */
#include "spooler/penprops/colour_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "maker/settings/settings.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/path_split.h"
#include "platform/user/msgbox.h"
#include "tools/images/dib_image.h"

namespace {

constexpr char kInfo[] = "information";
constexpr char kData[] = "data_rgb";
constexpr char kChg[] = "chg_rgb";
constexpr long kSessionMid = 12001;
constexpr long kPdfMakerMid = 12003;

const char* const kDefaultPalette[kVekClrEntries] = {
    "0 0 0",     "255 0 0",     "0 255 0",     "0 0 255",     "255 255 0",   "255 0 255",
    "0 255 255", "255 255 255", "192 0 128",   "192 128 64",  "255 128 0",   "128 192 128",
    "0 128 255", "128 64 255",  "192 192 192", "128 128 128"};

// Machine 12003 shares the file of 12001; any other id is used as it is, so 101 gives "H101.CLR".
long fileMid(long machine_id) { return machine_id == kPdfMakerMid ? kSessionMid : machine_id; }

// A number key of "information", writing `fallback` when it is missing.
int infoNumber(const char* path, const char* key, const char* fallback) {
  // A missing key is written with its fallback and then read as that fallback; text that does not
  // start with a number yields 0.
  char text[513];
  if (!VekClr_GetString(path, kInfo, key, text, sizeof text)) {
    VekClr_PutString(path, kInfo, key, fallback);
    std::snprintf(text, sizeof text, "%s", fallback);
  }
  long value = 0;
  std::sscanf(text, "%ld", &value);
  return static_cast<int>(value);
}

// All three numbers are needed, and each is clamped: "300 -5 128" gives 255, 0, 128. On failure
// the entry is left as it was.
bool parseColour(const char* text, VekClrEntry* entry) {
  int r, g, b;
  if (std::sscanf(text, "%d %d %d", &r, &g, &b) != 3) return false;
  auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  entry->red = clamp(r);
  entry->green = clamp(g);
  entry->blue = clamp(b);
  return true;
}

bool achromatic(double hue) { return hue <= 1e-5; }

}  // namespace

int VekClr_GetString(const char* path, const char* section, const char* key, char* out, size_t out_size) {
  if (!out || out_size == 0) return 0;
  // A key holding the marker text alone cannot exist in these files.
  constexpr char kMissing[] = "\x01";
  char text[513];
  GetPrivateProfileString(section, key, kMissing, text, sizeof text, path);
  // Only the marker coming back counts as missing; a key present but empty returns 1 with "".
  if (std::strcmp(text, kMissing) == 0) {
    out[0] = 0;
    return 0;
  }
  std::snprintf(out, out_size, "%s", text);
  return 1;
}

int VekClr_PutString(const char* path, const char* section, const char* key, const char* value) {
  // Unlike the getter, 0 means success here and anything else is the Windows error code.
  return WritePrivateProfileString(section, key, value, path) ? 0 : static_cast<int>(GetLastError());
}

void VekClr_FilePath(long machine_id, char* out, size_t out_size) {
  char dir[260] = "";
  // On failure the box is shown and the name stays bare, "H101.CLR", relative to the current
  // folder.
  if (!VekIni_GetTolvanCabinetDir(2, dir)) {
    MessageBoxA(0, "キャビネット場所記述情報の取得に失敗しました。\nインストールが正しく行なわれていません。",
                "環境情報取得失敗", MB_OK | MB_ICONQUESTION);
    dir[0] = 0;
  } else if (dir[0] && !Path_EndsInSeparator(dir)) {
    std::strncat(dir, "\\", sizeof dir - std::strlen(dir) - 1);
  }
  std::snprintf(out, out_size, "%sH%ld%s", dir, fileMid(machine_id), ".CLR");
}

// Unlike VekClr_FilePath, there is no "H" and a separator is always inserted, with the sheet
// folder as a silent fallback: "C:\cab" gives "C:\cab\101.CLR".
void VekClr_GetPath(long machine_id, char* out, size_t out_size) {
  char dir[260] = "";
  if (!VekIni_GetTolvanCabinetDir(2, dir)) VekIni_GetSheetDir(dir);
  std::snprintf(out, out_size, "%s\\%ld%s", dir, fileMid(machine_id), ".CLR");
}

int VekClr_ReadInfo(const char* path, int* select, int* select4_mode) {
  // The version is read only so that a missing one gets written.
  infoNumber(path, "version", "1");
  const int mode = infoNumber(path, "select", "2");
  const int nearest = infoNumber(path, "select4_mode", "0");
  if (select) *select = mode;
  if (select4_mode) *select4_mode = nearest;
  return mode;
}

void VekClr_WriteDefaults(const char* path) {
  for (int i = 0; i < kVekClrEntries; ++i) {
    char key[12];
    std::snprintf(key, sizeof key, "%d", i + 1);
    VekClr_PutString(path, kData, key, kDefaultPalette[i]);
  }
}

void VekClr_ReadData(const char* path, VekClrEntry source[kVekClrEntries]) {
  for (int i = 0; i < kVekClrEntries; ++i) {
    char key[12], text[513];
    std::snprintf(key, sizeof key, "%d", i + 1);
    // A single missing key rewrites the whole data section with the defaults, custom colours
    // included, and the key is then read again.
    if (!VekClr_GetString(path, kData, key, text, sizeof text)) {
      VekClr_WriteDefaults(path);
      VekClr_GetString(path, kData, key, text, sizeof text);
    }
    // A text that does not parse leaves the entry black.
    source[i] = VekClrEntry{0, 0, 0, 1};
    parseColour(text, &source[i]);
  }
}

void VekClr_ReadChg(const char* path, VekClrEntry replacement[kVekClrEntries]) {
  for (int i = 0; i < kVekClrEntries; ++i) {
    char key[12], text[513];
    std::snprintf(key, sizeof key, "%d", i + 1);
    // An entry counts as present only when its key exists and parses.
    replacement[i] = VekClrEntry{0, 0, 0, 0};
    if (VekClr_GetString(path, kChg, key, text, sizeof text) && parseColour(text, &replacement[i]))
      replacement[i].present = 1;
  }
}

int VekClr_Read(long machine_id, int* select, VekClrEntry source[kVekClrEntries],
                VekClrEntry replacement[kVekClrEntries], int* select4_mode) {
  char path[300];
  VekClr_FilePath(machine_id, path, sizeof path);
  const int mode = VekClr_ReadInfo(path, select, select4_mode);
  // Outside palette mode, source and replacement are left untouched.
  if (mode != kVekClrSelectPalette) return mode;
  VekClr_ReadChg(path, replacement);
  VekClr_ReadData(path, source);
  return mode;
}

int VekClr_NearestEntry(int red, int green, int blue, const VekClrEntry source[kVekClrEntries]) {
  double hue = 0, luma = 0;
  Color_RgbToHcy(red, green, blue, &hue, nullptr, &luma);
  int best = 0;
  // A grey is matched by luma against grey entries only; when there are none, entry 0 is returned.
  if (achromatic(hue)) {
    double best_distance = 255;
    for (int i = 0; i < kVekClrEntries; ++i) {
      double entry_hue = 0, entry_luma = 0;
      Color_RgbToHcy(source[i].red, source[i].green, source[i].blue, &entry_hue, nullptr, &entry_luma);
      if (!achromatic(entry_hue)) continue;
      const double d = std::fabs(luma - entry_luma);
      if (d < best_distance) best_distance = d, best = i;
    }
    return best;
  }
  double best_distance = 360;
  for (int i = 0; i < kVekClrEntries; ++i) {
    double entry_hue = 0;
    Color_RgbToHcy(source[i].red, source[i].green, source[i].blue, &entry_hue, nullptr, nullptr);
    double d = std::fabs(hue - entry_hue);
    // Hue distance wraps around the circle: 350 against 10 gives 340, so 20. On a tie the lower
    // index stays.
    if (d >= 180) d = 360 - d;
    if (d < best_distance) best_distance = d, best = i;
  }
  return best;
}

void VekClr_ConvertRgb(int select, const VekClrEntry source[kVekClrEntries],
                       const VekClrEntry replacement[kVekClrEntries], int nearest, uint8_t* red, uint8_t* green,
                       uint8_t* blue) {
  auto set = [&](uint8_t r, uint8_t g, uint8_t b) { *red = r, *green = g, *blue = b; };
  switch (select) {
    case kVekClrSelectWhiteToBlack:
      if (*red == 255 && *green == 255 && *blue == 255) set(0, 0, 0);
      return;
    case kVekClrSelectAllBlack:
      set(0, 0, 0);
      return;
    case kVekClrSelectPalette: {
      if (!source || !replacement) return;
      int match = -1;
      // The nearest match always finds an entry; an exact match may not, and then the colour stays
      // unchanged.
      if (nearest) {
        match = VekClr_NearestEntry(*red, *green, *blue, source);
      } else {
        for (int i = 0; i < kVekClrEntries && match < 0; ++i)
          if (source[i].red == *red && source[i].green == *green && source[i].blue == *blue) match = i;
        if (match < 0) return;
      }
      // Without a replacement, nearest mode snaps to the matched source colour; in exact mode the
      // colour already equals it.
      if (replacement[match].present) set(replacement[match].red, replacement[match].green, replacement[match].blue);
      else if (nearest) set(source[match].red, source[match].green, source[match].blue);
      return;
    }
    default:
      return;
  }
}
