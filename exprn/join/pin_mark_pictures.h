// The two pictures of the joining marks' types beside their radio buttons,
// drawn from the marks' own shapes at the display's picture size.
#pragma once

#include "platform/user/user_types.h"

struct PinMarkPictures {
  HWND controls[2] = {};
  HBITMAP bitmaps[2] = {};
};

// 48 pixels on a large display, else 36; the top-left client pixel of the
// picture of type 1 or 2.
int PinMarkPictures_Size(bool high_res);
POINT PinMarkPictures_Position(int type, bool high_res);
// The mark of the type, black on white, size x size pixels.
HBITMAP PinMarkPictures_Draw(int type, int size);

void PinMarkPictures_Create(HWND dialog, PinMarkPictures* pictures);
// Destroys the controls and deletes their bitmaps.
void PinMarkPictures_Destroy(PinMarkPictures* pictures);
