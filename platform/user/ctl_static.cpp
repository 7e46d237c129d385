// STATIC: texts, icons, bitmaps, rectangles and frames.
#include <cstdlib>

#include "platform/user/ctl_controls.h"
#include "platform/user/ctl_paint_util.h"
#include "platform/user/resources.h"

namespace ctl {
namespace {

// loaded owns only the bitmap loaded at WM_CREATE; pictures set later by message stay the caller's
// and are not deleted here.
struct StaticState : ControlBase {
  HICON icon = 0;
  HBITMAP bitmap = 0;
  HBITMAP loaded = 0;  // the picture named at creation: ours to delete
  ~StaticState() override {
    if (loaded != 0) DeleteObject(loaded);
  }
};

// SS_TYPEMASK picks out the kind; other bits, such as SS_CENTERIMAGE, SS_NOTIFY and SS_SUNKEN,
// change how a kind behaves.
UINT StaticKind(HWND hwnd) { return Style(hwnd) & SS_TYPEMASK; }

void PaintText(HDC hdc, HWND hwnd, const RECT& r) {
  DWORD style = Style(hwnd);
  std::string text = WindowText(hwnd);
  // Empty text draws nothing; Paint has already filled the background.
  if (text.empty()) return;
  // Left-aligned word wrap covers SS_LEFT and any kind not listed below; SS_SIMPLE and
  // SS_LEFTNOWORDWRAP keep the text to one line.
  UINT fmt = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: fmt = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS; break;
    case SS_RIGHT: fmt = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: fmt = DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS; break;
    default: break;
  }
  // SS_CENTERIMAGE on text makes it one line, centred vertically, and drops word wrap.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
  if (style & SS_PATHELLIPSIS) fmt |= DT_PATH_ELLIPSIS;
  // A disabled static overrides any text colour the parent set in WM_CTLCOLORSTATIC, which Paint
  // asks for first.
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(hdc, TRANSPARENT);
  // DrawTextA may change the rect it is given, so it gets a copy.
  RECT box = r;
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &box, fmt);
}

void Paint(HWND hwnd, StaticState* s) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  RECT r{};
  GetClientRect(hwnd, &r);
  // The control's font stays selected for every kind drawn below.
  FontScope font(hdc, FontOf(hwnd, s));
  UINT kind = StaticKind(hwnd);
  switch (kind) {
    // Rectangles, frames and etched lines use fixed system colours without asking the parent; only
    // images and text send WM_CTLCOLORSTATIC.
    case SS_BLACKRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_ETCHEDFRAME: {
      RECT e = r;
      DrawEdge(hdc, &e, EDGE_ETCHED, BF_RECT);
      break;
    }
    case SS_ETCHEDHORZ: {
      RECT e = r;
      DrawEdge(hdc, &e, EDGE_ETCHED, BF_TOP);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT e = r;
      DrawEdge(hdc, &e, EDGE_ETCHED, BF_LEFT);
      break;
    }
    case SS_ICON:
    case SS_BITMAP: {
      HBRUSH back = AskColours(hwnd, hdc, WM_CTLCOLORSTATIC);
      FillRect(hdc, &r, back);
      if (kind == SS_BITMAP) {
        // Without SS_CENTERIMAGE a bitmap sits at the top-left, and FitToImage has sized the
        // control to it.
        if (Style(hwnd) & SS_CENTERIMAGE) DrawImageCentred(hdc, IMAGE_BITMAP, s->bitmap, r);
        else DrawBitmapAt(hdc, s->bitmap, 0, 0);
      } else {
        DrawImageCentred(hdc, IMAGE_ICON, s->icon, r);
      }
      break;
    }
    // These kinds draw nothing here apart from the optional sunken edge.
    case SS_OWNERDRAW:
    case SS_USERITEM:
    case SS_ENHMETAFILE:
      break;
    default: {
      HBRUSH back = AskColours(hwnd, hdc, WM_CTLCOLORSTATIC);
      FillRect(hdc, &r, back);
      PaintText(hdc, hwnd, r);
      break;
    }
  }
  // SS_SUNKEN applies to every kind and is drawn last, so it sits on top.
  if (Style(hwnd) & SS_SUNKEN) {
    RECT e = r;
    DrawEdge(hdc, &e, BDR_SUNKENOUTER, BF_RECT);
  }
  EndPaint(hwnd, &ps);
}

