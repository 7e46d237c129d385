// vekpenau's dialog 12000: the print style of the sheet's work copy (by
// colour number or by layer), its entries with colour and width, the
// colour and width changes, and the monitor coloured to match.
#pragma once

#include "platform/user/user_types.h"

enum : int {
  kPenAuIdByColour = 12001,
  kPenAuIdByLayer = 12002,
  kPenAuIdGroup = 12003,
  kPenAuIdEntries = 12004,
  kPenAuIdEntryText = 12005,
  kPenAuIdSwatch = 12006,
  kPenAuIdColour = 12007,
  kPenAuIdWidth = 12008,
  kPenAuIdDefault = 12009,
};
// WM_USER_PENCMD 6: the current entry's work-copy path into lParam (260 bytes).
constexpr int kVekPenAuCmdWorkPath = 6;

void VekPenAu_RegisterTemplates();
INT_PTR VekPenAuMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
int VekPenAu_Main(int argc, char** argv);
