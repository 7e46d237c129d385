// The pen property file (".PPP" beside the sheet's drawing): one 8-byte
// record per drawing element, at (position - 1) x 8, telling the plot
// driver each element's colour and width. An all-zero record means "not
// known" (the driver draws black, 1/100 mm).
//
// Both writers build the file in memory (holes zero) and write it once
// through a temporary file renamed over the target; a failure leaves no
// ".PPP" at all, so the driver never takes a half-written one.
#pragma once

#include <cstdint>

#include "maker/drawdb/dbcb.h"

#pragma pack(push, 1)
struct VekPppRecord {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t zero3;
  uint16_t width;  // 1/100 mm
  uint8_t zero6[2];
};
#pragma pack(pop)
static_assert(sizeof(VekPppRecord) == 8);

// 1 when the file was written from the ".PSH" pen settings, else 0 (and no
// ".PPP").
int VekDb32_PshPen2Ppp(const char* drawing_path, const char* psh_path, const char* ppp_path);
// 0 written; 11 the file cannot be made, 1 the drawing cannot be opened,
// 2 a paint pen is not defined, 3 a pen is not defined, 13 the write failed.
int VekDb32_Pdb2Ppp(const char* drawing_path, const char* ppp_path, long machine_id);

// The record of a pen number / a layer name from the ".PSH" file (a layer
// without an entry takes the defaults of number 0).
void PshPen_ByPen(const char* psh_path, int pen, VekPppRecord* out);
void PshPen_ByLayer(const char* psh_path, const char* layer, VekPppRecord* out);
void Ppp_ZeroRecord(VekPppRecord* out);
// The pen number of an element (8-byte head) through its attribute; 0 for
// kinds without a pen.
int Ppp_ElementPen(DBCB* dbcb, const uint8_t* head);
// Width in 1/100 mm: floor(mm x 100 + 1e-9), so 0.29 mm is 29 and 0.355 mm
// 35; clamped to 0..65535, NaN 0.
uint16_t Ppp_WidthValue(double width_mm);
