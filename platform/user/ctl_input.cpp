// Input entries: real input messages posted to the window's thread.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/user/ctl_controls.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/user_internal.h"

namespace {

struct Posted {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// Where the entry's work runs: on the owning thread when the window is this
// process's (the caller's own thread, or a wait for the owner to run it),
// else the messages are only posted.
enum class Reach { Gone, Here, Remote };

Reach ReachOf(HWND hwnd) {
  user::WindowOwner owner = user::OwnerOf(hwnd);
  if (!owner.alive) return Reach::Gone;
  return owner.local ? Reach::Here : Reach::Remote;
}

// Runs fn on the window's thread (pumping there, so its effects are done
// on return); for a window of another process, runs it here, where posting
// is all it can do.
bool OnOwner(HWND hwnd, const std::function<bool()>& fn) {
  switch (ReachOf(hwnd)) {
    case Reach::Gone:
      return false;
    case Reach::Remote:
      return fn();
    case Reach::Here: {
      bool ok = false;
      if (!user::RunOnWindowThread(hwnd, [&] { ok = fn(); })) return false;
      return ok;
    }
  }
  return false;
}

void PostAll(HWND hwnd, const std::vector<Posted>& messages) {
  for (const Posted& m : messages) PostMessageA(hwnd, m.msg, m.wp, m.lp);
}

// Posts, then pumps when this thread owns the window.
void Deliver(HWND hwnd, const std::vector<Posted>& messages) {
  PostAll(hwnd, messages);
  user::WindowOwner owner = user::OwnerOf(hwnd);
  if (owner.local && owner.tid == GetCurrentThreadId()) Ui_Pump();
}

WPARAM ModifierKeys() {
  WPARAM keys = 0;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

// Coordinates are cut to 16 bits each, so -5 becomes 0xFFFB in its word.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

std::vector<Posted> ClickAt(int x, int y) {
  // The down message carries MK_LBUTTON and the up does not, since the button is released by then.
  return {{WM_LBUTTONDOWN, MK_LBUTTON | ModifierKeys(), Point(x, y)}, {WM_LBUTTONUP, ModifierKeys(), Point(x, y)}};
}

POINT Centre(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // Client rectangles start at 0,0, so half the right and bottom edges is the centre in client
  // coordinates.
  return POINT{r.right / 2, r.bottom / 2};
}

std::string ClassOf(HWND hwnd) {
  char name[128] = {};
  GetClassNameA(hwnd, name, sizeof(name));
  return name;
}

bool ClassIs(HWND hwnd, const char* name) { return ctl::CompareAsciiNoCase(ClassOf(hwnd), name) == 0; }

// Guards the map returned by Handlers in both registration and lookup.
std::mutex g_handlersMutex;
std::map<std::string, SelectItemHandler>& Handlers() {
  // Allocated once and never deleted, so it stays usable during static destruction.
  static auto* handlers = new std::map<std::string, SelectItemHandler>();
  return *handlers;
}

// ASCII-only upper-casing; map keys are stored this way, so class lookup ignores ASCII case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool SelectListBoxItem(HWND hwnd, int index) {
  LRESULT count = SendMessageA(hwnd, LB_GETCOUNT, 0, 0);
  // When LB_GETCOUNT fails with a negative count, every index is rejected here.
  if (index < 0 || index >= count) return false;
  DWORD style = ctl::Style(hwnd);
  bool multiple = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  // In a LBS_MULTIPLESEL list a click toggles, so an item already selected is left alone rather
  // than clicked off.
  if (multiple && (style & LBS_MULTIPLESEL) && SendMessageA(hwnd, LB_GETSEL, index, 0) > 0) return true;
  // A user scrolls the entry into view first.
  RECT client{};
  GetClientRect(hwnd, &client);
  int height = static_cast<int>(SendMessageA(hwnd, LB_GETITEMHEIGHT, 0, 0));
  if (height <= 0) return false;
  // Whole rows that fit the client height, at least one: height 100 and rows of 16 give 6.
  int visible = std::max(1, static_cast<int>(client.bottom) / height);
  int top = static_cast<int>(SendMessageA(hwnd, LB_GETTOPINDEX, 0, 0));
  if (index < top || index >= top + visible) {
    SendMessageA(hwnd, LB_SETTOPINDEX, index, 0);
    // The top index is read back because the list may not put index at the very top, for example
    // near its end.
    top = static_cast<int>(SendMessageA(hwnd, LB_GETTOPINDEX, 0, 0));
  }
  // The click lands in the vertical middle of the row, a third of the way across the client width.
  int y = (index - top) * height + height / 2;
  Deliver(hwnd, ClickAt(std::max(1, static_cast<int>(client.right) / 3), y));
  return true;
}

bool SelectComboItem(HWND hwnd, int index) {
  // Only a window of this process is handled; another process's combo gets false.
  if (ReachOf(hwnd) != Reach::Here) return false;
  LRESULT count = SendMessageA(hwnd, CB_GETCOUNT, 0, 0);
  if (index < 0 || index >= count) return false;
  // The low two style bits hold the combo type; any type other than CBS_SIMPLE is first dropped by
  // clicking its arrow if it is closed.
  if ((ctl::Style(hwnd) & 3) != CBS_SIMPLE && !SendMessageA(hwnd, CB_GETDROPPEDSTATE, 0, 0)) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // Half a scroll-bar width in from the right edge, less 2: right 120 and a width of 17 give
    // 110.
    int arrowX = r.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    Deliver(hwnd, ClickAt(arrowX, r.bottom / 2));
  }
  POINT at{};
  // The item's point is read only after the list is dropped, and a failed lookup returns false
  // with no click.
  if (!ctl::ComboItemPoint(hwnd, index, &at)) return false;
  Deliver(hwnd, ClickAt(at.x, at.y));
  return true;
}

}  // namespace

