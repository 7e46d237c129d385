// Keys of an X keyboard as the window layer takes them: keysyms to
// virtual-key codes, and which typed characters the program's own
// TranslateMessage makes from the key and which are posted as characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace x11 {

// The virtual-key code of a keysym (letters, digits, F1-F12, arrows, Home,
// End, Page Up/Down, Insert, Delete, Enter, Esc, Tab, Backspace, Shift,
// Ctrl, Alt, space, the keypad); 0 for a keysym without one.
int VirtualKeyOf(uint32_t keysym);

// The character a keysym types as Unicode (0: none), through xkbcommon.
uint32_t KeysymChar(uint32_t keysym);

// Whether the layer's TranslateMessage makes exactly this character from
// the key's virtual-key code with these modifiers: then only the key is
// posted; otherwise the key goes as VK_PROCESSKEY and the character as
// WM_CHAR, as an input method delivers it.
bool TranslatedFromKey(int vk, uint32_t ch, bool shift, bool ctrl, bool caps);

// Committed UTF-8 text as CP932 characters (one or two bytes each). A
// character without a CP932 form is dropped and counted in *dropped.
std::vector<std::string> Cp932Characters(std::string_view utf8, int* dropped);

}  // namespace x11
