// The user interface's drawing helpers: DrawText, DrawEdge, DrawFocusRect,
// DrawIcon.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// Returns 2 when the byte at i is a lead byte with a byte after it, and 1 otherwise. A lead byte
// at the very end counts as a single byte, so callers that step by this length never run past the
// string.
size_t CharLenAt(const std::string& s, size_t i) {
  return (Kernel_IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Pixel width of s in the DC's current font. An empty string gives 0 without calling
// GetTextExtentPoint32A.
int Width(HDC hdc, const std::string& s) {
  if (s.empty()) return 0;
  SIZE sz{0, 0};
  GetTextExtentPoint32A(hdc, s.data(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

// One output line after prefix processing: its visible text, and the position of the underline
// within that text, or -1 for none.
struct Line {
  std::string text;
  int prefixAt = -1;  // byte index of the underlined character
};

// "&x" underlines x, "&&" is a literal "&".
Line StripPrefix(const std::string& in, bool noPrefix) {
  Line out;
  // With DT_NOPREFIX the input comes back unchanged, ampersands included, and prefixAt stays -1.
  if (noPrefix) {
    out.text = in;
    return out;
  }
  for (size_t i = 0; i < in.size();) {
    size_t n = CharLenAt(in, i);
    // Only a single-byte '&' is a marker. A byte equal to '&' that trails a lead byte is part of a
    // double-byte character, and the append below copies it.
    if (n == 1 && in[i] == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out.text.push_back('&');
        i += 2;
        continue;
      }
      // prefixAt indexes the stripped text, and a later marker overwrites an earlier one. A
      // trailing '&' is dropped without an underline. Example: "&Save &As" gives "Save As" with
      // prefixAt 5, the 'A'.
      if (i + 1 < in.size()) out.prefixAt = static_cast<int>(out.text.size());
      ++i;
      continue;
    }
    out.text.append(in, i, n);
    i += n;
  }
  return out;
}

// Splits a paragraph into lines no wider than `width`: at spaces, or
// between any two double-byte characters; a word wider than the line stays
// whole.
std::vector<std::string> Wrap(HDC hdc, const std::string& para, int width) {
  std::vector<std::string> lines;
  std::string cur;
  size_t i = 0;
  while (i < para.size()) {
    // Next unit: a run of single-byte non-space characters, a space, or one
    // double-byte character.
    size_t n = CharLenAt(para, i);
    size_t end = i + n;
    // A single-byte non-space starts a word, which runs until a space, a double-byte character or
    // the end.
    if (n == 1 && para[i] != ' ') {
      while (end < para.size() && CharLenAt(para, end) == 1 && para[end] != ' ') ++end;
    }
    std::string unit = para.substr(i, end - i);
    // A space never causes a break, so trailing spaces ride along and are trimmed when the line
    // closes. The cur.empty() test keeps an over-wide first unit on its own line instead of
    // emitting an empty one. Example: units "aa"," ","bb"," ","cc", where only "aa bb" fits: at
    // "cc", cur "aa bb " is trimmed and pushed, and cur becomes "cc".
    if (!cur.empty() && unit != " " && Width(hdc, cur + unit) > width) {
      while (!cur.empty() && cur.back() == ' ') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    }
    // Spaces at the start of a continuation line are dropped, but leading spaces of the first line
    // are kept.
    if (!(cur.empty() && unit == " " && !lines.empty())) cur += unit;
    i = end;
  }
  while (!cur.empty() && cur.back() == ' ' && !lines.empty()) cur.pop_back();
  // Trailing spaces of the last line are trimmed only when it is not the first line. An empty
  // paragraph still yields one empty line, so blank lines keep their height.
  lines.push_back(cur);
  return lines;
}

// Removes whole characters from the end until the rest plus "..." fits. If nothing fits, the
// result is "..." alone, even if that is wider than width.
std::string Ellipsize(HDC hdc, const std::string& s, int width) {
  if (Width(hdc, s) <= width) return s;
  std::string cut = s;
  while (!cut.empty()) {
    // Drop the last whole character.
    size_t i = 0, last = 0;
    // Scans from the start to find where the last character begins, because a single byte cannot
    // tell a trail byte from a single-byte character.
    while (i < cut.size()) {
      last = i;
      i += CharLenAt(cut, i);
    }
    cut.erase(last);
    if (Width(hdc, cut + "...") <= width) break;
  }
  return cut + "...";
}

}  // namespace

// Splits the text into paragraphs, strips prefixes, optionally wraps and ellipsizes, then either
// measures the result (DT_CALCRECT) or draws the lines one text height apart.
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (!text || !rect) return 0;
  // A negative count means NUL-terminated text; otherwise exactly count bytes are taken.
  std::string all = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  int lineHeight = tm.tmHeight;
  int width = rect->right - rect->left;
  bool single = (format & DT_SINGLELINE) != 0;

  std::vector<std::string> paras;
  // DT_SINGLELINE removes every CR and LF, joining the pieces with no separator.
  if (single) {
    std::string t;
    for (char c : all)
      if (c != '\r' && c != '\n') t.push_back(c);
    paras.push_back(t);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      // CR, LF and CRLF each end one paragraph, so CRLF counts once, while LFCR or two CRs leave
      // an empty paragraph between them.
      if (all[i] == '\r' || all[i] == '\n') {
        paras.push_back(cur);
        cur.clear();
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        continue;
      }
      cur.push_back(all[i]);
      // A lead byte takes its trail byte with it, so the trail byte is never tested as a line
      // break.
      if (Kernel_IsLeadByte(static_cast<unsigned char>(all[i])) && i + 1 < all.size()) cur.push_back(all[++i]);
    }
    paras.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::string& p : paras) {
    Line stripped = StripPrefix(p, (format & DT_NOPREFIX) != 0);
    if ((format & DT_WORDBREAK) && !single) {
      // Wrap the visible text; the underline stays on the first line it fits.
      auto parts = Wrap(hdc, stripped.text, width);
      // offset is where each part starts in stripped.text; after each part it also skips the
      // spaces Wrap dropped. Example: "aa bb cc" with prefixAt 6 wraps to "aa bb" and "cc"; offset
      // becomes 6 after the first part, so "cc" gets prefixAt 0. A prefix on a dropped space lands
      // on no line.
      int offset = 0;
      for (auto& part : parts) {
        Line l;
        l.text = part;
        if (stripped.prefixAt >= offset && stripped.prefixAt < offset + static_cast<int>(part.size()))
          l.prefixAt = stripped.prefixAt - offset;
        offset += static_cast<int>(part.size());
        while (offset < static_cast<int>(stripped.text.size()) && stripped.text[offset] == ' ') ++offset;
        lines.push_back(l);
      }
    } else {
      lines.push_back(stripped);
    }
  }
  if (format & DT_END_ELLIPSIS) {
    for (auto& l : lines) {
      std::string e = Ellipsize(hdc, l.text, width);
      if (e != l.text) {
        l.text = e;
        // An underline on a character that was cut away, or that now falls inside the "...", is
        // dropped.
        if (l.prefixAt >= static_cast<int>(e.size()) - 3) l.prefixAt = -1;
      }
    }
  }
  int total = lineHeight * static_cast<int>(lines.size());
  // DT_CALCRECT draws nothing. rect keeps its left and top, and is sized to the widest line and to
  // the height of all lines.
  if (format & DT_CALCRECT) {
    int maxW = 0;
    for (auto& l : lines) maxW = std::max(maxW, Width(hdc, l.text));
    rect->right = rect->left + maxW;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  // Vertical placement applies to single-line text only. Example: top 10, bottom 50, line height
  // 16 gives y = 10 + (40 - 16) / 2 = 22.
  if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;
  // Top-left alignment makes x and y the text's top-left corner; the caller's alignment is
  // restored after the loop.
  UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  for (auto& l : lines) {
    int w = Width(hdc, l.text);
    int x = rect->left;
    // A line wider than the rect gets a negative centring offset and starts left of rect->left.
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    if (format & DT_NOCLIP) {
      TextOutA(hdc, x, y, l.text.data(), static_cast<int>(l.text.size()));
    } else {
      ExtTextOutA(hdc, x, y, ETO_CLIPPED, rect, l.text.data(), static_cast<UINT>(l.text.size()), nullptr);
    }
    // The underline is a one-pixel band one pixel below the ascent line, as wide as the whole
    // prefixed character, in the current text colour.
    if (l.prefixAt >= 0 && l.prefixAt < static_cast<int>(l.text.size())) {
      int ux = x + Width(hdc, l.text.substr(0, static_cast<size_t>(l.prefixAt)));
      size_t n = CharLenAt(l.text, static_cast<size_t>(l.prefixAt));
      int uw = Width(hdc, l.text.substr(static_cast<size_t>(l.prefixAt), n));
      RECT u{ux, y + tm.tmAscent + 1, ux + uw, y + tm.tmAscent + 2};
      HBRUSH b = CreateSolidBrush(GetTextColor(hdc));
      FillRect(hdc, &u, b);
      DeleteObject(b);
    }
    y += lineHeight;
  }
  SetTextAlign(hdc, oldAlign);
  // For vertically placed single-line text, the result is the distance from rect->top to the
  // bottom of the line; otherwise it is the height of all lines.
  return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? y - rect->top : total;
}

// Draws up to two one-pixel rings, outer then inner, each painting only the sides named in flags.
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  RECT r = *rect;
  // Top and left strips are painted first, and the full-length bottom and right strips after them.
  // The top-right and bottom-left corner pixels therefore take the bottom/right colour.
  auto strip = [&](int color, bool topLeft) {
    HBRUSH b = GetSysColorBrush(color);
    if (topLeft) {
      if (flags & BF_TOP) {
        RECT s{r.left, r.top, r.right, r.top + 1};
        FillRect(hdc, &s, b);
      }
      if (flags & BF_LEFT) {
        RECT s{r.left, r.top, r.left + 1, r.bottom};
        FillRect(hdc, &s, b);
      }
    } else {
      if (flags & BF_BOTTOM) {
        RECT s{r.left, r.bottom - 1, r.right, r.bottom};
        FillRect(hdc, &s, b);
      }
      if (flags & BF_RIGHT) {
        RECT s{r.right - 1, r.top, r.right, r.bottom};
        FillRect(hdc, &s, b);
      }
    }
  };
  // Moves r inward only on the painted sides, so the inner ring and the middle fill sit inside
  // what was already drawn.
  auto shrink = [&] {
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  // BF_FLAT or BF_MONO replaces the 3-D colours: one colour for the whole outer ring, and
  // COLOR_BTNFACE for the inner ring.
  bool flat = (flags & (BF_FLAT | BF_MONO)) != 0;
  UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
  UINT inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
  if (outer) {
    if (flat) {
      strip((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW, true);
      strip((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW, false);
    } else if (outer & BDR_RAISEDOUTER) {
      strip(COLOR_3DLIGHT, true);
      strip(COLOR_3DDKSHADOW, false);
    } else {
      strip(COLOR_BTNSHADOW, true);
      strip(COLOR_BTNHIGHLIGHT, false);
    }
    shrink();
  }
  if (inner) {
    if (flat) {
      strip(COLOR_BTNFACE, true);
      strip(COLOR_BTNFACE, false);
    } else if (inner & BDR_RAISEDINNER) {
      strip(COLOR_BTNHIGHLIGHT, true);
      strip(COLOR_BTNSHADOW, false);
    } else {
      strip(COLOR_3DDKSHADOW, true);
      strip(COLOR_3DLIGHT, false);
    }
    shrink();
  }
  if ((flags & BF_MIDDLE) && !IsRectEmpty(&r)) FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // With BF_ADJUST the caller's rect receives the area left inside the drawn edges.
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!rect || IsRectEmpty(rect)) return FALSE;
  // A dotted frame drawn by inverting every other pixel, so a second call
  // takes it away.
  auto dot = [&](int x, int y) {
    RECT p{x, y, x + 1, y + 1};
    InvertRect(hdc, &p);
  };
  // The bottom row is skipped for a one-pixel-high rect. Inverting a pixel twice would erase it.
  for (int x = rect->left; x < rect->right; x += 2) {
    dot(x, rect->top);
    if (rect->bottom - 1 > rect->top) dot(x, rect->bottom - 1);
  }
  // The sides start two rows down and stop before the bottom row, so corners already inverted
  // above are not inverted again, and the dot pattern keeps alternating.
  for (int y = rect->top + 2; y < rect->bottom - 1; y += 2) {
    dot(rect->left, y);
    if (rect->right - 1 > rect->left) dot(rect->right - 1, y);
  }
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return Ui_DrawIcon(hdc, x, y, icon, 0, 0) ? TRUE : FALSE; }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  // DI_DEFAULTSIZE makes the call identical to DrawIcon's. The step index, the background brush
  // and the other flags are ignored.
  if (flags & DI_DEFAULTSIZE) cx = cy = 0;
  return Ui_DrawIcon(hdc, x, y, icon, cx, cy) ? TRUE : FALSE;
}
