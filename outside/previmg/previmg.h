// PREVIMG: what the spooler starts after an image job with the job's list
// ("%s\n\n"). The clean-up an empty second line asks for belongs to the
// raster control program, so PREVIMG hands its argument to RASTCTL.EXE and
// answers with RASTCTL's exit code.
#pragma once

#include <string>
#include <vector>

// RASTCTL's exit code, or -1 (traced) when it cannot be started.
int PrevImg_Run(const std::vector<std::string>& arguments);
