#include "outside/progs/progs.h"

#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "toolframe/printsheet/sheet_record.h"

int Progs_FrameRecords(const char* path, long* count, std::string* why) {
  crt_stat_t info{};
  if (crt_stat(path, &info) != 0 || (info.mode & 0170000) != 0100000) {
    *why = "the frame file " + Kernel_UserPath(path) + " does not exist";
    return 0;
  }
  if (info.size == 0 || info.size % static_cast<int64_t>(kVekSheetRecordSize) != 0) {
    *why = "the frame file holds " + std::to_string(info.size) + " bytes, no whole number of sheet records";
    return 0;
  }
  *count = static_cast<long>(info.size / static_cast<int64_t>(kVekSheetRecordSize));
  return 1;
}
