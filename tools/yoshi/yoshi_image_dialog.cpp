// Dialog 2000: the print settings of the current sheet's images, one image
// at a time, kept in its pasted-image list entry (brightness, saturation,
// channels, binarisation), its image record (the two-level colour) and the
// work record (white-out width); the preview shows the result.
#include "tools/yoshi/yoshi_image_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "drawlib/images/image_type.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "toolframe/msg_box.h"
#include "tools/controls/spin.h"
#include "tools/controls/trackbar.h"
#include "tools/frame/frame_host.h"
#include "tools/images/dib_image.h"
#include "tools/machines/machine_ids.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_dialogs.h"
#include "tools/yoshi/yoshi_host.h"
#include "tools/yoshi/yoshi_image_ids.h"
#include "tools/yoshi/yoshi_preview.h"
#include "tools/yoshi/yoshi_records.h"

namespace {

// Shown in all five information lines when the image header cannot be read.
constexpr const char* kNoData = "No Data";
constexpr const char* kUnreadable = "イメージデータを解析できません。\nファイルが無い、或は未対応の形式です";
// Choosing an image whose choice data is this value or higher shows notice 11, once per dialog.
constexpr int kFirstNoticeIndex = 11;

// A single instance, g. The dialog is modeless, and VekYoshiImage_OpenDialog refuses to open a
// second one while g.dialog is set.
struct ImageState {
  HWND dialog = 0, opener = 0;
  VekSheetRecord* record = nullptr;
  VekYoshiImgInfo* images = nullptr;
  VekExiList* list = nullptr;
  int index = -1;              // the image shown: 0 background, 1..N pasted, -1 none
  VekExiEntry entry{};         // its working entry
  // The machine's gamma. Brightness 50 corresponds to it.
  double default_gamma = 1.0;
  // Used when the work record's white-out byte is 0.
  int white_out = 4;
  bool two_level = false;
  bool notice11_shown = false, notice_rip_shown = false;
  HWND notice11 = 0, notice_rip = 0;
  HBITMAP scales[2] = {0, 0};
  std::unique_ptr<VekYoshiPreview> preview;
};
ImageState g;

int modelCode() { return VekDev_ModelCode(g.record->print.machine_id); }

// Whether this machine lets the operator change brightness, saturation,
// channels and the white-out width.
bool adjustable() {
  const int model = modelCode();
  // Only these model codes allow adjustments; the third also needs VekYoshi_StartNumber to return
  // 1.
  return model == 8501 || model == 8552 || (model == 8551 && VekYoshi_StartNumber() == 1);
}

void setText(int id, const char* text) { SetDlgItemTextA(g.dialog, id, text); }
void setNumber(int id, long value) { setText(id, std::to_string(value).c_str()); }
void enable(int id, bool on) { EnableWindow(GetDlgItem(g.dialog, id), on); }
HWND item(int id) { return GetDlgItem(g.dialog, id); }

PasteRecord* shownRecord() { return VekYoshiImg_Record(g.images, g.index); }

// Gamma below 0.01 is the machine's own.
double entryGamma() { return g.entry.gamma < 0.01f ? g.default_gamma : double(g.entry.gamma); }

void storeEntry() {
  // List entries are 1-based: the background (index 0) is entry 1, and pasted image n is entry n +
  // 1.
  if (g.list && g.index >= 0) VekExi_SetEntry(g.list, &g.entry, g.index + 1);
}

long fileKiloBytes(const char* path) {
  HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (f == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  GetFileSizeEx(f, &size);
  CloseHandle(f);
  // Rounded to whole kilobytes (1536 bytes gives 2). A file that cannot be opened gives 0.
  return std::lround(double(size.QuadPart) / 1024.0);
}

// The five information lines; false when the image cannot be analysed.
bool showInfo() {
  const PasteRecord* r = shownRecord();
  char text[96];
  g.two_level = false;
  // A metafile has no pixel size or resolution; its millimetre size comes from the record's
  // factors.
  if (r && VekYoshiImg_IsMetafile(g.images, g.index)) {
    setText(kImgSize, "---------------");
    setText(kImgDpi, "---------------");
    const double width = r->x_factor, height = r->y_factor;
    std::snprintf(text, sizeof text, "%.1lf x %.1lf mm", width, height);
    setText(kImgSizeMm, text);
    setText(kImgColours, "ﾌﾙｶﾗｰ");
    std::snprintf(text, sizeof text, "%ld ｷﾛﾊﾞｲﾄ", fileKiloBytes(r->path));
    setText(kImgBytes, text);
    return true;
  }
  BITMAPINFOHEADER h{};
  if (!r || Img_GetInfoHeader(r->path, &h) != 1) {
    for (int id = kImgSize; id <= kImgBytes; ++id) setText(id, kNoData);
    return false;
  }
  // A negative biHeight marks a top-down bitmap; the height is shown as positive.
  std::snprintf(text, sizeof text, "%ld x %ld ﾄﾞｯﾄ", long(h.biWidth), long(h.biHeight < 0 ? -h.biHeight : h.biHeight));
  setText(kImgSize, text);
  const double xppm = h.biXPelsPerMeter, yppm = h.biYPelsPerMeter;
  // mm = pixels × 1000 / pixels per metre. For example, 2480 pixels at 11811 per metre gives 210.0
  // mm, and 11811 × 0.0254 gives 300 DPI.
  std::snprintf(text, sizeof text, "%.1lf x %.1lf mm", xppm > 0 ? h.biWidth * 1000.0 / xppm : 0.0,
                yppm > 0 ? std::fabs(double(h.biHeight)) * 1000.0 / yppm : 0.0);
  setText(kImgSizeMm, text);
  std::snprintf(text, sizeof text, "%ld DPI", std::lround(xppm * 0.0254));
  setText(kImgDpi, text);
  setText(kImgColours, VekYoshiImage_ColourText(h.biBitCount).c_str());
  std::snprintf(text, sizeof text, "%ld ｷﾛﾊﾞｲﾄ", std::lround(Dib_FileSize(&h) / 1024.0));
  setText(kImgBytes, text);
  // Only 1-bit images are two-level. This decides whether fillControls enables the adjustments or
  // the colour edits.
  g.two_level = h.biBitCount == 1;
  return true;
}

void fillControls() {
  HWND spin = item(kImgWhiteOutSpin);
  g.white_out = YoshiRec_Byte(g.record, kYoshiWhiteOutWidth);
  if (g.white_out == 0) g.white_out = 4;
  Ctl_SpinSetPos(spin, g.white_out);
  if (g.index < 0) {
    // No image at all.
    Ctl_TrackbarSetPos(item(kImgBrightnessSlider), 50);
    Ctl_TrackbarSetPos(item(kImgSaturationSlider), 50);
    for (int id : {kImgBinarise, kImgBrightnessSlider, kImgSaturationSlider, kImgRed, kImgGreen, kImgBlue, kImgColourR,
                   kImgColourG, kImgColourB, kImgWhiteOut, kImgWhiteOutSpin, kImgBrightness, kImgSaturation})
      enable(id, false);
    return;
  }
  if (!showInfo()) {
    Msg_PrintError(g.dialog, kUnreadable);
    enable(kImgPreview, false);
  } else {
    enable(kImgPreview, true);
  }
  const PasteRecord* r = shownRecord();
  setNumber(kImgColourR, r ? r->red : 0);
  setNumber(kImgColourG, r ? r->green : 0);
  setNumber(kImgColourB, r ? r->blue : 0);
  const double gamma = entryGamma();
  g.entry.gamma = float(gamma);
  // The inverse of takeBrightness: the default gamma gives 50, and twice the default gives 100.
  const long brightness = std::lround(gamma / g.default_gamma * 50);
  setNumber(kImgBrightness, brightness);
  Ctl_TrackbarSetPos(item(kImgBrightnessSlider), int(brightness));
  setNumber(kImgSaturation, g.entry.saturation);
  // Saturation -100..100 maps to slider 0..100; for example, -40 gives (60)/2 = 30.
  const int saturation = std::clamp(g.entry.saturation + 100, 0, 200);
  Ctl_TrackbarSetPos(item(kImgSaturationSlider), saturation / 2);
  // A mask of 0 is shown and stored as all three channels.
  if (g.entry.channel_mask == 0) g.entry.channel_mask = 7;
  CheckDlgButton(g.dialog, kImgRed, (g.entry.channel_mask & 1) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(g.dialog, kImgGreen, (g.entry.channel_mask & 2) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(g.dialog, kImgBlue, (g.entry.channel_mask & 4) ? BST_CHECKED : BST_UNCHECKED);
  // A binarisation of 0 becomes 1. The combo selects only an item whose data equals it.
  if (g.entry.binarisation == 0) g.entry.binarisation = 1;
  HWND combo = item(kImgBinarise);
  for (LRESULT i = 0, n = SendMessageA(combo, CB_GETCOUNT, 0, 0); i < n; ++i)
    if (int(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0)) == g.entry.binarisation)
      SendMessageA(combo, CB_SETCURSEL, WPARAM(i), 0);
  const bool adjust = adjustable();
  for (int id : {kImgBinarise, kImgBrightnessSlider, kImgSaturationSlider, kImgRed, kImgGreen, kImgBlue,
                 kImgBrightness, kImgSaturation})
    enable(id, !g.two_level && (adjust || id == kImgBinarise));
  for (int id : {kImgColourR, kImgColourG, kImgColourB}) enable(id, g.two_level);
  // The white-out controls are hidden, not greyed, on machines that are not adjustable.
  for (int id : {kImgWhiteOut, kImgWhiteOutLabel, kImgWhiteOutSpin}) ShowWindow(item(id), adjust ? SW_SHOW : SW_HIDE);
}

void loadEntry(int index) {
  g.index = index;
  // The entry starts cleared with all channels on; without a list, or with index -1, these
  // defaults stay.
  g.entry = VekExiEntry{};
  g.entry.channel_mask = 7;
  if (g.list && index >= 0) VekExi_GetEntry(g.list, &g.entry, index + 1);
}

YoshiPreviewSettings settings() {
  YoshiPreviewSettings s;
  s.index = g.index;
  s.mask = g.entry.channel_mask;
  // Without a record, the colour is left as YoshiPreviewSettings sets it.
  if (const PasteRecord* r = shownRecord()) {
    s.colour[0] = r->red;
    s.colour[1] = r->green;
    s.colour[2] = r->blue;
  }
  s.hue = g.entry.hue_shift;
  s.saturation = g.entry.saturation;
  s.brightness = g.entry.brightness;
  s.gamma = g.entry.gamma;
  return s;
}

void updatePreview() {
  if (!g.preview) return;
  const PasteRecord* r = shownRecord();
  // The preview is hidden when its box is unchecked or no image is shown.
  if (IsDlgButtonChecked(g.dialog, kImgPreview) != BST_CHECKED || !r) {
    g.preview->Hide();
    return;
  }
  g.preview->Update(r->path, settings());
}

void changed() {
  // Every change is written to the list at once, then the preview is refreshed.
  storeEntry();
  updatePreview();
}

void showNotice(HWND notice) {
  if (!notice) return;
  RECT box{}, own{};
  GetWindowRect(notice, &box);
  GetWindowRect(g.dialog, &own);
  const int w = box.right - box.left, h = box.bottom - box.top;
  // Centres the notice over the dialog without resizing it or changing its z-order.
  SetWindowPos(notice, 0, (own.left + own.right - w) / 2, (own.top + own.bottom - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(notice, SW_SHOW);
}

INT_PTR noticeProc(HWND notice, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
      SetTextColor(HDC(wp), RGB(255, 0, 0));
      SetBkColor(HDC(wp), GetSysColor(COLOR_BTNFACE));
      return INT_PTR(GetSysColorBrush(COLOR_BTNFACE));
    case WM_ACTIVATE:
      // A notice hides as soon as it loses activation, or on a click, a command or close.
      if (LOWORD(wp) == WA_INACTIVE) ShowWindow(notice, SW_HIDE);
      return FALSE;
    case WM_LBUTTONDOWN:
    case WM_COMMAND:
    case WM_CLOSE:
      ShowWindow(notice, SW_HIDE);
      return TRUE;
    default: return FALSE;
  }
}

// The picture of a slider's scale: a tick every tenth.
HBITMAP scaleBitmap(int width, int height) {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  if (Dib_CreateMemDC(width, height, 0, &dc, &bitmap) != 0) return 0;
  RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH ink = CreateSolidBrush(RGB(0, 0, 0));
  for (int i = 0; i <= 10; ++i) {
    // Eleven ticks from x = 6 to width - 7. For width 159 the step is 14.6, giving 6, 20, 35, …,
    // 152. Ticks 0, 5 and 10 are full height; the others are half.
    const int x = 6 + (width - 13) * i / 10;
    RECT tick{x, 0, x + 1, i % 5 == 0 ? height : height / 2};
    FillRect(dc, &tick, ink);
  }
  DeleteObject(ink);
  // Only the memory DC is deleted; the bitmap is kept in g.scales and deleted in closeDialog.
  DeleteDC(dc);
  return bitmap;
}

void makeControls() {
  const bool high = Disp_IsHighRes() != 0;
  const int sx = high ? 65 : 48, sw = high ? 239 : 179, sh = high ? 30 : 20;
  const int y[2] = {high ? 190 : 144, high ? 248 : 187};
  const int scale_y[2] = {high ? 221 : 168, high ? 280 : 211};
  const int ids[2] = {kImgBrightnessSlider, kImgSaturationSlider};
  const int scale_ids[2] = {kImgBrightnessScale, kImgSaturationScale};
  for (int i = 0; i < 2; ++i) {
    HWND slider = Ctl_TrackbarCreate(0, g.dialog, ids[i]);
    MoveWindow(slider, sx, y[i], sw, sh, TRUE);
    // Range 0..100. onSlider reads brightness 0 as 1.
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    Ctl_TrackbarTicks(slider, 10);
    HWND picture = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, high ? 75 : 56, scale_y[i],
                                   sw - 20, 10, g.dialog, HMENU(intptr_t(scale_ids[i])), GetModuleHandleA(nullptr),
                                   nullptr);
    g.scales[i] = scaleBitmap(sw - 20, 8);
    if (picture && g.scales[i]) SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(g.scales[i]));
  }
  HWND spin = Ctl_SpinCreate(0, item(kImgWhiteOut), kImgWhiteOutSpin);
  // The white-out width spans 2..10; onWhiteOut keeps it even.
  Ctl_SpinSetRange(spin, 2, 10);
}

void fillChoices() {
  HWND combo = item(kImgChoice);
  auto add = [&](const char* text, long data) {
    SendMessageA(combo, CB_SETITEMDATA, WPARAM(SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text))), data);
  };
  const bool background = g.images && g.images->has_background;
  const int pasted = g.images ? int(g.images->pasted.size()) : 0;
  // Choice data: 0 for the background, n for pasted image n, and -1 when there is no image.
  if (background) add("背景イメージ", 0);
  for (int n = 1; n <= pasted; ++n) {
    char text[64];
    if (VekYoshiImg_IsMetafile(g.images, n)) std::snprintf(text, sizeof text, "クリップボードデータ");
    else std::snprintf(text, sizeof text, "貼込イメージ - %ld 枚目", long(n));
    add(text, n);
  }
  if (!background && pasted == 0) {
    add("イメージ無し", -1);
    enable(kImgPreview, false);
  }
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  // Loads the entry of the first item, the one just selected.
  loadEntry(background ? 0 : pasted > 0 ? 1 : -1);
}

