// The RIP engine's starting values when an operator switches the raster
// kind: map rasters lie behind the paint figures at 15 % see-through, photo
// rasters come with the extended colour processing and random dither.
#include <cstdint>
#include <cstring>

#include "spooler/printobj/print_object.h"

namespace {

struct EngineBlock {
  int32_t rip_colour;
  int32_t dither;
  int32_t sharpness;
  uint8_t back_layer;
  uint16_t transparency;
  uint8_t level_or_edge;
};

constexpr uint16_t Transparency(int percent) { return static_cast<uint16_t>(percent * 256 + 128); }

constexpr EngineBlock kBlocks[3] = {
    {1, 1, 1, 0, 0, 4},                  // 0: no raster
    {1, 1, 1, 1, Transparency(15), 0},   // 1: map raster, RIP engine used
    {2, 3, 3, 0, 0, 4},                  // 2: photo raster
};

}  // namespace

int VekR3Ctl_Object_GetEngineDefault(int /*object_id*/, int /*machine_id*/, int raster_kind, unsigned char* block) {
  if (!block) return 0;
  std::memset(block, 0, kVekEngineBlockSize);
  if (raster_kind < 0 || raster_kind > 2) return 0;
  const EngineBlock& b = kBlocks[raster_kind];
  std::memcpy(block + 0, &b.rip_colour, 4);
  std::memcpy(block + 4, &b.dither, 4);
  std::memcpy(block + 8, &b.sharpness, 4);
  block[12] = b.back_layer;
  std::memcpy(block + 13, &b.transparency, 2);
  block[15] = b.level_or_edge;
  return 1;
}
