// Common controls: progress bar, up-down, status bar, trackbar, list view
// (report mode) and image lists, with the class names, messages,
// notifications and records the suite's code uses.
//
// The classes are registered with the other system classes on first need;
// InitCommonControls(Ex) registers them too and always succeeds. Texts are
// CP932, lengths in bytes. Notifications reach the parent as WM_NOTIFY with
// the control id in wParam and an NMHDR-headed record in lParam (a pointer
// valid during the call, within this process).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"

// ---- Initialisation. ----
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x0001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x0002;
constexpr DWORD ICC_BAR_CLASSES = 0x0004;  // status bar, trackbar, toolbar
constexpr DWORD ICC_TAB_CLASSES = 0x0008;
constexpr DWORD ICC_UPDOWN_CLASS = 0x0010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x0020;
constexpr DWORD ICC_HOTKEY_CLASS = 0x0040;
constexpr DWORD ICC_ANIMATE_CLASS = 0x0080;
constexpr DWORD ICC_WIN95_CLASSES = 0x00FF;
constexpr DWORD ICC_DATE_CLASSES = 0x0100;
constexpr DWORD ICC_USEREX_CLASSES = 0x0200;
constexpr DWORD ICC_COOL_CLASSES = 0x0400;
constexpr DWORD ICC_STANDARD_CLASSES = 0x4000;

void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

// ---- Class names. ----
#define PROGRESS_CLASSA "msctls_progress32"
#define PROGRESS_CLASS PROGRESS_CLASSA
#define UPDOWN_CLASSA "msctls_updown32"
#define UPDOWN_CLASS UPDOWN_CLASSA
#define STATUSCLASSNAMEA "msctls_statusbar32"
#define STATUSCLASSNAME STATUSCLASSNAMEA
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define TRACKBAR_CLASS TRACKBAR_CLASSA
#define WC_LISTVIEWA "SysListView32"
#define WC_LISTVIEW WC_LISTVIEWA

// ---- Shared by several controls. ----
enum : UINT {
  CCM_FIRST = 0x2000,
  CCM_SETBKCOLOR = CCM_FIRST + 1,
};
// Placement styles of the bars (status bar).
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NOMOVEY = 0x0002;
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_ADJUSTABLE = 0x0020;
constexpr DWORD CCS_NODIVIDER = 0x0040;
constexpr DWORD CCS_VERT = 0x0080;

constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// Notification codes common to all controls (NMHDR::code).
constexpr UINT NM_FIRST = 0u;
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1u;
constexpr UINT NM_CLICK = NM_FIRST - 2u;
constexpr UINT NM_DBLCLK = NM_FIRST - 3u;
constexpr UINT NM_RETURN = NM_FIRST - 4u;
constexpr UINT NM_RCLICK = NM_FIRST - 5u;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6u;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7u;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8u;

// ---- Progress bar. ----
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

enum : UINT {
  PBM_SETRANGE = WM_USER + 1,    // lParam MAKELPARAM(low, high), 16-bit; returns the old range so
  PBM_SETPOS = WM_USER + 2,      // returns the old position
  PBM_DELTAPOS = WM_USER + 3,    // returns the old position
  PBM_SETSTEP = WM_USER + 4,     // returns the old step
  PBM_STEPIT = WM_USER + 5,      // returns the old position; wraps to the low limit past the high
  PBM_SETRANGE32 = WM_USER + 6,  // wParam low, lParam high
  PBM_GETRANGE = WM_USER + 7,    // wParam TRUE: low, else high; lParam PBRANGE* or 0
  PBM_GETPOS = WM_USER + 8,
  PBM_SETBARCOLOR = WM_USER + 9,
  PBM_SETBKCOLOR = CCM_SETBKCOLOR,
};
struct PBRANGE {
  int iLow;
  int iHigh;
};

// ---- Up-down. ----
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;