void fillBinarisation() {
  HWND combo = item(kImgBinarise);
  int output_class = 0;
  VekDev_OutputClass(g.record->print.machine_id, &output_class);
  auto add = [&](const char* text, long data) {
    SendMessageA(combo, CB_SETITEMDATA, WPARAM(SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text))), data);
  };
  // Error diffusion and two-level apply only to output classes 1, 2 and 4; any other class offers
  // only "しない" (0).
  if (output_class == 1 || output_class == 2 || output_class == 4) {
    add("誤差拡散(ディザ)", 1);
    add("２階調", 2);
  } else {
    add("しない", 0);
  }
}

// Greys the opener, sheet list, host window and monitor while the dialog is open; closeDialog
// re-enables them.
void greyOthers(BOOL enable_them) {
  VekYousiSetteiWindow* host = VekYousiSetteiWindow::Open();
  if (g.opener) EnableWindow(g.opener, enable_them);
  if (host) {
    if (HWND list = host->GetChildDialog(2)) EnableWindow(list, enable_them);
    EnableWindow(host->GetHwnd(), enable_them);
  }
  if (HWND view = WndMon_GetHwnd()) EnableWindow(view, enable_them);
}

void init(HWND dialog, VekSheetRecord* record) {
  g.dialog = dialog;
  g.record = record;
  VekFrame_SetEnterTarget(dialog);
  greyOthers(FALSE);
  if (VekYousiSetteiWindow* host = VekYousiSetteiWindow::Open()) {
    g.images = host->CurrentImages();
    g.list = host->CurrentExi();
  }
  // The record is packed: its machine id is read by value.
  const int machine_id = record->print.machine_id;
  g.default_gamma = VekDev_DefaultGamma(machine_id);
  g.preview = std::make_unique<VekYoshiPreview>(dialog, machine_id, g.default_gamma);
  makeControls();
  fillBinarisation();
  fillChoices();
  // Runs last: it needs the sliders and spin from makeControls, the combo items from
  // fillBinarisation and the index from fillChoices.
  fillControls();
  HMODULE module = GetModuleHandleA(nullptr);
  g.notice11 = CreateDialogParamA(module, MAKEINTRESOURCEA(kYoshiNotice11Template), dialog, noticeProc, 0);
  g.notice_rip = CreateDialogParamA(module, MAKEINTRESOURCEA(kYoshiNoticeRipTemplate), dialog, noticeProc, 0);
  for (HWND notice : {g.notice11, g.notice_rip})
    if (notice) ShowWindow(notice, SW_HIDE);
}

