// Surfaces, window DCs, invalid regions and the paint cycle. A top-level
// window gets a retained 32-bit surface on first need; its children draw
// into it through DCs whose origin and visible region the layer gives. Only
// windows under a surface are ever sent WM_PAINT.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/present_report.h"
#include "platform/user/user_internal.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

using namespace win;

namespace {

// A DC's view of a top-level surface. When the DC goes, what it could have
// drawn (its visible region, narrowed to the paint's update box) is
// reported as damage, so a presenter copies exactly the drawn pixels.
class Provider : public gdi::SurfaceProvider {
 public:
  // top is 0 for desktop DCs, which makes the destructor report nothing.
  Provider(std::shared_ptr<WinSurface> s, POINT origin, gdi::Region vis, HWND top = 0)
      : s_(std::move(s)), origin_(origin), vis_(std::move(vis)), top_(top) {}
  // This runs when the last owner lets go of the provider. Damage is the bounding box of the
  // visible region, or, if LimitTo was called, that box intersected with each limit; each
  // non-empty part is reported on its own.
  ~Provider() override {
    if (!top_ || vis_.Empty()) return;
    RECT box = vis_.Box();
    auto w = Local(top_);
    if (!w) return;
    {
      // Pixels of a surface already replaced (new size) are not shown.
      std::lock_guard<std::recursive_mutex> g(P().mu);
      // A resize installs a new WinSurface. A provider still holding the old one drew into pixels
      // that are no longer shown, so nothing is reported for it.
      if (w->surface != s_) return;
    }
    if (!limited_) {
      user::ReportDamage(top_, box);
      return;
    }
    for (const RECT& limit : limits_) {
      RECT part;
      if (IntersectRect(&part, &box, &limit)) user::ReportDamage(top_, part);
    }
  }
  // What the DC may have drawn, in the DC's own coordinates: the paint's
  // update box, or the frame's strips around the client area.
  void LimitTo(const RECT& local) {
    // Limits are kept in surface coordinates, the same space as vis_. For example, with origin
    // (4,23), the client box {0,0,100,50} becomes {4,23,104,73}.
    RECT r = local;
    OffsetRect(&r, origin_.x, origin_.y);
    limits_.push_back(r);
    limited_ = true;
  }
  // A view of the shared pixel vector as 32-bit, top-down rows with no padding. Because s_ holds
  // the surface, the pixels stay alive even after the window's surface has been replaced.
  gdi::Surface GetSurface() override {
    gdi::Surface g;
    g.width = s_->width;
    g.height = s_->height;
    g.bpp = 32;
    g.stride = static_cast<size_t>(s_->width) * 4;
    g.bits = reinterpret_cast<uint8_t*>(s_->pixels.data());
    g.topDown = true;
    return g;
  }
  POINT ClientOrigin() override { return origin_; }
  gdi::Region VisibleRegion() override { return vis_; }

