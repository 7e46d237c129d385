/*
 * Builds the box text from the CP932 headline, a blank line and the detail converted to CP932
 * (kept as it is when the conversion fails), then drops trailing newlines before showing it.
 */
#include "outside/progs/progs.h"
#include "platform/kernel/text.h"
#include "platform/user/msgbox.h"

void Progs_ShowOutcome(const char* caption, const char* headline, const std::string& detail, bool failed) {
  std::string text = headline;
  if (!detail.empty()) text += "\n\n" + Kernel_Utf8ToCp932(detail).value_or(detail);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  MessageBoxA(0, text.c_str(), caption, MB_OK | (failed ? MB_ICONERROR : MB_ICONINFORMATION));
}
