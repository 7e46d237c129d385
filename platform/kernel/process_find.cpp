#include <sys/stat.h>

#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"

namespace {

bool isProgramFile(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file name of a Windows text: after the last single-byte separator or
// drive colon (a trail byte 0x5C is no separator).
std::string fileNameOf(const char* text) {
  const char* name = text;
  for (const char* p = text; *p;) {
    size_t len = Kernel_CharLen(p);
    if (len == 0) break;
    if (len == 1 && (*p == '\\' || *p == '/' || *p == ':')) name = p + 1;
    p += len;
  }
  return name;
}

// A name only ever names a file in the program folder.
bool plainName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

// Suite programs live in the program folder and nowhere else: the folder a
// text names is ignored, so no text can start a program from elsewhere.
std::string Kernel_FindProgram(const char* program) {
  if (program) {
    std::string name = fileNameOf(program);
    std::string folder = Kernel_ProgramFolder() + "/";
    if (plainName(name)) {
      if (auto exact = Kernel_Cp932ToUtf8(name); exact && isProgramFile(folder + *exact))
        return folder + *exact;
      if (name.size() >= 4 && Kernel_EqualNoCase(std::string_view(name).substr(name.size() - 4), ".EXE"))
        name.resize(name.size() - 4);
      Kernel_StrLower(name.data());
      if (plainName(name)) {
        if (auto lower = Kernel_Cp932ToUtf8(name); lower && isProgramFile(folder + *lower))
          return folder + *lower;
      }
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return std::string();
}