enum : UINT {
  // lParam MAKELONG(upper, lower): the LOWER limit in the HIGH word.
  UDM_SETRANGE = WM_USER + 101,
  UDM_GETRANGE = WM_USER + 102,  // MAKELONG(upper, lower)
  UDM_SETPOS = WM_USER + 103,    // lParam: LOWORD the position; returns the old one
  // LOWORD the position; HIWORD non-zero when the buddy's text is no number
  // within the range (the position then is the last valid one).
  UDM_GETPOS = WM_USER + 104,
  UDM_SETBUDDY = WM_USER + 105,  // returns the old buddy
  UDM_GETBUDDY = WM_USER + 106,
  UDM_SETACCEL = WM_USER + 107,
  UDM_GETACCEL = WM_USER + 108,
  UDM_SETBASE = WM_USER + 109,   // 10 or 16; returns the old base, 0 for another value
  UDM_GETBASE = WM_USER + 110,
  UDM_SETRANGE32 = WM_USER + 111,  // wParam lower, lParam upper
  UDM_GETRANGE32 = WM_USER + 112,  // wParam int* lower, lParam int* upper
  UDM_SETPOS32 = WM_USER + 113,
  UDM_GETPOS32 = WM_USER + 114,  // lParam BOOL* error or 0
};
constexpr int UD_MAXVAL = 0x7FFF;
constexpr int UD_MINVAL = -UD_MAXVAL;
struct UDACCEL {
  UINT nSec;
  UINT nInc;
};
constexpr UINT UDN_FIRST = 0u - 721u;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1u;
// UDN_DELTAPOS: a non-zero answer cancels the change; the parent may also
// change iDelta.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using NM_UPDOWN = NMUPDOWN;
HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE instance, HWND buddy, int upper, int lower, int pos);

// ---- Status bar. ----
constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr DWORD SBARS_TOOLTIPS = 0x0800;

enum : UINT {
  SB_SETTEXTA = WM_USER + 1,        // wParam part | SBT_ flags, lParam text
  SB_GETTEXTA = WM_USER + 2,        // wParam part, lParam buffer; MAKELONG(length, SBT_ flags)
  SB_GETTEXTLENGTHA = WM_USER + 3,  // MAKELONG(length, SBT_ flags)
  SB_SETPARTS = WM_USER + 4,        // wParam count (at most 256), lParam int[] right edges (-1: to the end)
  SB_GETPARTS = WM_USER + 6,        // wParam count, lParam int[] or 0; returns the number of parts
  SB_GETBORDERS = WM_USER + 7,
  SB_SETMINHEIGHT = WM_USER + 8,
  SB_SIMPLE = WM_USER + 9,          // wParam TRUE: one simple part
  SB_GETRECT = WM_USER + 10,        // wParam part, lParam RECT*
  SB_ISSIMPLE = WM_USER + 14,
  SB_SETBKCOLOR = CCM_SETBKCOLOR,
};
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA
enum : UINT {
  SBT_OWNERDRAW = 0x1000,
  SBT_NOBORDERS = 0x0100,
  SBT_POPOUT = 0x0200,
  SBT_RTLREADING = 0x0400,
  SBT_NOTABPARSING = 0x0800,
};
constexpr UINT SB_SIMPLEID = 0x00FF;
HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id);
#define CreateStatusWindow CreateStatusWindowA

// ---- Trackbar. ----
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_NOTHUMB = 0x0080;

enum : UINT {
  TBM_GETPOS = WM_USER,
  TBM_GETRANGEMIN = WM_USER + 1,
  TBM_GETRANGEMAX = WM_USER + 2,
  TBM_GETTIC = WM_USER + 3,
  TBM_SETTIC = WM_USER + 4,
  TBM_SETPOS = WM_USER + 5,       // wParam redraw, lParam position
  TBM_SETRANGE = WM_USER + 6,     // wParam redraw, lParam MAKELONG(min, max)
  TBM_SETRANGEMIN = WM_USER + 7,  // wParam redraw, lParam min
  TBM_SETRANGEMAX = WM_USER + 8,  // wParam redraw, lParam max
  TBM_CLEARTICS = WM_USER + 9,
  TBM_SETSEL = WM_USER + 10,
  TBM_SETSELSTART = WM_USER + 11,
  TBM_SETSELEND = WM_USER + 12,
  TBM_GETNUMTICS = WM_USER + 16,
  TBM_GETSELSTART = WM_USER + 17,
  TBM_GETSELEND = WM_USER + 18,
  TBM_CLEARSEL = WM_USER + 19,
  TBM_SETTICFREQ = WM_USER + 20,  // wParam frequency
  TBM_SETPAGESIZE = WM_USER + 21, // lParam size; returns the old one
  TBM_GETPAGESIZE = WM_USER + 22,
  TBM_SETLINESIZE = WM_USER + 23, // lParam size; returns the old one
  TBM_GETLINESIZE = WM_USER + 24,
  TBM_GETTHUMBRECT = WM_USER + 25,   // lParam RECT*
  TBM_GETCHANNELRECT = WM_USER + 26, // lParam RECT*
};
// Scroll codes in the low word of WM_HSCROLL / WM_VSCROLL from a trackbar
// (lParam the trackbar).
enum : UINT {
  TB_LINEUP = 0,
  TB_LINEDOWN = 1,
  TB_PAGEUP = 2,
  TB_PAGEDOWN = 3,
  TB_THUMBPOSITION = 4,
  TB_THUMBTRACK = 5,
  TB_TOP = 6,
  TB_BOTTOM = 7,
  TB_ENDTRACK = 8,
};

