/*
 * Implements the scrolling view window class. ViewWindow_Create allocates a ViewWindowState and
 * passes it through CreateWindowExA. onCreate stores it in a window property, and viewProc looks
 * it up on every later message after first offering the message to the caller's procedure. Setting
 * a bitmap sends VIEWWINDOW_MSG_BITMAP, which sets the scroll ranges from the zoomed size, fits
 * top and MDI-kind frames to it, lays out bars and offsets through the view_scroll helpers, and
 * repaints. Painting stretches only the visible part of the memory DC's bitmap; scroll messages
 * and left-button drags move the offsets; WM_DESTROY releases the DC, bitmap and state.
 */
#include "drawlib/view_window.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawlib/view_scroll.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

// The dropped-file handler lives beside the view (view_window_drop.cpp).
void ViewWindow_ShowDroppedFile(HWND window, HDROP drop);

namespace {

constexpr const char* kClassName = "__ViewWindow";
constexpr const char* kPropName = "__ViewWindow_Prop";
constexpr UINT kClassStyle = 0x1808;
constexpr DWORD kOverlappedStyle = 0x063F0000;
constexpr DWORD kMdiChildStyle = 0x06FF0000;
constexpr DWORD kMdiChildExStyle = 0x110;

// Null before onCreate has set the property and after destroyed has removed it.
ViewWindowState* stateOf(HWND window) { return reinterpret_cast<ViewWindowState*>(GetPropA(window, kPropName)); }

LRESULT defaultProc(const ViewWindowState* state, HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // An MDI child must pass unhandled messages to DefMDIChildProcA; without a state the plain
  // default is used.
  if (state && state->kind == VIEWWINDOW_MDICHILD) return DefMDIChildProcA(window, msg, wp, lp);
  return DefWindowProcA(window, msg, wp, lp);
}

SIZE bitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  // No bitmap, or one that cannot be read, counts as 0×0, which later gives empty scroll ranges.
  if (!bitmap || GetObjectA(bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

SIZE zoomedSize(const ViewWindowState* state) {
  const SIZE size = bitmapSize(state->bitmap);
  // Example: a 300×200 bitmap at zoom 1.5 is 450×300. Fractions are rounded to the nearest pixel.
  return SIZE{static_cast<LONG>(std::lround(size.cx * state->zoom)),
              static_cast<LONG>(std::lround(size.cy * state->zoom))};
}

RECT clientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

void paintBitmap(const ViewWindowState* state, HDC target) {
  // A zoom of 0 or less would divide by zero below, so nothing is drawn.
  if (!state->dc || !state->bitmap || state->zoom <= 0) return;
  const SIZE size = bitmapSize(state->bitmap);
  const RECT client = clientRect(state->window);
  const double zoom = state->zoom;
  // The source is the visible part: the window's size in bitmap pixels
  // plus 2, limited to the bitmap.
  const int sx = std::clamp(static_cast<int>(std::max(0, -state->x) / zoom), 0, static_cast<int>(size.cx));
  const int sy = std::clamp(static_cast<int>(std::max(0, -state->y) / zoom), 0, static_cast<int>(size.cy));
  const int sw = std::min(static_cast<int>(client.right / zoom) + 2, static_cast<int>(size.cx) - sx);
  const int sh = std::min(static_cast<int>(client.bottom / zoom) + 2, static_cast<int>(size.cy) - sy);
  if (sw <= 0 || sh <= 0) return;
  // The destination starts where source pixel sx lands on screen. In the example that is -150 +
  // round(100 × 1.5) = 0.
  const int dx = state->x + static_cast<int>(std::lround(sx * zoom));
  const int dy = state->y + static_cast<int>(std::lround(sy * zoom));
  // COLORONCOLOR drops rows and columns when shrinking instead of blending them; the DC's own mode
  // is put back afterwards.
  const int previous = SetStretchBltMode(target, COLORONCOLOR);
  StretchBlt(target, dx, dy, static_cast<int>(std::lround(sw * zoom)), static_cast<int>(std::lround(sh * zoom)),
             state->dc, sx, sy, sw, sh, SRCCOPY);
  SetStretchBltMode(target, previous);
}

bool bitmapCoversClient(const ViewWindowState* state) {
  if (!state->bitmap) return false;
  const SIZE size = zoomedSize(state);
  const RECT client = clientRect(state->window);
  // Only when the bitmap reaches all four client edges does WM_ERASEBKGND skip erasing; otherwise
  // the uncovered margins get the class brush.
  return state->x <= 0 && state->y <= 0 && state->x + size.cx >= client.right && state->y + size.cy >= client.bottom;
}

// A child view keeps its bars hidden: a range or page change shows them.
void keepChildBarsHidden(const ViewWindowState* state) {
  if (state->kind == VIEWWINDOW_CHILD) ShowScrollBar(state->window, SB_BOTH, FALSE);
}

void setPage(const ViewWindowState* state, int bar) {
  const RECT client = clientRect(state->window);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_PAGE;
  // The client rectangle starts at 0, so right and bottom are the width and height used as the
  // page.
  info.nPage = static_cast<UINT>(std::max<LONG>(0, bar == SB_HORZ ? client.right : client.bottom));
  SetScrollInfo(state->window, bar, &info, TRUE);
  keepChildBarsHidden(state);
}

void layout(ViewWindowState* state) {
  // When a bar change resizes the client, the resulting WM_SIZE comes back here and returns at
  // once; the outer call still finishes both bars.
  if (state->laying_out) return;
  state->laying_out = true;
  // Without a bitmap the pages stay as they are, and Scroll_Layout fails on the empty range
  // without touching x or y.
  if (state->bitmap) {
    setPage(state, SB_HORZ);
    setPage(state, SB_VERT);
  }
  Scroll_Layout(state->window, SB_HORZ, &state->x);
  Scroll_Layout(state->window, SB_VERT, &state->y);
  state->laying_out = false;
  InvalidateRect(state->window, nullptr, FALSE);
}

void bitmapChanged(ViewWindowState* state) {
  HWND window = state->window;
  const SIZE size = zoomedSize(state);
  // Ranges come from the zoomed size, so scroll positions are client pixels, the same unit as x
  // and y.
  Scroll_SetRange(window, SB_HORZ, size.cx);
  keepChildBarsHidden(state);
  Scroll_SetRange(window, SB_VERT, size.cy);
  keepChildBarsHidden(state);
  // Undoes the disabling in onCreate; a child kind's bars stay hidden instead.
  if (state->kind != VIEWWINDOW_CHILD) EnableScrollBar(window, SB_BOTH, ESB_ENABLE_BOTH);
  // Order matters: the frame is fitted first, then WM_SIZE lays out with the resulting client
  // size, then the view repaints. WM_SIZE is sent even when nothing was resized, so every new
  // bitmap is laid out.
  SendMessageA(window, VIEWWINDOW_MSG_FIT, 0, 0);
  const RECT client = clientRect(window);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  SendMessageA(window, VIEWWINDOW_MSG_PAINT, 0, 0);
}

// A child view keeps the size its parent gave it; the other kinds take the
// bitmap's size with their frame around it.
void fitToBitmap(ViewWindowState* state) {
  if (state->kind == VIEWWINDOW_CHILD || !state->bitmap) return;
  RECT outer{};
  GetWindowRect(state->window, &outer);
  const RECT client = clientRect(state->window);
  const SIZE size = zoomedSize(state);
  // Frame thickness is the outer size minus the client size. Example: outer 620, client 600 and
  // zoomed width 450 give 470.
  const int width = size.cx + (outer.right - outer.left) - client.right;
  const int height = size.cy + (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(state->window, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Dragging scrolls by the mouse movement through thumb-track messages.
void dragTo(ViewWindowState* state, POINT point) {
  // Moving the mouse right by 10 gives dx -10, so the position drops by 10 and the bitmap follows
  // the mouse.
  const int dx = state->last_mouse.x - point.x;
  const int dy = state->last_mouse.y - point.y;
  state->last_mouse = point;
  auto track = [&](UINT message, int bar, int delta) {
    if (delta == 0) return;
    // The thumb-track position travels in a 16-bit word, so it is held to 0..0xFFFF. Scroll_Apply
    // then clamps it into the real range.
    const int pos = std::clamp(GetScrollPos(state->window, bar) + delta, 0, 0xFFFF);
    // Sent through viewProc, so the caller's procedure sees the scroll too, and the
    // WM_HSCROLL/WM_VSCROLL case updates x or y.
    SendMessageA(state->window, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(pos)), 0);
  };
  track(WM_HSCROLL, SB_HORZ, dx);
  track(WM_VSCROLL, SB_VERT, dy);
}

void destroyed(ViewWindowState* state) {
  HWND window = state->window;
  RemovePropA(window, kPropName);
  if (GetCapture() == window) ReleaseCapture();
  // Only a top-level overlapped view, with no parent or the desktop as parent, ends the message
  // loop.
  if (state->kind == VIEWWINDOW_OVERLAPPED && (state->parent == 0 || state->parent == GetDesktopWindow()))
    PostQuitMessage(0);
  if (state->dc) DeleteDC(state->dc);
  if (state->bitmap) DeleteObject(state->bitmap);
  // Zeroed so that any later paint through this state draws nothing.
  state->dc = 0;
  state->bitmap = 0;
  // Fails quietly while other views live; the last one takes the class away.
  UnregisterClassA(kClassName, state->instance);
  // A view destroyed while it is being created is freed by its creator.
  if (state->adopted) delete state;
}

LRESULT onCreate(HWND window, WPARAM wp, LPARAM lp) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lp);
  auto* state = static_cast<ViewWindowState*>(create->lpCreateParams);
  state->window = window;
  // Set before the caller's procedure sees WM_CREATE, so view functions called from there already
  // find the state.
  SetPropA(window, kPropName, reinterpret_cast<uintptr_t>(state));
  // The bars stay disabled until a bitmap arrives and bitmapChanged enables them.
  EnableScrollBar(window, SB_BOTH, ESB_DISABLE_BOTH);
  SetCursor(LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW)));
  if (!state->proc) return 0;
  // The copy gives the caller its own data as lpCreateParams, while the system's structure keeps
  // pointing at the state.
  CREATESTRUCTA forCaller = *create;
  forCaller.lpCreateParams = state->data;
  LRESULT result = CallWindowProcA(state->proc, window, WM_CREATE, wp, reinterpret_cast<LPARAM>(&forCaller));
  // The caller's answer becomes the WM_CREATE result, so -1 there aborts creation and
  // ViewWindow_Create returns 0.
  return result;
}

LRESULT viewProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) return onCreate(window, wp, lp);
  ViewWindowState* state = stateOf(window);
  // Messages that arrive before WM_CREATE, such as WM_NCCREATE, have no state yet.
  if (!state) return DefWindowProcA(window, msg, wp, lp);
  if (state->proc) {
    LRESULT answer = CallWindowProcA(state->proc, window, msg, wp, lp);
    // WM_DESTROY always goes on to destroyed, whatever the caller answered, so the handles and
    // state are released.
    if (answer != 0 && msg != WM_DESTROY) return answer;
    state = stateOf(window);  // the caller may have destroyed the view
    if (!state) return answer;
  }
  switch (msg) {
    case WM_DESTROY:
      destroyed(state);
      return 0;
    case WM_SIZE:
      layout(state);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      // BeginPaint and EndPaint stay paired even without a DC, so the update region is still
      // validated.
      if (dc) paintBitmap(state, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case VIEWWINDOW_MSG_PAINT: {
      // Draws at once through GetDC instead of waiting for WM_PAINT.
      HDC dc = GetDC(window);
      if (dc) {
        paintBitmap(state, dc);
        ReleaseDC(window, dc);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Otherwise this falls to the default procedure, which erases the background.
      if (bitmapCoversClient(state)) return 1;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const int bar = msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
      if (Scroll_HandleMessage(window, msg, wp, 1) != 0) {
        // The offset is rebuilt from the bar: position 120 gives -120. The content was already
        // scrolled by Scroll_HandleMessage.
        int& offset = bar == SB_HORZ ? state->x : state->y;
        offset = -GetScrollPos(window, bar);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Capture keeps WM_MOUSEMOVE and WM_LBUTTONUP arriving when the pointer leaves the window.
      SetCapture(window);
      state->dragging = true;
      state->last_mouse = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      return 0;
    case WM_MOUSEMOVE:
      if (state->dragging) dragTo(state, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_LBUTTONUP:
      if (state->dragging) {
        state->dragging = false;
        if (GetCapture() == window) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture by any route ends the drag; the break still lets the default procedure see
      // the message.
      state->dragging = false;
      break;
    case WM_DROPFILES:
      ViewWindow_ShowDroppedFile(window, static_cast<HDROP>(wp));
      return 0;
    case VIEWWINDOW_MSG_BITMAP:
      bitmapChanged(state);
      return 0;
    case VIEWWINDOW_MSG_FIT:
      fitToBitmap(state);
      return 0;
    default:
      break;
  }
  return defaultProc(state, window, msg, wp, lp);
}

void registerClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = kClassStyle;
  wc.lpfnWndProc = viewProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(0, MAKEINTRESOURCEA(IDI_APPLICATION));
  wc.hCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW));
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kClassName;
  // An earlier view of this process may have registered it already.
  RegisterClassExA(&wc);
}

}  // namespace

HWND ViewWindow_Create(HWND parent, HINSTANCE instance, WNDPROC proc, int kind, void* data) {
  // Only kinds 0..2 are accepted.
  if (kind < VIEWWINDOW_OVERLAPPED || kind > VIEWWINDOW_CHILD) return 0;
  if (!instance) instance = GetModuleHandleA(nullptr);
  auto state = std::make_unique<ViewWindowState>();
  state->instance = instance;
  state->parent = parent;
  state->proc = proc;
  state->data = data;
  state->kind = kind;
  // Called for every view; after the first, registration fails quietly.
  registerClass(instance);

  DWORD exStyle = WS_EX_ACCEPTFILES;
  DWORD style = kOverlappedStyle;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
  if (kind == VIEWWINDOW_MDICHILD) {
    exStyle = 0;
    style = WS_CHILD | kMdiChildStyle;
  } else if (kind == VIEWWINDOW_CHILD) {
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // A child starts with zero size and relies on its parent to size it.
    x = y = width = height = 0;
  }
  // The state travels as the creation parameter for onCreate to pick up.
  HWND window = CreateWindowExA(exStyle, kClassName, "", style, x, y, width, height, parent, 0, instance, state.get());
  if (!window || !IsWindow(window)) {
    // This succeeds only when no other view still uses the class.
    UnregisterClassA(kClassName, instance);
    return 0;
  }
  // Ownership passes to the window only after a successful create. On failure the unique_ptr frees
  // the state, including when WM_DESTROY came during creation while adopted was still false.
  state.release()->adopted = true;
  // The MDI kind's extended style is applied after creation, since exStyle was 0 at creation.
  if (kind == VIEWWINDOW_MDICHILD) SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(kMdiChildExStyle));
  return window;
}

