/*
 * Builds the forms that the paint readers take back: one numbered colour line per PaintRgb, and a
 * pattern file made of packed 25-byte PPatternRecord images written back to back.
 */
#include "drawlib/paint_writer.h"

#include <cstdio>
#include <cstring>

#include "drawlib/whole_file.h"

std::string PaintWrite_Text(const std::vector<PaintRgb>& colours) {
  std::string text;
  char line[64];
  for (size_t i = 0; i < colours.size(); ++i) {
    // For example, index 5 with colour 255, 0, 16 gives "  5 255   0  16" and CR LF, which
    // ReadPaintLines reads back as number, red, green, blue.
    std::snprintf(line, sizeof line, "%3zu %3u %3u %3u\r\n", i, colours[i][0], colours[i][1], colours[i][2]);
    text.append(line);
  }
  return text;
}

PPatternRecord PPatternWrite_Density(int percent) {
  PPatternRecord r;
  // Zeroing fills the six union bytes that density leaves unused, so the written bytes are fixed.
  std::memset(&r, 0, sizeof r);
  r.kind = 1;
  r.density = static_cast<int16_t>(percent);
  return r;
}

PPatternRecord PPatternWrite_Hatch(int kind, double angle, double pitch, double width) {
  PPatternRecord r;
  std::memset(&r, 0, sizeof r);
  r.kind = static_cast<uint8_t>(kind);
  r.angle = angle;
  r.pitch = pitch;
  r.width = width;
  return r;
}

bool PPatternWrite_File(const char* path, const std::vector<PPatternRecord>& records) {
  std::vector<unsigned char> bytes(records.size() * sizeof(PPatternRecord));
  if (!bytes.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return WholeFile_Write(path ? path : "", bytes);
}