// ---- Image lists (per-process handles, 32-bit). ----
enum : UINT {
  ILC_MASK = 0x0001,
  ILC_COLOR = 0x0000,
  ILC_COLORDDB = 0x00FE,
  ILC_COLOR4 = 0x0004,
  ILC_COLOR8 = 0x0008,
  ILC_COLOR16 = 0x0010,
  ILC_COLOR24 = 0x0018,
  ILC_COLOR32 = 0x0020,
};
enum : UINT {
  ILD_NORMAL = 0x0000,
  ILD_TRANSPARENT = 0x0001,
  ILD_BLEND25 = 0x0002,
  ILD_FOCUS = ILD_BLEND25,
  ILD_BLEND50 = 0x0004,
  ILD_SELECTED = ILD_BLEND50,
  ILD_BLEND = ILD_BLEND50,
  ILD_MASK = 0x0010,
  ILD_IMAGE = 0x0020,
};
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds the images of a bitmap as wide as a multiple of the image width;
// returns the index of the first, -1 on failure. The bitmaps stay the
// caller's.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The mask is made from the pixels of the given colour.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// index -1 adds; returns the index, -1 on failure. The icon stays the caller's.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1 removes all
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy,
                      COLORREF background, COLORREF foreground, UINT style);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);  // returns the old one
COLORREF ImageList_GetBkColor(HIMAGELIST list);

// ---- List view (report mode). ----
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x0002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_TRACKSELECT = 0x0008;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x0010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x0040;
constexpr DWORD LVS_EX_TWOCLICKACTIVATE = 0x0080;
constexpr DWORD LVS_EX_FLATSB = 0x0100;
constexpr DWORD LVS_EX_REGIONAL = 0x0200;
constexpr DWORD LVS_EX_INFOTIP = 0x0400;
constexpr DWORD LVS_EX_LABELTIP = 0x4000;
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