// IsWindow is checked first, so a stale handle gives null instead of a property lookup.
ViewWindowState* ViewWindow_GetState(HWND window) { return IsWindow(window) ? stateOf(window) : nullptr; }

int ViewWindow_SetBitmap(HWND window, HDC dc, HBITMAP bitmap) {
  ViewWindowState* state = ViewWindow_GetState(window);
  if (!state) return -9355;
  if (!dc || !bitmap) return -9356;
  // Handed the pair it holds, the view keeps it: only what is replaced goes.
  if (state->dc && state->dc != dc) DeleteDC(state->dc);
  if (state->bitmap && state->bitmap != bitmap) DeleteObject(state->bitmap);
  state->dc = dc;
  state->bitmap = bitmap;
  SendMessageA(window, VIEWWINDOW_MSG_BITMAP, 0, 0);
  return 0;
}

int ViewWindow_GetBitmap(HWND window, HDC* dc, HBITMAP* bitmap) {
  ViewWindowState* state = ViewWindow_GetState(window);
  if (!state) return -9357;
  if (dc) *dc = state->dc;
  if (bitmap) *bitmap = state->bitmap;
  return 0;
}

int ViewWindow_Destroy(HWND window) {
  if (!ViewWindow_GetState(window)) return -9355;
  // WM_DESTROY then frees the DC, the bitmap and the state.
  DestroyWindow(window);
  return 0;
}

int Wnd_GetRoomInParent(HWND window, SIZE* out) {
  HWND parent = window ? GetParent(window) : 0;
  if (!out || !parent) return -1;
  RECT client{};
  RECT own{};
  GetClientRect(parent, &client);
  GetWindowRect(window, &own);
  out->cx = client.right - client.left;
  // Example: a parent client 800 tall and a window 600 tall leave 200.
  out->cy = (client.bottom - client.top) - (own.bottom - own.top);
  return 0;
}
