// The eight calls of the print-sheet library over PshDocument.
#include "maker/pshpen/q2aprnsh.h"

#include <cmath>
#include <cstring>
#include <string>

#include "maker/pshpen/psh_document.h"

namespace {

// The width the defaults give for every number.
constexpr double kDefaultWidthMm = 0.25;

// Copies a pen into the caller's outputs, skipping any output that is null.
void put(const PshPen& pen, uint8_t* red, uint8_t* green, uint8_t* blue, double* width_mm) {
  if (red) *red = pen.red;
  if (green) *green = pen.green;
  if (blue) *blue = pen.blue;
  if (width_mm) *width_mm = pen.width_mm;
}

// The defaults of a number, through the exported call: 1 gives red 255,0,0 at 0.25 mm.
PshPen defaults(int number) {
  PshPen pen;
  Q2PrnSht_GetDefoult_ColorThick(static_cast<int16_t>(number), &pen.red, &pen.green, &pen.blue, &pen.width_mm);
  return pen;
}

// Loads for a change: a missing file starts as mode 1; an unusable one is
// never overwritten.
bool loadForChange(const char* path, PshDocument* doc) {
  // A null or empty path is refused before any file access.
  if (!path || !*path) return false;
  switch (Psh_Load(path, doc)) {
    case PshRead::kOk: return true;
    // A missing file starts as an empty document with mode 1, and the caller's save then creates
    // it.
    case PshRead::kMissing: *doc = PshDocument{}; return true;
    // kMalformed covers unparsable, unopenable and oversized files alike, so none of them is
    // rewritten.
    default: return false;
  }
}

// NaN fails isfinite, and so fails here before the comparisons matter.
bool validWidth(double width_mm) { return std::isfinite(width_mm) && width_mm >= 0 && width_mm <= kPshWidthMax; }

bool validLayerName(const char* layer) {
  if (!layer) return false;
  const size_t n = std::strlen(layer);
  // The length counts bytes, so each byte of a multibyte name counts. A CR or LF would split the
  // saved line.
  return n >= 1 && n <= kPshLayerNameMax && !std::strpbrk(layer, "\r\n");
}

}  // namespace

int Q2PrnSht_QueryPshFormat(const char* path) {
  PshDocument doc;
  return Psh_Load(path, &doc) == PshRead::kOk ? 1 : 0;
}

int Q2PrnSht_GetPshPenMode(const char* path) {
  PshDocument doc;
  return Psh_Load(path, &doc) == PshRead::kOk ? doc.mode : 0;
}

int Q2PrnSht_SetPshPenMode(const char* path, int mode) {
  PshDocument doc;
  if ((mode != 1 && mode != 2) || !loadForChange(path, &doc)) return 0;
  doc.mode = mode;
  return Psh_Save(path, doc) ? 1 : 0;
}

int Q2PrnSht_GetPshDWGPen_pen(const char* path, int16_t pen, uint8_t* red, uint8_t* green, uint8_t* blue,
                              double* width_mm) {
  // The defaults are written first, so every 0 return leaves them in the outputs; a found entry
  // overwrites them.
  put(defaults(pen), red, green, blue, width_mm);
  PshDocument doc;
  if (Psh_Load(path, &doc) != PshRead::kOk) return 0;
  // Numbers outside 1..256 never get into the map, so they give 0 with their defaults.
  auto it = doc.pens.find(pen);
  if (it == doc.pens.end()) return 0;
  put(it->second, red, green, blue, width_mm);
  return 1;
}

int Q2PrnSht_GetPshDWGPen_layer(const char* path, const char* layer, uint8_t* red, uint8_t* green,
                                uint8_t* blue, double* width_mm) {
  put(defaults(0), red, green, blue, width_mm);
  PshDocument doc;
  if (!layer || Psh_Load(path, &doc) != PshRead::kOk) return 0;
  const PshPen* entry = Psh_FindLayer(doc, layer);
  if (!entry) return 0;
  put(*entry, red, green, blue, width_mm);
  return 1;
}

int Q2PrnSht_SetPshDWGPen_pen(const char* path, int16_t pen, uint8_t red, uint8_t green, uint8_t blue,
                              double width_mm) {
  PshDocument doc;
  // Arguments are checked before loading, so a bad argument never leads to a file access.
  if (pen < 1 || pen > kPshPenMax || !validWidth(width_mm) || !loadForChange(path, &doc)) return 0;
  // The old spelling goes along; it is written only while the value stays.
  PshPen& entry = doc.pens[pen];
  entry = PshPen{red, green, blue, width_mm, entry.width_text};
  return Psh_Save(path, doc) ? 1 : 0;
}

int Q2PrnSht_SetPshDWGPen_layer(const char* path, const char* layer, uint8_t red, uint8_t green, uint8_t blue,
                                double width_mm) {
  PshDocument doc;
  if (!validLayerName(layer) || !validWidth(width_mm) || !loadForChange(path, &doc)) return 0;
  const PshPen value{red, green, blue, width_mm};
  // An existing layer keeps its position and its spelling; a new layer is appended.
  if (PshPen* entry = Psh_FindLayer(doc, layer)) *entry = PshPen{red, green, blue, width_mm, entry->width_text};
  else doc.layers.emplace_back(layer, value);
  return Psh_Save(path, doc) ? 1 : 0;
}

void Q2PrnSht_GetDefoult_ColorThick(int16_t number, uint8_t* red, uint8_t* green, uint8_t* blue,
                                    double* width_mm) {
  uint8_t rgb[3] = {0, 0, 0};
  // Psh_DxfColour leaves black outside its ranges, so a negative number such as -4 gives black.
  Psh_DxfColour(number, rgb);
  put(PshPen{rgb[0], rgb[1], rgb[2], kDefaultWidthMm}, red, green, blue, width_mm);
}
