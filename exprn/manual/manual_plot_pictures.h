// The 16 pictures of the coordinate plot: the mark in the centre of the text
// positions and each of the 15 marks beside its radio, drawn from the marks'
// own table at the display's picture size.
#pragma once

#include "platform/user/user_types.h"

struct ManualPlotPictures {
  HWND controls[16] = {};
  HBITMAP bitmaps[16] = {};
};

// The picture size in pixels (22 on a large display, else 16) and the
// top-left pixel position of picture 0 (the centre) to 15 (mark 15).
int ManualPlotPictures_Size(bool high_res);
POINT ManualPlotPictures_Position(int index, bool high_res);
// A picture of the mark, black on white, size x size pixels.
HBITMAP ManualPlotPictures_Draw(int mark, int size);

void ManualPlotPictures_Create(HWND dialog, ManualPlotPictures* pictures);
// Destroys the controls and deletes their bitmaps.
void ManualPlotPictures_Destroy(ManualPlotPictures* pictures);
