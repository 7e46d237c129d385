// One element of a manual drawing in the form it is sent to the device and
// written into the monitor drawing, with the attribute block that goes with
// it, and the plane helpers that map it between sheet and device.
//
// The element's head and coordinates are the drawing format's own record of
// its kind, so a drawn element is appended to a drawing as it stands with
// the size of its kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolframe/geometry/mtx.h"

#pragma pack(push, 1)
struct ManualElement {
  int16_t kind;       // 0   1 point, 2 line, 4 circle, 7 text, 9 mark
  int16_t layer;      // 2   1 drawn, 32767 echo
  int16_t word;       // 4   0 drawn; echoes: the drawing's current coordinate system
  int16_t attribute;  // 6
  double v[4];        // 8   1/9: x, y; 2: x1, y1, x2, y2; 4: x, y, r; 7: baseline x1, y1, x2, y2
  double angle;       // 40  kind 7: writing angle, radians
  int16_t text_length;  // 48 kind 7: bytes of the text
  uint8_t rest[462];
};
static_assert(sizeof(ManualElement) == 512);
static_assert(offsetof(ManualElement, layer) == 2);
static_assert(offsetof(ManualElement, word) == 4);
static_assert(offsetof(ManualElement, attribute) == 6);
static_assert(offsetof(ManualElement, v) == 8);
static_assert(offsetof(ManualElement, angle) == 40);
static_assert(offsetof(ManualElement, text_length) == 48);

// Line: 2, attribute, 1, line type, L1, L2, L3. Text: 4, 0, 1, font,
// height in device mm, 0, 0. Plot primitive: 2, 0, 1, 0, zeros.
struct ManualAttrBlock {
  int16_t kind;       // 0
  int16_t attribute;  // 2
  int16_t one;        // 4
  int16_t type;       // 6  line type or font
  double values[3];   // 8
  uint8_t tail[14];   // 32
};
static_assert(sizeof(ManualAttrBlock) == 46);
static_assert(offsetof(ManualAttrBlock, attribute) == 2);
static_assert(offsetof(ManualAttrBlock, one) == 4);
static_assert(offsetof(ManualAttrBlock, type) == 6);
static_assert(offsetof(ManualAttrBlock, values) == 8);
static_assert(offsetof(ManualAttrBlock, tail) == 32);
#pragma pack(pop)

enum ManualElementKind : int16_t {
  kManualPoint = 1,
  kManualLine = 2,
  kManualCircle = 4,
  kManualText = 7,
  kManualMark = 9,
};
constexpr int16_t kManualDrawnLayer = 1;
constexpr int16_t kManualEchoLayer = 32767;

// The bytes of a kind written into a drawing (a text's bytes follow kind 7's
// 50); 0 for the kinds never written (points among them).
int ManualElement_Size(int kind);

// A drawn text (layer 1) on the baseline at the writing angle; its length
// counts the text up to its NUL, at most 80 bytes.
ManualElement ManualElement_Text(int16_t attribute, double x1, double y1, double x2, double y2, double angle,
                                 const char* text);

// The mean of the lengths the transform gives the two unit axes, times the
// length: how long a length becomes on the other side of the transform.
double Mtx_MeanScale(const Mtx* m, double length);

// Maps the element's points in place: kinds 1 and 9 the point at 8, 2 and
// 7 the points at 8 and 24, 3 those at 8, 24 and 40, 4 the centre with the
// radius through Mtx_MeanScale; kinds 6 and 16 only the first point of the
// point list beside the element (the doubles at its bytes 1 and 9; side may
// be null for the other kinds). Other kinds are left as they are.
void Manual_TransformElement(const Mtx* m, ManualElement* element, void* side = nullptr);
