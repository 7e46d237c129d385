// Menu text drawing shared by the menu bar and the popup menu window, so a
// mnemonic looks the same wherever a menu shows it.
#include "platform/user/menu_draw.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/text.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace user::menus {

HFONT MenuFont(bool bold) {
  static const LOGFONTA base = [] {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics.lfMenuFont;
  }();
  static HFONT normal = CreateFontIndirectA(&base);
  static HFONT heavy = [] {
    LOGFONTA lf = base;
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&lf);
  }();
  return bold ? heavy : normal;
}

ItemText SplitItemText(const std::string& text) {
  // A trail byte is never a tab (CP932 trail bytes start at 0x40), so the
  // first 0x09 byte is the separator.
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return ItemText{text, {}};
  return ItemText{text.substr(0, tab), text.substr(tab + 1)};
}

std::string WithoutMnemonics(const std::string& marked) {
  std::string out;
  for (size_t i = 0; i < marked.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(marked[i]);
    if (c == '&') {
      if (i + 1 < marked.size() && marked[i + 1] == '&') out.push_back('&'), ++i;
      continue;
    }
    out.push_back(marked[i]);
    if (Kernel_IsLeadByte(c) && i + 1 < marked.size()) out.push_back(marked[++i]);
  }
  return out;
}

int ShownWidth(HDC dc, const std::string& marked) {
  const std::string shown = WithoutMnemonics(marked);
  SIZE size{0, 0};
  if (dc && !shown.empty()) GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  return size.cx;
}

void DrawMarkedText(HDC dc, const std::string& marked, const RECT& box, UINT align, COLORREF colour) {
  if (marked.empty()) return;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, colour);
  RECT area = box;
  // DrawText underlines the character after "&", as the display does.
  DrawTextA(dc, marked.c_str(), static_cast<int>(marked.size()), &area,
            DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | (align & (DT_LEFT | DT_RIGHT)));
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

}  // namespace user::menus
