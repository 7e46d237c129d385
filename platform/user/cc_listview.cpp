// List view ("SysListView32") in report mode: columns, items with subitem
// texts, item data, an image from the small image list, selection and
// focus, a header drawn by the control itself. Every state change reaches
// the parent as LVN_ITEMCHANGING / LVN_ITEMCHANGED, as on Windows; a
// user's clicks add NM_CLICK, NM_DBLCLK, NM_RCLICK and LVN_COLUMNCLICK.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/cc_common.h"
#include "platform/user/commctrl.h"
#include "platform/user/ctl_paint_util.h"
#include "platform/user/controls.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::cc {
namespace {

// Space left and right of a cell's text; column 0 uses half of it on the left, where the icon
// already leaves room.
constexpr int kTextPad = 6;  // left and right of a cell's text
// Gap between the indentation and the small icon.
constexpr int kIconPad = 2;

// A column's place on screen is its place in the columns vector; order is only stored and reported
// back.
struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  std::string text;
  // Which entry of Item::texts this column shows; when painting, column 0 always shows text 0.
  int subItem = 0;
  int image = -1;
  int order = 0;
};

struct Item {
  std::vector<std::string> texts;  // by subitem number; 0 is the item's own text
  // Index into the small image list; a negative value draws no icon.
  int image = 0;
  LPARAM param = 0;
  // LVIS_* bits, changed through ChangeState so that the parent hears of each change.
  UINT state = 0;
  int indent = 0;
  // A subitem that has never been set reads as a shared empty string rather than failing.
  const std::string& Text(int sub) const {
    static const std::string empty;
    return sub >= 0 && sub < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(sub)] : empty;
  }
  void SetText(int sub, std::string text) {
    // Setting a subitem beyond the end fills the gap with empty texts.
    if (sub >= static_cast<int>(texts.size())) texts.resize(static_cast<size_t>(sub) + 1);
    texts[static_cast<size_t>(sub)] = std::move(text);
  }
};

struct ListView {
  std::vector<Column> columns;
  std::vector<Item> items;
  // Indexed by the LVSIL_* value a message passes, up to LVSIL_STATE; only the small list affects
  // layout and drawing.
  HIMAGELIST images[3] = {0, 0, 0};
  DWORD ex = 0;
  COLORREF back = CLR_DEFAULT;
  COLORREF text = CLR_DEFAULT;
  COLORREF textBack = CLR_DEFAULT;
  HFONT font = 0;
  // Index of the first row shown under the header; UpdateScroll keeps it between 0 and count minus
  // a page.
  int top = 0;
  // Selection mark: the anchor Shift selection extends from, -1 for none, shifted along when items
  // are inserted or deleted above it.
  int mark = -1;
  bool leftDown = false;
  bool rightDown = false;
  // downItem through downKeys record the hit at button-down, so the button-up notification reports
  // where the press began.
  int downItem = -1;
  int downSub = 0;
  POINT downPt{};
  UINT downKeys = 0;
  // Header column under the last left press, -1 when none; the left button-up turns it into
  // LVN_COLUMNCLICK.
  int headerDown = -1;
};
StateMap<ListView> g_lists;

int Count(const ListView& l) { return static_cast<int>(l.items.size()); }
bool Valid(const ListView& l, int i) { return i >= 0 && i < Count(l); }
std::string TextOf(LPCSTR text) {
  // LPSTR_TEXTCALLBACKA and null are both stored as an empty text.
  if (!text || text == LPSTR_TEXTCALLBACKA) return std::string();
  return text;
}

int HeaderHeight(HWND hwnd, const ListView& l) {
  if (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) return 0;
  // The header is the font's cell height plus 8 pixels.
  return FontHeight(l.font) + 8;
}

int SmallIconWidth(const ListView& l, int* cy = nullptr) {
  int cx = 0, h = 0;
  if (l.images[LVSIL_SMALL] && ImageList_GetIconSize(l.images[LVSIL_SMALL], &cx, &h)) {
    if (cy) *cy = h;
    return cx;
  }
  if (cy) *cy = 0;
  return 0;
}

int RowHeight(const ListView& l) {
  int cy = 0;
  SmallIconWidth(l, &cy);
  // Row height is font height + 4 or icon height + 1, whichever is larger: a 12-pixel font with
  // 16-pixel icons gives 17.
  return std::max(FontHeight(l.font) + 4, cy + 1);
}

int PerPage(HWND hwnd, const ListView& l) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Only whole rows count: a client area 200 high with a 20-pixel header and 17-pixel rows gives
  // 180/17 = 10.
  return std::max(0, (c.bottom - HeaderHeight(hwnd, l)) / RowHeight(l));
}

int ColumnLeft(const ListView& l, int col) {
  int x = 0;
  for (int i = 0; i < col && i < static_cast<int>(l.columns.size()); ++i) x += l.columns[static_cast<size_t>(i)].cx;
  return x;
}

int TotalWidth(const ListView& l) { return ColumnLeft(l, static_cast<int>(l.columns.size())); }

