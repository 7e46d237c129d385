#include "platform/kernel/file_reason.h"

#include <cstdio>

#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

std::string Kernel_WhyUnreadable(const char* suitePath) {
  if (!suitePath || !*suitePath) return "no file was named";
  const DWORD attributes = GetFileAttributes(suitePath);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kernel_ErrorText(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  FILE* file = crt_fopen(suitePath, "rb");
  if (!file) return Kernel_ErrorText(GetLastError());
  std::fclose(file);
  return {};
}

std::string Kernel_WhyNotRead(const char* suitePath) {
  std::string why = Kernel_WhyUnreadable(suitePath);
  return why.empty() ? "it could not be read" : why;
}
