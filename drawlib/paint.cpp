#include "drawlib/paint.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/whole_file.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/ini.h"

namespace {

struct PaintTable {
  bool loaded = false;
  // Neither file opened on the first use: later uses answer 0 at once
  // rather than trying both files and tracing again for every colour.
  bool load_failed = false;
  std::array<std::array<uint8_t, 4>, kPaintColours> colours{};
};

PaintTable& Paint() {
  static PaintTable table;
  return table;
}

struct Patterns {
  bool loaded = false;
  std::vector<PPatternRecord> records;
};

Patterns& Pat() {
  static Patterns patterns;
  return patterns;
}

// One whole number of a colour line, read wide so that a value past 16 bits
// is seen as it is rather than wrapped onto a small one (past the range of
// long it stays at that end); false when the text holds no number there.
bool ReadLineNumber(const char*& at, long& out) {
  char* end = nullptr;
  out = std::strtol(at, &end, 10);
  if (end == at) return false;
  at = end;
  return true;
}

// Reads "number red green blue" lines, each bounded; a colour number outside
// the table skips the line (65541 is not colour 5), the colours keep their
// low byte.
void ReadPaintLines(FILE* file, PaintTable& table) {
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] != '\n' && !std::feof(file)) {
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {
      }
    }
    long v[4];
    const char* at = line;
    bool whole = true;
    for (long& value : v) whole = whole && ReadLineNumber(at, value);
    if (!whole) continue;
    if (v[0] < 0 || v[0] >= kPaintColours) continue;
    table.colours[v[0]] = {0, static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3])};
  }
}

bool TryPaintFile(int (*folder_of)(char*), const char* name) {
  char folder[MAX_PATH] = "";
  folder_of(folder);
  std::string path = folder;
  path.append("\\").append(name);
  FILE* file = crt_fopen(path.c_str(), "r");
  if (!file) {
    std::printf("DizDev_Read_HPCPAINT !fopen[%s]\n", path.c_str());
    std::fflush(stdout);
    return false;
  }
  PaintTable& t = Paint();
  t.colours = {};
  ReadPaintLines(file, t);
  std::fclose(file);
  t.loaded = true;
  t.load_failed = false;
  return true;
}

constexpr uint8_t kDensityRows[16][8] = {
    {0x00, 0x00, 0x44, 0x00, 0x00, 0x00, 0x44, 0x00}, {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00},
    {0x11, 0x00, 0x55, 0x00, 0x11, 0x00, 0x55, 0x00}, {0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00},
    {0x55, 0x00, 0x55, 0x22, 0x55, 0x00, 0x55, 0x22}, {0x55, 0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22},
    {0x55, 0xAA, 0x55, 0x22, 0x55, 0xAA, 0x55, 0x22}, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x55, 0xBB, 0x55, 0xAA, 0x55, 0xBB, 0x55, 0xAA}, {0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE},
    {0x55, 0xFF, 0x55, 0xEE, 0x55, 0xFF, 0x55, 0xEE}, {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF},
    {0xDD, 0xFF, 0x55, 0xFF, 0xDD, 0xFF, 0x55, 0xFF}, {0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF},
    {0xDD, 0xFF, 0xFF, 0xFF, 0xDD, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

}  // namespace

int VekDev_Read_HPCPAINT() {
  if (TryPaintFile(VekIni_GetFontDir, "HPCPAINT.CLR")) return 1;
  if (TryPaintFile(VekIni_GetSheetDir, "HPCPAINT.RGB")) return 1;
  Paint().load_failed = true;
  return 0;
}

void VekDev_Free_HPCPAINT() { Paint() = PaintTable{}; }

int VekDev_Read_HPCPAINT_RGB(int number, uint8_t* red, uint8_t* green, uint8_t* blue) {
  PaintTable& t = Paint();
  if (!t.loaded && (t.load_failed || !VekDev_Read_HPCPAINT())) return 0;
  if (number < 0 || number >= kPaintColours) {
    std::printf("DizDev_Read_HPCPAINT_RGB No=%d\n", number);
    std::fflush(stdout);
    return 0;
  }
  if (red) *red = t.colours[number][1];
  if (green) *green = t.colours[number][2];
  if (blue) *blue = t.colours[number][3];
  return 1;
}

int PPattern_Load() {
  PPattern_Free();
  char folder[MAX_PATH] = "";
  VekIni_GetPPatternDir(folder);
  std::string path = folder;
  path.append("\\PPATTERN.FIL");
  std::vector<unsigned char> bytes;
  if (!WholeFile_Read(path, &bytes)) return 0;
  Patterns& p = Pat();
  p.records.assign(kPPatternMax, PPatternRecord{});
  size_t whole = std::min<size_t>(bytes.size() / sizeof(PPatternRecord), kPPatternMax);
  if (whole) std::memcpy(p.records.data(), bytes.data(), whole * sizeof(PPatternRecord));
  p.loaded = true;
  return 1;
}

void PPattern_Free() {
  Pat().records.clear();
  Pat().records.shrink_to_fit();
  Pat().loaded = false;
}

void PPattern_Get(int number, int* kind, int* density, double* angle, double* pitch, double* width) {
  if (kind) *kind = 0;
  if (density) *density = 0;
  if (angle) *angle = 0;
  if (pitch) *pitch = 0;
  if (width) *width = 0;
  Patterns& p = Pat();
  if (!p.loaded || number < 1 || number > kPPatternMax) return;
  const PPatternRecord& r = p.records[number - 1];
  if (kind) *kind = r.kind;
  if (r.kind == 1) {
    if (density) *density = r.density;
  } else if (r.kind == 2 || r.kind == 3) {
    if (angle) *angle = r.angle;
    if (pitch) *pitch = r.pitch;
    if (width) *width = r.width;
  }
}

namespace {
// A number of [COMMON] in VEKSUB.INI of the suite folder, as a switch: 0
// without the file, else whether the value (or the fallback) is non-zero.
int VeksubSwitch(const char* key, const char* fallback) {
  char folder[MAX_PATH] = "";
  if (!VekIni_GetVekDir(folder)) return 0;
  std::string path = folder;
  path.append("\\VEKSUB.INI");
  crt_stat_t st{};
  if (crt_stat(path.c_str(), &st) != 0) return 0;
  char value[64] = "";
  GetPrivateProfileString("COMMON", key, fallback, value, sizeof value, path.c_str());
  return std::atoi(value) != 0 ? 1 : 0;
}
}  // namespace

int Paint_UseDrawingPalette() { return VeksubSwitch("USEZUMENPAINTPALETTE", "1"); }

int Paint_IgnorePenGroup() { return VeksubSwitch("IGNOREPAINTPENGROUP", "0"); }

int Paint_DensityLevel(int percent) {
  int level = static_cast<int>(percent * 0.16);
  if (percent != 0 && level == 0) level = 1;
  return level;
}

HBITMAP Paint_DensityBrush(int percent) {
  const int level = Paint_DensityLevel(percent);
  // A one-bit bitmap's rows are padded to 16 bits.
  uint8_t bits[16] = {};
  if (level >= 1 && level <= 16)
    for (int row = 0; row < 8; ++row) bits[row * 2] = kDensityRows[level - 1][row];
  return CreateBitmap(8, 8, 1, 1, bits);
}