 private:
  std::shared_ptr<WinSurface> s_;
  POINT origin_;
  gdi::Region vis_;
  HWND top_;
  std::vector<RECT> limits_;
  bool limited_ = false;
};

// One 1x1 white surface is shared by every desktop DC. It is made once, never freed, and never
// presented.
std::shared_ptr<WinSurface> ScreenSurface() {
  static auto* s = [] {
    auto* p = new std::shared_ptr<WinSurface>(std::make_shared<WinSurface>());
    (*p)->width = 1;
    (*p)->height = 1;
    (*p)->pixels.assign(1, 0xFFFFFFFFu);
    return p;
  }();
  return *s;
}

// Whether a region is one rectangle holding r.
bool Covers(const gdi::Region& region, const RECT& r) {
  // Only a simple region is tested, so a complex region that does hold r returns false. The only
  // cost of that is a redundant combine in InvalidateWindow.
  if (region.Kind() != SIMPLEREGION) return false;
  const RECT box = region.Box();
  return box.left <= r.left && box.top <= r.top && box.right >= r.right && box.bottom >= r.bottom;
}

bool HasSurface(HWND top) {
  auto w = Local(top);
  return w && w->surface;
}

void InvalidateTree(HWND h) {
  InvalidateWindow(h, nullptr, true, true);
}

// The size is at least 1x1, even for an empty window rect. A surface of the same size is reused.
// Otherwise a new white surface replaces the old one under the lock, and then, outside the lock,
// the replacement is reported and the whole tree (client areas, frames and children) is
// invalidated so it gets repainted.
std::shared_ptr<WinSurface> EnsureSurface(HWND top) {
  auto w = Local(top);
  if (!w) return nullptr;
  RECT r;
  if (!WindowScreenRect(top, &r)) return nullptr;
  int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
  std::shared_ptr<WinSurface> s;
  {
    std::lock_guard<std::recursive_mutex> g(P().mu);
    if (w->surface && w->surface->width == width && w->surface->height == height) return w->surface;
    s = std::make_shared<WinSurface>();
    s->width = width;
    s->height = height;
    s->pixels.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
    w->surface = s;
  }
  user::ReportChange(top, UiChange::SurfaceReplaced);
  InvalidateTree(top);
  return s;
}

// How many windows of the process are drawn over their siblings: while
// none is, painting asks nothing more.
std::atomic<int> gOverSiblings{0};

// Reads the flag that SetDrawnOverSiblings sets, under the same lock.
bool DrawnOverSiblings(HWND h) {
  auto w = Local(h);
  if (!w) return false;
  std::lock_guard<std::recursive_mutex> g(P().mu);
  return w->overSiblings;
}

// The part of a window (or its client area) that shows, in the top-level
// window's surface coordinates.
gdi::Region VisibleIn(HWND h, HWND top, bool client) {
  // The area is narrowed to each ancestor's client rect, for at most 64 levels, then moved into
  // the top-level window's coordinates. Each clip below removes only windows that have WS_VISIBLE.
  RECT topR, area;
  WindowScreenRect(top, &topR);
  if (client ? !ClientScreenRect(h, &area) : !WindowScreenRect(h, &area)) return gdi::Region();
  Slot s;
  HWND a = h;
  for (int guard = 0; guard < 64 && ReadSlot(a, &s) && (s.style & WS_CHILD) && s.parent; ++guard) {
    RECT pc;
    if (!ClientScreenRect(s.parent, &pc)) break;
    IntersectRect(&area, &area, &pc);
    a = s.parent;
  }
  OffsetRect(&area, -topR.left, -topR.top);
  gdi::Region rgn = gdi::Region::FromRect(area);
  // Takes out the visible windows of a list, up to stop (not included).
  auto clipOut = [&](const std::vector<HWND>& windows, HWND stop) {
    for (HWND k : windows) {
      if (k == stop) break;
      RECT kr;
      Slot ks;
      if (ReadSlot(k, &ks) && (ks.style & WS_VISIBLE) && WindowScreenRect(k, &kr)) {
        OffsetRect(&kr, -topR.left, -topR.top);
        rgn = gdi::Region::Combine(rgn, gdi::Region::FromRect(kr), RGN_DIFF);
      }
    }
  };
  Slot me;
  if (ReadSlot(h, &me)) {
    // Children are removed only for client DCs. A window DC still draws over its children.
    if (client && (me.style & WS_CLIPCHILDREN)) clipOut(Children(h), 0);
    // Siblings above come first.
    if ((me.style & WS_CHILD) && (me.style & WS_CLIPSIBLINGS)) clipOut(Children(me.parent), h);
  }
  // A window drawn over its siblings (an open drop-down list) keeps its
  // pixels whatever paints beneath it, at every level up to the top.
  if (gOverSiblings.load() > 0) {
    HWND level = h;
    Slot ls;
    for (int guard = 0; guard < 64 && ReadSlot(level, &ls) && (ls.style & WS_CHILD) && ls.parent; ++guard) {
      std::vector<HWND> over;
      for (HWND k : Children(ls.parent))
        if (k != level && DrawnOverSiblings(k)) over.push_back(k);
      clipOut(over, 0);
      level = ls.parent;
    }
  }
  // An empty region would mean "everything" to gdi: name a spot outside.
  if (rgn.Empty()) rgn = gdi::Region::FromRect(-2, -2, -1, -1);
  return rgn;
}

// EnsureSurface may replace the surface and invalidate the tree before the DC exists. origin is
// the area's top-left relative to the top-level window: a top at (100,100) with a client at
// (104,123) gives (4,23).
HDC MakeDC(HWND h, bool client, std::shared_ptr<Provider>* made = nullptr) {
  HWND top = TopLevelOf(h);
  auto surface = EnsureSurface(top);
  if (!surface) return 0;
  RECT topR, area;
  WindowScreenRect(top, &topR);
  if (client ? !ClientScreenRect(h, &area) : !WindowScreenRect(h, &area)) return 0;
  POINT origin{area.left - topR.left, area.top - topR.top};
  auto provider = std::make_shared<Provider>(surface, origin, VisibleIn(h, top, client), top);
  if (made) *made = provider;
  return gdi::CreateSurfaceDC(std::move(provider));
}

// The rectangles are unioned into an initially empty region. Each temporary part is deleted, and
// the caller owns the result.
HRGN ToHrgn(const gdi::Region& r) {
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& rc : r.Rects()) {
    HRGN part = CreateRectRgnIndirect(&rc);
    CombineRgn(out, out, part, RGN_OR);
    DeleteObject(part);
  }
  return out;
}