void chooseImage() {
  HWND combo = item(kImgChoice);
  const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  const int index = at < 0 ? -1 : int(SendMessageA(combo, CB_GETITEMDATA, WPARAM(at), 0));
  // The previous image's entry is stored before the new one is loaded.
  storeEntry();
  loadEntry(index);
  fillControls();
  // Settings of the 11th pasted image on live only in the .EXI file.
  if (index >= kFirstNoticeIndex && !g.notice11_shown) {
    g.notice11_shown = true;
    showNotice(g.notice11);
  } else if (g.notice11) {
    // Otherwise, a visible notice 11 is hidden when another image is chosen.
    ShowWindow(g.notice11, SW_HIDE);
  }
  changed();
}

long editNumber(int id) {
  char text[32] = "";
  GetDlgItemTextA(g.dialog, id, text, sizeof text);
  return std::atol(text);
}

void takeColour(int id) {
  PasteRecord* r = shownRecord();
  if (!r) return;
  // Clamped to 0..255, so 300 becomes 255, and the edit shows the clamped value.
  const long value = std::clamp(editNumber(id), 0L, 255L);
  setNumber(id, value);
  uint8_t* target = id == kImgColourR ? &r->red : id == kImgColourG ? &r->green : &r->blue;
  *target = uint8_t(value);
  changed();
}

