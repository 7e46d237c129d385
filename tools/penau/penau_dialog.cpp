/*
 * Runs the pen dialog for one sheet's work copy at a time. A radio pair sets the print style (by
 * colour number or by layer), the list shows each entry, and the colour button, width box and
 * defaults button change the selected one. Every change rewrites the list line, stores it in the
 * work copy through penau_job's recording setters and, for colours, recolours the affected monitor
 * elements. The colours ColourMonitor uses are read back from the file, so a store has to come
 * before any recolouring. All state is the single file-scope State g: a sheet switch replaces its
 * edit and work path and rebuilds the list, and WM_DESTROY resets it.
 */
#include "tools/penau/penau_dialog.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "drawlib/prog_dlg.h"
#include "drawlib/render/renderer.h"
#include "maker/pshpen/q2aprnsh.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/choose_color.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/str_split_comma.h"
#include "tools/machines/pen_tables.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_edit.h"
#include "tools/pen/pen_element_pen.h"
#include "tools/pen/pen_job.h"
#include "tools/penau/penau_colour.h"
#include "tools/penau/penau_job.h"
#include "tools/penau/str_keep_digits_dot.h"

namespace {

// One entry as read from the work copy; set is false when the file holds none for that pen or
// layer.
struct Entry {
  bool set = false;
  uint8_t r = 0, g = 0, b = 0;
  double width = 0;
};

// The dialog's whole state; swatch is a brush owned here, deleted before each replacement and on
// WM_DESTROY.
struct State {
  std::unique_ptr<VekPenEdit> edit;
  std::string work;  // the work copy the current entry edits
  int mode = 0;      // shown: 1 by colour, 2 by layer, else none
  HBRUSH swatch = 0;
  COLORREF swatch_colour = RGB(255, 255, 255);
};
// Shared by every function here and reset to defaults on WM_DESTROY.
State g;

// Any mode but 2, including none, gets the colour-number title.
const char* Title() { return g.mode == 2 ? "画層一覧" : "色従属一覧"; }

void Box(HWND dialog, const std::string& text) {
  MessageBoxA(dialog, text.c_str(), "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONEXCLAMATION);
}

// The name and colour number of a layer of the drawing ("name,number").
void LayerName(int layer, std::string* name, int* number) {
  // Stays empty, with number 0, when there is no edit or the layer is out of range.
  char text[32] = "";
  *number = 0;
  if (g.edit && layer >= 1 && layer <= kVekPenMaxLayer)
    Str_SplitCommaNo(g.edit->scan->layer_name[layer].data(), text, sizeof text, number);
  *name = text;
}

// data is the colour number in mode 1 and the layer index in mode 2, where the layer's name is the
// file's key; with no mode the entry is unset and all zero.
Entry EntryOf(int data) {
  Entry e;
  if (g.mode == 1) {
    e.set = Q2PrnSht_GetPshDWGPen_pen(g.work.c_str(), static_cast<int16_t>(data), &e.r, &e.g, &e.b, &e.width) != 0;
  } else if (g.mode == 2) {
    std::string name;
    int number = 0;
    LayerName(data, &name, &number);
    e.set = Q2PrnSht_GetPshDWGPen_layer(g.work.c_str(), name.c_str(), &e.r, &e.g, &e.b, &e.width) != 0;
  }
  return e;
}

// Mode 1 gives e.g. "  5 255   0   0   0.250" for pen 5, pure red, width 0.25; a layer line shows
// only the name padded to 16 and the width.
std::string LineOf(int data, const Entry& e) {
  char text[96];
  if (g.mode == 1) {
    std::snprintf(text, sizeof text, "%3d %3d %3d %3d  %6.3lf", data, e.r, e.g, e.b, e.width);
  } else {
    std::string name;
    int number = 0;
    LayerName(data, &name, &number);
    std::snprintf(text, sizeof text, "%-16s %6.3lf", name.c_str(), e.width);
  }
  return text;
}

// -1 when nothing is selected; otherwise the line's item data, i.e. the colour number or layer.
int SelectedData(HWND dialog) {
  const LRESULT at = SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_GETCURSEL, 0, 0);
  return at < 0 ? -1 : static_cast<int>(SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_GETITEMDATA,
                                                              static_cast<WPARAM>(at), 0));
}

