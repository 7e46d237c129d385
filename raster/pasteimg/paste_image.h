// PASTEIMG: pastes one image file into the raster controller's target
// bitmap after its colour settings and gamma, at 1:1 or scaled in tiles, or
// in plain mode through the outside converter DIB2CMYK. One run pastes one
// image; every temporary file it makes is gone when it ends.
#pragma once

#include <string>

#include "drawlib/bmp_rect.h"
#include "raster/params/stage_params.h"

// Exit codes (the callers read them); negative results of the plain paste
// end the process with their low byte (-2 is 254).
enum : int {
  kPasteImgDone = 0,
  kPasteImgNoArgument = 1,
  kPasteImgBadParams = 2,
  kPasteImgSourceHeader = 101,
  kPasteImgFileToFile = 102,
  kPasteImgTargetHeader = 103,
  kPasteImgZeroScale = 104,
  kPasteImgTileTooSmall = 105,
  kPasteImgScale = 106,
  kPasteImgLoad = 107,
  kPasteImgPaste = 108,
};

// The whole run: argument, parameter file, check, preparation, paste, box.
int PasteImg_Main(int argc, char** argv);

// 0, or 2 for a file that cannot be read or does not fit its fields (why
// says which, when given).
int PasteImg_ReadParam(const char* path, RastPrmPasteImg* out, std::string* why = nullptr);
// 0 go on; 101 or 103 for an unreadable header; 104 for a zero scale;
// -9309, -9131 or -9130 when nothing lands in the target; another code.
int PasteImg_Check(const RastPrmPasteImg& p);
// True when nothing lands in the target: the run ends quietly.
bool PasteImg_NothingToPaste(int code);
// Makes an adjusted copy (a new "IMG" file) and points p at it; the copy's
// path in *copy, empty when none was needed or it failed.
void PasteImg_PrepareImage(RastPrmPasteImg* p, std::string* copy);
int PasteImg_Paste1to1(const RastPrmPasteImg& p);
int PasteImg_PasteScaled(const RastPrmPasteImg& p);
// The tile of the source rectangle at the target position.
int PasteImg_PasteTile(const RastPrmPasteImg& p, const BmpPoint& at, const BmpPoint& from, const BmpPoint& to);
// 0, or -1 to -3 (see the plain paste); the converted file is pasted.
int PasteImg_PlainPaste(const RastPrmPasteImg& p, const BmpPoint& at, const BmpPoint& from, const BmpPoint& to);
// DIB2CMYK's exit code, -1 when it cannot be run.
int PasteImg_RunDib2Cmyk(const RastPrmPasteImg& p, const char* source, const char* output, long resolution);
// The pixels of the rectangle (corners as Dib_ClipRect), read row by row
// from the file. -9133 unreadable, -9005 not a usable BMP, -9309 outside.
int PasteImg_LoadTile(const char* path, const BmpPoint& from, const BmpPoint& to, BITMAPINFO** info, void** pixels);
int PasteImg_ScaleFile(const char* source, const char* target, double scale_x, double scale_y, int stretch_mode);
// A new BMP of the rectangle of the source, rows appended one by one.
// -9041 a rectangle outside the image, -9042 cannot append, -9043 rows
// unreadable, -9044 no memory, -9045 a short write; no file after a failure.
int PasteImg_CropFile(const char* source, const BmpPoint& from, const BmpPoint& to, const char* path);
// The box of a non-zero exit code.
void PasteImg_ShowError(int code);
