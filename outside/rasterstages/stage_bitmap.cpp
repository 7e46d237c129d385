/*
 * Helpers the converting stages share: the bitmap header loaded into a pointer that frees it with
 * Mem_Free, and an output written under a temporary name and then moved over its path.
 */
#include "outside/rasterstages/stage_bitmap.h"

#include "drawlib/bmp_files.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "toolframe/mem_blocks.h"

void RastStageInfoFree::operator()(BITMAPINFO* info) const { Mem_Free(info); }

RastStageInfo RastStage_LoadInfo(const std::string& path, std::string* why) {
  BITMAPINFO* raw = nullptr;
  if (Bmp_LoadInfo(path.c_str(), &raw) != 0) {
    *why = "cannot read the bitmap " + path;
    return nullptr;
  }
  RastStageInfo info(raw);
  const int bits = info->bmiHeader.biBitCount;
  // Any other depth is refused here, so a stage only meets 1, 8 or 24 bits.
  if (bits != 1 && bits != 8 && bits != 24) {
    *why = "the bitmap " + path + " has " + std::to_string(bits) + " bits per pixel, not 1, 8 or 24";
    return nullptr;
  }
  return info;
}

std::string RastStage_TempBeside(const std::string& path) {
  // The process id keeps two running stages apart, e.g. o.bmp.~1234.
  return path + ".~" + std::to_string(GetCurrentProcessId());
}

bool RastStage_PutInPlace(const std::string& temp, const std::string& path) {
  if (MoveFileEx(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  // A failed move removes the temporary, so nothing partial stays beside the output.
  crt_remove(temp.c_str());
  return false;
}
