// DefWindowProc: what a window does with the messages its procedure leaves
// to the system. The pieces other parts own (menu bars, scroll bars) see
// the message first through their registered extensions.
#include <cstring>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/threads.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/present.h"
#include "platform/user/resources.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

using namespace win;

namespace {

LRESULT CtlColor(UINT msg, HDC hdc) {
  bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(white ? COLOR_WINDOW : COLOR_3DFACE));
  return static_cast<LRESULT>(GetSysColorBrush(white ? COLOR_WINDOW : COLOR_3DFACE));
}

HBRUSH BrushOf(HBRUSH b) {
  // A class brush may be a system colour index plus one.
  if (b > 0 && b <= 64) return GetSysColorBrush(static_cast<int>(b) - 1);
  return b;
}

// The cursor DefWindowProc sets for a hit-test code: the sizing arrows on
// the borders, the arrow elsewhere outside the client area.
LPCSTR CursorForHit(int hit) {
  int id = IDC_ARROW;
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: id = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: id = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
    default: break;
  }
  return MAKEINTRESOURCEA(static_cast<uintptr_t>(id));
}

bool IsBorderHit(int hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

int HitTest(HWND hwnd, POINT pt) {
  RECT wr, cr;
  if (!WindowScreenRect(hwnd, &wr) || !ClientScreenRect(hwnd, &cr)) return HTNOWHERE;
  if (!PtInRect(&wr, pt)) return HTNOWHERE;
  for (auto tester : NonClientHitTesters()) {
    int hit = HTNOWHERE;
    if (tester(hwnd, pt, &hit)) return hit;
  }
  if (PtInRect(&cr, pt)) return HTCLIENT;
  Slot s;
  if (!ReadSlot(hwnd, &s)) return HTNOWHERE;
  RECT in = NonClientInsets(s.style & ~(WS_VSCROLL | WS_HSCROLL), s.exStyle & ~WS_EX_CLIENTEDGE, false);
  int frame = in.left;
  if ((s.style & WS_CAPTION) == WS_CAPTION) {
    int capTop = wr.top + frame, capBottom = capTop + CaptionHeight(s.exStyle) - 1;
    if (pt.y >= capTop && pt.y < capBottom && pt.x >= wr.left + frame && pt.x < wr.right - frame) {
      if ((s.style & WS_SYSMENU) && pt.x >= wr.right - frame - 18) return HTCLOSE;
      // The minimise box, left of the maximise box (as the frame draws them).
      if ((s.style & WS_SYSMENU) && (s.style & WS_MINIMIZEBOX) && !(s.exStyle & WS_EX_TOOLWINDOW)) {
        int minRight = wr.right - frame - 2 - 16 - 2 - 16;
        if (pt.x >= minRight - 16 && pt.x < minRight) return HTMINBUTTON;
      }
      if ((s.style & WS_SYSMENU) && pt.x < wr.left + frame + 18) return HTSYSMENU;
      return HTCAPTION;
    }
  }
  if (s.style & WS_THICKFRAME) {
    if (pt.x < wr.left + frame) return HTLEFT;
    if (pt.x >= wr.right - frame) return pt.y >= wr.bottom - frame ? HTBOTTOMRIGHT : HTRIGHT;
    if (pt.y < wr.top + frame) return HTTOP;
    if (pt.y >= wr.bottom - frame) return HTBOTTOM;
  }
  return HTBORDER;
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  for (auto ext : DefProcExtensions()) {
    LRESULT r = 0;
    if (ext(hwnd, msg, wp, lp, &r)) return r;
  }
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) StoreText(hwnd, cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // The client area the style leaves (frame, caption, menu bar, bars).
      Slot s;
      if (!lp || !ReadSlot(hwnd, &s)) return 0;
      RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
      RECT c = ClientFor(s.style, s.exStyle, s.menu != 0, r->right - r->left, r->bottom - r->top);
      OffsetRect(&c, r->left, r->top);
      *r = c;
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      StoreText(hwnd, reinterpret_cast<LPCSTR>(lp));
      if (auto w = Local(hwnd)) {
        Slot s;
        if (ReadSlot(hwnd, &s) && (s.style & WS_CAPTION) == WS_CAPTION) {
          w->ncInvalid = true;
          InvalidateAfterChange(hwnd);
        }
      }
      return TRUE;
    case WM_GETTEXT: {
      if (!lp || wp == 0) return 0;
      std::string t = LocalText(hwnd);
      return static_cast<LRESULT>(CopyOnChar(t.data(), t.size(), reinterpret_cast<char*>(lp), wp));
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(LocalText(hwnd).size());
    case WM_NCHITTEST:
      return HitTest(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCLBUTTONDOWN: {
      HWND top = TopLevelOf(hwnd);
      if (wp == HTCLOSE) {
        Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
      } else if (wp == HTCAPTION) {
        SetActiveWindow(top);
        Send(top, WM_SYSCOMMAND, WPARAM{SC_MOVE} | HTCAPTION, lp);
      } else if (IsBorderHit(static_cast<int>(wp))) {
        SetActiveWindow(top);
        // SC_SIZE carries the edge as WMSZ_LEFT (1) .. WMSZ_BOTTOMRIGHT (8).
        Send(top, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(wp - HTLEFT + 1), lp);
      } else if (wp == HTSYSMENU) {
        SetActiveWindow(top);
        RECT wr;
        if (HMENU sys = GetSystemMenu(top, FALSE); sys && GetWindowRect(top, &wr)) {
          UINT cmd = static_cast<UINT>(TrackPopupMenu(sys, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                      wr.left, wr.top + GetSystemMetrics(SM_CYCAPTION), 0, top, nullptr));
          if (cmd) PostMessageA(top, WM_SYSCOMMAND, cmd, 0);
        }
      } else if (wp == HTMINBUTTON) {
        // A minimised window's box restores it (the frame draws it so).
        Send(top, WM_SYSCOMMAND, IsIconic(top) ? SC_RESTORE : SC_MINIMIZE, lp);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK: {
      // A double click on the caption restores a minimised or maximised
      // window and maximises one that has the box for it, as on Windows.
      HWND top = TopLevelOf(hwnd);
      if (wp != HTCAPTION) return 0;
      Slot s;
      if (!ReadSlot(top, &s)) return 0;
      if (s.style & (WS_MINIMIZE | WS_MAXIMIZE)) Send(top, WM_SYSCOMMAND, SC_RESTORE, lp);
      else if ((s.style & WS_MAXIMIZEBOX) && (s.style & WS_SYSMENU)) Send(top, WM_SYSCOMMAND, SC_MAXIMIZE, lp);
      return 0;
    }
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE:
        case SC_SIZE:
          // Only a presenter can follow the pointer; headless, nothing moves.
          if (Ui_Presenting()) {
            int hit = (wp & 0xFFF0) == SC_MOVE ? HTCAPTION : static_cast<int>(wp & 0x0F) + HTLEFT - 1;
            Ui_Presenter()->MoveSize(TopLevelOf(hwnd), hit);
          }
          break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_F4) Send(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_ERASEBKGND: {
      auto w = Local(hwnd);
      if (!w || !w->cls) return 0;
      HBRUSH b = BrushOf(w->cls->wc.hbrBackground);
      if (!b) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(static_cast<HDC>(wp), &r, b);
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return CtlColor(msg, static_cast<HDC>(wp));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_ENABLE:
      // The window's own scroll bars are drawn greyed while it is disabled;
      // the client area is the window's to repaint.
      if (auto w = Local(hwnd)) {
        Slot s;
        if (ReadSlot(hwnd, &s) && (s.style & (WS_VSCROLL | WS_HSCROLL))) {
          w->ncInvalid = true;
          InvalidateAfterChange(hwnd);
        }
      }
      return 0;
    case WM_SETICON: {
      auto w = Local(hwnd);
      if (!w) return 0;
      HICON& slot = wp == ICON_BIG ? w->bigIcon : w->smallIcon;
      const HICON old = slot;
      slot = static_cast<HICON>(lp);
      w->ncInvalid = true;
      InvalidateAfterChange(hwnd);
      return static_cast<LRESULT>(old);
    }
    case WM_GETICON: {
      auto w = Local(hwnd);
      if (!w) return 0;
      if (wp == ICON_BIG) return static_cast<LRESULT>(w->bigIcon);
      if (wp == ICON_SMALL) return static_cast<LRESULT>(w->smallIcon);
      return static_cast<LRESULT>(w->smallIcon ? w->smallIcon : w->bigIcon);  // ICON_SMALL2
    }
    case WM_NCACTIVATE: {
      {
        TableLock lock;
        if (Slot* s = FindSlot(hwnd)) {
          if (wp) s->flags |= kSlotCaptionActive;
          else s->flags &= ~kSlotCaptionActive;
        }
      }
      if (auto w = Local(hwnd)) {
        w->ncInvalid = true;
        InvalidateAfterChange(hwnd);
      }
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(hwnd);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      Slot s;
      if (!pos || !ReadSlot(hwnd, &s)) return 0;
      if (!(pos->flags & SWP_NOMOVE))
        Send(hwnd, WM_MOVE, 0,
             MAKELPARAM(static_cast<WORD>(s.rect.left + s.client.left), static_cast<WORD>(s.rect.top + s.client.top)));
      if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
        WPARAM kind = (s.style & WS_MINIMIZE) ? SIZE_MINIMIZED : (s.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Send(hwnd, WM_SIZE, kind,
             MAKELPARAM(static_cast<WORD>(s.client.right - s.client.left), static_cast<WORD>(s.client.bottom - s.client.top)));
      }
      return 0;
    }
    case WM_MOUSEACTIVATE: {
      Slot s;
      if (ReadSlot(hwnd, &s) && (s.style & WS_CHILD) && s.parent) {
        LRESULT r = Send(s.parent, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
      // A child lets its parent decide first, as on Windows.
      Slot s;
      if (ReadSlot(hwnd, &s) && (s.style & WS_CHILD) && s.parent && Send(s.parent, msg, wp, lp)) return TRUE;
      int hit = static_cast<short>(LOWORD(static_cast<DWORD>(lp)));
      if (hit == HTCLIENT) {
        HCURSOR cursor = static_cast<HCURSOR>(GetClassLongPtrA(hwnd, GCLP_HCURSOR));
        if (cursor) SetCursor(cursor);
        return cursor ? TRUE : FALSE;
      }
      if (hit == HTERROR) return FALSE;
      SetCursor(LoadCursorA(0, CursorForHit(hit)));
      return TRUE;
    }
    case WM_CONTEXTMENU: {
      Slot s;
      if (ReadSlot(hwnd, &s) && (s.style & WS_CHILD) && s.parent) return Send(s.parent, msg, wp, lp);
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return proc ? proc(hwnd, msg, wp, lp) : 0;
}

LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

namespace user {

bool HandleLayerMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg < kLayerMessageFirst || msg > kLayerMessageLast) return false;
  LRESULT r = 0;
  if (!IsLocalOnThisThread(hwnd)) {
    *result = 0;
    return true;
  }
  switch (msg) {
    case kLayerShowWindow:
      r = ShowWindowLocal(hwnd, static_cast<int>(lp));
      break;
    case kLayerSetWindowPos:
      if (wp == sizeof(WINDOWPOS) && lp) {
        WINDOWPOS p;
        std::memcpy(&p, reinterpret_cast<const void*>(lp), sizeof p);
        r = SetWindowPosLocal(hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
      }
      break;
    case kLayerEnableWindow:
      r = EnableWindowLocal(hwnd, lp ? TRUE : FALSE);
      break;
    case kLayerSetForeground:
      r = SetForegroundWindow(hwnd);
      break;
    case kLayerInvalidate:
      if (wp == sizeof(InvalidateBlock) && lp) {
        InvalidateBlock b;
        std::memcpy(&b, reinterpret_cast<const void*>(lp), sizeof b);
        r = InvalidateRect(hwnd, b.hasRect ? &b.rect : nullptr, b.erase);
      }
      break;
    case kLayerDestroy:
      r = DestroyWindow(hwnd);
      break;
    case kLayerSnapshot:
      // Another process asks for the picture only this one can paint.
      if (wp > 0 && lp) {
        std::string path(reinterpret_cast<const char*>(lp), wp);
        if (path.find('\0') == std::string::npos) r = Ui_Snapshot(hwnd, path) ? 1 : 0;
      }
      break;
    default:
      break;
  }
  *result = r;
  return true;
}

}  // namespace user
