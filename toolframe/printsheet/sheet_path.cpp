/*
 * Turns a caller's path into its full suite form and accepts it only when it fits a sheet record's
 * drawing-path field together with the field's terminating zero.
 */
#include "toolframe/printsheet/sheet_path.h"

#include <optional>

#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "toolframe/printsheet/sheet_record.h"

bool VekSheet_DrawingPathFor(const char* path, std::string* out, std::string* why) {
  const std::optional<std::string> full = Kernel_SuitePath(path ? path : "");
  // Read straight away, before any later call can change the last error.
  const DWORD error = full ? ERROR_SUCCESS : GetLastError();
  // sizeof drawing_path is 81, so 80 bytes pass and 81 fail; a conversion that failed only for
  // length gets this same message.
  if (full ? full->size() >= sizeof(VekSheetRecord::drawing_path) : error == ERROR_FILENAME_EXCED_RANGE) {
    *why = "the path is longer than a sheet record holds (80 bytes)";
    return false;
  }
  if (!full) {
    *why = "its full path cannot be made: " + Kernel_ErrorText(error);
    return false;
  }
  *out = *full;
  return true;
}
