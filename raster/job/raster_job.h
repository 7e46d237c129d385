// The state of one raster pass of one thread: the sheet, the target bitmap
// and what planning decided about it, and the images to paste. Planning
// fills it; the stages read it. Lists are vectors: nothing in it is a
// pointer into a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawlib/paste_records.h"
#include "platform/gdi/gdi_types.h"
#include "toolframe/printsheet/sheet_record.h"

// The print settings of one image from the sheet's image-paste list (entry
// 1 the background image, entry n + 1 pasted image n).
struct RasterImageSettings {
  int16_t hue = 0;         // degrees
  int8_t saturation = 0;   // percent
  int8_t brightness = 0;   // percent
  uint8_t channels = 7;    // bit 0 red, bit 1 green, bit 2 blue
  float gamma = 0;         // 0: the machine's default
};

struct RasterTextColour {
  uint8_t red = 0, green = 0, blue = 0;
};

struct RasterJob {
  VekSheetRecord record{};
  std::string recordPath;
  std::string targetPath;
  std::string sheetPath;  // empty: the clean-up run
  std::string rtlPath;
  // The sheet position of target pixel 0,0.
  long originX = 0, originY = 0;
  bool singleImage = false;  // the target is a copy of the one image
  int singleIndex = 0;
  long imageX = 0, imageY = 0, imageWidth = 0, imageHeight = 0;  // inside the target
  uint16_t pastedCount = 0;                                      // images pasted so far
  long passWidth = 0, passHeight = 0, totalPasses = 0;
  int32_t pass = 0;
  long targetWidth = 0, targetHeight = 0;
  uint32_t resolution = 0;  // target pixels per metre
  uint16_t bitCount = 0;    // 1, 8 or 24
  bool outlineText = false;
  std::string singlePath;
  uint8_t singleInk[3] = {};  // blue, green, red
  RGBQUAD palette[256] = {};
  std::vector<RasterTextColour> textColours;
  std::vector<PasteRecord> background;  // none or one
  std::vector<PasteRecord> pasted;
  long marginX = 0, marginY = 0;  // added on every side of the target
  uint16_t thread = 1;
  bool fewerPassesFit = false, morePassesFit = false;
  int colourMode = 1;  // 1 RGB, 2 CMYK, 3 plain
  std::vector<RasterImageSettings> imageSettings;  // the image-paste list
};

// Sheet record fields the raster stages read, by value (the record is packed).
int RastJob_MachineId(const RasterJob& job);
int RastJob_MaterialNumber(const RasterJob& job);  // 1700
uint8_t RastJob_Byte(const RasterJob& job, size_t offset);
double RastJob_Double(const RasterJob& job, size_t offset);
float RastJob_Float(const RasterJob& job, size_t offset);
int RastJob_Int16(const RasterJob& job, size_t offset);
// The print sheet's clip kind (record 1393) and version (record 1158).
int RastJob_ClipKind(const RasterJob& job);
int RastJob_SheetVersion(const RasterJob& job);
// Entry n (1-based) of the image-paste list; the defaults when it has none.
RasterImageSettings RastJob_ImageSettings(const RasterJob& job, int entry);

// The ink of a one-bit image. The sheet's colour override (record byte 1527
// set: red, green, blue at 1528..1530) is given to the background image
// alone: a sheet made from a background image sets it, the paper settings
// tool clears it, and a pasted image keeps the ink the operator gave it in
// its record. Planning (the target's palette, a target that is the one
// image) and pasting ask here alike, so the palette holds the ink pasted.
struct RasterInk {
  uint8_t red = 0, green = 0, blue = 0;
};
RasterInk RastJob_ImageInk(const RasterJob& job, const PasteRecord& image, bool background);
