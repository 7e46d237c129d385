/*
 * Loads an image into a DIB for the print preview, applies a sheet's print settings to a copy and
 * shows that copy in a view window. VekYoshiPreview_Load converts a convertible file to a
 * temporary BMP, plays a metafile onto a white memory DC, or reads the file scaled, then reduces
 * 24-bit results to 8 bits. Update keeps each loaded DIB in a cache keyed by settings.index,
 * re-prepares only when the settings differ from those last shown, then show copies the prepared
 * rows into a DIB section for the view. g_preview lets VekYoshiPreview_Current and the preview
 * script step reach the picture shown. busy_ refuses nested Update calls.
 */
#include "tools/yoshi/yoshi_preview.h"

#include <cmath>
#include <cstring>

#include "drawlib/global_mem.h"
#include "drawlib/images/image_type.h"
#include "drawlib/mem_dc.h"
#include "drawlib/meta_files.h"
#include "drawlib/prog_dlg.h"
#include "drawlib/view_window.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/mem_blocks.h"
#include "toolframe/msg_box.h"
#include "toolframe/temp_names.h"
#include "tools/images/dib_image.h"
#include "tools/toolscript/toolscript.h"
#include "tools/yoshi/dib_scaled.h"

namespace {

// Set by each constructor and cleared only by the destructor of the instance it still points to,
// so the most recently built preview is the one reached.
VekYoshiPreview* g_preview = nullptr;

// Shown by show() whenever the view, the picture or its DIB section is missing.
constexpr const char* kNoPicture = "データが不正な形式のためか、あるいは\n実在しないデータのため表示できません";

// Global blocks of the DIB routines, freed on every road.
struct Blocks {
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  // Runs on every return from VekYoshiPreview_Load, after take has copied the blocks or after a
  // failure, so neither block outlives the load.
  ~Blocks() {
    if (info) Mem_Free(info);
    if (pixels) Mem_Free(pixels);
  }
};

// Copies the header and palette (length from Dib_InfoBytes) and the pixel rows into vectors; a
// top-down DIB has a negative height, so its absolute value is used, e.g. 640 row bytes and
// biHeight -480 give 307200 bytes.
void take(const Blocks& b, YoshiDib* out) {
  const BITMAPINFOHEADER& h = b.info->bmiHeader;
  out->info.assign(reinterpret_cast<const uint8_t*>(b.info),
                   reinterpret_cast<const uint8_t*>(b.info) + Dib_InfoBytes(&h));
  const size_t bytes = size_t(Dib_RowBytes(&h)) * size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  out->pixels.assign(static_cast<const uint8_t*>(b.pixels), static_cast<const uint8_t*>(b.pixels) + bytes);
}

// A metafile played onto white, its longer side at 640 pixels.
int loadMetafile(const char* path, Blocks* out) {
  RECT frame{};
  if (Meta_GetFramePixels(path, &frame) != 0) return kPreviewUnusable;
  const double w = frame.right - frame.left, h = frame.bottom - frame.top;
  const double longer = std::max(w, h);
  // A frame without area gives no picture: nothing to scale to.
  if (!(w >= 1) || !(h >= 1)) return kPreviewUnusable;
  // Scales the longer side to kDibPreviewSide, e.g. with 640 an 800 x 600 frame gives 640 x 480.
  const int tw = int(std::lround(w * kDibPreviewSide / longer)), th = int(std::lround(h * kDibPreviewSide / longer));
  // A very thin frame can still round to nothing: 2000 x 1 gives a height of lround(0.32) = 0.
  if (tw < 1 || th < 1) return kPreviewUnusable;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  if (Dib_CreateMemDC(tw, th, 0, &dc, &bitmap) != 0) return kPreviewUnusable;
  // Filled before playing so that areas the metafile leaves undrawn come out white.
  Dib_FillColor(dc, bitmap, 255, 255, 255);
  Meta_PlayFit(dc, 0, 0, tw - 1, th - 1, 1, path);
  // Room for a header and 256 four-byte palette entries; it stays with Blocks and is freed there
  // even when reading fails.
  out->info = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, sizeof(BITMAPINFOHEADER) + 4 * 256));
  const bool read = out->info && Dib_GetBits(dc, bitmap, &out->pixels, out->info) == 0;
  // The memory DC is deleted whether or not the bits were read.
  Dib_DeleteMemDC(dc, bitmap);
  return read ? 0 : kPreviewUnusable;
}

}  // namespace

