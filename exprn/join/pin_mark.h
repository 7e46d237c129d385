// The joining marks dialog (接合ﾏｰｸ描画, template 15000): the type, side,
// size, distance and pens of two marks drawn on the device beside the
// sheet's frame, with the frame's diagonals and side labels and a preview
// of the marks on the monitor. The settings are kept per machine.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

constexpr int kPinMarkTemplate = 15000;
constexpr int kPinMarkInfo1 = 15001;  // .. 15004: 装置名, 図面, 種別, 用紙
constexpr int kPinMarkType1 = 15005;
constexpr int kPinMarkType2 = 15006;
constexpr int kPinMarkSideList = 15009;
constexpr int kPinMarkSize = 15010;
constexpr int kPinMarkDistance = 15011;
constexpr int kPinMarkStocker = 15012;
constexpr int kPinMarkDotStocker = 15013;
// The type pictures: large display 15007/15008 (48 x 48), else 15014/15015
// (36 x 36).
constexpr int kPinMarkPictureLarge1 = 15007;
constexpr int kPinMarkPictureSmall1 = 15014;

// Creation parameter: the current sheet record (null: the dialog ends at
// once). Ends by posting the panel 15000.
INT_PTR PinMark(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The open dialog's twelve preview slots (null when none is open): element
// numbers in the monitor drawing, -1 for none.
const int32_t* PinMark_OpenSlots();
