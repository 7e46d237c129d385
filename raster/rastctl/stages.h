// Stages 2 to 4 of the raster controller: the drawing's vectors knocked
// out of the pasted images (DRAWRAST, then DRW2DIB), the outline texts
// drawn (FONTDIB) and the target turned into HP-RTL (DIB2RTL). Each stage
// writes its parameter files, runs its program, and deletes its files
// whatever the program's end; a stage whose machine is stopped does nothing
// and succeeds.
#pragma once

#include <string>

#include "raster/job/raster_job.h"

// The programs a run starts, by file name in the program folder.
struct RastCtlPrograms {
  std::string paste = "PASTEIMG.EXE";
  std::string drawRast = "DRAWRAST.EXE";
  std::string drw2Dib = "DRW2DIB.EXE";
  std::string fontDib = "FONTDIB.EXE";
  std::string dib2Rtl = "DIB2RTL.EXE";
};

// 1 success, 0 failure.
int RastCtl_StageKnockOut(const RasterJob& job, const RastCtlPrograms& programs = {});
int RastCtl_StageOutlineFont(const RasterJob& job, const RastCtlPrograms& programs = {});
int RastCtl_StageRtl(const RasterJob& job, const RastCtlPrograms& programs = {});

// The program's path as the stages pass it: the suite's folder and the name.
std::string RastCtl_ProgramPath(const std::string& name);