bool Ui_Click(HWND hwnd) {
  if (!ctl::VisibleAndEnabled(hwnd)) return false;
  return OnOwner(hwnd, [hwnd] {
    POINT c = Centre(hwnd);
    Deliver(hwnd, ClickAt(c.x, c.y));
    return true;
  });
}

bool Ui_ClickItem(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != 0 && Ui_Click(item);
}

bool Ui_TypeText(HWND hwnd, const char* text) {
  if (text == nullptr || !ctl::VisibleAndEnabled(hwnd)) return false;
  // The text is copied so the lambda owns it while it runs on the owner's thread.
  std::string typed(text);
  return OnOwner(hwnd, [hwnd, typed] {
    HWND target = hwnd;
    if (ReachOf(hwnd) == Reach::Here) {
      SetFocus(hwnd);
      HWND focus = GetFocus();
      // Focus may land on a child such as a combo's edit; typing then goes to that child.
      if (focus != 0 && (focus == hwnd || IsChild(hwnd, focus))) target = focus;
    }
    // Selecting everything first makes the typed text replace the current contents.
    SendMessageA(target, EM_SETSEL, 0, -1);
    std::vector<Posted> keys;
    auto key = [&](int vk) {
      keys.push_back({WM_KEYDOWN, static_cast<WPARAM>(vk), 1});
      keys.push_back({WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u)});
    };
    for (size_t i = 0; i < typed.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(typed[i]);
      if (c == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') continue;  // "\r\n" is one return
      if (c == '\r' || c == '\n') key(VK_RETURN);
      else if (c == '\t') key(VK_TAB);
      else if (c == '\b') key(VK_BACK);
      else if (c == 0x1B) key(VK_ESCAPE);
      else keys.push_back({WM_CHAR, c, 1});
    }
    Deliver(target, keys);
    return true;
  });
}

void Ui_AddSelectItemHandler(const char* className, SelectItemHandler handler) {
  if (className == nullptr) return;
  std::lock_guard<std::mutex> lock(g_handlersMutex);
  // Registering a class again replaces its earlier handler.
  Handlers()[Upper(className)] = handler;
}