void WakeOwner(HWND h) {
  auto w = Local(h);
  if (w && HasSurface(TopLevelOf(h))) user::WakeThread(w->tid);
}

// Counts the chain of child-to-parent links, capped at 64, so a top-level window has depth 0.
int Depth(HWND h) {
  int d = 0;
  Slot s;
  while (d < 64 && ReadSlot(h, &s) && (s.style & WS_CHILD) && s.parent) {
    h = s.parent;
    ++d;
  }
  return d;
}

// The whole client area is marked invalid, with erase and frame set, before WM_PAINT is sent. If
// the window was destroyed during the paint, the function stops. Otherwise everything is
// validated, whatever the procedure did.
void PaintOne(HWND h) {
  auto w = Local(h);
  if (!w) return;
  {
    RECT c;
    if (!GetClientRect(h, &c)) return;  // destroyed meanwhile: nothing to paint
    std::lock_guard<std::recursive_mutex> g(P().mu);
    w->invalid = gdi::Region::FromRect(c);
    w->erase = true;
    w->ncInvalid = true;
  }
  Send(h, WM_PAINT, 0, 0);
  if (!Local(h)) return;
  // A procedure that painted without BeginPaint still gets its frame.
  if (w->ncInvalid) {
    w->ncInvalid = false;
    Send(h, WM_NCPAINT, 1, 0);
  }
  ValidateRect(h, nullptr);
}

// The list is walked in reverse: since siblings above come first, the lowest sibling is painted
// first and the highest last, so its pixels end up on top. Hidden children are skipped, but h
// itself is always painted.
void PaintTreeFrom(HWND h) {
  PaintOne(h);
  std::vector<HWND> kids = Children(h);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Slot s;
    if (ReadSlot(*it, &s) && (s.style & WS_VISIBLE)) PaintTreeFrom(*it);
  }
}

// Returns false only when no surface can be made, for example when the window or its screen rect
// is gone.
bool PaintTreeNow(HWND hwnd) {
  HWND top = TopLevelOf(hwnd);
  if (!EnsureSurface(top)) return false;
  PaintTreeFrom(hwnd);
  return true;
}

// Copies the window's rectangle out of its top-level surface into a white 24-bit buffer. Pixels
// that fall outside the surface stay white.
bool WriteWindowPng(HWND hwnd, const std::string& path) {
  HWND top = TopLevelOf(hwnd);
  auto w = Local(top);
  if (!w || !w->surface) return false;
  RECT topR, r;
  if (!WindowScreenRect(top, &topR) || !WindowScreenRect(hwnd, &r)) return false;
  OffsetRect(&r, -topR.left, -topR.top);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  const WinSurface& src = *w->surface;
  gdi::Surface out;
  out.width = width;
  out.height = height;
  out.bpp = 24;
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, so the stride is 16.
  out.stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> bytes(out.stride * static_cast<size_t>(height), 0xFF);
  out.bits = bytes.data();
  out.topDown = true;
  for (int y = 0; y < height; ++y) {
    int sy = r.top + y;
    if (sy < 0 || sy >= src.height) continue;
    uint8_t* row = out.Row(y);
    for (int x = 0; x < width; ++x) {
      int sx = r.left + x;
      if (sx < 0 || sx >= src.width) continue;
      // The low three bytes of each pixel are copied in order, and the top byte is dropped.
      uint32_t v = src.pixels[static_cast<size_t>(sy) * src.width + sx];
      row[3 * x] = static_cast<uint8_t>(v);
      row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
  }
  return gdi::WritePng(out, path);
}

}  // namespace

