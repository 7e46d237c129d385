#include "spooler/path_text.h"

#include "platform/kernel/files.h"
#include "platform/kernel/text.h"

size_t PathText_NameStart(std::string_view path) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    start = 2;
  }
  size_t pos = 0;
  while (pos < path.size() && path[pos] != 0) {
    unsigned char c = static_cast<unsigned char>(path[pos]);
    if (Kernel_IsLeadByte(c)) {
      // A lead byte without its trail ends the text.
      if (pos + 1 >= path.size() || path[pos + 1] == 0) break;
      pos += 2;
      continue;
    }
    if (c == '\\' || c == '/') start = pos + 1;
    pos += 1;
  }
  return start;
}

bool PathText_FullFolder(std::string_view pattern, std::string& folder) {
  // "<folder>." names the folder itself, also for "" and a drive "X:".
  const std::string text = PathText_Folder(pattern) + ".";
  char full[MAX_PATH];
  DWORD written = GetFullPathName(text.c_str(), sizeof full, full, nullptr);
  if (written == 0 || written >= sizeof full) return false;
  folder.assign(full, written);
  if (PathText_NameStart(folder) != folder.size()) folder.push_back('\\');
  return true;
}
