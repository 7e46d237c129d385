#include "drawlib/pipe_error_box.h"

#include <cstdio>
#include <string>

#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/user/msgbox.h"

void VekPipe_ErrorBox(HWND owner, const char* text) {
  if (!text) text = "";
  // The console wants UTF-8; a text that is no CP932 goes out as it is.
  std::optional<std::string> utf8 = Kernel_Cp932ToUtf8(text);
  std::printf("VekPipe %s\n", utf8 ? utf8->c_str() : text);
  std::fflush(stdout);
  Beep(300, 100);
  MessageBoxA(owner, text, "VEK PipeError", static_cast<UINT>(MB_ICONERROR) | MB_SETFOREGROUND);
}
