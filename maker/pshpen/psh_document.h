// A ".PSH" file in memory: parsed whole, written whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PshPen {
  uint8_t red = 0, green = 0, blue = 0;
  double width_mm = 0;
  // The width as the file spelled it: written back as it stood while it
  // still reads as width_mm, so a rewrite changes no value nobody touched.
  std::string width_text = {};
};

struct PshDocument {
  int mode = 1;
  std::map<int, PshPen> pens;                              // 1..256
  std::vector<std::pair<std::string, PshPen>> layers;      // in file order, names unique
};

enum class PshRead { kOk, kMissing, kMalformed };

PshRead Psh_Load(const char* path, PshDocument* out);
// Written through a temporary file renamed over the path. True on success.
bool Psh_Save(const char* path, const PshDocument& doc);
PshPen* Psh_FindLayer(PshDocument& doc, const std::string& name);

constexpr int kPshPenMax = 256;
constexpr size_t kPshLayerNameMax = 255;
constexpr double kPshWidthMax = 1000.0;

// The DXF colour of a colour index (black outside 1..255 and for 7).
void Psh_DxfColour(int number, uint8_t rgb[3]);
