// Drawing a coordinate plot: the mark's primitives and the text beside it
// in one manual session, each checked where it is drawn on the device.
#pragma once

#include "exprn/manual/manual_plot_settings.h"
#include "platform/kernel/win_types.h"

struct ManualCore;

// The plot at the core's first point: 0 drawn, 1 no session (information
// box), 2 a primitive or the text off the drawable area (nothing sent), 3 a
// primitive or the text refused by the device (the others are drawn). Only
// what the device drew is committed to the monitor drawing.
int ManualPlot_Draw(HWND dialog, ManualCore* core, const ManualPlotSettings& s);