namespace win {

// r is in client coordinates and clipped to the client area. A rect that misses the area leaves r
// empty, yet the erase flag can still be set. Only a whole-window call also marks the frame.
void InvalidateWindow(HWND hwnd, const RECT* rect, bool erase, bool children) {
  auto w = Local(hwnd);
  if (!w) return;
  Slot s;
  RECT cs;
  HWND top = 0;
  if (!ReadSlotOnScreen(hwnd, &s, &cs, &top)) return;
  const RECT c{0, 0, cs.right - cs.left, cs.bottom - cs.top};
  RECT r = c;
  if (rect && !IntersectRect(&r, rect, &c)) r = RECT{0, 0, 0, 0};
  {
    std::lock_guard<std::recursive_mutex> g(P().mu);
    // A window invalidated again and again without painting (headless, or
    // before its paint comes) keeps one rectangle that already holds r.
    if (!IsRectEmpty(&r) && !Covers(w->invalid, r))
      w->invalid = gdi::Region::Combine(w->invalid, gdi::Region::FromRect(r), RGN_OR);
    if (erase) w->erase = true;
    if (!rect) w->ncInvalid = true;
  }
  // The index by parent is exact: a window with no list has no children.
  if ((children || !(s.style & WS_CLIPCHILDREN)) && !IsRectEmpty(&r) && s.kidFirst) {
    std::vector<HWND> kids = Children(hwnd);
    for (HWND k : kids) {
      RECT kr, hit;
      if (!WindowScreenRect(k, &kr)) continue;
      OffsetRect(&kr, -cs.left, -cs.top);
      if (!IntersectRect(&hit, &kr, &r)) continue;
      // hit is moved from the parent's client coordinates into the child's. With the parent's
      // client at screen (10,10) and the child's at (30,40), a hit of {25,35,60,60} becomes
      // {5,5,40,30}.
      if (rect) {
        RECT kc;
        ClientScreenRect(k, &kc);
        OffsetRect(&hit, cs.left - kc.left, cs.top - kc.top);
        InvalidateWindow(k, &hit, erase, children);
      } else {
        InvalidateWindow(k, nullptr, erase, children);
      }
    }
  }
  // WakeOwner, with what is known already.
  if (HasSurface(top)) user::WakeThread(w->tid);
}

void InvalidateAfterChange(HWND hwnd) { WakeOwner(hwnd); }

}  // namespace win

// The counter changes only when the flag flips, so repeated calls with the same value leave it
// untouched.
void user::SetDrawnOverSiblings(HWND hwnd, bool over) {
  auto w = Local(hwnd);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> g(P().mu);
  if (w->overSiblings == over) return;
  w->overSiblings = over;
  gOverSiblings.fetch_add(over ? 1 : -1);
}

namespace win {

void MakeSurface(HWND top) { EnsureSurface(top); }

void DropSurface(HWND hwnd) {
  Slot s;
  if (!ReadSlot(hwnd, &s) || (s.style & WS_CHILD)) return;
  if (HasSurface(hwnd)) EnsureSurface(hwnd);
}

}  // namespace win

namespace user {

// Candidates are gathered under the lock, then filtered without it. Among visible windows under a
// surface, the shallowest wins, so a parent is painted before its children. On a tie, the first
// one found in the table wins.
HWND NextPaintWindow(DWORD tid) {
  std::vector<std::shared_ptr<LocalWindow>> cands;
  {
    std::lock_guard<std::recursive_mutex> g(P().mu);
    for (auto& [h, w] : P().windows)
      if (w->tid == tid && !w->destroying && (!w->invalid.Empty() || w->ncInvalid || w->internalPaint))
        cands.push_back(w);
  }
  HWND best = 0;
  int bestDepth = 1 << 30;
  for (auto& w : cands) {
    if (!HasSurface(TopLevelOf(w->hwnd)) || !IsWindowVisible(w->hwnd)) continue;
    int d = Depth(w->hwnd);
    if (d < bestDepth) {
      best = w->hwnd;
      bestDepth = d;
    }
  }
  return best;
}

}  // namespace user

