/*
 * Names line types, fonts, alignments, directions and sides by number, and fills a combo box from
 * such a name function. A name function writes its text and returns 1, or writes an empty string
 * and returns 0 for a number without a name. ManualList_Fill counts up from its first number and
 * stops at the first 0, so a list covers an unbroken range.
 */
#include "exprn/manual/manual_names.h"

#include <cstdio>
#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"

namespace {

int Put(const char* text, char* out) {
  if (!text) {
    out[0] = '\0';
    return 0;
  }
  std::snprintf(out, kManualNameSize, "%s", text);
  return 1;
}

template <size_t N>
const char* Pick(const char* const (&names)[N], int number) {
  return number >= 0 && number < static_cast<int>(N) ? names[number] : nullptr;
}

}  // namespace

int LineTypeName(int number, char* out) {
  static const char* const kNames[] = {"実線    ", "点線    ", "破線    ", "１点鎖線", "２点鎖線"};
  return Put(number < 0 ? "特種線  " : Pick(kNames, number), out);
}

int FontName(int number, char* out) {
  static const char* const kNames[] = {"標準体  ", "明朝体  ", "高品位体"};
  return Put(number == 99 ? "ROM     " : Pick(kNames, number), out);
}

int AlignName(int number, char* out) {
  static const char* const kNames[] = {"左寄せ  ", "右寄せ  ", "ｾﾝﾀﾘﾝｸﾞ ", "均等割  "};
  return Put(Pick(kNames, number), out);
}

int DirectionName(int number, char* out) {
  static const char* const kNames[] = {"横書き  ", "縦書き  "};
  return Put(Pick(kNames, number), out);
}

int SideName(int number, char* out) {
  // Number 0 has no name, so a list filled from 0 is empty; sides start at 1.
  static const char* const kNames[] = {nullptr, "左      ", "右      ", "下      ", "上      "};
  return Put(Pick(kNames, number), out);
}

void ManualList_Fill(HWND dialog, int id, ManualNameFn name, int first, int current) {
  SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
  int selected = -1;
  auto add = [&](int number) {
    char text[kManualNameSize], shown[32];
    if (!name(number, text)) return false;
    std::snprintf(shown, sizeof shown, "%-20s", text);
    auto at = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown)));
    if (at < 0) return false;
    SendDlgItemMessageA(dialog, id, CB_SETITEMDATA, at, number);
    // The first entry whose number equals current is selected; without one, entry 0 is.
    if (number == current && selected < 0) selected = at;
    return true;
  };
  for (int number = first; add(number); ++number) {
  }
  // ROM is number 99, outside the counted range, so it is added after the loop.
  if (name == FontName) add(99);
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, selected < 0 ? 0 : selected, 0);
}
