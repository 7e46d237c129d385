// The bitmap a converting stage reads: its header and palette first, and the
// same refusals whatever the stage.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/gdi_types.h"

struct RastStageInfoFree {
  void operator()(BITMAPINFO* info) const;
};
using RastStageInfo = std::unique_ptr<BITMAPINFO, RastStageInfoFree>;

// The header of the bitmap at path; null with *why set when it cannot be
// read or its pixels are not 1, 8 or 24 bits.
RastStageInfo RastStage_LoadInfo(const std::string& path, std::string* why);
