// The monitor renderer: a drawing loaded once into the process's display
// list and any window of it drawn into a 24-bit bitmap in three passes
// (filled areas, images, vectors). One renderer per process; every call
// answers 0 while it is not initialised.
#pragma once

#include <cstdint>

#include "drawlib/render/render_progress.h"
#include "platform/gdi/gdi.h"

using MonDrawHandle = void*;

// Loads the stroke fonts, symbol tables, display list and fill patterns on
// the first use; counts uses. 1, or 0 when the stroke fonts or PPATTERN.FIL
// are missing (MonDraw_InitFailure says which).
int MonDraw_Init();
constexpr int kMonDrawNoStrokeFonts = 1;
constexpr int kMonDrawNoPatterns = 2;
int MonDraw_InitFailure();
// 0 when not initialised; the last use frees everything.
int MonDraw_End();

// Opens and loads a drawing; without read-only permission the drawing is
// held through the manager under `hold_tag` until closed. A handle, or null
// before MonDraw_Init, while a drawing is open, or for a file that is no
// drawing (or is read-only when that is not allowed). A drawing that cannot
// be loaded renders empty.
MonDrawHandle MonDraw_Open(const char* path, int32_t hold_tag, int mirror, int read_only_allowed);
int MonDraw_Close(MonDrawHandle handle);
// What the last open's load gave: 0 loaded, 1 failed, 2 one was loaded; -1
// before any.
int MonDraw_LoadResult();
// Whether the open drawing is held through the manager.
int MonDraw_HoldTaken();

int MonDraw_GetFrame(MonDrawHandle handle, double* min_x, double* min_y, double* max_x,
                     double* max_y);
int MonDraw_GetSize(MonDrawHandle handle, double* width, double* height);
// The box of everything the loaded elements draw (pasted images by their
// corners): 1, or 0 when nothing is drawn. For drawings without a frame.
int MonDraw_GetDrawnExtents(MonDrawHandle handle, double* min_x, double* min_y, double* max_x,
                            double* max_y);
int MonDraw_SetBkColor(MonDrawHandle handle, int red, int green, int blue);
// Background colour, red in the low byte.
int32_t MonDraw_GetBkColor();
int MonDraw_SetDisplay(MonDrawHandle handle, int show_text, int white_behind_images,
                       int show_background, int show_pasted);
int MonDraw_SetBackground(MonDrawHandle handle, int white_screen, int invert_equal);

// The whole rendering into a new w x h 24-bit DIB section selected into a
// new memory DC (the caller owns both). 0 for a size or window that is not
// positive, or when the bitmap cannot be made.
int MonDraw_Render(MonDrawHandle handle, double ox, double oy, double dx, double dy, int w, int h,
                   HDC* out_dc, HBITMAP* out_bitmap);
// The same into a DC the caller has, holding a w x h 24-bit bitmap (a view
// redrawn at its size keeps its bitmap: no new one is made and none freed).
int MonDraw_RenderInto(MonDrawHandle handle, double ox, double oy, double dx, double dy, int w, int h, HDC dc);

// Sets the progress hook (render_progress.h); an empty one stops the reports.
void MonDraw_SetProgress(MonDrawProgress progress);

// Its steps. Colour -1 is the renderer's background colour.
int MonDraw_FillBackground(HDC dc, int w, int h, int32_t colour);
// Target DC and transform: s = min(w / dx, h / dy); 0 when dx or dy is not
// above 0.00001, or w or h not positive.
int MonDraw_SetView(HDC dc, double ox, double oy, double dx, double dy, int w, int h);
int MonDraw_SetClip(int w, int h);
int MonDraw_SetPass(int paint, int image, int vector);
// One walk of the display list with the pass switches.
int MonDraw_Pass(HDC dc);
int MonDraw_ImageLayerBegin();
int MonDraw_ImageLayerEnd();

// The element colour table: an element with override 0 and an entry is
// drawn in that colour. Set only while the renderer and its list live.
int MonDraw_SetElementColor(int32_t element, int red, int green, int blue);
int MonDraw_GetPenColor(int32_t element, int* red, int* green, int* blue);

// Per-load lists, by record position.
int MonDraw_FindSymbAttr(int32_t position, double values[3], int32_t* number);
int MonDraw_FindLineAttr(int32_t position, int16_t* count, float values[10]);
// Copies segment `segment` of hole `hole` (both from 1): 1, or 0 past the last.
int MonDraw_FindHoleSeg(int32_t position, int hole, int segment, uint8_t out[50]);