void Invalidate(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void UpdateScroll(HWND hwnd, ListView& l) {
  int count = Count(l);
  int page = PerPage(hwnd, l);
  // top is clamped so the last page stays full: 25 items at 10 per page give a top of at most 15,
  // and a list shorter than a page keeps 0.
  l.top = std::clamp(l.top, 0, std::max(0, count - std::max(page, 1)));
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = count > 0 ? count - 1 : 0;
  // An empty list still gets the range 0..0 with a page of 1.
  si.nPage = static_cast<UINT>(count > 0 ? page : 1);
  si.nPos = l.top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Rectangles of an item in client coordinates (report mode).
bool ItemRect(HWND hwnd, const ListView& l, int i, int code, RECT* out) {
  if (!Valid(l, i)) return false;
  // Row positions count from l.top, so an item above the scroll position gets a top inside the
  // header or above it; nothing here limits i to the visible rows.
  int top = HeaderHeight(hwnd, l) + (i - l.top) * RowHeight(l);
  RECT row{0, top, TotalWidth(l), top + RowHeight(l)};
  int col0 = l.columns.empty() ? row.right : l.columns[0].cx;
  int icon = SmallIconWidth(l);
  // Each indent step is as wide as the small icon, but at least 16 pixels.
  int indent = l.items[static_cast<size_t>(i)].indent * std::max(icon, 16);
  RECT iconRc{indent + kIconPad, top, indent + kIconPad + icon, row.bottom};
  // The label starts after the icon, or at the indent when there is no small image list, and
  // reaches at least the end of column 0; an indent past column 0 gives an empty label rather than
  // an inverted one.
  RECT label{icon ? iconRc.right : indent, top, std::max(icon ? iconRc.right : indent, col0), row.bottom};
  switch (code) {
    case LVIR_ICON: *out = iconRc; break;
    case LVIR_LABEL: *out = label; break;
    case LVIR_SELECTBOUNDS:
      *out = (l.ex & LVS_EX_FULLROWSELECT) ? row : RECT{iconRc.left, top, label.right, row.bottom};
      break;
    case LVIR_BOUNDS: *out = row; break;
    // An unknown code reports failure and leaves out untouched.
    default: return false;
  }
  return true;
}

int ColumnAt(const ListView& l, int x) {
  int left = 0;
  for (size_t c = 0; c < l.columns.size(); ++c) {
    // Columns are laid out from x 0 in vector order; a point past the last column gets -1.
    if (x >= left && x < left + l.columns[c].cx) return static_cast<int>(c);
    left += l.columns[c].cx;
  }
  return -1;
}

int HitTest(HWND hwnd, const ListView& l, LVHITTESTINFO* info) {
  POINT pt = info->pt;
  info->iItem = -1;
  info->iSubItem = 0;
  RECT c;
  GetClientRect(hwnd, &c);
  int header = HeaderHeight(hwnd, l);
  // The header band counts as nowhere; only points above the client area are LVHT_ABOVE.
  if (pt.y < header) { info->flags = pt.y < 0 ? LVHT_ABOVE : LVHT_NOWHERE; return -1; }
  if (pt.y >= c.bottom) { info->flags = LVHT_BELOW; return -1; }
  if (pt.x < 0) { info->flags = LVHT_TOLEFT; return -1; }
  if (pt.x >= c.right) { info->flags = LVHT_TORIGHT; return -1; }
  // Row under the point, counted from the scroll top: header 20, rows 17, y 60 and top 5 give 5 +
  // 40/17 = 7.
  int i = l.top + (pt.y - header) / RowHeight(l);
  info->flags = LVHT_NOWHERE;
  if (!Valid(l, i)) return -1;
  int col = ColumnAt(l, pt.x);
  // A point to the right of the last column belongs to no item.
  if (col < 0) return -1;
  // From here on iSubItem holds the column even if the point then misses the item.
  info->iSubItem = col;
  RECT icon, label;
  ItemRect(hwnd, l, i, LVIR_ICON, &icon);
  ItemRect(hwnd, l, i, LVIR_LABEL, &label);
  // With full-row select any column of the row counts as a label hit; otherwise a point in the
  // blank part of the row is a miss.
  if (PtInRect(&icon, pt)) info->flags = LVHT_ONITEMICON;
  else if (PtInRect(&label, pt) || (l.ex & LVS_EX_FULLROWSELECT)) info->flags = LVHT_ONITEMLABEL;
  else return -1;
  info->iItem = i;
  return i;
}

// ---- State changes with their notifications. ----

// A notification about one item (-1: all of them), with no point of action.
NMLISTVIEW ItemNotice(int item, LPARAM param) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.ptAction = {-1, -1};
  nm.lParam = param;
  return nm;
}

// Changes one item's state bits; the parent may refuse (LVN_ITEMCHANGING).
// The list may change under the notifications, so the item is looked up
// again by index afterwards.
bool ChangeState(HWND hwnd, int i, UINT state, UINT mask) {
  ListView* l = g_lists.Get(hwnd);
  if (!l || !Valid(*l, i)) return false;
  Item& item = l->items[static_cast<size_t>(i)];
  UINT old = item.state;
  // Only the masked bits change: old SELECTED|FOCUSED, state 0 and mask SELECTED give FOCUSED.
  UINT next = (old & ~mask) | (state & mask);
  // A request that changes nothing sends no notifications and counts as success.
  if (next == old) return true;
  auto notice = [&](LPARAM param) {
    NMLISTVIEW nm = ItemNotice(i, param);
    nm.uNewState = next;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    return nm;
  };
  NMLISTVIEW nm = notice(item.param);
  // A nonzero answer from the parent vetoes the change.
  if (Notify(hwnd, LVN_ITEMCHANGING, &nm.hdr) != 0) return false;
  l = g_lists.Get(hwnd);
  if (!l || !Valid(*l, i)) return false;
  l->items[static_cast<size_t>(i)].state = next;
  Invalidate(hwnd);
  // LVN_ITEMCHANGED carries the param as it stands after LVN_ITEMCHANGING, read again from the
  // item.
  nm = notice(l->items[static_cast<size_t>(i)].param);
  Notify(hwnd, LVN_ITEMCHANGED, &nm.hdr);
  return true;
}

// Sets state as LVM_SETITEMSTATE does: one focused item, and one selected
// item in a single-selection list.
bool SetState(HWND hwnd, int i, UINT state, UINT mask) {
  ListView* l = g_lists.Get(hwnd);
  if (!l || !Valid(*l, i)) return false;
  bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
  UINT clear = 0;
  // Focusing an item first takes the focus from every other item, each with its own notifications,
  // so at most one item holds it afterwards.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) clear |= LVIS_FOCUSED;
  if (single && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED)) clear |= LVIS_SELECTED;
  if (clear) {
    // The map is looked up again on each step, because every ChangeState notifies the parent,
    // which may delete items or destroy the window.
    for (int k = 0; (l = g_lists.Get(hwnd)) != nullptr && k < Count(*l); ++k)
      if (k != i && (l->items[static_cast<size_t>(k)].state & clear)) ChangeState(hwnd, k, 0, clear);
  }
  bool ok = ChangeState(hwnd, i, state, mask);
  // A successful selection moves the mark to the item.
  if (ok && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (l = g_lists.Get(hwnd)) != nullptr) l->mark = i;
  return ok;
}

