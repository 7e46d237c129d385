/*
 * Picks a program's host kind, exit rule and two further values from its file name, lower-cased
 * and stripped of ".exe"; names in neither list get the OK/Cancel default.
 */
#include <cctype>
#include <cstring>
#include <string>

#include "platform/kernel/path_split.h"
#include "tools/demo/tooldemo.h"

ToolDemoKind ToolDemo_KindOf(const char* program_name) {
  std::string name = Path_FileName(program_name ? program_name : "");
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The size > 4 test keeps a bare ".exe" as it is; "VekPen.EXE" becomes "vekpen" and matches the
  // first list.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  for (const char* n : {"vekyoshi", "vekpen", "vekpenwd", "vekpenau", "vekhard"})
    if (name == n) return {kVekHostOkCancel, VekFrame_ExitOkIs0, 2, 0};
  for (const char* n : {"vekldiv", "vekaseat", "vekbatch"})
    if (name == n) return {kVekHostPanel, VekFrame_ExitPanel, kVekPanelCancel, 1};
  return {kVekHostOkCancel, VekFrame_ExitOkIs1, 2, 0};
}