void takeBrightness() {
  // Clamped to 1..100. Gamma = default × value × 0.02; for example, default 1.8 at 75 gives 2.7.
  const long value = std::clamp(editNumber(kImgBrightness), 1L, 100L);
  setNumber(kImgBrightness, value);
  Ctl_TrackbarSetPos(item(kImgBrightnessSlider), int(value));
  g.entry.gamma = float(g.default_gamma * value * 0.02);
  changed();
}

void takeSaturation() {
  const long value = std::clamp(editNumber(kImgSaturation), -100L, 100L);
  setNumber(kImgSaturation, value);
  // The slider follows: -100 gives 0 and 100 gives 100.
  Ctl_TrackbarSetPos(item(kImgSaturationSlider), int((value + 100) / 2));
  g.entry.saturation = int8_t(value);
  changed();
}

void onSlider(HWND slider) {
  const int position = Ctl_TrackbarGetPos(slider);
  if (GetDlgCtrlID(slider) == kImgBrightnessSlider) {
    // Slider position 0 is taken as brightness 1, so gamma never becomes 0.
    const int value = position < 1 ? 1 : position;
    setNumber(kImgBrightness, value);
    g.entry.gamma = float(g.default_gamma * value * 0.02);
  } else {
    // Slider position p gives saturation 2p - 100; for example, 30 gives -40.
    const int value = position * 2 - 100;
    setNumber(kImgSaturation, value);
    g.entry.saturation = int8_t(value);
  }
  const int mid = g.record->print.machine_id;
  // The RIP notice appears once, on the first slider move on a RIP machine whose record has output
  // form 1.
  if (VekDev_IsRipMachine(mid) && YoshiRec_Byte(g.record, kYoshiRipOutputForm) == 1 && !g.notice_rip_shown) {
    g.notice_rip_shown = true;
    showNotice(g.notice_rip);
  }
  changed();
}

