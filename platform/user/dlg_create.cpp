// Dialog creation from templates, the modal loop, EndDialog and the
// dialog class.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/errors.h"
#include "platform/user/box_internal.h"
#include "platform/user/controls.h"
#include "platform/user/dlg_script.h"
#include "platform/user/dlg_state.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::dlg {

namespace {

struct Dialogs {
  std::mutex lock;
  std::map<HWND, std::shared_ptr<DialogState>> states;
};

Dialogs& All() {
  static Dialogs* d = new Dialogs();  // windows may die during exit
  return *d;
}

// The modal dialogs running on this thread, innermost last.
thread_local std::vector<HWND> t_modal;

struct Hook {
  std::mutex lock;
  DialogHook fn = nullptr;
  void* context = nullptr;
};
Hook& TheHook() {
  static Hook h;
  return h;
}

// Enables the owner the modal loop disabled, once.
void EnableOwnerAgain(DialogState& s) {
  if (!s.disabledOwner) return;
  EnableWindow(s.disabledOwner, TRUE);
  s.disabledOwner = 0;
}

void Forget(HWND hwnd) {
  std::shared_ptr<DialogState> s;
  {
    auto& d = All();
    std::lock_guard<std::mutex> guard(d.lock);
    auto it = d.states.find(hwnd);
    if (it == d.states.end()) return;
    s = it->second;
    d.states.erase(it);
  }
  if (s->ownFont && s->font) DeleteObject(s->font);
  s->font = 0;
  // A modal loop whose dialog went away without EndDialog gives the owner
  // back all the same.
  EnableOwnerAgain(*s);
}

// Base units of a font the way Windows measures them: the average width of
// the 52 Latin letters, rounded, and the character height.
void MeasureBaseUnits(HFONT font, int* baseX, int* baseY) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  TEXTMETRICA tm{};
  GetTextExtentPoint32A(dc, kLetters, 52, &size);
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  *baseX = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
  *baseY = std::max(1, static_cast<int>(tm.tmHeight));
}

HFONT MakeDialogFont(const DialogTemplateView& t, bool* own) {
  *own = false;
  if (!(t.style & DS_SETFONT)) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  LOGFONTA lf{};
  int dpi = gdi::DisplayInfo().dpiY;
  lf.lfHeight = -MulDiv(t.pointSize ? t.pointSize : 9, dpi > 0 ? dpi : 96, 72);
  lf.lfWeight = t.weight ? static_cast<LONG>(t.weight) : static_cast<LONG>(FW_NORMAL);
  lf.lfCharSet = SHIFTJIS_CHARSET;
  boxes::CopyOnCharacter(t.face, lf.lfFaceName, LF_FACESIZE);
  HFONT font = CreateFontIndirectA(&lf);
  if (!font) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  *own = true;
  return font;
}

// Keeps a top-level dialog inside the work area where it can.
void FitIntoWorkArea(RECT* r) {
  RECT area = Ui_GetWorkArea();
  int w = r->right - r->left, h = r->bottom - r->top;
  if (r->right > area.right) r->left = area.right - w;
  if (r->bottom > area.bottom) r->top = area.bottom - h;
  if (r->left < area.left) r->left = area.left;
  if (r->top < area.top) r->top = area.top;
  r->right = r->left + w;
  r->bottom = r->top + h;
}

// The template's menu as LoadMenu takes it (an id or a name), null for none.
LPCSTR MenuNameOf(const DialogTemplateView& t) {
  if (t.menuId) return MAKEINTRESOURCEA(t.menuId);
  return t.menuName.empty() ? nullptr : t.menuName.c_str();
}

}  // namespace

std::shared_ptr<DialogState> Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& d = All();
  std::lock_guard<std::mutex> guard(d.lock);
  auto it = d.states.find(hwnd);
  return it == d.states.end() ? nullptr : it->second;
}

int MulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long p = static_cast<long long>(value) * numerator;
  long long d = denominator;
  if (d < 0) {
    p = -p;
    d = -d;
  }
  // Halves round away from zero, as Windows' MulDiv does.
  long long q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  return static_cast<int>(q);
}

