/*
 * Turns pen holder kinds and their size and colour codes into widths and fixed-width texts, and
 * decides whether a sheet's device can take a pen row. A known code sets the width and, for kinds
 * with named sizes, the text; an unknown code sets 0 and the catch-all text.
 * VekDev_QueryHolderWidth picks the query by kind, and the text helpers build on it. For support,
 * the device definition is copied out of a sheet record, and VekDev_PenFits branches on its class,
 * reading the pen block as raw bytes at the offsets kLayouts gives. VekDev_FindSheetPen applies
 * that test to the record's ten pen rows in order.
 */
#include "drawlib/pen_attr.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/devdef/bit_set.h"

namespace {

// One entry per holder kind 1..kVekHolderKindMax, looked up as kind - 1; each entry holds byte
// offsets and lengths within the pen block. A zero thick_len or color_len makes the matching
// support test answer 0.
const VekHolderLayout kLayouts[kVekHolderKindMax] = {
    {36, 37, 2, 39, 2},   {41, 42, 2, 44, 2},   {46, 47, 2, 49, 2},   {51, 52, 2, 54, 2},
    {56, 57, 2, 59, 2},   {61, 62, 2, 64, 2},   {66, 67, 1, 68, 2},   {70, 71, 2, 73, 2},
    {75, 77, 2, 79, 2},   {81, 0, 0, 0, 0},     {82, 83, 1, 0, 0},    {84, 85, 2, 87, 2},
    {89, 0, 0, 0, 0},     {90, 0, 0, 0, 0},     {91, 0, 0, 0, 0},     {92, 93, 2, 95, 2},
    {97, 98, 2, 100, 2},  {102, 103, 2, 105, 2}, {107, 108, 2, 110, 2}, {120, 121, 3, 124, 2},
};

// Index 0 is the name for kind 0, so this array has one more entry than kLayouts.
const char* const kHolderNames[kVekHolderKindMax + 1] = {
    "その他", "ﾌﾟﾚｯｼｬ-ﾍﾟﾝ", "ﾉﾝﾌﾟﾚｯｼｬ-ﾍﾟﾝ", "ｲﾝｸﾍﾟﾝ", "ｵﾌﾟｼｮﾝﾍﾟﾝ", "CSｲﾝｸﾍﾟﾝ", "NJｲﾝｸﾍﾟﾝ",
    "油性ﾎﾞ-ﾙﾍﾟﾝ", "水性ﾎﾞ-ﾙﾍﾟﾝ", "ﾍﾟﾝｼﾙ", "刺針", "ｽｸﾗｲﾌﾞ", "ｾﾗﾐｯｸﾍﾟﾝ", "ﾃﾞｼﾞﾀｲｽﾞﾙ-ﾍﾟ",
    "ｶｯﾀ-", "OHPﾍﾟﾝ", "ﾚ-ｻﾞ-", "ｻ-ﾏﾙ", "LED", "ｼﾞｪｯﾄ", "ISO規格"};

// Indexed by code - 1 for codes 1..12; for example, code 4 gives 0.25.
const double kPenWidths[12] = {0.1, 0.13, 0.18, 0.25, 0.35, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
const double kOilWidths[3] = {1.0, 0.5, 0.13};
const char* const kOilTexts[3] = {"太", "中", "細"};
const double kTipWidths[7] = {0.1, 0.15, 0.2, 0.25, 0.5, 1.0, 0.1};
const char* const kTipTexts[7] = {"0.10", "0.15", "0.20", "0.25", "0.5", "1.0", "0.05R"};
const double kIsoWidths[18] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.65, 0.7, 0.8, 0.9,
                               1.0,  1.4,  2.0,  3.0,  5.0, 8.0,  12.0, 0.05, 0.1};
const char* const kColorNames[16] = {"他  ", "黒  ", "青  ", "赤  ", "緑  ", "明青", "明緑", "茶  ",
                                     "橙  ", "紫  ", "桃  ", "黄  ", "金  ", "暗緑", "明紫", "暗赤"};
const char* const kOther = "他";

// Writes at most kVekPenTextSize bytes, terminator included, cutting a longer text; a null out is
// ignored, so every text output is optional.
void Put(char* out, const char* text) {
  if (out) std::snprintf(out, kVekPenTextSize, "%s", text);
}

void PutWidth(char* out, const char* format, double width) {
  if (out) std::snprintf(out, kVekPenTextSize, format, width);
}

void SetWidth(double* width, double value) {
  if (width) *width = value;
}

const unsigned char* PenBytesOf(const VekDeviceDef* def) {
  return reinterpret_cast<const unsigned char*>(&def->pen);
}

// Drops every space byte, so padded names such as the colour names come out compact before being
// padded again to a fixed width.
std::string WithoutSpaces(const char* text) {
  std::string kept;
  for (const char* p = text; *p; ++p)
    if (*p != ' ') kept.push_back(*p);
  return kept;
}

// These are exactly the models VekDev_DeviceKind maps to kinds 4 and 5; for them, pen 0 is in
// range.
int ModelAllowsPenZero(int model) {
  switch (model) {
    case 61: case 62: case 68: case 69: case 81: case 82: case 88: case 89:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

const VekHolderLayout* VekDev_HolderLayout(int kind) {
  if (kind < 1 || kind > kVekHolderKindMax) return nullptr;
  return &kLayouts[kind - 1];
}

void VekDev_QueryHolderName(int kind, char* out) {
  Put(out, kind >= 0 && kind <= kVekHolderKindMax ? kHolderNames[kind] : "");
}

int VekDev_QueryPenThick(int code, double* width) {
  const bool known = code >= 1 && code <= 12;
  SetWidth(width, known ? kPenWidths[code - 1] : 0.0);
  return known;
}

int VekDev_QueryOilBallThick(int code, double* width, char* out) {
  if (code >= 1 && code <= 3) {
    SetWidth(width, kOilWidths[code - 1]);
    Put(out, kOilTexts[code - 1]);
    return 1;
  }
  SetWidth(width, 0.0);
  Put(out, kOther);
  // Code 0 sets width 0 and the catch-all text like an unknown code, yet answers 1; codes outside
  // 0..3 answer 0. The tip and dot queries behave the same way.
  return code == 0;
}

int VekDev_QueryWaterBallThick(int code, double* width) {
  const bool known = code == 3 || code == 5 || code == 7;
  // The width is the code in tenths; for example, code 5 gives 0.5.
  SetWidth(width, known ? code / 10.0 : 0.0);
  return known;
}

int VekDev_QueryPencilThick(int code, double* width) {
  const bool known = code >= 2 && code <= 5;
  SetWidth(width, known ? code / 10.0 : 0.0);
  return known;
}

int VekDev_QueryPenTip(int code, double* width, char* out) {
  if (code >= 1 && code <= 7) {
    SetWidth(width, kTipWidths[code - 1]);
    Put(out, kTipTexts[code - 1]);
    return 1;
  }
  SetWidth(width, 0.0);
  Put(out, kOther);
  return code == 0;
}

int VekDev_QueryDotSize(int code, double* width, char* out) {
  if (code >= 1 && code <= 15) {
    // The width is the code itself; for example, code 3 gives width 3, with the count printed in
    // two columns before the fixed suffix.
    SetWidth(width, code);
    if (out) std::snprintf(out, kVekPenTextSize, "%2dﾄﾞｯﾄ", code);
    return 1;
  }
  SetWidth(width, 0.0);
  Put(out, kOther);
  return code == 0;
}

int VekDev_QueryPenThick_ISO_Text(int code, double* width, char* out) {
  if (code >= 1 && code <= 18) {
    SetWidth(width, kIsoWidths[code - 1]);
    PutWidth(out, "%5.2lf", kIsoWidths[code - 1]);
    return 1;
  }
  SetWidth(width, 0.0);
  Put(out, kOther);
  // Unlike the other named-size queries, code 0 answers 0 here.
  return 0;
}

// Kinds 1-6, 8, 9 and 12 set only the width; kinds 7, 11, 16, 17, 19 and 20 also write out. Any
// other kind answers -1 with width 0 and leaves out untouched.
int VekDev_QueryHolderWidth(int kind, int code, double* width, char* out) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      return VekDev_QueryPenThick(code, width);
    case 7:
      return VekDev_QueryOilBallThick(code, width, out);
    case 8:
      return VekDev_QueryWaterBallThick(code, width);
    case 9: case 12:
      return VekDev_QueryPencilThick(code, width);
    case 11:
      return VekDev_QueryPenTip(code, width, out);
    case 16: case 17: case 19:
      return VekDev_QueryDotSize(code, width, out);
    case 20:
      return VekDev_QueryPenThick_ISO_Text(code, width, out);
    default:
      SetWidth(width, 0.0);
      return -1;
  }
}

void VekDev_QueryThickText(int kind, int code, char* out) {
  double width = 0.0;
  const int known = VekDev_QueryHolderWidth(kind, code, &width, out);
  // These are exactly the kinds whose query already wrote out, so that text is kept, the catch-all
  // included.
  const bool own_text = kind == 7 || kind == 11 || kind == 16 || kind == 17 || kind == 19 || kind == 20;
  // A -1 gives a dash; a known code of the other kinds is printed in four columns with two
  // decimals, for example 0.25, and an unknown one gets the catch-all.
  if (known < 0) Put(out, "-");
  else if (own_text) return;
  else if (known) PutWidth(out, "%4.2lf", width);
  else Put(out, kOther);
}

void VekDev_QueryColorName(int code, char* out) { Put(out, code >= 0 && code <= 15 ? kColorNames[code] : "-"); }

void VekDev_ColorText(int code, char* out) { VekDev_QueryColorName(code, out); }

void VekDev_PenNoText(int pen, char* out) {
  if (out) std::snprintf(out, kVekPenTextSize, "%2d", pen);
}

void VekDev_HolderText(int kind, char* out) {
  char name[kVekPenTextSize];
  VekDev_QueryHolderName(kind, name);
  if (out) std::snprintf(out, kVekPenTextSize, "%-12s", WithoutSpaces(name).c_str());
}

void VekDev_ThickText6(int kind, int code, char* out) {
  char text[kVekPenTextSize];
  VekDev_QueryThickText(kind, code, text);
  if (out) std::snprintf(out, kVekPenTextSize, "%6s", WithoutSpaces(text).c_str());
}

int VekDev_UsesPenNo(const VekDeviceDef* def) { return def->pen.uses_pen_no; }

int VekDev_HolderSupported(const VekDeviceDef* def, int kind) {
  const VekHolderLayout* layout = VekDev_HolderLayout(kind);
  // Answers the flag byte itself, so any non-zero byte counts as supported.
  return layout ? PenBytesOf(def)[layout->flag] : 0;
}

int VekDev_ThickSupported(const VekDeviceDef* def, int kind, int code) {
  const VekHolderLayout* layout = VekDev_HolderLayout(kind);
  if (!layout || !layout->thick_len) return 0;
  // Code 0 passes for any kind that has a thickness set at all.
  if (code == 0) return 1;
  return BitSet_Test(code, PenBytesOf(def) + layout->thick, layout->thick_len, 1);
}

int VekDev_ColorSupported(const VekDeviceDef* def, int kind, int colour) {
  const VekHolderLayout* layout = VekDev_HolderLayout(kind);
  if (!layout || !layout->color_len) return 0;
  if (colour == 0) return 1;
  // Only the low 16 bits count, read as signed: 0x10003 tests code 3, and 0xFFFF tests -1.
  const int code = static_cast<int16_t>(colour & 0xFFFF);
  return BitSet_Test(code, PenBytesOf(def) + layout->color, layout->color_len, 1);
}

int VekDev_PenNoInRange(const VekDeviceDef* def, int pen) {
  const int count = def->pen.pen_count;
  // The range runs from the lowest pen to pen_count inclusive, so pen_count 0 on a model without
  // pen 0 lets no pen fit.
  const int lowest = ModelAllowsPenZero(def->common.model_code) ? 0 : 1;
  return pen >= lowest && pen <= count;
}

int VekDev_PenNoValid(const VekDeviceDef* def, int pen) {
  const int kind = VekDev_DeviceKind(def);
  return (kind == 4 || kind == 5) && pen >= 1 && pen <= 14;
}

int VekDev_DeviceKind(const VekDeviceDef* def) {
  const int device_class = def->common.device_class;
  // A class other than 1 is its own kind; class 1 is refined by model code, giving 1 for models
  // not listed.
  if (device_class != 1) return device_class;
  switch (def->common.model_code) {
    case 61: case 68: case 81: case 88:
      return 5;
    case 62: case 69: case 82: case 89:
      return 4;
    case 99:
      return 3;
    default:
      return 1;
  }
}

int VekDev_PenFits(const VekDeviceDef* def, const VekPenAttrRow* row) {
  const int kind = row->holder_kind;
  switch (def->common.device_class) {
    case 1:
      // With pen numbers in use, a valid pen_number is enough; otherwise the holder kind must be
      // supported and holder_pen in range.
      if (VekDev_UsesPenNo(def) && VekDev_PenNoValid(def, row->pen_number)) return 1;
      return VekDev_HolderSupported(def, kind) && VekDev_PenNoInRange(def, row->holder_pen) ? 1 : 0;
    case 2: {
      bool any_thickness = false;
      // A kind with no supported thickness among codes 1..16 is judged by colour alone. Otherwise
      // the row's thickness (0 always passes here) and its colour must both pass.
      for (int code = 1; code <= 16 && !any_thickness; ++code)
        any_thickness = VekDev_ThickSupported(def, kind, code);
      const int colour_ok = VekDev_ColorSupported(def, kind, row->colour) ? 1 : 0;
      if (!any_thickness) return colour_ok;
      return VekDev_ThickSupported(def, kind, row->thickness) && colour_ok ? 1 : 0;
    }
    default:
      return 0;
  }
}

int VekDev_PenSupported(const unsigned char* sheet_record, const VekPenAttrRow* row) {
  if (!sheet_record || !row) return 0;
  VekDeviceDef def;
  // Copied out rather than cast, so the raw record need not be aligned for VekDeviceDef.
  std::memcpy(&def, sheet_record + kVekSheetDevicePart, sizeof def);
  return VekDev_PenFits(&def, row);
}

int VekDev_FindSheetPen(const unsigned char* sheet_record, int kind, int* out_pen, int* out_slot) {
  // The defaults are written first, so a caller reads pen 1 and slot 0 whenever no row matches or
  // the record is null.
  if (out_pen) *out_pen = 1;
  if (out_slot) *out_slot = 0;
  if (!sheet_record) return 0;
  for (int slot = 1; slot <= 10; ++slot) {
    VekPenAttrRow row;
    // Rows lie back to back from kVekSheetPenRows, with slot n starting (n - 1) row sizes in; the
    // first matching slot wins.
    std::memcpy(&row, sheet_record + kVekSheetPenRows + (slot - 1) * sizeof row, sizeof row);
    if (row.holder_kind == kind && VekDev_PenSupported(sheet_record, &row)) {
      if (out_pen) *out_pen = row.holder_pen;
      if (out_slot) *out_slot = slot;
      return 1;
    }
  }
  return 0;
}

int VekDev_PenSupported(const VekSheetRecord* record, const VekPenAttrRow* row) {
  return VekDev_PenSupported(reinterpret_cast<const unsigned char*>(record), row);
}

int VekDev_FindSheetPen(const VekSheetRecord* record, int kind, int* out_pen, int* out_slot) {
  return VekDev_FindSheetPen(reinterpret_cast<const unsigned char*>(record), kind, out_pen, out_slot);
}

// These asserts tie the struct layout to the raw offsets, so both overloads read the same bytes.
static_assert(offsetof(VekSheetRecord, device) == kVekSheetDevicePart);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, block) + 25 ==
              kVekSheetPenRows);