int VekYoshiPreview_Load(const char* path, int machine_id, YoshiDib* out) {
  // A null or empty path, or no output, is unusable without touching the disk.
  if (!path || !path[0] || !out) return kPreviewUnusable;
  std::string source = path, converted;
  if (Img_QueryClass(path) == IMG_CLASS_CONVERT) {
    // Into a name of this run, never a fixed one another preview may hold.
    char temp[MAX_PATH] = "";
    if (TmpFile_UniqueNameExt(machine_id, temp, "BMP") != 1) return kPreviewConvertFailed;
    ProgDlg_Open(0, 0, "イメージ変換中");
    const bool ok = Img_ConvertToBmp(path, temp) == 1;
    ProgDlg_Close();
    if (!ok) {
      DeleteFile(temp);
      return kPreviewConvertFailed;
    }
    // A non-empty converted both marks the temporary file for deletion and keeps the converted BMP
    // from the metafile check.
    converted = source = temp;
  }
  ProgDlg_Open(0, 0, "イメージの読み込み中");
  Blocks b;
  int code = 0;
  // Only the caller's own path is tested as a metafile.
  if (converted.empty() && Meta_Check(path) == 0)
    code = loadMetafile(path, &b);
  else
    code = Dib_LoadScaledTo640(source.c_str(), &b.info, &b.pixels);
  if (code == 0) {
    // With both counts at 0 the palette length follows from the bit count, as the BMP format
    // rules.
    b.info->bmiHeader.biClrUsed = b.info->bmiHeader.biClrImportant = 0;
    // Dib_24To8 may replace both blocks through their pointers, which Blocks then frees.
    if (b.info->bmiHeader.biBitCount == 24 && Dib_24To8(&b.info, &b.pixels) != 0) code = kPreviewUnusable;
  }
  ProgDlg_Close();
  // The temporary BMP is removed whether the load succeeded or not.
  if (!converted.empty()) DeleteFile(converted.c_str());
  if (code != 0) return code;
  // out is only written on success.
  take(b, out);
  return 0;
}

bool VekYoshiPreview_Same(const YoshiPreviewSettings& a, const YoshiPreviewSettings& b) {
  return a.index == b.index && a.mask == b.mask && std::memcmp(a.colour, b.colour, 3) == 0 &&
         a.hue == b.hue && a.saturation == b.saturation && a.brightness == b.brightness &&
         std::fabs(a.gamma - b.gamma) <= 0.00001;
}

// The cached image is copied whole and only the copy is changed, so later settings always start
// from the loaded picture.
void VekYoshiPreview_Prepare(const YoshiDib& loaded, const YoshiPreviewSettings& s, double default_gamma,
                             YoshiDib* out) {
  *out = loaded;
  BITMAPINFO* info = out->Info();
  if (info->bmiHeader.biBitCount == 1) {
    RGBQUAD* palette = info->bmiColors;
    // For a palette of white then black, entry 1 takes the colour; otherwise entry 0 does.
    const bool first_white = palette[0].rgbRed == 255 && palette[0].rgbGreen == 255 && palette[0].rgbBlue == 255;
    RGBQUAD& set = palette[first_white ? 1 : 0];
    set.rgbRed = s.colour[0];
    set.rgbGreen = s.colour[1];
    set.rgbBlue = s.colour[2];
    return;
  }
  // A mask of 0 is taken as all three channels.
  const uint8_t mask = s.mask ? s.mask : 7;
  // Each mask bit picks a byte of the channel word, e.g. mask 5 (red and blue) gives 0xFF00FF.
  const uint32_t channels = ((mask & 1) ? 0xFF0000u : 0) | ((mask & 2) ? 0xFF00u : 0) | ((mask & 4) ? 0xFFu : 0);
  Dib_AdjustColor(info, out->pixels.data(), s.hue, s.saturation, s.brightness, channels);
  // A gamma of 0 falls back to the default, so with a default of 2.2 the ratio is 1 and no change
  // is made; a gamma of 1.1 gives 0.5.
  const double gamma = s.gamma < 0.00001 ? default_gamma : s.gamma;
  // Skipped when the default is not positive, since the ratio divides by it.
  if (default_gamma > 0) Dib_Gamma(info, out->pixels.data(), gamma / default_gamma);
}

VekYoshiPreview::VekYoshiPreview(HWND owner, int machine_id, double default_gamma)
    : owner_(owner), machine_id_(machine_id), default_gamma_(default_gamma) {
  g_preview = this;
}

VekYoshiPreview::~VekYoshiPreview() {
  if (view_ && IsWindow(view_)) ViewWindow_Destroy(view_);
  if (g_preview == this) g_preview = nullptr;
}

namespace {

// The view keeps its window while the dialog lives: its close command is
// not taken.
LRESULT viewProc(HWND, UINT msg, WPARAM wp, LPARAM) {
  // The low four bits of the command are masked off before comparing with SC_CLOSE, as
  // WM_SYSCOMMAND requires.
  return msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE ? 1 : 0;
}

}  // namespace

