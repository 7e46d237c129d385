/*
 * Loads and saves the plot settings as seven keys in section "164" of a machine's ini. Defaults
 * turns the drawing header's values into settings, which LoadSettings then overrides key by key.
 * PlaceText works out the text's baseline beside the mark; both the echo and the draw use it.
 */
#include "exprn/manual/manual_plot_settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "exprn/manual/manual_core.h"
#include "maker/settings/settings.h"
#include "toolframe/sjis.h"

namespace {

constexpr const char* kSection = "164";

bool UsableSize(double v) { return std::isfinite(v) && v > 0; }

// Passes the allowed range and fallback straight to the ini reader.
int ReadInt(const char* key, int fallback, int low, int high) {
  return VekIni_ReadMidIniShort(kSection, key, fallback, low, high);
}

double ReadSize(const char* key, double fallback) {
  char text[64] = {};
  VekIni_ReadMidIni(kSection, key, "", text, sizeof text);
  double value;
  // A missing key reads as empty text. The value is kept only if it parses with result 1 and is
  // finite and above 0, so "0" or "-1" gives the fallback.
  return ManualCore_ParseNumber(text, &value) == 1 && UsableSize(value) ? value : fallback;
}

// The text cut at 80 bytes; a double-byte character across the cut goes.
void CutText(const char* in, char* out) {
  size_t n = strnlen(in, 80);
  // If the 80th byte is a lead byte, 79 bytes are kept, so no half character remains. out needs 81
  // bytes.
  if (n == 80 && Sjis_CharKindAt(in, 79) == kSjisLead) n = 79;
  std::memcpy(out, in, n);
  out[n] = 0;
}

}  // namespace

ManualPlotSettings ManualPlot_Defaults(const int16_t* text_size_01mm, const int16_t* mark_size_01mm,
                                       const int16_t* mark) {
  ManualPlotSettings s;
  // Header sizes are in 0.1 mm, so 25 becomes 2.5. Zero or negative values keep the built-in
  // value.
  if (text_size_01mm && *text_size_01mm > 0) s.text_size = *text_size_01mm * 0.1;
  if (mark_size_01mm && *mark_size_01mm > 0) s.mark_size = *mark_size_01mm * 0.1;
  if (mark && *mark >= 1 && *mark <= 15) s.mark = *mark;
  return s;
}

ManualPlotSettings ManualPlot_LoadSettings(int machine_id, const ManualPlotSettings& d) {
  ManualPlotSettings s = d;
  // If the ini cannot be opened, the defaults are returned untouched and no close is made.
  if (!VekIni_ReadMidIni_Open(machine_id)) return s;
  s.mark_stocker = ReadInt("164_m_stocker", d.mark_stocker, 0, 10);
  s.dot_stocker = ReadInt("164_h_stocker", d.dot_stocker, 0, 10);
  s.text_size = ReadSize("164_s_size", d.text_size);
  s.mark_size = ReadSize("164_m_size", d.mark_size);
  s.mark = ReadInt("164_mark", d.mark, 1, 15);
  s.position = ReadInt("164_mark_pos", d.position, 1, 8);
  char text[256] = {};
  // The text's default is d.text. It is read into 256 bytes and then cut to 80.
  VekIni_ReadMidIni(kSection, "164_str", d.text, text, sizeof text);
  CutText(text, s.text);
  VekIni_ReadMidIni_Close();
  return s;
}

bool ManualPlot_SaveSettings(int machine_id, const ManualPlotSettings& s) {
  if (!VekIni_WriteMidIni_Open(machine_id)) return false;
  char text[64];
  bool ok = true;
  // Each write runs before && ok, so every key is still written after an earlier failure.
  auto put = [&](const char* key, const char* value) { ok = VekIni_WriteMidIni(kSection, key, value) && ok; };
  std::snprintf(text, sizeof text, "%hd", static_cast<short>(s.mark_stocker));
  put("164_m_stocker", text);
  std::snprintf(text, sizeof text, "%hd", static_cast<short>(s.dot_stocker));
  put("164_h_stocker", text);
  // Sizes are written with six decimals, so 2.5 is saved as "2.500000".
  std::snprintf(text, sizeof text, "%lf", s.text_size);
  put("164_s_size", text);
  std::snprintf(text, sizeof text, "%lf", s.mark_size);
  put("164_m_size", text);
  std::snprintf(text, sizeof text, "%hd", static_cast<short>(s.mark));
  put("164_mark", text);
  std::snprintf(text, sizeof text, "%hd", static_cast<short>(s.position));
  put("164_mark_pos", text);
  put("164_str", s.text);
  VekIni_WriteMidIni_Close();
  return ok;
}

ManualPlotBaseline ManualPlot_PlaceText(double x, double y, double S, double M, int position, const char* text,
                                        bool back_side) {
  if (back_side) {
    // Swaps left and right on a back side: 1 and 3, 4 and 5, 6 and 8 trade places, while 2 and 7
    // stay. Index 0 is unused, and an invalid position becomes 1.
    static const int kMirrored[9] = {1, 3, 2, 1, 5, 4, 8, 7, 6};
    position = position >= 1 && position <= 8 ? kMirrored[position] : 1;
  }
  // Length counts characters, not bytes; for example, two characters at S 2.5 give L 5.0.
  const double L = Sjis_CountChars(text) * S;
  switch (position) {
    // The top row sits at y + M, the middle at y - S/2, and the bottom at y - M - S. For position
    // 3 at (10, 20) with M 2 and L 5, the baseline runs from (12, 22) to (17, 22).
    case 1: return {x - M - L, y + M, x - M, y + M};
    case 2: return {x - L / 2, y + M, x + L / 2, y + M};
    case 3: return {x + M, y + M, x + M + L, y + M};
    case 4: return {x - M - L, y - S / 2, x - M, y - S / 2};
    case 5: return {x + M, y - S / 2, x + M + L, y - S / 2};
    case 6: return {x - M - L, y - M - S, x - M, y - M - S};
    case 7: return {x - L / 2, y - M - S, x + L / 2, y - M - S};
    case 8: return {x + M, y - M - S, x + M + L, y - M - S};
    default: return {x, y, x, y};
  }
}