enum : UINT {
  LVM_FIRST = 0x1000,
  LVM_GETBKCOLOR = LVM_FIRST + 0,
  LVM_SETBKCOLOR = LVM_FIRST + 1,
  LVM_GETIMAGELIST = LVM_FIRST + 2,   // wParam LVSIL_
  LVM_SETIMAGELIST = LVM_FIRST + 3,   // wParam LVSIL_, lParam HIMAGELIST; returns the old one
  LVM_GETITEMCOUNT = LVM_FIRST + 4,
  LVM_GETITEMA = LVM_FIRST + 5,       // lParam LVITEMA*
  LVM_SETITEMA = LVM_FIRST + 6,       // lParam const LVITEMA*
  LVM_INSERTITEMA = LVM_FIRST + 7,    // lParam const LVITEMA*; returns the index, -1
  LVM_DELETEITEM = LVM_FIRST + 8,     // wParam index
  LVM_DELETEALLITEMS = LVM_FIRST + 9,
  LVM_GETNEXTITEM = LVM_FIRST + 12,   // wParam start (-1: from the first), lParam LVNI_
  LVM_FINDITEMA = LVM_FIRST + 13,     // wParam start (-1), lParam const LVFINDINFOA*
  LVM_GETITEMRECT = LVM_FIRST + 14,   // wParam index, lParam RECT* whose left is LVIR_
  LVM_GETSTRINGWIDTHA = LVM_FIRST + 17,
  LVM_HITTEST = LVM_FIRST + 18,       // lParam LVHITTESTINFO*; returns the item, -1
  LVM_ENSUREVISIBLE = LVM_FIRST + 19, // wParam index
  LVM_SCROLL = LVM_FIRST + 20,
  LVM_REDRAWITEMS = LVM_FIRST + 21,
  LVM_GETCOLUMNA = LVM_FIRST + 25,    // wParam column, lParam LVCOLUMNA*
  LVM_SETCOLUMNA = LVM_FIRST + 26,
  LVM_INSERTCOLUMNA = LVM_FIRST + 27, // returns the index, -1
  LVM_DELETECOLUMN = LVM_FIRST + 28,
  LVM_GETCOLUMNWIDTH = LVM_FIRST + 29,
  LVM_SETCOLUMNWIDTH = LVM_FIRST + 30,  // wParam column, lParam width (LVSCW_)
  LVM_GETHEADER = LVM_FIRST + 31,
  LVM_GETVIEWRECT = LVM_FIRST + 34,
  LVM_GETTEXTCOLOR = LVM_FIRST + 35,
  LVM_SETTEXTCOLOR = LVM_FIRST + 36,
  LVM_GETTEXTBKCOLOR = LVM_FIRST + 37,
  LVM_SETTEXTBKCOLOR = LVM_FIRST + 38,
  LVM_GETTOPINDEX = LVM_FIRST + 39,
  LVM_GETCOUNTPERPAGE = LVM_FIRST + 40,
  LVM_UPDATE = LVM_FIRST + 42,
  LVM_SETITEMSTATE = LVM_FIRST + 43,    // wParam index (-1: all), lParam const LVITEMA* (state, stateMask)
  LVM_GETITEMSTATE = LVM_FIRST + 44,    // wParam index, lParam mask
  LVM_GETITEMTEXTA = LVM_FIRST + 45,    // wParam index, lParam LVITEMA* (iSubItem, pszText, cchTextMax)
  LVM_SETITEMTEXTA = LVM_FIRST + 46,    // wParam index, lParam const LVITEMA* (iSubItem, pszText)
  LVM_SETITEMCOUNT = LVM_FIRST + 47,
  LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
  LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54,  // wParam mask (0: all), lParam style; returns the old
  LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
  LVM_GETSUBITEMRECT = LVM_FIRST + 56,
  LVM_SUBITEMHITTEST = LVM_FIRST + 57,
  LVM_GETSELECTIONMARK = LVM_FIRST + 66,
  LVM_SETSELECTIONMARK = LVM_FIRST + 67,
};
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
enum : int { LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2 };
enum : UINT {
  LVIF_TEXT = 0x0001,
  LVIF_IMAGE = 0x0002,
  LVIF_PARAM = 0x0004,
  LVIF_STATE = 0x0008,
  LVIF_INDENT = 0x0010,
  LVIF_NORECOMPUTE = 0x0800,
};
enum : UINT {
  LVIS_FOCUSED = 0x0001,
  LVIS_SELECTED = 0x0002,
  LVIS_CUT = 0x0004,
  LVIS_DROPHILITED = 0x0008,
  LVIS_OVERLAYMASK = 0x0F00,
  LVIS_STATEIMAGEMASK = 0xF000,
};
enum : UINT {
  LVNI_ALL = 0x0000,
  LVNI_FOCUSED = 0x0001,
  LVNI_SELECTED = 0x0002,
  LVNI_CUT = 0x0004,
  LVNI_DROPHILITED = 0x0008,
  LVNI_ABOVE = 0x0100,
  LVNI_BELOW = 0x0200,
  LVNI_TOLEFT = 0x0400,
  LVNI_TORIGHT = 0x0800,
};
enum : UINT {
  LVCF_FMT = 0x0001,
  LVCF_WIDTH = 0x0002,
  LVCF_TEXT = 0x0004,
  LVCF_SUBITEM = 0x0008,
  LVCF_IMAGE = 0x0010,
  LVCF_ORDER = 0x0020,
};
enum : int {
  LVCFMT_LEFT = 0x0000,
  LVCFMT_RIGHT = 0x0001,
  LVCFMT_CENTER = 0x0002,
  LVCFMT_JUSTIFYMASK = 0x0003,
};
enum : int { LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2 };
enum : UINT {
  LVFI_PARAM = 0x0001,
  LVFI_STRING = 0x0002,
  LVFI_PARTIAL = 0x0008,
  LVFI_WRAP = 0x0020,
  LVFI_NEARESTXY = 0x0040,
};
enum : int { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3 };
enum : UINT {
  LVHT_NOWHERE = 0x0001,
  LVHT_ONITEMICON = 0x0002,
  LVHT_ONITEMLABEL = 0x0004,
  LVHT_ONITEMSTATEICON = 0x0008,
  LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON,
  LVHT_ABOVE = 0x0008,
  LVHT_BELOW = 0x0010,
  LVHT_TORIGHT = 0x0020,
  LVHT_TOLEFT = 0x0040,
};
inline const LPSTR LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1));
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;

struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;  // pointer-sized item data
  int iIndent;
};
using LVITEM = LVITEMA;
struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
};
using LVCOLUMN = LVCOLUMNA;
struct LVFINDINFOA {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
using LVFINDINFO = LVFINDINFOA;
struct LVHITTESTINFO {
  POINT pt;    // client coordinates
  UINT flags;  // LVHT_
  int iItem;
  int iSubItem;
};

// List view notifications (NMHDR::code).
constexpr UINT LVN_FIRST = 0u - 100u;
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0u;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1u;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2u;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3u;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4u;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8u;
constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14u;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55u;

// LVN_ITEMCHANGING/ITEMCHANGED/INSERTITEM/DELETEITEM/COLUMNCLICK (iSubItem
// the column).
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;  // LVIF_
  POINT ptAction;
  LPARAM lParam;
};
using NM_LISTVIEW = NMLISTVIEW;
// NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RDBLCLK, LVN_ITEMACTIVATE from a list
// view: iItem -1 when the point hits no item.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;  // client coordinates
  LPARAM lParam;
  UINT uKeyFlags;  // LVKF_
};
enum : UINT { LVKF_ALT = 0x0001, LVKF_CONTROL = 0x0002, LVKF_SHIFT = 0x0004 };
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
using LV_KEYDOWN = NMLVKEYDOWN;

// Convenience wrappers over the list view messages.
inline DWORD ListView_SetExtendedListViewStyle(HWND lv, DWORD style) {
  return static_cast<DWORD>(SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}
inline DWORD ListView_GetExtendedListViewStyle(HWND lv) {
  return static_cast<DWORD>(SendMessageA(lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}
inline int ListView_InsertColumn(HWND lv, int col, const LVCOLUMNA* c) {
  return static_cast<int>(SendMessageA(lv, LVM_INSERTCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(c)));
}
inline BOOL ListView_SetColumnWidth(HWND lv, int col, int cx) {
  return static_cast<BOOL>(SendMessageA(lv, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), static_cast<LPARAM>(cx)));
}
inline int ListView_GetColumnWidth(HWND lv, int col) {
  return static_cast<int>(SendMessageA(lv, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col), 0));
}
inline int ListView_InsertItem(HWND lv, const LVITEMA* item) {
  return static_cast<int>(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND lv, const LVITEMA* item) {
  return static_cast<BOOL>(SendMessageA(lv, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_GetItem(HWND lv, LVITEMA* item) {
  return static_cast<BOOL>(SendMessageA(lv, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline void ListView_SetItemText(HWND lv, int item, int sub, LPSTR text) {
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = text;
  SendMessageA(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}
inline void ListView_GetItemText(HWND lv, int item, int sub, LPSTR out, int size) {
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = out;
  it.cchTextMax = size;
  SendMessageA(lv, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}
inline BOOL ListView_DeleteItem(HWND lv, int item) {
  return static_cast<BOOL>(SendMessageA(lv, LVM_DELETEITEM, static_cast<WPARAM>(item), 0));
}
inline BOOL ListView_DeleteAllItems(HWND lv) {
  return static_cast<BOOL>(SendMessageA(lv, LVM_DELETEALLITEMS, 0, 0));
}
inline int ListView_GetItemCount(HWND lv) {
  return static_cast<int>(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0));
}
inline int ListView_GetNextItem(HWND lv, int start, UINT flags) {
  return static_cast<int>(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}
inline UINT ListView_GetSelectedCount(HWND lv) {
  return static_cast<UINT>(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0));
}
inline void ListView_SetItemState(HWND lv, int item, UINT state, UINT mask) {
  LVITEMA it{};
  it.state = state;
  it.stateMask = mask;
  SendMessageA(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}
inline UINT ListView_GetItemState(HWND lv, int item, UINT mask) {
  return static_cast<UINT>(SendMessageA(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
}
inline int ListView_FindItem(HWND lv, int start, const LVFINDINFOA* find) {
  return static_cast<int>(SendMessageA(lv, LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
}
inline BOOL ListView_EnsureVisible(HWND lv, int item, BOOL partialOk) {
  return static_cast<BOOL>(SendMessageA(lv, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk));
}
inline HIMAGELIST ListView_SetImageList(HWND lv, HIMAGELIST list, int which) {
  return static_cast<HIMAGELIST>(SendMessageA(lv, LVM_SETIMAGELIST, static_cast<WPARAM>(which), static_cast<LPARAM>(list)));
}
inline BOOL ListView_GetItemRect(HWND lv, int item, RECT* rc, int code) {
  if (rc) rc->left = code;
  return static_cast<BOOL>(SendMessageA(lv, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rc)));
}
inline int ListView_HitTest(HWND lv, LVHITTESTINFO* info) {
  return static_cast<int>(SendMessageA(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