// Every monitor element of the number or layer `only` (-1: all) in its
// entry's colour; a pen or layer without an entry keeps its own colour.
void ColourMonitor(HWND dialog, int only, const char* progress) {
  // Does nothing without an open monitor or a supported mode.
  if (!g.edit || !g.edit->monitor_open || (g.mode != 1 && g.mode != 2)) return;
  ProgDlg_Open(dialog, 0, progress);
  VekPenAuColours colours;
  // -1 everywhere first, so pens or layers left out keep their elements' colours untouched.
  colours.fill(-1);
  const int last = g.mode == 1 ? 256 : kVekPenMaxLayer;
  for (int n = 1; n <= last; ++n) {
    // With only set, the walk still covers every element but recolours just that key's.
    if (only >= 0 && n != only) continue;
    // Layers the drawing does not use are left out.
    if (g.mode == 2 && g.edit->scan->layer_state[n] != kVekPenStateUsed) continue;
    const Entry e = EntryOf(n);
    if (!e.set) continue;
    colours[n] = VekPenAu_MonitorColour(e.r, e.g, e.b);
  }
  // ColourElements opens its own session on the edit's database connection.
  VekPenAu_ColourElements(&g.edit->dbcb, g.mode, colours);
  ProgDlg_Close();
  WndMon_Redraw();
}

void PaintSwatch(HWND dialog, const Entry& e) {
  // Swatch colour comes from the print colour itself, not the swapped monitor colour.
  g.swatch_colour = RGB(e.r, e.g, e.b);
  if (g.swatch) DeleteObject(g.swatch);
  g.swatch = CreateSolidBrush(g.swatch_colour);
  // The repaint comes back through WM_CTLCOLORSTATIC, which hands out g.swatch as the background.
  InvalidateRect(GetDlgItem(dialog, kPenAuIdSwatch), nullptr, TRUE);
}

// The width in the choices, added first when they lack it.
void SelectWidth(HWND dialog, double width) {
  char text[16];
  // Same "%6.3lf" format as FillWidths, so an exact match works: 0.25 becomes " 0.250".
  std::snprintf(text, sizeof text, "%6.3lf", width);
  LRESULT at = SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(text));
  // CB_ADDSTRING returns the new item's index, which is then selected.
  if (at < 0) at = SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Acts on the current selection only; data must be that line's key.
void RewriteLine(HWND dialog, int data, const Entry& e) {
  const LRESULT at = SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  const std::string line = LineOf(data, e);
  // A list box line cannot be changed in place: it is deleted and reinserted, then its item data
  // and the selection are set again because the deletion lost them.
  SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_INSERTSTRING, static_cast<WPARAM>(at),
                      reinterpret_cast<LPARAM>(line.c_str()));
  SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_SETITEMDATA, static_cast<WPARAM>(at), data);
  SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// The entry stored; a refused store says so (the line already shows it).
void Store(HWND dialog, int data, const Entry& e) {
  int ok = 0;
  if (g.mode == 1) {
    ok = VekPenAu_SetPen(g.work, static_cast<int16_t>(data), e.r, e.g, e.b, e.width);
  } else {
    std::string name;
    int number = 0;
    LayerName(data, &name, &number);
    ok = VekPenAu_SetLayer(g.work, name, e.r, e.g, e.b, e.width);
  }
  // The line already shows the new values even when the store is refused.
  if (!ok) Box(dialog, "情報保持ﾌｧｲﾙが壊れています");
}

// Label, swatch and width come from the work copy, not from the list line.
void ShowEntry(HWND dialog) {
  const int data = SelectedData(dialog);
  if (data < 0) return;
  char text[64];
  if (g.mode == 1) {
    std::snprintf(text, sizeof text, "色番号：%d", data);
  } else {
    std::string name;
    int number = 0;
    LayerName(data, &name, &number);
    std::snprintf(text, sizeof text, "画層番号：%s", name.c_str());
  }
  SetDlgItemTextA(dialog, kPenAuIdEntryText, text);
  const Entry e = EntryOf(data);
  PaintSwatch(dialog, e);
  SelectWidth(dialog, e.width);
}

