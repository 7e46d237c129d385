// Paint colours (HPCPAINT.CLR and .RGB) and fill patterns (PPATTERN.FIL).
#include <cmath>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/machine_table.h"
#include "drawlib/paint_writer.h"
#include "drawlib/whole_file.h"
#include "tools/machines/machine_ids.h"

namespace {

// The pen colours 1..15 as " n r g b" lines, as the plot driver and the
// raster stage read a pallet.
std::string PalletText() {
  std::string text;
  const std::vector<PaintRgb>& colours = DataGen_PenColours();
  for (size_t i = 0; i < colours.size(); ++i) {
    const PaintRgb& c = colours[i];
    text += " " + std::to_string(i + 1) + " " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
            std::to_string(c[2]) + "\r\n";
  }
  return text;
}

}  // namespace

const std::vector<PaintRgb>& DataGen_PenColours() {
  // Black, blue, red, green, light blue, light green, brown, orange, purple,
  // pink, yellow, gold, dark green, light purple, dark red: the colour codes'
  // names in the pen tables.
  static const std::vector<PaintRgb> colours = {
      {0, 0, 0},     {0, 0, 255},   {255, 0, 0},     {0, 160, 0},   {0, 160, 255}, {0, 255, 0},
      {128, 64, 0},  {255, 128, 0}, {128, 0, 128},   {255, 128, 192}, {255, 255, 0}, {204, 170, 0},
      {0, 96, 0},    {192, 96, 255}, {128, 0, 0}};
  return colours;
}

bool DataGen_PaintAndPatterns(const std::string& fonts_dir, const std::string& sheets_dir,
                              const std::string& patterns_dir, std::string* error) {
  // 0 white, 1..15 the pen colour codes' colours, a 6 x 6 x 6 cube, greys.
  std::vector<PaintRgb> colours = {{255, 255, 255}};
  colours.insert(colours.end(), DataGen_PenColours().begin(), DataGen_PenColours().end());
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colours.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
  for (int i = 0; i < 24; ++i) colours.push_back({uint8_t(8 + 10 * i), uint8_t(8 + 10 * i), uint8_t(8 + 10 * i)});
  std::string text = PaintWrite_Text(colours);
  if (!WholeFile_Write(fonts_dir + "/HPCPAINT.CLR", text) || !WholeFile_Write(sheets_dir + "/HPCPAINT.RGB", text)) {
    *error = "cannot write HPCPAINT";
    return false;
  }
  std::vector<PPatternRecord> patterns;
  // Densities 6.25 % to 100 %, rounded up so that pattern n has level n.
  for (int i = 1; i <= 16; ++i) patterns.push_back(PPatternWrite_Density((i * 625 + 99) / 100));
  const double pitches[2] = {2.0, 4.0};
  for (double pitch : pitches)
    for (int degrees : {0, 45, 90, 135}) patterns.push_back(PPatternWrite_Hatch(2, degrees * M_PI / 180, pitch, 0.13));
  for (double pitch : pitches)
    for (int degrees : {0, 45}) patterns.push_back(PPatternWrite_Hatch(3, degrees * M_PI / 180, pitch, 0.13));
  if (!PPatternWrite_File((patterns_dir + "/PPATTERN.FIL").c_str(), patterns)) {
    *error = "cannot write PPATTERN.FIL";
    return false;
  }
  return true;
}

bool DataGen_PenPallets(const std::string& cabinet_dir, std::string* error) {
  const std::string text = PalletText();
  for (const DataGenMachine& m : DataGen_MachineTable()) {
    const std::string path = cabinet_dir + "/" + std::to_string(m.mid) + ".CLR";
    if (!WholeFile_Write(path, text)) {
      *error = "cannot write the pen pallet " + path;
      return false;
    }
  }
  return true;
}

bool DataGen_RipPallets(const std::string& out_dir, std::string* error) {
  // The raster stage reads the sheet folder's "<mid>.RGB".
  const std::string text = PalletText();
  for (const DataGenMachine& m : DataGen_MachineTable()) {
    if (!VekDev_IsRipMachine(m.mid)) continue;
    const std::string name = std::to_string(m.mid);
    if (!WholeFile_Write(out_dir + "/sheets/" + name + ".RGB", text)) {
      *error = "cannot write the colour pallet of machine " + name;
      return false;
    }
  }
  return true;
}