// Only even widths: an odd position is a step of 2 from the old width.
void onWhiteOut() {
  HWND spin = item(kImgWhiteOutSpin);
  int position = Ctl_SpinGetPos(spin);
  if (position % 2) {
    // An odd position is moved on by another step of 1. From 4, up to 5 becomes 2 × 5 - 4 = 6;
    // down to 3 becomes 2.
    position = 2 * position - g.white_out;
    Ctl_SpinSetPos(spin, position);
  }
  g.white_out = position;
  // The width is written straight into the work record.
  YoshiRec_SetByte(g.record, kYoshiWhiteOutWidth, uint8_t(position));
  changed();
}

// The colour, brightness or saturation edit that last got focus; onEnter moves from it.
int g_enter_from = 0;

void onEnter() {
  // Enter cycles R → G → B → R and brightness ↔ saturation. The move fires EN_KILLFOCUS, which
  // takes the value just typed.
  static const int ring[][2] = {{kImgColourR, kImgColourG}, {kImgColourG, kImgColourB}, {kImgColourB, kImgColourR},
                                {kImgBrightness, kImgSaturation}, {kImgSaturation, kImgBrightness}};
  for (const auto& step : ring)
    if (step[0] == g_enter_from) SetFocus(item(step[1]));
}

void closeDialog() {
  for (HWND* notice : {&g.notice11, &g.notice_rip}) {
    if (*notice) DestroyWindow(*notice);
    *notice = 0;
  }
  // The entry is stored before the preview goes.
  storeEntry();
  g.preview.reset();
  // The sliders, scale pictures and spin are destroyed before the scale bitmaps they show are
  // deleted.
  for (int id : {kImgBrightnessSlider, kImgSaturationSlider, kImgBrightnessScale, kImgSaturationScale,
                 kImgWhiteOutSpin})
    if (HWND w = item(id)) DestroyWindow(w);
  for (HBITMAP& b : g.scales) {
    if (b) DeleteObject(b);
    b = 0;
  }
  greyOthers(TRUE);
  // The dialog itself is not destroyed here; the opener is told through WM_USER_IMGDLGEND with the
  // dialog's window and the template id.
  if (g.opener) PostMessageA(g.opener, WM_USER_IMGDLGEND, WPARAM(g.dialog), kYoshiImageTemplate);
}