bool Ui_SelectItem(HWND hwnd, int index) {
  if (!ctl::VisibleAndEnabled(hwnd)) return false;
  SelectItemHandler handler = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_handlersMutex);
    auto it = Handlers().find(Upper(ClassOf(hwnd)));
    // The handler is copied under the lock and called after it is released, so a handler may
    // register others without taking the same mutex twice.
    if (it != Handlers().end()) handler = it->second;
  }
  // A registered handler takes precedence over the built-in list box and combo box paths.
  if (handler != nullptr) return handler(hwnd, index);
  if (ClassIs(hwnd, WC_LISTBOXA)) return OnOwner(hwnd, [&] { return SelectListBoxItem(hwnd, index); });
  if (ClassIs(hwnd, WC_COMBOBOXA)) return OnOwner(hwnd, [&] { return SelectComboItem(hwnd, index); });
  return false;
}

bool Ui_PressKey(HWND hwnd, int vk) {
  if (!ctl::VisibleAndEnabled(hwnd) || vk <= 0 || vk > 0xFF) return false;
  return OnOwner(hwnd, [hwnd, vk] {
    bool here = ReachOf(hwnd) == Reach::Here;
    // Only for a local window, vk is marked held while the key-down is delivered and cleared
    // before the key-up.
    if (here) user::SetKeyDownForInput(vk, true);
    Deliver(hwnd, {{WM_KEYDOWN, static_cast<WPARAM>(vk), 1}});
    if (here) user::SetKeyDownForInput(vk, false);
    Deliver(hwnd, {{WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u)}});
    return true;
  });
}

namespace {

bool Mouse(HWND hwnd, int x, int y, int button, bool down) {
  if (!ctl::VisibleAndEnabled(hwnd)) return false;
  UINT msg;
  WPARAM flag;
  switch (button) {
    case UI_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; flag = MK_LBUTTON; break;
    case UI_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; flag = MK_RBUTTON; break;
    case UI_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; flag = MK_MBUTTON; break;
    default: return false;
  }
  return OnOwner(hwnd, [=] {
    // A press carries its button's MK_ flag and a release does not, as in ClickAt.
    Deliver(hwnd, {{msg, (down ? flag : 0) | ModifierKeys(), Point(x, y)}});
    return true;
  });
}

}  // namespace

bool Ui_MouseMove(HWND hwnd, int x, int y, int button) {
  if (!ctl::VisibleAndEnabled(hwnd)) return false;
  WPARAM held = 0;
  // Any other button value moves with no button flag.
  if (button == UI_LEFT) held = MK_LBUTTON;
  else if (button == UI_RIGHT) held = MK_RBUTTON;
  else if (button == UI_MIDDLE) held = MK_MBUTTON;
  return OnOwner(hwnd, [=] {
    Deliver(hwnd, {{WM_MOUSEMOVE, held | ModifierKeys(), Point(x, y)}});
    return true;
  });
}

bool Ui_MouseDown(HWND hwnd, int x, int y, int button) { return Mouse(hwnd, x, y, button, true); }
bool Ui_MouseUp(HWND hwnd, int x, int y, int button) { return Mouse(hwnd, x, y, button, false); }

bool Ui_CloseBox(HWND hwnd) {
  if (!ctl::VisibleAndEnabled(hwnd)) return false;
  return OnOwner(hwnd, [hwnd] {
    if (ReachOf(hwnd) == Reach::Here) {
      // A CS_NOCLOSE class or a greyed or disabled SC_CLOSE item stops the close without a
      // message; -1 means the menu has no such item and does not stop it.
      if (GetClassLongPtrA(hwnd, GCL_STYLE) & CS_NOCLOSE) return false;
      HMENU menu = GetSystemMenu(hwnd, FALSE);
      if (menu != 0) {
        UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
        if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) != 0) return false;
      }
    }
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // The lParam is a screen point 10 pixels in from the top-right corner of the window rectangle.
    LPARAM at = Point(wr.right - 10, wr.top + 10);
    Deliver(hwnd, {{WM_SYSCOMMAND, SC_CLOSE, at}});
    return true;
  });
}
