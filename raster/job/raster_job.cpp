/*
 * Reads sheet record fields by byte offset and answers the per-image questions the raster stages
 * ask: an image's settings entry and a one-bit image's ink. Each field is copied out of the packed
 * record with memcpy rather than read through a cast pointer, so no field is ever read misaligned.
 * The clip kind lies 235 bytes past the version field at 1158.
 */
#include "raster/job/raster_job.h"

#include <cstring>

namespace {
// Copies sizeof(T) bytes starting at offset into a local; nothing here checks the range, so offset
// + sizeof(T) must stay inside the record.
template <class T>
T Field(const RasterJob& job, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&job.record) + offset, sizeof value);
  return value;
}
}  // namespace

int RastJob_MachineId(const RasterJob& job) { return VekSheet_MachineId(&job.record); }
int RastJob_MaterialNumber(const RasterJob& job) { return Field<int16_t>(job, 1700); }
uint8_t RastJob_Byte(const RasterJob& job, size_t offset) { return Field<uint8_t>(job, offset); }
double RastJob_Double(const RasterJob& job, size_t offset) { return Field<double>(job, offset); }
float RastJob_Float(const RasterJob& job, size_t offset) { return Field<float>(job, offset); }
int RastJob_Int16(const RasterJob& job, size_t offset) { return Field<int16_t>(job, offset); }
int RastJob_ClipKind(const RasterJob& job) { return Field<int16_t>(job, 1158 + 235); }
int RastJob_SheetVersion(const RasterJob& job) { return Field<int16_t>(job, 1158); }

RasterImageSettings RastJob_ImageSettings(const RasterJob& job, int entry) {
  // Entries are 1-based: 0, negative entries and entries past the list's end all give a
  // default-constructed value (hue 0, channels 7, gamma 0).
  if (entry < 1 || static_cast<size_t>(entry) > job.imageSettings.size()) return {};
  return job.imageSettings[static_cast<size_t>(entry) - 1];
}

RasterInk RastJob_ImageInk(const RasterJob& job, const PasteRecord& image, bool background) {
  // Only the background image takes the sheet's override, and only while byte 1527 is nonzero; a
  // pasted image always keeps its own record colour.
  if (background && RastJob_Byte(job, 1527) != 0)
    return RasterInk{RastJob_Byte(job, 1528), RastJob_Byte(job, 1529), RastJob_Byte(job, 1530)};
  return RasterInk{image.red, image.green, image.blue};
}
