// What the menu bar and the popup menu window draw alike: the menu font
// and item texts whose "&" marks the mnemonic.
#pragma once

#include <string>

#include "platform/user/user_types.h"

namespace user::menus {

// The menu font of the system's non-client metrics (bold: the default
// item's), made once per process.
HFONT MenuFont(bool bold = false);

// An item text "label\taccelerator" split at its first tab; both parts
// keep their "&" marks.
struct ItemText {
  std::string label;
  std::string accelerator;
};
ItemText SplitItemText(const std::string& text);

// The characters a marked text shows: "&x" is x, "&&" is "&". For
// measuring; the drawing below takes the marked text.
std::string WithoutMnemonics(const std::string& marked);
// Width of the shown characters in the DC's font.
int ShownWidth(HDC dc, const std::string& marked);

// Draws a marked text on one line, centred vertically in box and aligned
// by align (DT_LEFT or DT_RIGHT), in colour on a transparent background,
// with its mnemonic underlined; the DC's colours and mode are restored.
void DrawMarkedText(HDC dc, const std::string& marked, const RECT& box, UINT align, COLORREF colour);

}  // namespace user::menus