void ShowMode(HWND dialog) {
  SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(dialog, kPenAuIdEntryText, "");
  // Cleared first, so a missing file or an unsupported style leaves no mode and the handlers that
  // check g.mode refuse.
  g.mode = 0;
  CheckDlgButton(dialog, kPenAuIdByColour, BST_UNCHECKED);
  CheckDlgButton(dialog, kPenAuIdByLayer, BST_UNCHECKED);
  if (g.work.empty() || !Q2PrnSht_QueryPshFormat(g.work.c_str())) {
    Box(dialog, "印刷条件ﾌｧｲﾙがありません。\n変更内容は保持されません");
    return;
  }
  // The style shown is the one the work copy holds, also after a radio click wrote it.
  const int mode = Q2PrnSht_GetPshPenMode(g.work.c_str());
  if (mode != 1 && mode != 2) {
    Box(dialog, "対応していないﾍﾟﾝ設定情報です");
    return;
  }
  g.mode = mode;
  SetDlgItemTextA(dialog, kPenAuIdGroup, Title());
  CheckDlgButton(dialog, mode == 1 ? kPenAuIdByColour : kPenAuIdByLayer, BST_CHECKED);
  auto add = [&](int data, const Entry& e) {
    const std::string line = LineOf(data, e);
    const LRESULT at =
        SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_SETITEMDATA, static_cast<WPARAM>(at), data);
  };
  // By colour, only the numbers 1..256 the file has entries for are listed; by layer, every used
  // layer of the drawing is.
  if (mode == 1) {
    for (int n = 1; n <= 256; ++n) {
      const Entry e = EntryOf(n);
      if (e.set) add(n, e);
    }
  } else if (g.edit && g.edit->scan->has_drawing) {
    for (int layer = 1; layer <= kVekPenMaxLayer; ++layer) {
      if (g.edit->scan->layer_state[layer] != kVekPenStateUsed) continue;
      Entry e = EntryOf(layer);
      if (!e.set) {
        // A layer without an entry gets its colour number's defaults, stored at once.
        std::string name;
        int number = 0;
        LayerName(layer, &name, &number);
        Q2PrnSht_GetDefoult_ColorThick(static_cast<int16_t>(number), &e.r, &e.g, &e.b, &e.width);
        // Stored through the recording setter, so on the combined copy this default is also
        // replayed at OK.
        VekPenAu_SetLayer(g.work, name, e.r, e.g, e.b, e.width);
      }
      add(layer, e);
    }
  }
  // Every listed pen or layer is recoloured at once.
  ColourMonitor(dialog, -1, "モニタ表示色の指定中");
}

