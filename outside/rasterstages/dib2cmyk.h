// The stand-in of the outside converter DIB2CMYK: the source rectangle of
// a BMP resampled to the output resolution and written as the converted
// bitmap, streamed row by row.
#pragma once

#include <string>

#include "raster/params/stage_params.h"

enum : int {
  kDib2CmykDone = 0,
  kDib2CmykArguments = 1,  // arguments or parameter file
  kDib2CmykSource = 2,     // the source cannot be read
  kDib2CmykOutput = 3,     // the output was not written
};

// Converts as the parameter block says; a failure says why in *why.
int Dib2Cmyk_Convert(const RastPrmDib2Cmyk& p, std::string* why);
int Dib2Cmyk_Main(int argc, char** argv);
