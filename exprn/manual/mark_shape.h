// The plot marks of the coordinate plot, developed into the points, lines
// and circles the plot sends to the device one by one. The geometry and the
// stroke lists are the point marks' of the drawing library, so a plotted
// mark looks like the same mark in a drawing.
//
// The process holds at most one developed mark: develop, take primitives
// until MarkDevelopNext answers 0, then release it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct MarkShape {
  uint16_t step;  // index of the next primitive
  int16_t kind;   // 1..15
  double r;       // half the mark size
  double r2;      // r / 2 for kind 7 only
  double x;
  double left;
  double right;
  double y;
  double top;
  double bottom;
};
static_assert(offsetof(MarkShape, kind) == 2);
static_assert(offsetof(MarkShape, r) == 4);
static_assert(offsetof(MarkShape, bottom) == 60);

// type 1 point (x, y), 2 line (x1, y1, x2, y2), 4 circle (centre x, y, radius).
struct MarkPrimitive {
  int16_t type;
  double v[4];
};
static_assert(sizeof(MarkPrimitive) == 34);
#pragma pack(pop)

// Develops the mark into the process's slot. A mark still held is reported
// ("メモリを解放しとらん!(MarkDevelopDef)") and reused.
void MarkDevelopDef(int kind, double size, double x, double y);
// 1 with the next primitive, 0 after the last (or with no mark developed, or
// a kind outside 1..15); the step advances on every call.
int MarkDevelopNext(MarkPrimitive* out);
// Primitive code 1..19 of the developed mark; type 0 for any other code or
// when no mark is held.
void MarkDevelopPrim(int code, MarkPrimitive* out);
// Frees the developed mark and clears the slot.
void MarkDevelopRelease();
// Develops the mark, takes all its primitives and releases it.
std::vector<MarkPrimitive> MarkDevelopAll(int kind, double size, double x, double y);
// The developed mark, null when none is held.
const MarkShape* MarkDevelop_Held();
