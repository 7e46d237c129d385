// R2IRURAD's SXF colour settings dialog "SXF仕様カラー設定": the sixteen
// predefined SXF colours with their print colours as R, G, B edits.
#pragma once

#include "platform/user/user_types.h"

// The template's id, as the dialog hook sees it.
inline constexpr int kSxfColorTemplateId = 9103;
// The edit of colour `index` (0..15, SXF's order) and component (0 R,
// 1 G, 2 B).
constexpr int SxfColor_EditId(int index, int component) { return 1100 + index * 3 + component; }

// Shows the dialog modal over owner with the colours of SXFCOLOR.INI. OK
// writes every colour there and returns 1; Cancel writes nothing and
// returns 0. A value outside 0..255, or a file that cannot be written, is
// said in a box and the dialog stays open.
int R2iruRad_ColorChg_forSXF(HWND owner);
