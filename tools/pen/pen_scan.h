// What a drawing uses: its layers (1..999: used by a figure, defined but
// unused, or undefined, with the layer's text) and its pens (1..9999), read
// once per sheet switch through the drawing reader.
#pragma once

#include <array>
#include <cstdint>

constexpr int kVekPenMaxLayer = 999;
constexpr int kVekPenMaxPen = 9999;
constexpr int kVekPenLayerNameSize = 17;

enum : uint8_t {
  kVekPenStateUndefined = 0,
  kVekPenStateUnused = 15,  // defined, no figure uses it
  kVekPenStateUsed = 255,
};

struct VekPenScan {
  bool has_drawing = false;  // false: every layer and pen counts as used
  std::array<uint8_t, kVekPenMaxLayer + 1> layer_state{};
  std::array<std::array<char, kVekPenLayerNameSize>, kVekPenMaxLayer + 1> layer_name{};
  int max_layer = 0;    // the highest defined layer
  int used_layers = 0;
  std::array<uint8_t, kVekPenMaxPen + 1> pen_state{};
  int min_pen = 0;      // lowest and highest used pen, 0 when none
  int max_pen = 0;
};

// Fills the scan from the drawing (Windows path). 0, or 2 when the drawing
// cannot be opened (the scan then holds no drawing).
int VekPen_ScanDrawing(const char* path, VekPenScan* scan);
// Whether a layer or pen counts as used by a figure (always without a drawing).
bool VekPen_LayerUsed(const VekPenScan& scan, int layer);
bool VekPen_PenUsed(const VekPenScan& scan, int pen);
// The pen an element's attribute gives, read through the reader by the
// attribute class of its kind (pen_class.h); 0 for kinds without a pen.
int16_t VekPen_ReaderElementPen(void* dbcb, int kind, int16_t attr);