int VekYoshiPreview::Update(const char* path, const YoshiPreviewSettings& settings) {
  if (busy_) return -1;
  busy_ = true;
  int code = 0;
  Slot* slot = nullptr;
  // Indexes are unique in the cache because a slot is only added when none matches.
  for (Slot& s : cache_)
    if (s.index == settings.index) slot = &s;
  if (!slot) {
    // Slots are never evicted: after kPreviewCacheSize distinct indexes every new one answers
    // kPreviewCacheFull and the view is hidden.
    if (int(cache_.size()) >= kPreviewCacheSize) {
      code = kPreviewCacheFull;
    } else {
      YoshiDib dib;
      code = VekYoshiPreview_Load(path, machine_id_, &dib);
      if (code == 0) {
        cache_.push_back(Slot{settings.index, std::move(dib)});
        // The pointer stays valid for this call; the vector grows only in a later one.
        slot = &cache_.back();
      }
    }
  }
  // VekYoshiPreview_Same compares the index too, so another image with the same adjustments is
  // still prepared.
  if (slot && !(has_shown_ && VekYoshiPreview_Same(settings, shown_settings_))) {
    VekYoshiPreview_Prepare(slot->dib, settings, default_gamma_, &shown_);
    shown_settings_ = settings;
    has_shown_ = true;
    ++prepared_;
  }
  // Shown even when nothing was prepared, so a hidden view comes back.
  if (slot && !show()) code = kPreviewUnusable;
  if (!slot) Hide();
  busy_ = false;
  return code;
}

bool VekYoshiPreview::show() {
  if (!view_) {
    // Owned by the dialog: a view of its own would end the program's loop
    // when it is destroyed.
    view_ = ViewWindow_Create(owner_, GetModuleHandleA(nullptr), viewProc, VIEWWINDOW_OVERLAPPED, nullptr);
    if (view_) {
      SetWindowTextA(view_, "プレビュー");
      const DWORD style = DWORD(GetWindowLongA(view_, GWL_STYLE));
      // Removes the system menu and the sizing frame from the view.
      SetWindowLongA(view_, GWL_STYLE, LONG(style & ~DWORD(WS_SYSMENU | WS_THICKFRAME)));
    }
  }
  HDC dc = 0;
  HBITMAP bitmap = 0;
  void* bits = nullptr;
  // The section is made from the shown info block, so its rows match shown_.pixels.
  if (!view_ || shown_.Empty() || Dib_CreateSection(0, shown_.Info(), &dc, &bitmap, &bits) != 0) {
    Msg_PrintError(owner_, kNoPicture);
    Hide();
    return false;
  }
  std::memcpy(bits, shown_.pixels.data(), shown_.pixels.size());
  // The DC and bitmap are handed to the view and not deleted here.
  ViewWindow_SetBitmap(view_, dc, bitmap);
  SendMessageA(view_, VIEWWINDOW_MSG_FIT, 0, 0);
  // Shown without activation so the dialog keeps the focus.
  ShowWindow(view_, SW_SHOWNOACTIVATE);
  return true;
}

void VekYoshiPreview::Hide() {
  if (view_ && IsWindow(view_)) ShowWindow(view_, SW_HIDE);
}

VekYoshiPreview* VekYoshiPreview_Open() { return g_preview; }

const YoshiDib* VekYoshiPreview_Current() {
  // Null both when no preview exists and before its first picture.
  return g_preview && !g_preview->Current().Empty() ? &g_preview->Current() : nullptr;
}

void VekYoshiPreview_AddScriptStep() {
  ToolScript_AddStep("preview", [](const std::string& path, std::string* reason) {
    const YoshiDib* dib = VekYoshiPreview_Current();
    if (!dib || path.empty()) {
      *reason = dib ? "expected a path" : "no preview is shown";
      return ToolScriptStatus::kFailed;
    }
    HDC dc = 0;
    HBITMAP bitmap = 0;
    void* bits = nullptr;
    // The rows are copied into a fresh DIB section because the PNG writer takes a bitmap handle;
    // the section is deleted after writing, whatever the result.
    if (Dib_CreateSection(0, dib->Info(), &dc, &bitmap, &bits) != 0) {
      *reason = "the preview cannot be copied";
      return ToolScriptStatus::kFailed;
    }
    std::memcpy(bits, dib->pixels.data(), dib->pixels.size());
    const bool written = gdi::WritePng(bitmap, path);
    Dib_DeleteMemDC(dc, bitmap);
    if (!written) {
      *reason = "cannot write " + path;
      return ToolScriptStatus::kFailed;
    }
    return ToolScriptStatus::kDone;
  });
}
