// The coordinate plot dialog (座標追加ﾌﾟﾛｯﾄ, template 16400): a plot mark of
// a survey point with a text beside it, drawn on the device.
#pragma once

#include "platform/user/user_types.h"

constexpr int kManualPlotTemplate = 16400;
constexpr int kPlotMarkStocker = 16401;
constexpr int kPlotDotStocker = 16402;
constexpr int kPlotTextSize = 16403;
constexpr int kPlotMarkSize = 16404;
constexpr int kPlotPosition1 = 16405;  // .. 16412, positions 1..8
constexpr int kPlotMark1 = 16413;      // .. 16427, marks 1..15
constexpr int kPlotText = 16460;
constexpr int kPlotX = 16461;
constexpr int kPlotY = 16462;

// Creation parameter: the sheet record (copied; a null one ends the dialog
// at once).
INT_PTR ManualPlot(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