// Makes the dialog, its items and sends WM_INITDIALOG. Hidden unless the
// template says WS_VISIBLE and visible is allowed (modal dialogs are shown
// by their loop).
HWND CreateFromTemplate(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal) {
  auto view = ParseDialogTemplate(tpl);
  if (!view) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DialogTemplateView& t = *view;
  EnsureSystemClasses();

  auto state = std::make_shared<DialogState>();
  state->font = MakeDialogFont(t, &state->ownFont);
  if (t.style & DS_SETFONT) {
    MeasureBaseUnits(state->font, &state->baseX, &state->baseY);
  } else {
    // The system font's units, the same GetDialogBaseUnits reports.
    DWORD units = static_cast<DWORD>(GetDialogBaseUnits());
    state->baseX = std::max(1, static_cast<int>(LOWORD(units)));
    state->baseY = std::max(1, static_cast<int>(HIWORD(units)));
  }
  state->templateId = static_cast<int>(t.resourceId);
  state->proc = proc;
  state->modal = modal;

  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  bool child = (style & WS_CHILD) != 0;
  bool visible = (style & WS_VISIBLE) != 0;
  style &= ~WS_VISIBLE;

  LPCSTR menuName = MenuNameOf(t);
  HMENU menu = 0;
  if (menuName && !child) menu = LoadMenuA(instance, menuName);

  // Dialog units, or pixels as they stand for a form laid out in pixels.
  const bool pixels = (t.style & DS_USEPIXELS) != 0;
  auto toX = [&](int v) { return pixels ? v : MulDiv(v, state->baseX, 4); };
  auto toY = [&](int v) { return pixels ? v : MulDiv(v, state->baseY, 8); };
  style &= ~static_cast<DWORD>(DS_USEPIXELS);
  RECT r{0, 0, toX(t.cx), toY(t.cy)};
  AdjustWindowRectEx(&r, style, menu != 0, exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  POINT pos{toX(t.x), toY(t.y)};
  HWND owner = parent;
  if (!child) {
    owner = parent ? GetAncestor(parent, GA_ROOT) : 0;
    if (style & DS_CENTER) {
      RECT area = Ui_GetWorkArea();
      pos.x = area.left + (area.right - area.left - width) / 2;
      pos.y = area.top + (area.bottom - area.top - height) / 2;
    } else if (parent && !(style & DS_ABSALIGN)) {
      ClientToScreen(parent, &pos);
    }
    RECT placed{pos.x, pos.y, pos.x + width, pos.y + height};
    FitIntoWorkArea(&placed);
    pos = POINT{placed.left, placed.top};
  }

  const char* className = t.className.empty() ? kDialogClassName : t.className.c_str();
  HWND dialog = CreateWindowExA(exStyle, className, t.title.c_str(), style, pos.x, pos.y, width, height,
                                owner, child ? 0 : menu, instance, reinterpret_cast<LPVOID>(param));
  if (!dialog) {
    if (menu) DestroyMenu(menu);
    if (state->ownFont) DeleteObject(state->font);
    return 0;
  }
  {
    auto& d = All();
    std::lock_guard<std::mutex> guard(d.lock);
    d.states[dialog] = state;
  }
  SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (t.style & DS_SETFONT) SendMessageA(dialog, WM_SETFONT, static_cast<WPARAM>(state->font), 0);

  for (const DialogItemView& item : t.items) {
    int x = toX(item.x), y = toY(item.y);
    int w = toX(item.cx), h = toY(item.cy);
    HWND control = CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
                                   item.style | WS_CHILD, x, y, w, h, dialog, static_cast<HMENU>(item.id),
                                   instance, const_cast<BYTE*>(item.data));
    if (!IsWindow(dialog)) return 0;
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    SendMessageA(control, WM_SETFONT, static_cast<WPARAM>(state->font), 0);
    if (item.classAtom == kDlgAtomButton && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !state->defId)
      state->defId = item.id;
  }

  HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
  LRESULT wantsFocus = SendMessageA(dialog, WM_INITDIALOG, static_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return 0;
  if (wantsFocus) {
    first = GetNextDlgTabItem(dialog, 0, FALSE);  // the procedure may have changed the items
    if (first) SetDialogFocus(dialog, first);
  }
  if (visible && !modal && !state->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return dialog;
}

// The modal loop of a dialog that exists: disables the owner, shows the
// dialog when first idle, lets the hook drive it once, and runs until
// EndDialog. The owner is enabled again; the caller decides the dialog's
// fate. -1 when the loop ended without EndDialog (the window went, WM_QUIT).
INT_PTR ModalLoop(HWND dialog, const std::shared_ptr<DialogState>& state) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner && IsWindowEnabled(owner) && !state->ended) {
    EnableWindow(owner, FALSE);
    state->disabledOwner = owner;
  }
  t_modal.push_back(dialog);
  bool shown = false;
  bool hooked = false;
  while (!state->ended && IsWindow(dialog)) {
    MSG m;
    if (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));  // for the outer loop
        break;
      }
      if (!IsDialogMessageA(dialog, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      continue;
    }
    // Idle: show the dialog first, then let the hook drive it once.
    if (!shown) {
      shown = true;
      if (!IsWindowVisible(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
      }
      continue;
    }
    if (!hooked) {
      hooked = true;
      DialogHook fn;
      void* context;
      {
        auto& h = TheHook();
        std::lock_guard<std::mutex> guard(h.lock);
        fn = h.fn;
        context = h.context;
      }
      if (fn) {
        fn(dialog, state->templateId, context);
        continue;
      }
      // Headless runs of whole programs answer listed dialogs from
      // VEK_DIALOG.
      if (Ui_RunDialogScript(dialog, state->templateId)) continue;
    }
    WaitMessage();
  }
  t_modal.erase(std::find(t_modal.begin(), t_modal.end(), dialog));
  INT_PTR result = state->ended ? state->result.load() : INT_PTR{-1};
  EnableOwnerAgain(*state);
  return result;
}