// What a user's click (or keyboard move) does to the selection.
void ClickSelect(HWND hwnd, int i, UINT keys) {
  ListView* l = g_lists.Get(hwnd);
  if (!l) return;
  bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
  // Single-selection lists ignore Ctrl and Shift; Shift also needs a mark to extend from.
  bool ctrl = !single && (keys & MK_CONTROL);
  bool shift = !single && (keys & MK_SHIFT) && l->mark >= 0;
  if (i < 0) {
    // A plain click on empty space clears the whole selection; with Ctrl or Shift the selection
    // stays.
    if (ctrl || shift) return;
    for (int k = 0; (l = g_lists.Get(hwnd)) != nullptr && k < Count(*l); ++k) ChangeState(hwnd, k, 0, LVIS_SELECTED);
    return;
  }
  if (ctrl) {
    // Ctrl toggles this item's selection and moves focus and mark to it, leaving other items as
    // they are.
    UINT now = l->items[static_cast<size_t>(i)].state & LVIS_SELECTED;
    SetState(hwnd, i, LVIS_FOCUSED, LVIS_FOCUSED);
    ChangeState(hwnd, i, now ? 0u : static_cast<UINT>(LVIS_SELECTED), LVIS_SELECTED);
    if ((l = g_lists.Get(hwnd)) != nullptr) l->mark = i;
    return;
  }
  // Shift selects from the mark to the item: with mark 2, a Shift click on 5 selects 2..5,
  // deselects the rest, focuses 5 and keeps the mark at 2; a plain click is the range 5..5 and
  // moves the mark to 5.
  int lo = i, hi = i;
  if (shift) {
    lo = std::min(l->mark, i);
    hi = std::max(l->mark, i);
  }
  int mark = shift ? l->mark : i;
  // Items outside the range are deselected before the range is selected, so the parent sees the
  // old selection go first.
  for (int k = 0; (l = g_lists.Get(hwnd)) != nullptr && k < Count(*l); ++k)
    if ((k < lo || k > hi) && (l->items[static_cast<size_t>(k)].state & LVIS_SELECTED)) ChangeState(hwnd, k, 0, LVIS_SELECTED);
  for (int k = lo; (l = g_lists.Get(hwnd)) != nullptr && k <= hi && k < Count(*l); ++k) ChangeState(hwnd, k, LVIS_SELECTED, LVIS_SELECTED);
  SetState(hwnd, i, LVIS_FOCUSED, LVIS_FOCUSED);
  if ((l = g_lists.Get(hwnd)) != nullptr) l->mark = mark;
}

void EnsureVisible(HWND hwnd, ListView& l, int i) {
  if (!Valid(l, i)) return;
  int page = std::max(1, PerPage(hwnd, l));
  // Scrolls as little as possible: page 10, top 0 and item 12 give top 3, making the item the last
  // full row.
  if (i < l.top) l.top = i;
  else if (i >= l.top + page) l.top = i - page + 1;
  UpdateScroll(hwnd, l);
  Invalidate(hwnd);
}

LRESULT NotifyActivate(HWND hwnd, UINT code, int item, int sub, POINT pt, UINT keys) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = pt;
  // Only Ctrl and Shift are passed on, as LVKF_ flags.
  nm.uKeyFlags = ((keys & MK_CONTROL) ? static_cast<UINT>(LVKF_CONTROL) : 0u) | ((keys & MK_SHIFT) ? static_cast<UINT>(LVKF_SHIFT) : 0u);
  if (ListView* l = g_lists.Get(hwnd); l && Valid(*l, item)) {
    nm.lParam = l->items[static_cast<size_t>(item)].param;
    // Old and new state are both the item's current state; no state change is reported here.
    nm.uNewState = nm.uOldState = l->items[static_cast<size_t>(item)].state;
  }
  return Notify(hwnd, code, &nm.hdr);
}

// ---- Items and columns by message. ----

int InsertItem(HWND hwnd, ListView& l, const LVITEMA* in) {
  // Only subitem 0 can be inserted; subitem texts are set afterwards through SetItem.
  if (!in || in->iSubItem != 0) return -1;
  Item item;
  if (in->mask & LVIF_TEXT) item.SetText(0, TextOf(in->pszText));
  if (in->mask & LVIF_IMAGE) item.image = in->iImage;
  if (in->mask & LVIF_PARAM) item.param = in->lParam;
  if (in->mask & LVIF_INDENT) item.indent = in->iIndent;
  UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
  // An out-of-range position goes to the nearer end: -1 inserts first and a very large index
  // appends.
  int at = std::clamp(in->iItem, 0, Count(l));
  DWORD style = StyleOf(hwnd);
  // Sorted lists ignore iItem: the item goes before the first existing item whose text sorts after
  // it, case-insensitively, so items with equal texts keep their insertion order.
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    bool down = (style & LVS_SORTDESCENDING) != 0;
    at = 0;
    while (at < Count(l)) {
      int cmp = Kernel_CompareNoCase(l.items[static_cast<size_t>(at)].Text(0), item.Text(0));
      if (down ? cmp < 0 : cmp > 0) break;
      ++at;
    }
  }
  l.items.insert(l.items.begin() + at, std::move(item));
  // The mark follows its item when the insertion pushes it down.
  if (l.mark >= at) ++l.mark;
  UpdateScroll(hwnd, l);
  Invalidate(hwnd);
  NMLISTVIEW nm = ItemNotice(at, l.items[static_cast<size_t>(at)].param);
  Notify(hwnd, LVN_INSERTITEM, &nm.hdr);
  // The initial state is applied after LVN_INSERTITEM, through SetState, so it gets change
  // notifications and the one-focus and single-selection rules; only bits set in both state and
  // stateMask are applied.
  if (state) SetState(hwnd, at, state, state);
  return at;
}

BOOL DeleteItem(HWND hwnd, int i) {
  ListView* l = g_lists.Get(hwnd);
  if (!l || !Valid(*l, i)) return FALSE;
  // The parent hears of the deletion while the item and its param still exist.
  NMLISTVIEW nm = ItemNotice(i, l->items[static_cast<size_t>(i)].param);
  Notify(hwnd, LVN_DELETEITEM, &nm.hdr);
  l = g_lists.Get(hwnd);
  if (!l || !Valid(*l, i)) return FALSE;
  l->items.erase(l->items.begin() + i);
  // Deleting the marked item clears the mark; a mark below it moves up one.
  if (l->mark == i) l->mark = -1;
  else if (l->mark > i) --l->mark;
  UpdateScroll(hwnd, *l);
  Invalidate(hwnd);
  return TRUE;
}

