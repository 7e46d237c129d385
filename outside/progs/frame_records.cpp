/*
 * Checks that a frame file is a regular file whose size is a positive whole multiple of the sheet
 * record size, and gives the record count. On failure, it sets an English reason and, when words
 * is given, a Japanese text for a box naming the path. Returns 1 for success and 0 for failure.
 */
#include "outside/progs/progs.h"

#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// Japanese words for a box, kept UTF-8 as the paths they follow.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

int Progs_FrameRecords(const char* path, long* count, std::string* why, std::string* words) {
  crt_stat_t info{};
  const bool found = crt_stat(path, &info) == 0;
  // 0170000 masks the file-type bits and 0100000 is a regular file, so a folder is refused as
  // well; the box text tells apart "not a file" and "no file".
  if (!found || (info.mode & 0170000) != 0100000) {
    *why = "the frame file " + Kernel_UserPath(path) + " does not exist";
    if (words) *words = Kernel_UserPath(path) + Utf8(found ? u8"\nファイルではありません" : u8"\nファイルがありません");
    return 0;
  }
  // Both an empty file and one whose size is, for example, two and a half records are refused, and
  // the box shows the size and the record size.
  if (info.size == 0 || info.size % static_cast<int64_t>(kVekSheetRecordSize) != 0) {
    *why = "the frame file holds " + std::to_string(info.size) + " bytes, no whole number of sheet records";
    if (words)
      *words = Kernel_UserPath(path) + "\n" + std::to_string(info.size) + Utf8(u8" バイトで、シートのレコード (") +
               std::to_string(kVekSheetRecordSize) + Utf8(u8" バイト) の整数倍ではありません");
    return 0;
  }
  *count = static_cast<long>(info.size / static_cast<int64_t>(kVekSheetRecordSize));
  return 1;
}