INT_PTR RunModal(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc, LPARAM param) {
  HWND dialog = CreateFromTemplate(instance, tpl, parent, proc, param, true);
  if (!dialog) return -1;
  auto state = Find(dialog);
  if (!state) return -1;
  INT_PTR result = ModalLoop(dialog, state);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

}  // namespace user::dlg

using namespace user::dlg;

namespace {

// The template of a module resource, -1 / 0 style failures left to callers.
const void* FindTemplate(HINSTANCE instance, LPCSTR name) {
  HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_DIALOG));
  if (!found) return nullptr;
  return LockResource(LoadResource(instance, found));
}

}  // namespace

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const void* tpl = FindTemplate(instance, templateName);
  if (!tpl) return 0;
  return CreateFromTemplate(instance, tpl, parent, proc, param, false);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateFromTemplate(instance, tpl, parent, proc, param, false);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const void* tpl = FindTemplate(instance, templateName);
  if (!tpl) return -1;
  return RunModal(instance, tpl, parent, proc, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* tpl, HWND parent, DLGPROC proc, LPARAM param) {
  if (!tpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunModal(instance, tpl, parent, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto state = Find(dialog);
  if (!state) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  state->result = result;
  state->ended = true;
  // The owner comes back before the dialog hides, so activation returns
  // to it.
  EnableOwnerAgain(*state);
  SetWindowPos(dialog, 0, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

INT_PTR Ui_RunModal(HWND dialog) {
  auto state = Find(dialog);
  if (!state || !IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  if (std::find(t_modal.begin(), t_modal.end(), dialog) != t_modal.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);  // its loop runs already
    return -1;
  }
  // A new run: the last one's EndDialog is spent.
  state->ended = false;
  state->modal = true;
  INT_PTR result = ModalLoop(dialog, state);
  state->modal = false;
  if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
  return result;
}

void Ui_SetDialogHook(DialogHook hook, void* context) {
  auto& h = TheHook();
  std::lock_guard<std::mutex> guard(h.lock);
  h.fn = hook;
  h.context = context;
}

int Ui_DialogTemplateId(HWND dialog) {
  auto s = Find(dialog);
  return s ? s->templateId : 0;
}

LONG Ui_DialogBaseUnits(HWND dialog) {
  auto s = Find(dialog);
  return s ? static_cast<LONG>(MAKELONG(static_cast<WORD>(s->baseX), static_cast<WORD>(s->baseY))) : 0;
}

bool Ui_DialogPreTranslate(MSG* msg) {
  if (!msg || t_modal.empty()) return false;
  HWND dialog = t_modal.back();
  if (!IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return false;
  return IsDialogMessageA(dialog, msg) != FALSE;
}

bool Ui_IsModalDialog(HWND dialog) {
  auto s = Find(dialog);
  return s && s->modal && !s->ended;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  auto s = Find(dialog);
  if (!s || !rect) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  rect->left = MulDiv(rect->left, s->baseX, 4);
  rect->right = MulDiv(rect->right, s->baseX, 4);
  rect->top = MulDiv(rect->top, s->baseY, 8);
  rect->bottom = MulDiv(rect->bottom, s->baseY, 8);
  return TRUE;
}

namespace user {

void RegisterDialogClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = DefDlgProcA;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kDialogClassName;
  RegisterClassExA(&wc);
  static std::once_flag once;
  std::call_once(once, [] { AddDestroyListener(user::dlg::Forget); });
}

}  // namespace user