BOOL DeleteAll(HWND hwnd) {
  ListView* l = g_lists.Get(hwnd);
  if (!l) return FALSE;
  if (l->items.empty()) return TRUE;
  NMLISTVIEW nm = ItemNotice(-1, 0);
  // A parent that answers TRUE does not want one LVN_DELETEITEM per item.
  bool each = Notify(hwnd, LVN_DELETEALLITEMS, &nm.hdr) == 0;
  if (each) {
    // Each item's param is announced in index order, with the map looked up again because the
    // parent's handler may change the list.
    for (int i = 0; (l = g_lists.Get(hwnd)) != nullptr && i < Count(*l); ++i) {
      NMLISTVIEW one = ItemNotice(i, l->items[static_cast<size_t>(i)].param);
      Notify(hwnd, LVN_DELETEITEM, &one.hdr);
    }
  }
  if ((l = g_lists.Get(hwnd)) == nullptr) return FALSE;
  l->items.clear();
  l->mark = -1;
  // An emptied list scrolls back to the top.
  l->top = 0;
  UpdateScroll(hwnd, *l);
  Invalidate(hwnd);
  return TRUE;
}

BOOL SetItem(HWND hwnd, const LVITEMA* in) {
  ListView* l = g_lists.Get(hwnd);
  if (!l || !in || !Valid(*l, in->iItem) || in->iSubItem < 0) return FALSE;
  int i = in->iItem;
  // Subitem updates only store text; they send no notifications and ignore the other fields.
  if (in->iSubItem > 0) {
    if (in->mask & LVIF_TEXT) l->items[static_cast<size_t>(i)].SetText(in->iSubItem, TextOf(in->pszText));
    Invalidate(hwnd);
    return TRUE;
  }
  Item& item = l->items[static_cast<size_t>(i)];
  UINT changed = 0;
  // Only fields that really differ are notified and written, so setting the same text again sends
  // nothing.
  if ((in->mask & LVIF_TEXT) && item.Text(0) != TextOf(in->pszText)) changed |= LVIF_TEXT;
  if ((in->mask & LVIF_IMAGE) && item.image != in->iImage) changed |= LVIF_IMAGE;
  if ((in->mask & LVIF_PARAM) && item.param != in->lParam) changed |= LVIF_PARAM;
  if ((in->mask & LVIF_INDENT) && item.indent != in->iIndent) changed |= LVIF_INDENT;
  if (changed) {
    NMLISTVIEW nm = ItemNotice(i, item.param);
    nm.uChanged = changed;
    nm.uNewState = nm.uOldState = item.state;
    // A veto skips both the field changes and any LVIF_STATE part of the request.
    if (Notify(hwnd, LVN_ITEMCHANGING, &nm.hdr) != 0) return FALSE;
    l = g_lists.Get(hwnd);
    if (!l || !Valid(*l, i)) return FALSE;
    Item& again = l->items[static_cast<size_t>(i)];
    if (changed & LVIF_TEXT) again.SetText(0, TextOf(in->pszText));
    if (changed & LVIF_IMAGE) again.image = in->iImage;
    if (changed & LVIF_PARAM) again.param = in->lParam;
    if (changed & LVIF_INDENT) again.indent = in->iIndent;
    Invalidate(hwnd);
    nm.lParam = again.param;
    Notify(hwnd, LVN_ITEMCHANGED, &nm.hdr);
  }
  // The state is set after the other fields, through SetState, with its own notifications.
  if (in->mask & LVIF_STATE) return SetState(hwnd, i, in->state, in->stateMask) ? TRUE : FALSE;
  return TRUE;
}

BOOL GetItem(const ListView& l, LVITEMA* out) {
  if (!out || !Valid(l, out->iItem) || out->iSubItem < 0) return FALSE;
  const Item& item = l.items[static_cast<size_t>(out->iItem)];
  if (out->mask & LVIF_TEXT) CopyTextOut(item.Text(out->iSubItem), out->pszText, out->cchTextMax);
  // Subitems have no image of their own and report -1.
  if (out->mask & LVIF_IMAGE) out->iImage = out->iSubItem == 0 ? item.image : -1;
  if (out->mask & LVIF_PARAM) out->lParam = item.param;
  // Only the bits asked for in stateMask are returned.
  if (out->mask & LVIF_STATE) out->state = item.state & out->stateMask;
  if (out->mask & LVIF_INDENT) out->iIndent = item.indent;
  return TRUE;
}

void ApplyColumn(Column& c, const LVCOLUMNA* in) {
  if (in->mask & LVCF_FMT) c.fmt = in->fmt;
  // Negative widths are stored as 0.
  if (in->mask & LVCF_WIDTH) c.cx = std::max(0, in->cx);
  if (in->mask & LVCF_TEXT) c.text = TextOf(in->pszText);
  if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
  if (in->mask & LVCF_IMAGE) c.image = in->iImage;
  if (in->mask & LVCF_ORDER) c.order = in->iOrder;
}

// The widest text of the column's subitem over all items, plus padding, and at least the header
// text when asked; column 0 also makes room for the small icon, so a widest text of 50 with
// 16-pixel icons gives 50 + 12 + 18 = 80.
int AutoWidth(const ListView& l, int col, bool header) {
  const Column& c = l.columns[static_cast<size_t>(col)];
  int width = header ? TextWidth(l.font, c.text) + 2 * kTextPad : 0;
  int extra = col == 0 ? SmallIconWidth(l) + kIconPad : 0;
  for (const Item& item : l.items)
    width = std::max(width, TextWidth(l.font, item.Text(c.subItem)) + 2 * kTextPad + extra);
  return width;
}

int NextItem(const ListView& l, int start, UINT flags) {
  // Only these four state flags filter; when none is given every item matches and the result is
  // simply the next index.
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto match = [&](int i) { return (l.items[static_cast<size_t>(i)].state & want) == want; };
  if (flags & LVNI_ABOVE) {
    // LVNI_ABOVE searches backwards from start-1; a start at or beyond the count begins at the
    // last item.
    for (int i = std::min(start, Count(l)) - 1; i >= 0; --i)
      if (match(i)) return i;
    return -1;
  }
  // A start of -1 includes item 0; any other start is itself skipped.
  for (int i = start < 0 ? 0 : start + 1; i < Count(l); ++i)
    if (match(i)) return i;
  return -1;
}

