// THUMBMK: a small bitmap of an image file or a drawing for outside
// programs. A BMP is scaled to fit the box keeping its aspect; anything else
// is taken as a drawing and rendered centred into a 24-bit bitmap of exactly
// the box. It reports by exit code only.
#pragma once

// Results of the image road; any of them makes the program try the drawing.
constexpr int kThumbImageNoBmp = -1;
constexpr int kThumbImageReduced = -2;
constexpr int kThumbImageDepth = -3;
constexpr int kThumbImageSave = -4;
constexpr int kThumbImageLoad = -5;
constexpr int kThumbImageScale = -6;
constexpr int kThumbImageExpand = -7;

// Codes of the program (the drawing road's results).
constexpr int kThumbArguments = -1;
constexpr int kThumbNoBitmap = -4;
constexpr int kThumbNotOpened = -101;
constexpr int kThumbRenderFailed = -102;  // also a width or height below 1
constexpr int kThumbNotSaved = -103;
constexpr int kThumbNotDrawing = -104;
constexpr int kThumbNotConverted = -105;

int Thumb_FromImage(const char* input, long width, long height, const char* output);
int Thumb_FromDrawing(const char* input, long width, long height, const char* output);
// The program's code: 0, or one of the codes above. An exit status carries
// its low byte (-104 ends as 152).
int ThumbMk_Run(int argc, char** argv);
int ThumbMk_Main(int argc, char** argv);
