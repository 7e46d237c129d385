// STEP/SXF documents (".SFC", ".P21") print as their own image pasted onto
// a blank drawing of their paper size.
#pragma once

// 1 when the drawing was made, else 0.
int CadConv_StepToDrawing(const char* step_file, const char* drawing);