int FindItem(const ListView& l, int start, const LVFINDINFOA* find) {
  if (!find) return -1;
  auto match = [&](const Item& item) {
    // LVFI_PARAM takes precedence over the string flags; with neither, nothing matches.
    if (find->flags & LVFI_PARAM) return item.param == find->lParam;
    if (find->flags & (LVFI_STRING | LVFI_PARTIAL)) {
      std::string want = find->psz ? find->psz : "";
      const std::string& text = item.Text(0);
      if (find->flags & LVFI_PARTIAL)
        return text.size() >= want.size() && Kernel_EqualNoCase(std::string_view(text).substr(0, want.size()), want);
      return Kernel_EqualNoCase(text, want);
    }
    return false;
  };
  int from = start < 0 ? 0 : start + 1;
  for (int i = from; i < Count(l); ++i)
    if (match(l.items[static_cast<size_t>(i)])) return i;
  // LVFI_WRAP continues from item 0 up to the start position, so the start item itself is checked
  // last.
  if (find->flags & LVFI_WRAP)
    for (int i = 0; i < std::min(from, Count(l)); ++i)
      if (match(l.items[static_cast<size_t>(i)])) return i;
  return -1;
}

// ---- Painting. ----

UINT AlignOf(int fmt) {
  // Any justification other than right or centre draws left-aligned.
  switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

void PaintHeader(HWND hwnd, HDC hdc, const ListView& l, int width) {
  int h = HeaderHeight(hwnd, l);
  // With LVS_NOCOLUMNHEADER the height is 0 and no header is drawn.
  if (h == 0) return;
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  int x = 0;
  for (const Column& c : l.columns) {
    RECT rc{x, 0, x + c.cx, h};
    DrawRaised(hdc, rc);
    RECT text{rc.left + kTextPad, rc.top, rc.right - kTextPad, rc.bottom};
    DrawTextA(hdc, c.text.c_str(), static_cast<int>(c.text.size()), &text,
              AlignOf(c.fmt) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += c.cx;
  }
  // Past the last column, a blank raised part fills the header out to the client width.
  if (x < width) DrawRaised(hdc, RECT{x, 0, width, h});
}

void Paint(HWND hwnd, const ListView& l) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  RECT c;
  GetClientRect(hwnd, &c);
  // CLR_DEFAULT follows the system window colour at every paint.
  COLORREF back = l.back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : l.back;
  ctl::FillColour(hdc, c, back);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(l.font));
  SetBkMode(hdc, TRANSPARENT);
  bool focused = GetFocus() == hwnd;
  // The selection is drawn only while focused or with LVS_SHOWSELALWAYS, and then in button face
  // rather than highlight colour.
  bool showSel = focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
  int header = HeaderHeight(hwnd, l);
  int rowH = RowHeight(l);
  int total = TotalWidth(l);
  for (int i = l.top; i < Count(l); ++i) {
    RECT row;
    ItemRect(hwnd, l, i, LVIR_BOUNDS, &row);
    // Rows are drawn from the scroll top until the first one that starts below the client area.
    if (row.top >= c.bottom) break;
    const Item& item = l.items[static_cast<size_t>(i)];
    bool selected = showSel && (item.state & LVIS_SELECTED);
    RECT selRc;
    ItemRect(hwnd, l, i, LVIR_SELECTBOUNDS, &selRc);
    RECT label;
    ItemRect(hwnd, l, i, LVIR_LABEL, &label);
    // Without full-row select the highlight covers only the label of column 0.
    RECT hiRc = (l.ex & LVS_EX_FULLROWSELECT) ? row : label;
    if (selected) ctl::FillColour(hdc, hiRc, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (l.images[LVSIL_SMALL] && item.image >= 0) {
      RECT icon;
      ItemRect(hwnd, l, i, LVIR_ICON, &icon);
      // The icon is centred vertically in the row; ILD_SELECTED is used only while the list has
      // focus.
      ImageList_Draw(l.images[LVSIL_SMALL], item.image, hdc, icon.left, icon.top + (rowH - (icon.bottom - icon.top)) / 2,
                     ILD_TRANSPARENT | (selected && focused ? static_cast<UINT>(ILD_SELECTED) : 0u));
    }
    int x = 0;
    for (size_t col = 0; col < l.columns.size(); ++col) {
      const Column& column = l.columns[col];
      // Column 0's cell starts at the label, after indent and icon; every other cell spans its
      // whole column.
      RECT cell{col == 0 ? label.left : x, row.top, x + column.cx, row.bottom};
      bool hi = selected && (col == 0 || (l.ex & LVS_EX_FULLROWSELECT));
      COLORREF fg = hi ? GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT)
                       : (l.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : l.text);
      SetTextColor(hdc, fg);
      // Column 0 gets only half the padding on the left.
      RECT text{cell.left + kTextPad / (col == 0 ? 2 : 1), cell.top, cell.right - kTextPad, cell.bottom};
      // Column 0 always shows text 0; other columns show the text of their subItem.
      const std::string& s = item.Text(col == 0 ? 0 : column.subItem);
      // A cell narrower than its padding gets no text.
      if (text.right > text.left)
        DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &text,
                  (col == 0 ? DT_LEFT : AlignOf(column.fmt)) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      x += column.cx;
    }
    // The focus rectangle surrounds the selection bounds and appears only while the control has
    // focus.
    if (focused && (item.state & LVIS_FOCUSED)) DrawFocusRect(hdc, &selRc);
  }
  if (l.ex & LVS_EX_GRIDLINES) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(hdc, pen);
    // Horizontal lines run every row height down to the client bottom, whether or not items fill
    // those rows, and only as far as the columns reach.
    for (int y = header + rowH - 1; y < c.bottom; y += rowH) {
      MoveToEx(hdc, 0, y, nullptr);
      LineTo(hdc, total, y);
    }
    int x = 0;
    for (const Column& column : l.columns) {
      x += column.cx;
      // Vertical lines sit on the last pixel of each column.
      MoveToEx(hdc, x - 1, header, nullptr);
      LineTo(hdc, x - 1, c.bottom);
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
  }
  // The header is drawn after the rows and grid, over anything reaching into its band.
  PaintHeader(hwnd, hdc, l, c.right);
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

// ---- Input. ----

void KeyDown(HWND hwnd, WPARAM vk) {
  NMLVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(vk);
  // LVN_KEYDOWN goes out for every key before any move, even in an empty list.
  Notify(hwnd, LVN_KEYDOWN, &nm.hdr);
  ListView* l = g_lists.Get(hwnd);
  if (!l || l->items.empty()) return;
  int focus = NextItem(*l, -1, LVNI_FOCUSED);
  int page = std::max(1, PerPage(hwnd, *l));
  int target;
  switch (vk) {
    // With no focused item, Up and Down both go to item 0.
    case VK_UP: target = focus < 0 ? 0 : focus - 1; break;
    case VK_DOWN: target = focus < 0 ? 0 : focus + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count(*l) - 1; break;
    // Page keys move a whole page; with no focused item they start from -1, and the clamp below
    // brings the result back into range.
    case VK_PRIOR: target = focus - page; break;
    case VK_NEXT: target = focus + page; break;
    case VK_RETURN: {
      POINT none{-1, -1};
      // NM_RETURN is sent even with no focused item (-1); LVN_ITEMACTIVATE only when there is one.
      NotifyActivate(hwnd, NM_RETURN, focus, 0, none, 0);
      if (focus >= 0) NotifyActivate(hwnd, LVN_ITEMACTIVATE, focus, 0, none, 0);
      return;
    }
    default: return;
  }
  target = std::clamp(target, 0, Count(*l) - 1);
  // Only Shift is passed on, so without it a keyboard move selects just the target.
  UINT keys = (GetKeyState(VK_SHIFT) < 0 ? static_cast<UINT>(MK_SHIFT) : 0u);
  ClickSelect(hwnd, target, keys);
  if ((l = g_lists.Get(hwnd)) != nullptr) EnsureVisible(hwnd, *l, target);
}

UINT KeysOf(WPARAM wp) { return static_cast<UINT>(wp) & (MK_CONTROL | MK_SHIFT); }

void ButtonDown(HWND hwnd, WPARAM wp, LPARAM lp, bool right) {
  // Focus is taken on every press, before the hit test.
  SetFocus(hwnd);
  ListView* l = g_lists.Get(hwnd);
  if (!l) return;
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // A left press in the header only records the column and leaves the selection alone; a right
  // press there goes on to the hit test, which finds no item.
  if (!right && pt.y >= 0 && pt.y < HeaderHeight(hwnd, *l)) {
    l->headerDown = ColumnAt(*l, pt.x);
    return;
  }
  LVHITTESTINFO info{};
  info.pt = pt;
  int item = HitTest(hwnd, *l, &info);
  l->downItem = item;
  l->downSub = info.iSubItem;
  l->downPt = pt;
  // The keys come from the message's wParam, not from the current keyboard state.
  l->downKeys = KeysOf(wp);
  if (right) {
    l->rightDown = true;
    // A right click keeps a selection it falls into.
    if (item < 0 || !(l->items[static_cast<size_t>(item)].state & LVIS_SELECTED)) ClickSelect(hwnd, item, 0);
    else SetState(hwnd, item, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    l->leftDown = true;
    ClickSelect(hwnd, item, KeysOf(wp));
  }
}

LRESULT ListMessage(HWND hwnd, ListView* l, UINT msg, WPARAM wp, LPARAM lp);

// Ui_SelectItem on a list view: the item is brought into view and clicked
// at its label, as a user would.
bool SelectItemAsClick(HWND hwnd, int index) {
  bool inRange = false;
  POINT pt{};
  bool hits = false;
  RunOnWindowThread(hwnd, [&] {
    ListView* l = g_lists.Get(hwnd);
    if (!l || !Valid(*l, index)) return;
    inRange = true;
    EnsureVisible(hwnd, *l, index);
    RECT label;
    ItemRect(hwnd, *l, index, LVIR_LABEL, &label);
    // The click point lies near the label's left edge, but never past its middle, so a narrow
    // label is still hit.
    pt = {std::min<int>(label.left + kTextPad, (label.left + label.right) / 2), (label.top + label.bottom) / 2};
    LVHITTESTINFO info{};
    info.pt = pt;
    hits = HitTest(hwnd, *l, &info) == index;
    if (!hits) {
      // Too small a window to click in: the same effects without the mouse.
      ClickSelect(hwnd, index, 0);
      NotifyActivate(hwnd, NM_CLICK, index, 0, pt, 0);
    }
  });
  // Only a missing list or a bad index fails; the fallback without the mouse counts as success.
  if (!inRange) return false;
  if (!hits) return true;
  // The real click is sent after the window-thread work has returned, down then up at the same
  // client point, so the control runs its ordinary button handling and notifications.
  return Ui_MouseDown(hwnd, pt.x, pt.y, UI_LEFT) && Ui_MouseUp(hwnd, pt.x, pt.y, UI_LEFT);
}

LRESULT ListMessage(HWND hwnd, ListView* l, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case LVM_GETITEMCOUNT: return Count(*l);
    case LVM_INSERTITEMA: return InsertItem(hwnd, *l, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_SETITEMA: return SetItem(hwnd, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_GETITEMA: return GetItem(*l, reinterpret_cast<LVITEMA*>(lp));
    case LVM_SETITEMTEXTA: {
      auto* in = reinterpret_cast<const LVITEMA*>(lp);
      if (!in) return FALSE;
      // A copy of the caller's struct, with the mask forced to text and the item taken from wp;
      // the caller's struct is left unchanged.
      LVITEMA item = *in;
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(wp);
      return SetItem(hwnd, &item);
    }
    case LVM_GETITEMTEXTA: {
      auto* out = reinterpret_cast<LVITEMA*>(lp);
      int i = static_cast<int>(wp);
      // Returns the byte count from CopyTextOut; a bad item or a missing or empty buffer gives 0.
      if (!out || !Valid(*l, i) || !out->pszText || out->cchTextMax <= 0) return 0;
      return CopyTextOut(l->items[static_cast<size_t>(i)].Text(out->iSubItem), out->pszText, out->cchTextMax);
    }
    case LVM_DELETEITEM: return DeleteItem(hwnd, static_cast<int>(wp));
    case LVM_DELETEALLITEMS: return DeleteAll(hwnd);
    // Accepted with no effect; items exist only through insertion.
    case LVM_SETITEMCOUNT: return TRUE;
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEMA*>(lp);
      if (!in) return FALSE;
      int i = static_cast<int>(wp);
      // wp -1 applies the state to every item, each through SetState with its own notifications,
      // and always reports TRUE.
      if (i == -1) {
        for (int k = 0; (l = g_lists.Get(hwnd)) != nullptr && k < Count(*l); ++k)
          SetState(hwnd, k, in->state, in->stateMask);
        return TRUE;
      }
      return SetState(hwnd, i, in->state, in->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE: {
      int i = static_cast<int>(wp);
      // lp is the mask of the state bits wanted.
      return Valid(*l, i) ? static_cast<LRESULT>(l->items[static_cast<size_t>(i)].state & static_cast<UINT>(lp)) : 0;
    }
    case LVM_GETNEXTITEM: return NextItem(*l, static_cast<int>(wp), static_cast<UINT>(lp));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(l->items.begin(), l->items.end(), [](const Item& it) { return (it.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return l->mark;
    case LVM_SETSELECTIONMARK: {
      int old = l->mark;
      // The mark is stored as given, and the old one is returned.
      l->mark = static_cast<int>(lp);
      return old;
    }
    case LVM_FINDITEMA: return FindItem(*l, static_cast<int>(wp), reinterpret_cast<const LVFINDINFOA*>(lp));
    case LVM_ENSUREVISIBLE:
      if (!Valid(*l, static_cast<int>(wp))) return FALSE;
      EnsureVisible(hwnd, *l, static_cast<int>(wp));
      return TRUE;
    case LVM_GETITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lp);
      if (!rc) return FALSE;
      // The rectangle's left member brings in the LVIR_ code, as the message expects.
      return ItemRect(hwnd, *l, static_cast<int>(wp), rc->left, rc) ? TRUE : FALSE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lp);
      int i = static_cast<int>(wp);
      if (!rc || !Valid(*l, i)) return FALSE;
      // rc->top names the column and rc->left the code; for any column after 0 the whole cell is
      // returned, whatever the code.
      int col = rc->top;
      int code = rc->left;
      if (col == 0) return ItemRect(hwnd, *l, i, code == LVIR_BOUNDS ? LVIR_BOUNDS : code, rc) ? TRUE : FALSE;
      if (col < 0 || col >= static_cast<int>(l->columns.size())) return FALSE;
      RECT row;
      ItemRect(hwnd, *l, i, LVIR_BOUNDS, &row);
      int left = ColumnLeft(*l, col);
      *rc = {left, row.top, left + l->columns[static_cast<size_t>(col)].cx, row.bottom};
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!info) return -1;
      // Both messages share one hit test, which always fills iSubItem.
      return HitTest(hwnd, *l, info);
    }
    case LVM_SETIMAGELIST: {
      // wp picks the list and anything past LVSIL_STATE gets 0; row height depends on the small
      // list, so scrolling is recalculated.
      if (wp > LVSIL_STATE) return 0;
      HIMAGELIST old = l->images[wp];
      l->images[wp] = static_cast<HIMAGELIST>(lp);
      UpdateScroll(hwnd, *l);
      Invalidate(hwnd);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return wp <= LVSIL_STATE ? static_cast<LRESULT>(l->images[wp]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = l->ex;
      // wp is the mask of styles to change, with 0 meaning all: wp LVS_EX_FULLROWSELECT and lp 0
      // clear only that style.
      DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
      l->ex = (old & ~mask) | (static_cast<DWORD>(lp) & mask);
      Invalidate(hwnd);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return l->ex;
    case LVM_INSERTCOLUMNA: {
      auto* in = reinterpret_cast<const LVCOLUMNA*>(lp);
      if (!in) return -1;
      int at = std::clamp(static_cast<int>(wp), 0, static_cast<int>(l->columns.size()));
      Column c;
      // A new column shows the subitem and takes the order of its position unless the caller's
      // mask sets them; the columns after it keep their old numbers.
      c.subItem = at;
      c.order = at;
      ApplyColumn(c, in);
      l->columns.insert(l->columns.begin() + at, std::move(c));
      Invalidate(hwnd);
      return at;
    }
    case LVM_SETCOLUMNA: {
      auto* in = reinterpret_cast<const LVCOLUMNA*>(lp);
      int col = static_cast<int>(wp);
      if (!in || col < 0 || col >= static_cast<int>(l->columns.size())) return FALSE;
      ApplyColumn(l->columns[static_cast<size_t>(col)], in);
      Invalidate(hwnd);
      return TRUE;
    }
    case LVM_GETCOLUMNA: {
      auto* out = reinterpret_cast<LVCOLUMNA*>(lp);
      int col = static_cast<int>(wp);
      if (!out || col < 0 || col >= static_cast<int>(l->columns.size())) return FALSE;
      const Column& c = l->columns[static_cast<size_t>(col)];
      if (out->mask & LVCF_FMT) out->fmt = c.fmt;
      if (out->mask & LVCF_WIDTH) out->cx = c.cx;
      if (out->mask & LVCF_TEXT) CopyTextOut(c.text, out->pszText, out->cchTextMax);
      if (out->mask & LVCF_SUBITEM) out->iSubItem = c.subItem;
      if (out->mask & LVCF_IMAGE) out->iImage = c.image;
      if (out->mask & LVCF_ORDER) out->iOrder = c.order;
      return TRUE;
    }
    case LVM_DELETECOLUMN: {
      int col = static_cast<int>(wp);
      if (col < 0 || col >= static_cast<int>(l->columns.size())) return FALSE;
      l->columns.erase(l->columns.begin() + col);
      Invalidate(hwnd);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      int col = static_cast<int>(wp);
      if (col < 0 || col >= static_cast<int>(l->columns.size())) return 0;
      return l->columns[static_cast<size_t>(col)].cx;
    }
    case LVM_SETCOLUMNWIDTH: {
      int col = static_cast<int>(wp);
      if (col < 0 || col >= static_cast<int>(l->columns.size())) return FALSE;
      int cx = static_cast<int>(lp);
      // The autosize codes are replaced by a measured width; LVSCW_AUTOSIZE_USEHEADER also fits
      // the header text.
      if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) cx = AutoWidth(*l, col, cx == LVSCW_AUTOSIZE_USEHEADER);
      l->columns[static_cast<size_t>(col)].cx = std::max(0, cx);
      Invalidate(hwnd);
      return TRUE;
    }
    case LVM_GETHEADER: return 0;  // the header is drawn by the list itself
    case LVM_GETTOPINDEX: return l->top;
    case LVM_GETCOUNTPERPAGE: return PerPage(hwnd, *l);
    case LVM_SCROLL: {
      // lp pixels become whole rows, truncated towards zero: 40 pixels with 17-pixel rows scroll
      // 2, and UpdateScroll then clamps the top.
      int rows = static_cast<int>(lp) / RowHeight(*l);
      l->top += rows;
      UpdateScroll(hwnd, *l);
      Invalidate(hwnd);
      return TRUE;
    }
    case LVM_GETBKCOLOR: return l->back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : l->back;
    case LVM_SETBKCOLOR: l->back = static_cast<COLORREF>(lp); Invalidate(hwnd); return TRUE;
    case LVM_GETTEXTCOLOR: return l->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : l->text;
    case LVM_SETTEXTCOLOR: l->text = static_cast<COLORREF>(lp); Invalidate(hwnd); return TRUE;
    case LVM_GETTEXTBKCOLOR: return l->textBack == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : l->textBack;
    case LVM_SETTEXTBKCOLOR: l->textBack = static_cast<COLORREF>(lp); Invalidate(hwnd); return TRUE;
    case LVM_GETSTRINGWIDTHA: return lp ? TextWidth(l->font, reinterpret_cast<const char*>(lp)) : 0;
    case LVM_UPDATE:
    case LVM_REDRAWITEMS:
      Invalidate(hwnd);
      return TRUE;
    case WM_LBUTTONDOWN:
      ButtonDown(hwnd, wp, lp, false);
      return 0;
    case WM_RBUTTONDOWN:
      ButtonDown(hwnd, wp, lp, true);
      return 0;
    case WM_LBUTTONUP: {
      if (l->headerDown >= 0) {
        int col = l->headerDown;
        l->headerDown = -1;
        // A column click needs the release over the column that was pressed, and a list without
        // LVS_NOSORTHEADER.
        if (ColumnAt(*l, GET_X_LPARAM(lp)) == col && !(StyleOf(hwnd) & LVS_NOSORTHEADER)) {
          NMLISTVIEW nm{};
          nm.iItem = -1;
          nm.iSubItem = col;
          nm.ptAction = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
          Notify(hwnd, LVN_COLUMNCLICK, &nm.hdr);
        }
        return 0;
      }
      // A release without a matching press in the list body sends nothing.
      if (!l->leftDown) return 0;
      l->leftDown = false;
      // NM_CLICK reports the position and keys of the press, not of the release.
      NotifyActivate(hwnd, NM_CLICK, l->downItem, l->downSub, l->downPt, l->downKeys);
      return 0;
    }
    case WM_RBUTTONUP: {
      if (!l->rightDown) return 0;
      l->rightDown = false;
      POINT pt = l->downPt;
      // When the parent answers 0 to NM_RCLICK and the window still exists, the control sends
      // WM_CONTEXTMENU to itself at the release point in screen coordinates.
      if (NotifyActivate(hwnd, NM_RCLICK, l->downItem, l->downSub, pt, l->downKeys) == 0 && IsWindow(hwnd)) {
        POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &screen);
        SendMessageA(hwnd, WM_CONTEXTMENU, static_cast<WPARAM>(hwnd),
                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      bool right = msg == WM_RBUTTONDBLCLK;
      // The double click repeats the press handling, so selection and focus change as for a single
      // press.
      ButtonDown(hwnd, wp, lp, right);
      if ((l = g_lists.Get(hwnd)) == nullptr) return 0;
      // Clearing both flags means the button-up that follows a double click sends no NM_CLICK or
      // NM_RCLICK.
      l->leftDown = l->rightDown = false;
      int item = l->downItem;
      NotifyActivate(hwnd, right ? NM_RDBLCLK : NM_DBLCLK, item, l->downSub, l->downPt, l->downKeys);
      // A left double click on an item also activates it.
      if (!right && item >= 0 && (l = g_lists.Get(hwnd)) != nullptr)
        NotifyActivate(hwnd, LVN_ITEMACTIVATE, item, l->downSub, l->downPt, l->downKeys);
      return 0;
    }
    case WM_KEYDOWN:
      KeyDown(hwnd, wp);
      return 0;
    case WM_GETDLGCODE:
      // In a dialog, arrow keys and characters reach the control instead of being used for dialog
      // navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMHDR nm{};
      Notify(hwnd, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
      // Repainted because selection colours and the focus rectangle depend on focus.
      Invalidate(hwnd);
      return 0;
    }
    case WM_VSCROLL: {
      int page = std::max(1, PerPage(hwnd, *l));
      switch (LOWORD(wp)) {
        case SB_LINEUP: l->top -= 1; break;
        case SB_LINEDOWN: l->top += 1; break;
        case SB_PAGEUP: l->top -= page; break;
        case SB_PAGEDOWN: l->top += page; break;
        case SB_TOP: l->top = 0; break;
        // SB_BOTTOM overshoots on purpose; UpdateScroll pulls the top back to the last full page.
        case SB_BOTTOM: l->top = Count(*l); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si{};
          si.cbSize = sizeof(si);
          si.fMask = SIF_TRACKPOS;
          // The tracking position serves both while dragging and at the final position.
          if (GetScrollInfo(hwnd, SB_VERT, &si)) l->top = si.nTrackPos;
          break;
        }
        default: break;
      }
      UpdateScroll(hwnd, *l);
      Invalidate(hwnd);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Three rows per 120 units of wheel delta: a delta of -120 moves the top down 3 rows, and
      // UpdateScroll then clamps it.
      l->top -= 3 * static_cast<SHORT>(HIWORD(wp)) / 120;
      UpdateScroll(hwnd, *l);
      Invalidate(hwnd);
      return 0;
    case WM_SIZE:
      UpdateScroll(hwnd, *l);
      Invalidate(hwnd);
      return 0;
    case WM_SETFONT:
      l->font = static_cast<HFONT>(wp);
      // The control redraws only when the low word of lp asks for it.
      if (LOWORD(static_cast<uintptr_t>(lp))) Invalidate(hwnd);
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(l->font);
    case WM_STYLECHANGED:
      Invalidate(hwnd);
      return 0;
    case WM_DESTROY:
      // The items go as on Windows: their data is announced once more.
      if (!(StyleOf(hwnd) & LVS_OWNERDATA)) DeleteAll(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterListViewClass() {
  // Each call registers the class again.
  RegisterStateClass<ListView, &g_lists, ListMessage, Paint>(WC_LISTVIEW);
  static std::once_flag once;
  // The select-item handler is added only once per process, however often the class is registered.
  std::call_once(once, [] { Ui_AddSelectItemHandler(WC_LISTVIEW, SelectItemAsClick); });
}

}  // namespace user::cc