// A pending frame is painted first, through its own DC. The invalid state is then taken and
// cleared under the lock.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  auto w = Local(hwnd);
  if (!w || !ps) return 0;
  if (!EnsureSurface(TopLevelOf(hwnd))) return 0;
  if (w->ncInvalid) {
    w->ncInvalid = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
  }
  std::shared_ptr<Provider> provider;
  HDC dc = MakeDC(hwnd, true, &provider);
  if (!dc) return 0;
  gdi::Region update;
  bool erase;
  {
    std::lock_guard<std::recursive_mutex> g(P().mu);
    update = w->invalid;
    erase = w->erase;
    w->invalid = gdi::Region();
    w->erase = false;
    w->internalPaint = false;
  }
  std::memset(ps, 0, sizeof *ps);
  ps->hdc = dc;
  if (!update.Empty()) {
    // rcPaint is only the bounding box, while the clip is the exact region. When the update is
    // empty, no limit or clip is set, and the whole visible region counts as drawn.
    ps->rcPaint = update.Box();
    provider->LimitTo(ps->rcPaint);
    HRGN rgn = ToHrgn(update);
    SelectClipRgn(dc, rgn);
    DeleteObject(rgn);
  }
  // fErase is TRUE when WM_ERASEBKGND returns 0, meaning the background was not erased.
  if (erase) ps->fErase = Send(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
  return dc;
}

// The window argument is ignored, and TRUE is returned even when ps is null.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) DeleteDC(ps->hdc);
  return TRUE;
}

// For a null or desktop window, the DC draws into the shared 1x1 screen surface, and nothing it
// draws is reported.
HDC GetDC(HWND hwnd) {
  if (!hwnd || hwnd == kDesktopWindow)
    return gdi::CreateSurfaceDC(std::make_shared<Provider>(ScreenSurface(), POINT{0, 0}, gdi::Region()));
  if (!Local(hwnd)) return 0;
  return MakeDC(hwnd, true);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd || hwnd == kDesktopWindow) return GetDC(0);
  if (!Local(hwnd)) return 0;
  return MakeDC(hwnd, false);
}

// If a rect query fails, the DC is returned with no limits, so its whole visible region counts.
// For a 200x150 window with its client at {4,42,196,146}, the strips are {0,0,200,42},
// {0,146,200,150}, {0,42,4,146} and {196,42,200,146}.
HDC win::FrameDC(HWND hwnd) {
  if (!Local(hwnd)) return 0;
  std::shared_ptr<Provider> provider;
  HDC dc = MakeDC(hwnd, false, &provider);
  RECT wr, cr;
  if (!dc || !WindowScreenRect(hwnd, &wr) || !ClientScreenRect(hwnd, &cr)) return dc;
  // The frame, caption, menu bar and bars lie around the client area: only
  // those strips count as drawn, so a repaint of the frame never copies the
  // client's pixels again.
  OffsetRect(&cr, -wr.left, -wr.top);
  const LONG width = wr.right - wr.left, height = wr.bottom - wr.top;
  provider->LimitTo(RECT{0, 0, width, cr.top});
  provider->LimitTo(RECT{0, cr.bottom, width, height});
  provider->LimitTo(RECT{0, cr.top, cr.left, cr.bottom});
  provider->LimitTo(RECT{cr.right, cr.top, width, cr.bottom});
  return dc;
}

HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) {
  return (flags & DCX_WINDOW) ? GetWindowDC(hwnd) : GetDC(hwnd);
}

// Returns 1 only when the DC exists and its deletion succeeds.
int ReleaseDC(HWND, HDC hdc) { return hdc && DeleteDC(hdc) ? 1 : 0; }

// A null window invalidates every window in the table, in whole, without following children. A
// window that exists but is not local is sent kLayerInvalidate carrying an InvalidateBlock, and
// the reply decides the result.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    std::vector<HWND> all;
    {
      std::lock_guard<std::recursive_mutex> g(P().mu);
      for (auto& [h, w] : P().windows) all.push_back(h);
    }
    for (HWND h : all) InvalidateWindow(h, nullptr, erase != FALSE, false);
    return TRUE;
  }
  if (Local(hwnd)) {
    InvalidateWindow(hwnd, rect, erase != FALSE, false);
    return TRUE;
  }
  if (!IsWindow(hwnd)) return FALSE;
  InvalidateBlock b{rect ? 1 : 0, erase ? 1 : 0, rect ? *rect : RECT{0, 0, 0, 0}};
  return SendMessageA(hwnd, kLayerInvalidate, sizeof b, reinterpret_cast<LPARAM>(&b)) ? TRUE : FALSE;
}

// Only the region's bounding box is invalidated.
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  RECT box;
  GetRgnBox(rgn, &box);
  return InvalidateRect(hwnd, &box, erase);
}

