// The stand-in of the outside converter DIB2RTL: the part of the target
// bitmap a pass converts, scaled and turned to the sheet's placement, written
// as an HP-RTL file the raster device prints.
#pragma once

#include <string>

#include "raster/params/stage_params.h"

enum : int {
  kDib2RtlDone = 0,
  kDib2RtlArguments = 1,  // arguments or parameter file
  kDib2RtlTarget = 2,     // the target cannot be read
  kDib2RtlOutput = 3,     // the RTL file was not written
};

// Converts as the parameter block says; a failure says why in *why and
// leaves no partial RTL file.
int Dib2Rtl_Convert(const RastPrmDib2Rtl& p, std::string* why);
int Dib2Rtl_Main(int argc, char** argv);
