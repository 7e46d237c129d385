// The UI log's lines for notifications controls send their parents:
// black-box tests find a control by its id and watch its codes arrive.
#include <cstdio>
#include <string>

#include "platform/user/ctl_common.h"
#include "platform/user/present.h"
#include "platform/user/window.h"

namespace {

// One code-to-name row. Tables are scanned in order and the first matching code wins.
struct CodeName {
  int code;
  const char* name;
};

// Notification codes overlap between classes, so the class picks the table.
const char* Find(const CodeName* table, size_t count, int code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return table[i].name;
  return nullptr;
}

const char* CommandCodeName(const char* cls, int code) {
  static const CodeName button[] = {{0, "BN_CLICKED"}, {5, "BN_DOUBLECLICKED"}, {6, "BN_SETFOCUS"},
                                    {7, "BN_KILLFOCUS"}};
  static const CodeName edit[] = {{0x100, "EN_SETFOCUS"}, {0x200, "EN_KILLFOCUS"}, {0x300, "EN_CHANGE"},
                                  {0x400, "EN_UPDATE"},   {0x500, "EN_ERRSPACE"},  {0x501, "EN_MAXTEXT"},
                                  {0x601, "EN_HSCROLL"},  {0x602, "EN_VSCROLL"}};
  static const CodeName list[] = {{-2, "LBN_ERRSPACE"}, {1, "LBN_SELCHANGE"}, {2, "LBN_DBLCLK"},
                                  {3, "LBN_SELCANCEL"}, {4, "LBN_SETFOCUS"},  {5, "LBN_KILLFOCUS"}};
  static const CodeName combo[] = {{-1, "CBN_ERRSPACE"},   {1, "CBN_SELCHANGE"},   {2, "CBN_DBLCLK"},
                                   {3, "CBN_SETFOCUS"},    {4, "CBN_KILLFOCUS"},   {5, "CBN_EDITCHANGE"},
                                   {6, "CBN_EDITUPDATE"},  {7, "CBN_DROPDOWN"},    {8, "CBN_CLOSEUP"},
                                   {9, "CBN_SELENDOK"},    {10, "CBN_SELENDCANCEL"}};
  static const CodeName stat[] = {{0, "STN_CLICKED"}, {1, "STN_DBLCLK"}, {2, "STN_ENABLE"}, {3, "STN_DISABLE"}};
  // The class name is upper-cased in ASCII so that any registered case matches. Combo drop-down
  // lists share the list-box codes.
  std::string c = cls;
  for (char& ch : c) ch = static_cast<char>((ch >= 'a' && ch <= 'z') ? ch - 32 : ch);
  if (c == "BUTTON") return Find(button, std::size(button), code);
  if (c == "EDIT") return Find(edit, std::size(edit), code);
  if (c == "LISTBOX" || c == "COMBOLBOX") return Find(list, std::size(list), code);
  if (c == "COMBOBOX") return Find(combo, std::size(combo), code);
  if (c == "STATIC") return Find(stat, std::size(stat), code);
  return nullptr;
}

}  // namespace

namespace ctl {

void LogNotify(HWND control, UINT message, int id, int code) {
  // Nothing is formatted while the UI log is off.
  if (!Ui_LogEnabled()) return;
  // A class name longer than the buffer is cut by GetClassNameA, matches no table, and logs its
  // codes as numbers.
  char cls[64] = {};
  GetClassNameA(control, cls, sizeof cls);
  // WM_NOTIFY codes are never named. They, and WM_COMMAND codes missing from the tables, log as
  // decimal numbers.
  const char* name = message == WM_COMMAND ? CommandCodeName(cls, code) : nullptr;
  char line[200];
  // For example, a button click from id 1001 logs "WM_COMMAND id=1001 code=BN_CLICKED hwnd="
  // followed by the handle in eight hex digits.
  if (name)
    std::snprintf(line, sizeof line, "%s id=%d code=%s hwnd=0x%08X", message == WM_COMMAND ? "WM_COMMAND" : "WM_NOTIFY",
                  id, name, static_cast<unsigned>(control));
  else
    std::snprintf(line, sizeof line, "%s id=%d code=%d hwnd=0x%08X", message == WM_COMMAND ? "WM_COMMAND" : "WM_NOTIFY",
                  id, code, static_cast<unsigned>(control));
  Ui_Log(line);
}

}  // namespace ctl