// A null rect clears everything, including the erase flag and internal paint. A rect only
// subtracts from the invalid region and leaves the erase flag set.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = Local(hwnd);
  if (!w) return FALSE;
  std::lock_guard<std::recursive_mutex> g(P().mu);
  if (!rect) {
    w->invalid = gdi::Region();
    w->erase = false;
    w->internalPaint = false;
  } else {
    w->invalid = gdi::Region::Combine(w->invalid, gdi::Region::FromRect(*rect), RGN_DIFF);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = Local(hwnd);
  if (!w) return FALSE;
  if (HasSurface(TopLevelOf(hwnd)) && IsWindowVisible(hwnd) && (!w->invalid.Empty() || w->ncInvalid))
    Send(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// rgn is used only when rect is null. RDW_FRAME takes effect only together with RDW_INVALIDATE.
// Validation runs after invalidation, so with both flags set the area ends up valid.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  auto w = Local(hwnd);
  if (!w) return FALSE;
  RECT box;
  const RECT* area = rect;
  if (!area && rgn && GetRgnBox(rgn, &box)) area = &box;
  if (flags & RDW_INVALIDATE) {
    InvalidateWindow(hwnd, area, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
    if (flags & RDW_FRAME) w->ncInvalid = true;
  }
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, area);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

// The erase argument is ignored. The box is the bounding box of the whole invalid region, and it
// is empty when nothing is invalid.
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL) {
  auto w = Local(hwnd);
  if (!w) return FALSE;
  std::lock_guard<std::recursive_mutex> g(P().mu);
  RECT box = w->invalid.Empty() ? RECT{0, 0, 0, 0} : w->invalid.Box();
  if (out) *out = box;
  return !w->invalid.Empty();
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags) {
  if (!Local(hwnd)) return 0;
  // The retained surface is repainted rather than moved: the scrolled area
  // becomes invalid.
  RECT c;
  GetClientRect(hwnd, &c);
  // Children move by (dx, dy) from their stored positions. The scrolled area, clipped by clip, is
  // what gets invalidated and returned.
  RECT area = scroll ? *scroll : c;
  if (clip) IntersectRect(&area, &area, clip);
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids = Children(hwnd);
    for (HWND k : kids) {
      Slot s;
      if (ReadSlot(k, &s))
        SetWindowPos(k, 0, s.rect.left + dx, s.rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (flags & SW_INVALIDATE) InvalidateWindow(hwnd, &area, (flags & SW_ERASE) != 0, false);
  if (update) SetRectRgn(update, area.left, area.top, area.right, area.bottom);
  if (updateRect) *updateRect = area;
  return COMPLEXREGION;
}

// Children move only when no scroll rect is given. The result is TRUE for any local window.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, 0, nullptr,
                        SW_INVALIDATE | SW_ERASE | (scroll ? 0u : UINT{SW_SCROLLCHILDREN})) != 0;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// The tree is painted first. Then the window's full rect, frame included, is copied from its
// surface into hdc at (0,0).
BOOL Ui_PaintTree(HWND hwnd, HDC hdc) {
  if (!Local(hwnd)) return FALSE;
  if (!PaintTreeNow(hwnd)) return FALSE;
  if (!hdc) return TRUE;
  HDC src = MakeDC(hwnd, false);
  if (!src) return FALSE;
  RECT r;
  if (!GetWindowRect(hwnd, &r)) {
    DeleteDC(src);
    return FALSE;
  }
  BOOL ok = BitBlt(hdc, 0, 0, r.right - r.left, r.bottom - r.top, src, 0, 0, SRCCOPY);
  DeleteDC(src);
  return ok;
}

// The active window for the snapshot is thread-local. It is therefore set and cleared inside run,
// on whichever thread paints, and run writes ok through its reference capture.
bool Ui_Snapshot(HWND hwnd, const std::string& pngPath) {
  if (!Local(hwnd)) return false;
  bool ok = false;
  // The picture shows the window as its user sees it in use: active.
  auto run = [&] {
    SetSnapshotActiveWindow(TopLevelOf(hwnd));
    ok = PaintTreeNow(hwnd) && WriteWindowPng(hwnd, pngPath);
    SetSnapshotActiveWindow(0);
  };
  if (IsLocalOnThisThread(hwnd)) {
    run();
    return ok;
  }
  if (!user::RunOnWindowThread(hwnd, run)) return false;
  return ok;
}