// An image style sized to its picture, as Windows does unless told not to.
void FitToImage(HWND hwnd, UINT handle, UINT kind) {
  // A null picture or SS_CENTERIMAGE leaves the size alone; an icon takes the system icon size,
  // not its own, and the position is kept.
  if (handle == 0 || (Style(hwnd) & SS_CENTERIMAGE) != 0) return;
  SIZE size{};
  if (kind == IMAGE_BITMAP) size = BitmapSize(handle);
  else size = SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
  if (size.cx > 0 && size.cy > 0) {
    SetWindowPos(hwnd, 0, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// An icon or bitmap static names its picture in the creation text: a
// resource ordinal, "#n", or a name in the creating module.
LPCSTR PictureName(const CREATESTRUCTA* cs) {
  // Null or empty text names no picture. An ordinal passes through unchanged, and "#12" becomes
  // ordinal 12 through atoi.
  if (cs == nullptr || cs->lpszName == nullptr) return nullptr;
  if (IS_INTRESOURCE(cs->lpszName)) return cs->lpszName;
  if (cs->lpszName[0] == 0) return nullptr;
  if (cs->lpszName[0] == '#') return MAKEINTRESOURCEA(static_cast<uintptr_t>(std::atoi(cs->lpszName + 1)));
  return cs->lpszName;
}

LRESULT StaticMessage(HWND hwnd, StaticState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // An ordinal is not a string, so the default handler gets a copy with empty text; the copy
      // is used only for this call.
      if (cs != nullptr && cs->lpszName != nullptr && IS_INTRESOURCE(cs->lpszName)) {
        CREATESTRUCTA copy = *cs;  // an ordinal is no text
        copy.lpszName = "";
        return DefWindowProcA(hwnd, msg, wp, reinterpret_cast<LPARAM>(&copy));
      }
      break;
    }
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      LPCSTR name = PictureName(cs);
      // Only SS_ICON and SS_BITMAP load a picture; a failed load leaves the slot 0, which
      // FitToImage skips.
      if (name != nullptr && StaticKind(hwnd) == SS_ICON) {
        s->icon = LoadIconA(cs->hInstance, name);
        FitToImage(hwnd, s->icon, IMAGE_ICON);
      } else if (name != nullptr && StaticKind(hwnd) == SS_BITMAP) {
        // The same handle goes into both bitmap and loaded, so the destructor deletes it.
        s->bitmap = s->loaded = LoadBitmapA(cs->hInstance, name);
        FitToImage(hwnd, s->bitmap, IMAGE_BITMAP);
      }
      return 0;
    }
    case WM_NCHITTEST:
      // Without SS_NOTIFY the static answers HTTRANSPARENT, so mouse input goes to the window
      // beneath.
      return (Style(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handler stores the text or enabled state before the notification and repaint.
      LRESULT result = DefWindowProcA(hwnd, msg, wp, lp);
      if (msg == WM_ENABLE && (Style(hwnd) & SS_NOTIFY)) Notify(hwnd, wp ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_LBUTTONDOWN:
      if (Style(hwnd) & SS_NOTIFY) Notify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style(hwnd) & SS_NOTIFY) Notify(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETICON: {
      // The previous icon is handed back, not destroyed.
      LRESULT old = s->icon;
      s->icon = static_cast<HICON>(wp);
      FitToImage(hwnd, s->icon, IMAGE_ICON);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case STM_GETICON:
      return s->icon;
    case STM_SETIMAGE: {
      // SetImageSlot fills the slot and redraws; only a bitmap on an SS_BITMAP static resizes the
      // control, so an icon set this way keeps the current size.
      LRESULT old = SetImageSlot(hwnd, &s->bitmap, &s->icon, wp, lp, true);
      if (wp == IMAGE_BITMAP && StaticKind(hwnd) == SS_BITMAP) FitToImage(hwnd, s->bitmap, IMAGE_BITMAP);
      return old;
    }
    case STM_GETIMAGE:
      // Any kind other than IMAGE_BITMAP reads the icon slot.
      return wp == IMAGE_BITMAP ? static_cast<LRESULT>(s->bitmap) : static_cast<LRESULT>(s->icon);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterStaticClass() {
  RegisterControlClass(WC_STATICA, &ControlProc<StaticState, StaticMessage>, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, -1);
}

}  // namespace ctl
