// Keysym tables. The keysym values are X's (keysymdef.h), written out so
// this file and its tests need no X headers.
#include "platform/user/x11/x11_keys.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/kernel/text.h"
#include "platform/user/user_types.h"

namespace x11 {
namespace {

// One keysym and the virtual key it gives.
struct KeyRow {
  uint32_t keysym;
  int vk;
};

// Searched in order after the ranges in VirtualKeyOf. Several keysyms share a key: the left and
// right modifiers, and the keypad's keys without Num Lock, which act as navigation keys.
constexpr KeyRow kKeys[] = {
    {0xFF08, VK_BACK},     {0xFF09, VK_TAB},      {0xFE20, VK_TAB},  // ISO_Left_Tab (Shift+Tab)
    {0xFF0D, VK_RETURN},   {0xFF8D, VK_RETURN},   {0xFF1B, VK_ESCAPE},
    {0x0020, VK_SPACE},    {0xFF50, VK_HOME},     {0xFF51, VK_LEFT},
    {0xFF52, VK_UP},       {0xFF53, VK_RIGHT},    {0xFF54, VK_DOWN},
    {0xFF55, VK_PRIOR},    {0xFF56, VK_NEXT},     {0xFF57, VK_END},
    {0xFF63, VK_INSERT},   {0xFFFF, VK_DELETE},   {0xFFE1, VK_SHIFT},
    {0xFFE2, VK_SHIFT},    {0xFFE3, VK_CONTROL},  {0xFFE4, VK_CONTROL},
    {0xFFE9, VK_MENU},     {0xFFEA, VK_MENU},     {0xFFE7, VK_MENU},  // Meta_L
    {0xFFE8, VK_MENU},     {0xFFE5, VK_CAPITAL},
    // The keypad, with and without Num Lock.
    {0xFFAA, VK_MULTIPLY}, {0xFFAB, VK_ADD},      {0xFFAD, VK_SUBTRACT},
    {0xFFAE, VK_DECIMAL},  {0xFFAF, VK_DIVIDE},   {0xFF95, VK_HOME},
    {0xFF96, VK_LEFT},     {0xFF97, VK_UP},       {0xFF98, VK_RIGHT},
    {0xFF99, VK_DOWN},     {0xFF9A, VK_PRIOR},    {0xFF9B, VK_NEXT},
    {0xFF9C, VK_END},      {0xFF9E, VK_INSERT},   {0xFF9F, VK_DELETE},
};

}  // namespace

// Lowercase letters fold to the capital letter's code, and uppercase letters and digits are their
// own codes. 0 means no virtual key, which Key treats as such.
int VirtualKeyOf(uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym);
  if (keysym >= '0' && keysym <= '9') return static_cast<int>(keysym);
  // Example: 0xFFC0 - 0xFFBE is 2, giving VK_F1 + 2, which is F3.
  if (keysym >= 0xFFBE && keysym <= 0xFFC9) return VK_F1 + static_cast<int>(keysym - 0xFFBE);  // F1-F12
  // The keypad digits, as they come with Num Lock on.
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return VK_NUMPAD0 + static_cast<int>(keysym - 0xFFB0);
  for (const KeyRow& row : kKeys)
    if (row.keysym == keysym) return row.vk;
  return 0;
}

uint32_t KeysymChar(uint32_t keysym) { return xkb_keysym_to_utf32(keysym); }

// Whether ch is what the key types by itself. Key uses this to choose between sending the virtual
// key and sending VK_PROCESSKEY plus the text.
bool TranslatedFromKey(int vk, uint32_t ch, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // With Ctrl, a letter types its control code: Ctrl+C is 3.
    if (ctrl) return ch == static_cast<uint32_t>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other out: both together type a lowercase letter.
    uint32_t letter = static_cast<uint32_t>((shift != caps) ? vk : vk + ('a' - 'A'));
    return ch == letter;
  }
  // With Ctrl, no key other than a letter counts as typing by itself.
  if (ctrl) return false;
  // A digit counts only unshifted, since Shift gives another character.
  if (vk >= '0' && vk <= '9') return !shift && ch == static_cast<uint32_t>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return ch == static_cast<uint32_t>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ch == ' ';
    case VK_RETURN: return ch == '\r' || ch == '\n';
    case VK_TAB: return ch == '\t';
    case VK_BACK: return ch == '\b';
    case VK_ESCAPE: return ch == 0x1B;
    case VK_MULTIPLY: return ch == '*';
    case VK_ADD: return ch == '+';
    case VK_SUBTRACT: return ch == '-';
    case VK_DECIMAL: return ch == '.';
    case VK_DIVIDE: return ch == '/';
    default: return false;
  }
}

// Splits the text into characters by their lead byte. A byte that cannot start a sequence is taken
// alone, and a cut-short tail is taken whole.
std::vector<std::string> Cp932Characters(std::string_view utf8, int* dropped) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    auto converted = Kernel_Utf8ToCp932(utf8.substr(i, len));
    // Only results of one or two bytes are kept. Any other result, and a failed conversion, is
    // counted when dropped is non-null.
    if (converted && !converted->empty() && converted->size() <= 2) out.push_back(*converted);
    else if (dropped) ++*dropped;
    i += len;
  }
  return out;
}

}  // namespace x11
