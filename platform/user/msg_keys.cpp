// Keyboard state and TranslateMessage (Japanese keyboard layout; a CP932
// double-byte character becomes two WM_CHAR, lead then trail).
#include <atomic>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/msg_queue.h"
#include "platform/user/user_internal.h"

namespace user::msg {
namespace {

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kToggled = 0x01;

std::atomic<uint8_t> g_keys[256];

void setKey(int vk, bool down) {
  auto& key = g_keys[vk & 0xFF];
  uint8_t old = key.load();
  uint8_t now = down ? static_cast<uint8_t>(old | kDown) : static_cast<uint8_t>(old & ~kDown);
  // Only the up-to-down edge flips the toggle, so repeated keydowns while the key is already held
  // leave it unchanged.
  if (down && !(old & kDown)) now ^= kToggled;  // a press flips the toggle (caps lock)
  key.store(now);
}

// Every access masks vk to 0..255, so a code above 255 reads the slot of its low byte.
bool isDown(int vk) { return (g_keys[vk & 0xFF].load() & kDown) != 0; }

// The character a key types on a Japanese layout, 0 for none.
int keyChar(int vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives its control code: 'C' (67) gives 67 - 65 + 1 = 3.
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other: either one alone gives upper case, both or neither
    // give lower case, so 'A' with neither gives 'a'.
    return (shift != caps) ? vk : vk + ('a' - 'A');
  }
  // With Ctrl held, only letters produce a character.
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') {
    if (!shift) return vk;
    static const char shifted[] = "\0!\"#$%&'()";  // 0..9 with shift
    // The digit indexes the table: Shift+0 gives 0, so no character, and Shift+1 gives '!'.
    return shifted[vk - '0'];
  }
  // Numpad digits ignore Shift.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
  struct OemKey {
    int vk;
    char plain;
    char shifted;
  };
  static const OemKey keys[] = {
      {VK_SPACE, ' ', ' '},      {VK_RETURN, '\r', '\r'},   {VK_BACK, '\b', '\b'},
      {VK_TAB, '\t', '\t'},      {VK_ESCAPE, 0x1B, 0x1B},   {VK_MULTIPLY, '*', '*'},
      {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},
      {VK_DIVIDE, '/', '/'},     {VK_OEM_1, ':', '*'},      {VK_OEM_PLUS, ';', '+'},
      {VK_OEM_COMMA, ',', '<'},  {VK_OEM_MINUS, '-', '='},  {VK_OEM_PERIOD, '.', '>'},
      {VK_OEM_2, '/', '?'},      {VK_OEM_3, '@', '`'},      {VK_OEM_4, '[', '{'},
      {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},      {VK_OEM_7, '^', '~'},
      {VK_OEM_102, '\\', '_'},
  };
  // Linear search over the table; the char goes through unsigned char so the result is never
  // negative.
  for (const auto& k : keys)
    if (k.vk == vk) return static_cast<unsigned char>(shift ? k.shifted : k.plain);
  return 0;
}

}  // namespace

void NoteKeyMessage(const MSG& msg) {
  // Alt-held (sys) key messages change the state the same way as plain ones.
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) setKey(static_cast<int>(msg.wParam), true);
  else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) setKey(static_cast<int>(msg.wParam), false);
}

}  // namespace user::msg

using namespace user::msg;

// Sets the state directly, with no message passing through NoteKeyMessage.
void user::SetKeyDownForInput(int vk, bool down) { setKey(vk, down); }

SHORT GetKeyState(int vk) {
  uint8_t v = g_keys[vk & 0xFF].load();
  // Caps Lock toggled on but not held gives 0x0001; held as well gives 0x8001.
  return static_cast<SHORT>(((v & kDown) ? 0x8000 : 0) | ((v & kToggled) ? 1 : 0));
}

SHORT GetAsyncKeyState(int vk) {
  // Reports only the held bit, never the toggle.
  return static_cast<SHORT>(isDown(vk) ? 0x8000 : 0);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  // Key-ups produce no characters but still count as translated.
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
  UINT charMessage = m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  std::vector<MSG> chars;
  auto add = [&](unsigned code) {
    chars.push_back(MSG{msg->hwnd, charMessage, code, msg->lParam, msg->time, msg->pt});
  };
  int vk = static_cast<int>(msg->wParam);
  if (vk == VK_PACKET) {
    // VK_PACKET carries the character itself in the high word of lParam instead of a key code.
    unsigned code = HIWORD(static_cast<uintptr_t>(msg->lParam));
    // A code whose high byte is a lead byte becomes two messages, high byte then low byte; a code
    // above 0xFF without a lead byte, or a zero code, adds nothing.
    if (code > 0xFF && Kernel_IsLeadByte(static_cast<unsigned char>(code >> 8))) {
      add(code >> 8);
      add(code & 0xFF);
    } else if (code != 0 && code <= 0xFF) {
      add(code);
    }
  } else {
    // Shift and Ctrl come from the held bits of the generic VK_SHIFT and VK_CONTROL slots; Caps
    // comes from the toggle bit.
    int c = keyChar(vk, isDown(VK_SHIFT), isDown(VK_CONTROL), (GetKeyState(VK_CAPITAL) & 1) != 0);
    if (c) add(static_cast<unsigned>(c));
  }
  if (!chars.empty()) {
    // With no queue for this thread, the characters are dropped.
    if (Queue* q = CurrentQueue()) EnqueueFront(*q, chars);
  }
  return TRUE;
}
