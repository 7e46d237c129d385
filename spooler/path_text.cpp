#include "spooler/path_text.h"

#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"

bool PathText_FullFolder(std::string_view pattern, std::string& folder) {
  // "<folder>." names the folder itself, also for "" and a drive "X:".
  const std::string text = Path_Folder(pattern) + ".";
  char full[MAX_PATH];
  DWORD written = GetFullPathName(text.c_str(), sizeof full, full, nullptr);
  if (written == 0 || written >= sizeof full) return false;
  folder.assign(full, written);
  if (Path_NameStart(folder) != folder.size()) folder.push_back('\\');
  return true;
}
