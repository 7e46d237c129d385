// Fonts by face name for the library and the framework: the face's font
// description from the display's font list, fonts made from it, and the
// font of a DC. Error codes are the library's negative codes.
#pragma once

#include "platform/gdi/gdi.h"

// Looks the face up among the display's font families of every character
// set: the first font whose face name or full name equals it exactly gives
// its 60-byte description (out may be null). 0, -9398 for no name, -9399
// for an empty name, -9320 when no font has that face.
int Font_FindFace(const char* face, LOGFONTA* out);
// 0 (the face's own proportion) when the width is about half the height,
// else the width.
int Font_NormalWidth(int height, int width);
// The font of a description with its width made normal; 0 for none.
HFONT Font_CreateIndirect(const LOGFONTA* lf);
// A font of a known face; angle in radians, counter-clockwise. 0 when the
// face is unknown.
HFONT Font_Create(const char* face, int width, int height, double angle, int weight, int italic,
                  int underline, int strike_out);
// Font_Create at weight 400 without italic, underline or strike-out.
HFONT Font_CreateNormal(const char* face, int width, int height, double angle);
// Selects a font of the face at size 0 into the DC. The new font goes to
// font, the previous one to previous; without previous it is deleted.
// 0, -9742 when the font cannot be made, -9741 when it cannot be selected.
int Font_SelectFace(HDC hdc, const char* face, HFONT* font, HFONT* previous);
HFONT Font_GetCurrent(HDC hdc);
// 0, -9327 without a buffer, -9328 when the font cannot be read.
int Font_GetCurrentLogFont(HDC hdc, LOGFONTA* out);