bool onCommand(int id, int code) {
  switch (id) {
    case kImgChoice:
      if (code == CBN_SELCHANGE) chooseImage();
      return true;
    case kImgColourR:
    case kImgColourG:
    case kImgColourB:
    case kImgBrightness:
    case kImgSaturation:
      if (code == EN_SETFOCUS) g_enter_from = id;
      // Values are taken only when the edit loses focus; other notifications are consumed.
      if (code != EN_KILLFOCUS) return true;
      if (id == kImgBrightness) takeBrightness();
      else if (id == kImgSaturation) takeSaturation();
      else takeColour(id);
      return true;
    case kImgRed:
    case kImgGreen:
    case kImgBlue: {
      if (code != BN_CLICKED) return false;
      // Channel bits: 1 red, 2 green, 4 blue.
      const uint8_t bit = id == kImgRed ? 1 : id == kImgGreen ? 2 : 4;
      const bool on = IsDlgButtonChecked(g.dialog, id) == BST_CHECKED;
      g.entry.channel_mask = on ? uint8_t(g.entry.channel_mask | bit) : uint8_t(g.entry.channel_mask & ~bit);
      changed();
      return true;
    }
    case kImgBinarise:
      if (code == CBN_SELCHANGE) {
        HWND combo = item(kImgBinarise);
        const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        g.entry.binarisation = uint8_t(at < 0 ? 0 : SendMessageA(combo, CB_GETITEMDATA, WPARAM(at), 0));
        changed();
      }
      return true;
    case kImgPreview:
      if (code == BN_CLICKED) changed();
      return true;
    case kImgClose:
      closeDialog();
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR VekYoshiImage_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      init(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      return TRUE;
    case WM_COMMAND:
      // Messages for any window other than the one in g are not handled.
      return g.dialog == dialog && onCommand(LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
    case WM_HSCROLL:
      if (g.dialog == dialog && lp) onSlider(HWND(lp));
      return TRUE;
    case WM_VSCROLL:
      if (g.dialog == dialog && HWND(lp) == item(kImgWhiteOutSpin)) onWhiteOut();
      return TRUE;
    case WM_CHAR:
      // Character 13 is Enter.
      if (wp == 13) onEnter();
      return TRUE;
    case WM_CLOSE:
      closeDialog();
      return TRUE;
    case WM_DESTROY:
      if (g.dialog == dialog) {
        g.preview.reset();
        // Clearing g also clears g.dialog, which lets VekYoshiImage_OpenDialog open the dialog
        // again.
        g = ImageState{};
      }
      return FALSE;
    default:
      return FALSE;
  }
}

std::string VekYoshiImage_ColourText(int bit_count) {
  switch (bit_count) {
    case 1: return "ﾓﾉｸﾛ";
    case 4: return "16 色";
    case 8: return "256 色";
    case 24: return "ﾌﾙｶﾗｰ";
  }
  // The header's field is 16 bits wide; no image has 64 bits a pixel.
  if (bit_count < 1 || bit_count > 63) return "----";
  char text[32];
  std::snprintf(text, sizeof text, "%llu 色", 1ULL << bit_count);
  return text;
}

HWND VekYoshiImage_OpenDialog(HWND opener, VekSheetRecord* record) {
  // Returns 0 without a record or while a dialog is already open.
  if (!record || g.dialog) return 0;
  g = ImageState{};
  g.opener = opener;
  VekYousiSetteiWindow* host = VekYousiSetteiWindow::Open();
  // The dialog is owned by the host window when a host is open, otherwise by the opener.
  HWND owner = host ? host->GetHwnd() : opener;
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kYoshiImageTemplate), owner,
                                   VekYoshiImage_Proc, reinterpret_cast<LPARAM>(record));
  if (dialog) ShowWindow(dialog, SW_SHOW);
  return dialog;
}
