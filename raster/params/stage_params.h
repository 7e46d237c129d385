// The small text files the raster stages hand each other: the controller's
// own file, the files the controller writes for DRAWRAST, PASTEIMG, FONTDIB
// and DIB2RTL, and the one PASTEIMG writes for DIB2CMYK. Each file's lines
// are listed once (in stage_params.cpp) and both its writer and its reader
// walk that list, so the two cannot drift apart. DRAWRAST's file has a
// writer only: DRAWRAST reads it into its own parameter block
// (DraftRast_ReadParam), and its tests run it on what the writer wrote.
//
// Files are written in text mode (CR LF); readers take CR LF and LF. A
// writer or reader that fails returns false and, when `why` is given, says
// in words what failed (the caller traces it). Text lines never hold a line
// break; path lines hold at most 259 bytes, as the stages' path fields do.
#pragma once

#include <string>

// The nine comma-separated fields shared by several files.
struct RastPrmMaterial {
  long lead = 0;                     // 1: its meaning depends on the file
  std::string name;                  // 2: "<machine>-<dpi>-<material number>"
  long numbered = 0;                 // 3: 1 when the material number is neither -1 nor 0
  std::string scanProfile = "DUMMY";  // 4
  long flag1601 = 0;                 // 5: 1 when the sheet's byte 1601 is 2
  long code1602 = 0;                 // 6
  long code1603 = 0;                 // 7
  std::string materialIni;           // 8: this thread's Material.ini copy
  long last = 0;                     // 9: always 0
  bool operator==(const RastPrmMaterial&) const = default;
};

// The controller's parameter file. A reader that finds no third or fourth
// line keeps the pass 999999 and the thread 1; a thread of 0 or less is 1.
struct RastPrmControl {
  std::string recordPath;
  std::string sheetPath;  // empty: the clean-up run
  long pass = 999999;
  long thread = 1;
  bool operator==(const RastPrmControl&) const = default;
};

struct RastPrmDrawRast {
  std::string drawingPath;
  std::string sheetPath;
  std::string penPropertyPath;  // empty when the sheet has no pen properties
  std::string targetPath;
  long deviceByte = 0;
  double offsetX = 0, offsetY = 0;  // millimetres
  long imageX = 0, imageY = 0, imageWidth = 0, imageHeight = 0;
  long machineId = 0;
  std::string primitivePath;
  long plain = 0;
  bool operator==(const RastPrmDrawRast&) const = default;
};

struct RastPrmPasteImg {
  std::string targetPath;
  long positionX = 0, positionY = 0;  // the clip start in the target, pixels
  std::string imagePath;
  long clipStartX = 0, clipStartY = 0, clipEndX = 0, clipEndY = 0;
  double scaleX = 1, scaleY = 1;
  int inkRed = 0, inkGreen = 0, inkBlue = 0;
  long metafile = 0;  // 1: a converted metafile, whose white is transparent
  int transparentRed = 255, transparentGreen = 255, transparentBlue = 255;
  long machineId = 0;
  double gamma = 1;
  int hue = 0, saturation = 0, brightness = 0, channels = 0;
  RastPrmMaterial material;  // field 1: the plain-mode flag
  bool operator==(const RastPrmPasteImg&) const = default;
};

struct RastPrmFontDib {
  std::string targetPath;
  long originX = 0, originY = 0;
  RastPrmMaterial material;
  bool operator==(const RastPrmFontDib&) const = default;
};

struct RastPrmDib2Rtl {
  std::string targetPath;
  std::string rtlPath;
  long positionX = 0, positionY = 0;  // RastPrm_RtlPosition
  long rotation = 1;                  // 1..4: 0, 90, 180, 270 degrees
  double scaleX = 1, scaleY = 1;
  long machineId = 0;
  long colourMode = 1;       // 1 RGB, 2 CMYK, 3 plain
  RastPrmMaterial material;  // field 1: the device resolution
  // The part of the target to convert: 1, margin x, margin y, width -
  // margin x - 1, height - margin y - 1.
  long areaFlag = 1, areaLeft = 0, areaBottom = 0, areaRight = 0, areaTop = 0;
  long cmyk = 0;
  long firstPass = 0, lastPass = 0;
  bool operator==(const RastPrmDib2Rtl&) const = default;
};

struct RastPrmDib2Cmyk {
  std::string sourcePath;
  long startX = 0, startY = 0;
  long endX = 0, endY = 0;  // source width - 1, height - 1
  std::string outputPath;
  long outputResolution = 0;  // pixels per metre
  // Fields 2 to 9 of the material line (field 1 is not passed on).
  RastPrmMaterial material;
  bool operator==(const RastPrmDib2Cmyk&) const = default;
};

bool RastPrm_WriteControl(const char* path, const RastPrmControl& in, std::string* why = nullptr);
bool RastPrm_ReadControl(const char* path, RastPrmControl* out, std::string* why = nullptr);
bool RastPrm_WriteDrawRast(const char* path, const RastPrmDrawRast& in, std::string* why = nullptr);
bool RastPrm_WritePasteImg(const char* path, const RastPrmPasteImg& in, std::string* why = nullptr);
bool RastPrm_ReadPasteImg(const char* path, RastPrmPasteImg* out, std::string* why = nullptr);
bool RastPrm_WriteFontDib(const char* path, const RastPrmFontDib& in, std::string* why = nullptr);
bool RastPrm_ReadFontDib(const char* path, RastPrmFontDib* out, std::string* why = nullptr);
// Refuses a rotation code other than 1 to 4.
bool RastPrm_WriteDib2Rtl(const char* path, const RastPrmDib2Rtl& in, std::string* why = nullptr);
bool RastPrm_ReadDib2Rtl(const char* path, RastPrmDib2Rtl* out, std::string* why = nullptr);
bool RastPrm_WriteDib2Cmyk(const char* path, const RastPrmDib2Cmyk& in, std::string* why = nullptr);
bool RastPrm_ReadDib2Cmyk(const char* path, RastPrmDib2Cmyk* out, std::string* why = nullptr);

// The material line alone (without its line end). Writing refuses a comma
// in the name, the scanner profile or the Material.ini path: the reader
// splits at commas, so every later field would shift.
bool RastPrm_FormatMaterial(const RastPrmMaterial& in, std::string* line, std::string* why = nullptr);
// Splits at commas and trims blanks round each field; exactly nine fields,
// at most 1000 bytes.
bool RastPrm_ParseMaterial(const std::string& line, RastPrmMaterial* out, std::string* why = nullptr);

// Where the raster lies on the paper, in the target's pixels, for DIB2RTL's
// third line.
struct RastPrmRtlPlacement {
  long resolutionX = 0, resolutionY = 0;  // the target's pixels per metre
  double placeX = 0, placeY = 0;          // placement on the paper, millimetres
  long originX = 0, originY = 0;          // the target origin
  long width = 0, height = 0;             // the target's size
  long marginX = 0, marginY = 0;
  double scaleX = 1, scaleY = 1;
};
// False for a rotation code other than 1 to 4.
bool RastPrm_RtlPosition(long rotation, const RastPrmRtlPlacement& p, long* x, long* y);