void FillWidths(HWND dialog) {
  SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_RESETCONTENT, 0, 0);
  // Six characters fit the " 0.250" form of the choices.
  SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_LIMITTEXT, 6, 0);
  // Eighteen choices, from codes 1..18 of VekPen_WidthMm with first argument 20; any width
  // SelectWidth added is dropped here.
  for (int code = 1; code <= 18; ++code) {
    double width = 0;
    VekPen_WidthMm(20, code, &width);
    char text[16];
    std::snprintf(text, sizeof text, "%6.3lf", width);
    SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// Needs a selected line and a supported mode; the message is the list title followed by what.
bool NeedsLine(HWND dialog, const char* what) {
  if (SelectedData(dialog) >= 0 && (g.mode == 1 || g.mode == 2)) return true;
  Box(dialog, std::string(Title()) + what);
  return false;
}

void SetWidth(HWND dialog, double width) {
  if (!NeedsLine(dialog, "より変更項目を選択してください")) return;
  const int data = SelectedData(dialog);
  // Read back from the file so the colour stays and only the width changes; the monitor is not
  // recoloured for a width.
  Entry e = EntryOf(data);
  e.width = width;
  RewriteLine(dialog, data, e);
  Store(dialog, data, e);
}

void ChangeColour(HWND dialog) {
  if (!NeedsLine(dialog, "より変更項目を選択してください")) return;
  const int data = SelectedData(dialog);
  Entry e = EntryOf(data);
  COLORREF custom[16];
  // Custom colours start white, with the entry's colour first; CC_RGBINIT opens the chooser on it.
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  custom[0] = RGB(e.r, e.g, e.b);
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = dialog;
  cc.rgbResult = custom[0];
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Cancel leaves the entry, the file and the monitor unchanged.
  if (!ChooseColor(&cc)) return;
  e.r = GetRValue(cc.rgbResult), e.g = GetGValue(cc.rgbResult), e.b = GetBValue(cc.rgbResult);
  PaintSwatch(dialog, e);
  RewriteLine(dialog, data, e);
  Store(dialog, data, e);
  // After Store, since ColourMonitor reads the colour from the work copy.
  ColourMonitor(dialog, data, "設定した色で表示中");
}

void Defaults(HWND dialog) {
  if (!NeedsLine(dialog, "より初期値に戻す項目を選択してください")) return;
  const int data = SelectedData(dialog);
  // Defaults are by colour number: the number itself in mode 1, the layer's colour number in mode
  // 2.
  int number = data;
  if (g.mode == 2) {
    std::string name;
    LayerName(data, &name, &number);
  }
  Entry e;
  Q2PrnSht_GetDefoult_ColorThick(static_cast<int16_t>(number), &e.r, &e.g, &e.b, &e.width);
  SelectWidth(dialog, e.width);
  PaintSwatch(dialog, e);
  RewriteLine(dialog, data, e);
  Store(dialog, data, e);
  ColourMonitor(dialog, data, "設定した色で表示中");
}

// Typing keeps digits and the point; anything else goes with a beep.
void CleanWidthText(HWND dialog) {
  char text[32] = "", cleaned[32] = "";
  GetDlgItemTextA(dialog, kPenAuIdWidth, text, sizeof text);
  // A false return puts the cleaned text back with a beep.
  if (Str_KeepDigitsDot(text, cleaned, sizeof cleaned)) return;
  MessageBeep(MB_ICONQUESTION);
  SetDlgItemTextA(dialog, kPenAuIdWidth, cleaned);
}

void EnterWidth(HWND dialog) {
  char text[32] = "";
  GetDlgItemTextA(dialog, kPenAuIdWidth, text, sizeof text);
  double width = 0;
  // Empty, unreadable or zero text is ignored; "0.35" stores 0.35 and adds " 0.350" to the choices
  // when missing.
  if (!text[0] || std::sscanf(text, "%lf", &width) != 1 || width == 0) return;
  SetWidth(dialog, width);
  SelectWidth(dialog, width);
}

void SwitchTo(HWND dialog, VekSheetRecord* record) {
  // The old edit is closed before it is dropped and the new sheet's edit opened.
  if (g.edit) VekPen_CloseEdit(g.edit.get());
  g.edit.reset();
  g.edit = VekPen_SwitchSheet(dialog, record, VekPen_Job().mode);
  // "" when the sheet has no work copy; ShowMode then reports the missing file and leaves no mode.
  g.work = VekPenAu_WorkPathOf(record);
  ShowMode(dialog);
  FillWidths(dialog);
}

void Pick(HWND dialog, LPARAM point) {
  if (!g.edit || !g.edit->monitor_open) return;
  double x = 0, y = 0, aperture = 0;
  // A failed pick ends quietly, without the beep.
  if (WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  DBCB* dbcb = &g.edit->dbcb;
  // The elements within aperture of the point; the first whose layer and pen can be read decides.
  for (int32_t element = DB_SEARCH_AREA(dbcb, x, y, aperture); element > 0; element = DB_SEARCH_NEXT(dbcb)) {
    int16_t layer = 0, pen = 0;
    int kind = 0;
    if (!VekPen_ElementLayerPen(dbcb, element, &layer, &pen, &kind)) continue;
    // The mode is checked only once an element was found.
    if (g.mode != 1 && g.mode != 2) {
      Box(dialog, "印刷ｽﾀｲﾙ ﾓｰﾄﾞを選択してください");
      return;
    }
    // The matching list line, when there is one, is selected and shown.
    const int key = g.mode == 1 ? pen : layer;
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == key) {
        SendDlgItemMessageA(dialog, kPenAuIdEntries, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ShowEntry(dialog);
      }
    g.edit->picked = element;
    return;
  }
  // Beeps when no element under the point had a readable layer and pen.
  MessageBeep(MB_ICONQUESTION);
}

void Command(HWND dialog, int id, int code) {
  switch (id) {
    case kPenAuIdByColour:
    case kPenAuIdByLayer:
      // The style is written to the work copy first, and ShowMode then rebuilds the list from it.
      if (code == BN_CLICKED && !g.work.empty()) {
        VekPenAu_SetMode(g.work, id == kPenAuIdByColour ? 1 : 2);
        ShowMode(dialog);
      }
      return;
    case kPenAuIdEntries:
      if (code == LBN_SELCHANGE) {
        if (g.mode != 1 && g.mode != 2) Box(dialog, "印刷ｽﾀｲﾙ ﾓｰﾄﾞを選択してください");
        else ShowEntry(dialog);
      }
      return;
    case kPenAuIdColour:
      ChangeColour(dialog);
      return;
    case kPenAuIdDefault:
      Defaults(dialog);
      return;
    case kPenAuIdWidth:
      // A chosen width is read back from the item text, the "%6.3lf" form.
      if (code == CBN_SELCHANGE) {
        char text[32] = "";
        const LRESULT at = SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_GETCURSEL, 0, 0);
        SendDlgItemMessageA(dialog, kPenAuIdWidth, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        double width = 0;
        if (std::sscanf(text, "%lf", &width) == 1) SetWidth(dialog, width);
      }
      // Typing is only cleaned here; Enter (WM_CHAR) takes the typed width.
      if (code == CBN_EDITCHANGE) CleanWidthText(dialog);
      return;
  }
}

// Style of the dialog's push buttons.
constexpr DWORD kButton = static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP;

// Low and narrow: it stands above the monitor, at the window's right edge.
std::vector<BYTE> MainTemplate() {
  // Sizes are dialog units; the unnumbered static is the swatch's frame.
  return user::DialogTemplateBuilder()
      .Style(WS_CHILD | WS_VISIBLE)
      .Rect(0, 0, 232, 84)
      .Font(9, "ＭＳ ゴシック")
      .Title("ﾍﾟﾝ設定")
      .AddItem(kDlgAtomButton, "色従属", kPenAuIdByColour, BS_RADIOBUTTON | WS_TABSTOP, 4, 1, 44, 10)
      .AddItem(kDlgAtomButton, "画層", kPenAuIdByLayer, BS_RADIOBUTTON | WS_TABSTOP, 50, 1, 40, 10)
      .AddItem(kDlgAtomStatic, "", kPenAuIdGroup, SS_LEFT, 96, 2, 56, 9)
      .AddItem(kDlgAtomListBox, "", kPenAuIdEntries,
               LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, 4, 12, 148, 60)
      .AddItem(kDlgAtomStatic, "", kPenAuIdEntryText, SS_LEFT | SS_NOPREFIX, 156, 12, 74, 9)
      .AddItem(kDlgAtomStatic, "", -1, SS_WHITEFRAME, 155, 22, 38, 18)  // the swatch's white outline
      .AddItem(kDlgAtomStatic, "", kPenAuIdSwatch, SS_LEFT, 156, 23, 36, 16)
      .AddItem(kDlgAtomButton, "変更", kPenAuIdColour, kButton, 196, 24, 34, 14)
      .AddItem(kDlgAtomStatic, "線幅", -1, SS_LEFT, 156, 44, 22, 9)
      .AddItem(kDlgAtomComboBox, "", kPenAuIdWidth, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 180, 42, 50, 120)
      .AddItem(kDlgAtomButton, "省略値", kPenAuIdDefault, kButton, 196, 58, 34, 14)
      .AddItem(kDlgAtomStatic, "印字色の黒は「白」、白は「黒」でﾓﾆﾀ表示しています", -1, SS_LEFT, 4, 74, 226, 9)
      .Build();
}

// vekpenau's sheet dialog has no buttons.
std::vector<BYTE> SheetTemplate() {
  // White boxes: bordered, left-aligned text with no & prefix.
  constexpr DWORD kWhite = SS_LEFT | WS_BORDER | SS_NOPREFIX;
  return user::DialogTemplateBuilder()
      .Style(WS_CHILD | WS_VISIBLE)
      .Rect(0, 0, 150, 72)
      .Font(9, "ＭＳ ゴシック")
      .Title("ｼｰﾄ")
      .AddItem(kDlgAtomComboBox, "", kPenIdSheets, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 4, 3, 142, 120)
      .AddItem(kDlgAtomStatic, "ﾍﾟﾝ設定", -1, SS_LEFT, 4, 19, 40, 9)
      .AddItem(kDlgAtomStatic, "", kPenIdGroupText, kWhite, 46, 18, 100, 11)
      .AddItem(kDlgAtomStatic, "装置名", -1, SS_LEFT, 4, 32, 40, 9)
      .AddItem(kDlgAtomStatic, "", kPenIdDevice, kWhite, 46, 31, 100, 11)
      .AddItem(kDlgAtomStatic, "ﾊｰﾄﾞ設定", -1, SS_LEFT, 4, 45, 40, 9)
      .AddItem(kDlgAtomStatic, "", kPenIdHardware, kWhite, 46, 44, 100, 11)
      .Build();
}

}  // namespace

void VekPenAu_RegisterTemplates() {
  // vekpenau's own builders for the main and sheet template ids, then the shared pen templates.
  VekPen_RegisterLayouts({{kVekPenMainTemplate, MainTemplate}, {kVekPenSheetTemplate, SheetTemplate}});
  VekPen_RegisterTemplates();
}

INT_PTR VekPenAuMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // TRUE lets the dialog set the default focus.
      return TRUE;
    case WM_COMMAND:
      Command(dialog, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CHAR:
      // Enter while the width box has the focus takes the typed width.
      if (wp == 13 && IsChild(GetDlgItem(dialog, kPenAuIdWidth), GetFocus())) EnterWidth(dialog);
      // This check covers the focus on the combo itself; the one above covers its edit field.
      if (wp == 13 && GetFocus() == GetDlgItem(dialog, kPenAuIdWidth)) EnterWidth(dialog);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // The brush paints the swatch; every other static keeps the default.
      if (GetDlgCtrlID(static_cast<HWND>(lp)) == kPenAuIdSwatch && g.swatch) return static_cast<INT_PTR>(g.swatch);
      return FALSE;
    case WM_PAINT:
      return FALSE;
    case WM_USER_PENCMD:
      if (wp == kVekPenCmdSwitch) SwitchTo(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      // Copies kVekPenConditionSize bytes of the current record's print condition into the
      // caller's buffer.
      if (wp == kVekPenCmdCondition && g.edit && lp)
        std::memcpy(reinterpret_cast<void*>(lp), &g.edit->record->print, kVekPenConditionSize);
      if (wp == kVekPenAuCmdWorkPath && lp) {
        char* out = reinterpret_cast<char*>(lp);
        // Bounded to 260 bytes; a longer path is cut.
        std::snprintf(out, 260, "%s", g.work.c_str());
      }
      return TRUE;
    case WM_MON_CLICK:
      Pick(dialog, lp);
      return TRUE;
    case WM_DESTROY:
      if (g.edit) VekPen_CloseEdit(g.edit.get());
      if (g.swatch) DeleteObject(g.swatch);
      // Resets everything, so the next dialog starts with no edit, no mode and no brush.
      g = State{};
      return FALSE;
  }
  // Anything not handled here goes to the shared monitor handler.
  return VekPen_MonitorMessage(dialog, msg, wp, lp) ? TRUE : FALSE;
}
