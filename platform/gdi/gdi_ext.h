// Extras of the graphics layer that Windows does not have: DC kinds for the
// window, print and test layers, and image writers.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"

namespace gdi {

// What stands behind a DC. Later kinds add themselves here.
enum class DcKind {
  Memory,     // CreateCompatibleDC: draws on the selected bitmap
  Info,       // CreateIC("DISPLAY"): answers questions, draws nothing
  Surface,    // CreateSurfaceDC: a window's backing DIB
  Vector,     // CreateVectorDC: printer pages through cairo
  Metafile,   // CreateEnhMetaFileA
  Recording,  // CreateRecordingDC: a list of calls for tests
};

// The window layer's side of a window DC: the backing pixels, where the
// client area starts in them and which of its pixels are visible.
class SurfaceProvider {
 public:
  virtual ~SurfaceProvider() = default;
  virtual Surface GetSurface() = 0;
  virtual POINT ClientOrigin() { return POINT{0, 0}; }
  // Visible part in surface pixels; the whole surface when empty.
  virtual Region VisibleRegion() { return Region(); }
};

HDC CreateSurfaceDC(std::shared_ptr<SurfaceProvider> provider);

// A DC over any backend: the vector, metafile and recording layers make
// their DCs with it. width/height/bpp/dpi are what GetDeviceCaps answers.
struct DeviceInfo {
  int width = 1280;
  int height = 1024;
  int bpp = 24;
  int dpiX = 96;
  int dpiY = 96;
  int technology = DT_RASDISPLAY;
  int physicalWidth = 0;   // printers: the sheet in pixels
  int physicalHeight = 0;
  int offsetX = 0;         // printers: printable area offset
  int offsetY = 0;
  int sizeMmX = 0;         // 0: from the resolution
  int sizeMmY = 0;
};
HDC CreateBackendDC(DcKind kind, std::unique_ptr<Backend> backend, const DeviceInfo& info);
DcKind GetDcKind(HDC hdc);
// The backend of a DC (null for info DCs and unknown handles).
Backend* GetDcBackend(HDC hdc);

// One-pixel lines drawn straight to a memory DC's backend, for a caller
// that draws many segments between changes of pen (the monitor renderer):
// the DC, its pen, ROP2 and clip are resolved once by Begin rather than by
// each MoveToEx and LineTo, and each Line draws as MoveToEx to its start and
// LineTo its end would. Begin refuses (the caller then draws through
// LineTo) a DC that is no memory DC, has no bitmap, a path open, logical
// units other than its pixels, or a null or wide pen. What Begin resolved
// holds until the DC's pen, background, ROP2, clip, mapping or bitmap
// change: Begin again after such a change.
class CosmeticLines {
 public:
  bool Begin(HDC hdc);
  void End() { backend_ = nullptr; }
  bool Active() const { return backend_ != nullptr; }
  void Line(int x1, int y1, int x2, int y2);

 private:
  Backend* backend_ = nullptr;
  CosmeticPen pen_;
  int rop2_ = R2_COPYPEN;
  Region clip_;
  // A solid copy pen on a 24-bit surface within a rectangle: Line sets the
  // pixels itself, as the backend would, without its per-call set-up.
  const Surface* solid24_ = nullptr;
  uint32_t stored_ = 0;
  RECT box_{};
};

// The display as configured: SetDisplaySize, else VEK_SCREEN=WxH, else
// [display] width and height in vek.conf, else the size of the display the
// windows are shown on (SetDisplaySizeSource), else 1280 x 1024.
DeviceInfo DisplayInfo();
// Sets the display size for this process (the window layer's Ui_SetScreen);
// 0 x 0 returns to the configuration.
void SetDisplaySize(int width, int height);
// Where the size of the display the windows are shown on is asked, the
// first time no setting gives the size: true with the size, false when it
// cannot be told. The presenter sets it.
using DisplaySizeSource = bool (*)(int* width, int* height);
void SetDisplaySizeSource(DisplaySizeSource source);

// The pixels of a bitmap handle (for writers and tests), null when none.
const Surface* BitmapSurface(HBITMAP bitmap);

// Image files of a bitmap (any depth, either row order), native paths:
// these serve snapshots and tests. True on success.
// A 32-bit DIB's fourth byte is unused and mostly 0: written as alpha it
// would make the picture invisible, so 32-bit surfaces are written as RGB
// unless the caller says the byte is real, straight alpha (an icon or a
// cursor with its mask).
enum class PngAlpha { None, Straight };
bool WritePng(HBITMAP bitmap, const std::string& path);
bool WritePng(const Surface& surface, const std::string& path, PngAlpha alpha = PngAlpha::None);
bool WriteBmp(HBITMAP bitmap, const std::string& path);
bool WriteBmp(const Surface& surface, const std::string& path);

}  // namespace gdi
