// The bitmap a converting stage reads: its header and palette first, and the
// same refusals whatever the stage.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/gdi_types.h"
#include "raster/plan/plan.h"

struct RastStageInfoFree {
  void operator()(BITMAPINFO* info) const;
};
using RastStageInfo = std::unique_ptr<BITMAPINFO, RastStageInfoFree>;

// The header of the bitmap at path; null with *why set when it cannot be
// read or its pixels are not 1, 8 or 24 bits.
RastStageInfo RastStage_LoadInfo(const std::string& path, std::string* why);

// What a raster device can take; a stage refuses values beyond it in words
// before it writes anything: resolutions up to 4800 dpi, an enlargement of
// at most 64 times (a source of 35 pixels a metre, or a scale of 255, made
// gigabytes of one picture), and an output a bitmap file can describe (its
// sizes are 32-bit).
inline constexpr double kRastStageMaxResolution = 188976;  // pixels per metre, 4800 dpi
inline constexpr double kRastStageMaxEnlargement = kRastPlanMaxEnlargement;
inline constexpr double kRastStageMaxOutputBytes = 4294967295.0 - 2048;  // less the headers

// An output written under a temporary name beside its path and renamed into
// place once whole: a stage that fails or is killed never leaves a part of
// a picture under the name its caller reads.
std::string RastStage_TempBeside(const std::string& path);
// Renames the whole temporary file to the output path; false (the temporary
// file removed) when that fails.
bool RastStage_PutInPlace(const std::string& temp, const std::string& path);
