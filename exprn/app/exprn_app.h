// The special printing tool's window messages, templates and control ids,
// shared by the panel, the sheet list and every function dialog.
//
// A function dialog ends by posting VekExPrnPanelMsg to the panel window
// (VekExPrn_PanelWindow): wParam low word its template id, high word 1 from
// the long-sheet joining dialog when its setting was confirmed; lParam the
// dialog's own window. It never destroys itself: the panel does.
#pragma once

#include "platform/user/user_types.h"

constexpr UINT VekExPrnPanelMsg = WM_USER + 21;  // 1045
constexpr UINT VekExPrnSheetMsg = WM_USER + 22;  // 1046

// Templates of the program's own module (their ids collide with the tools').
constexpr int kExPrnPanelTemplate = 16600;
constexpr int kExPrnSheetListTemplate = 12031;
constexpr int kExPrnSheetCombo = 12032;

// The panel's function buttons.
constexpr int kExPrnButtonJoinMarks = 16601;
constexpr int kExPrnButtonPick = 16602;
constexpr int kExPrnButtonCut = 16603;
constexpr int kExPrnButtonLine = 16605;
constexpr int kExPrnButtonText = 16606;
constexpr int kExPrnButtonCoordPlot = 16607;
constexpr int kExPrnButtonStylus = 16608;
constexpr int kExPrnButtonDrawTest = 16609;
constexpr int kExPrnButtonLongSheet = 16610;

// The flow chart's static texts: red on the panel's face, and the two
// ends, dark blue on white.
constexpr int kExPrnChartFirst = 16611;
constexpr int kExPrnChartLast = 16631;
constexpr int kExPrnChartPrintStart = 16632;
constexpr int kExPrnChartPaperSet = 16633;

// The template of the long-sheet joining dialog, whose confirmed end sets
// the changed flag.
constexpr int kExPrnLongSheetTemplate = 22000;

// Registers the panel and sheet-list templates (and the test draw's) in the
// program, once.
void VekExPrn_RegisterTemplates();
