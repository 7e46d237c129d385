// Tray entries on a system tray: each entry is an XEmbed icon window that
// the tray (the owner of _NET_SYSTEM_TRAY_S<screen>) docks, showing the
// entry's icon; its clicks become the entry's callback message. Without a
// tray the entries stay the layer's state, and a tray that starts later
// (MANAGER on the root) gets them then.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/user/shell.h"
#include "platform/user/x11/x11_display_impl.h"

namespace x11 {
namespace {

constexpr long kDockRequest = 0;      // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXembedMapped = 1;     // _XEMBED_INFO flag: the tray maps it
constexpr int kIconSize = 24;
constexpr uint32_t kTrayBackground = 0xD4D0C8;  // the face colour
// A left press this many milliseconds or fewer after the last single left press counts as a double
// click.
constexpr unsigned long kDoubleClickMs = 500;

// Blends blue, green and red (shifts 0, 8, 16) by the top pixel's alpha and leaves the result's
// top byte 0. Example: alpha 128, top 255 over bottom 0 gives 255*128/255 = 128.
uint32_t Blend(uint32_t argb, uint32_t under) {
  unsigned a = argb >> 24;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned top = (argb >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
    out |= ((top * a + bottom * (255 - a)) / 255) << shift;
  }
  return out;
}

// Only buttons 1 to 3 map to a message; other buttons give 0, which TrayEvent drops. Only the left
// button has a double click.
UINT MouseMessage(unsigned button, bool press, bool dbl) {
  switch (button) {
    case 1: return press ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case 2: return press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case 3: return press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default: return 0;
  }
}

}  // namespace

void Display::Impl::SyncTray() {
  std::vector<TrayIcon> want;
  {
    // The entries are copied under the model's lock, so the X calls below run without holding it.
    std::lock_guard<std::mutex> lock(p.model().mu);
    want = p.model().tray;
  }
  Window manager = XGetSelectionOwner(dpy, atoms.traySelection);
  auto wanted = [&](const TrayWin& t) {
    return std::any_of(want.begin(), want.end(),
                       [&](const TrayIcon& i) { return i.window == t.hwnd && i.id == t.entry; });
  };
  // With no tray, every icon window is destroyed, so a tray that announces itself later gets fresh
  // windows. With a tray, only icons whose entry is gone are destroyed.
  for (auto it = trayIcons.begin(); it != trayIcons.end();) {
    if (manager != 0 && wanted(it->second)) {
      ++it;
      continue;
    }
    XDestroyWindow(dpy, it->first);
    it = trayIcons.erase(it);
  }
  if (manager == 0) return;
  for (TrayIcon& icon : want) {
    // Entries are matched by window handle and entry id, not by X window.
    auto found = std::find_if(trayIcons.begin(), trayIcons.end(), [&](const auto& entry) {
      return entry.second.hwnd == icon.window && entry.second.entry == icon.id;
    });
    if (found == trayIcons.end()) {
      XSetWindowAttributes a{};
      uint8_t bytes[4] = {};
      // The face colour goes through the display's pixel conversion as a 32-bit
      // least-significant-byte-first word, and its bytes are reassembled in that order into the
      // background pixel.
      PixelFormat word = format;
      word.msbFirst = false;
      word.bitsPerPixel = 32;
      ConvertRow(&kTrayBackground, bytes, 1, word);
      a.background_pixel = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<unsigned long>(bytes[3]) << 24);
      a.border_pixel = 0;
      a.colormap = colormap;
      a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
      Window id = XCreateWindow(dpy, root, 0, 0, kIconSize, kIconSize, 0, depth, InputOutput, visual,
                                CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
      long info[2] = {0, kXembedMapped};  // XEmbed version 0
      XChangeProperty(dpy, id, atoms.xembedInfo, atoms.xembedInfo, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(info), 2);
      XClassHint cls{const_cast<char*>(programName.c_str()), const_cast<char*>("vek")};
      XSetClassHint(dpy, id, &cls);
      TrayWin t;
      t.hwnd = icon.window;
      t.entry = icon.id;
      t.xid = id;
      t.width = t.height = kIconSize;
      found = trayIcons.emplace(id, std::move(t)).first;
    }
    TrayWin& t = found->second;
    t.image = std::move(icon.image);
    // A window that has not been docked always gets its name before the dock request, and after
    // that only when the tip text changes.
    if (icon.tipUtf8 != t.tip || t.dockedIn == 0) {
      // Trays show the icon window's name as its tip.
      const auto* text = reinterpret_cast<const unsigned char*>(icon.tipUtf8.data());
      XChangeProperty(dpy, t.xid, XA_WM_NAME, atoms.utf8, 8, PropModeReplace, text, static_cast<int>(icon.tipUtf8.size()));
      XChangeProperty(dpy, t.xid, atoms.netWmName, atoms.utf8, 8, PropModeReplace, text,
                      static_cast<int>(icon.tipUtf8.size()));
      t.tip = icon.tipUtf8;
    }
    // The dock request is sent again whenever the selection owner differs from the one the icon
    // was docked in, as when a new tray takes the selection.
    if (t.dockedIn != manager) {
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = manager;
      ev.xclient.message_type = atoms.trayOpcode;
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = CurrentTime;
      ev.xclient.data.l[1] = kDockRequest;
      ev.xclient.data.l[2] = static_cast<long>(t.xid);
      XSendEvent(dpy, manager, False, NoEventMask, &ev);
      t.dockedIn = manager;
    }
    // The icon is redrawn on every sync because its image was just replaced.
    DrawTrayIcon(t);
  }
}

void Display::Impl::DrawTrayIcon(TrayWin& t) {
  const int w = std::max(1, t.width), h = std::max(1, t.height);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, kTrayBackground);
  if (t.image.width > 0 && t.image.height > 0) {
    // The icon fitted into the window's square, nearest pixel, centred.
    const int side = std::min(w, h);
    const int left = (w - side) / 2, top = (h - side) / 2;
    for (int y = 0; y < side; ++y) {
      // Nearest pixel: a 16-pixel icon in a 24-pixel square takes source row 23*16/24 = 15 for
      // target row 23.
      const int sy = y * t.image.height / side;
      for (int x = 0; x < side; ++x) {
        const int sx = x * t.image.width / side;
        uint32_t& out = pixels[static_cast<size_t>(top + y) * w + left + x];
        out = Blend(t.image.pixels[static_cast<size_t>(sy) * t.image.width + sx], out);
      }
    }
  }
  const size_t bytes = static_cast<size_t>(format.bitsPerPixel / 8);
  // Rows are padded to a multiple of 4 bytes, matching the 32-bit pad given to XCreateImage.
  // Example: width 25 at 3 bytes per pixel is 75 bytes, padded to 76.
  const size_t stride = (static_cast<size_t>(w) * bytes + 3) & ~size_t{3};
  std::vector<uint8_t> data(stride * h);
  for (int y = 0; y < h; ++y) ConvertRow(&pixels[static_cast<size_t>(y) * w], &data[y * stride], w, format);
  XImage* image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, reinterpret_cast<char*>(data.data()),
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, static_cast<int>(stride));
  if (image == nullptr) return;
  image->byte_order = format.msbFirst ? MSBFirst : LSBFirst;
  XPutImage(dpy, t.xid, gc ? gc : DefaultGC(dpy, screen), image, 0, 0, 0, 0, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  // The pixel data belongs to the vector, so the pointer is cleared to keep XDestroyImage from
  // freeing it.
  image->data = nullptr;  // ours
  XDestroyImage(image);
}

bool Display::Impl::TrayEvent(XEvent& ev) {
  // Every client message on the root is consumed here, but only a MANAGER announcement for the
  // tray selection triggers a resync.
  if (ev.type == ClientMessage && ev.xclient.window == root) {
    if (ev.xclient.message_type == atoms.manager && static_cast<Atom>(ev.xclient.data.l[1]) == atoms.traySelection)
      SyncTray();
    return true;
  }
  auto it = trayIcons.find(ev.xany.window);
  if (it == trayIcons.end()) return false;
  TrayWin& t = it->second;
  switch (ev.type) {
    case Expose:
      // Only the last Expose of a series redraws.
      if (ev.xexpose.count == 0) DrawTrayIcon(t);
      break;
    case ConfigureNotify:
      if (ev.xconfigure.width != t.width || ev.xconfigure.height != t.height) {
        t.width = ev.xconfigure.width;
        t.height = ev.xconfigure.height;
        DrawTrayIcon(t);
      }
      break;
    case ButtonPress:
    case ButtonRelease: {
      const bool press = ev.type == ButtonPress;
      lastTime = ev.xbutton.time;
      bool dbl = false;
      if (press && ev.xbutton.button == 1) {
        // After a double click the time is reset to 0, so a third press starts over. Example:
        // presses at 1000, 1400 and 1600 give single, double, single.
        dbl = t.lastLeftPress != 0 && ev.xbutton.time - t.lastLeftPress <= kDoubleClickMs;
        t.lastLeftPress = dbl ? 0 : ev.xbutton.time;
      }
      UINT message = MouseMessage(ev.xbutton.button, press, dbl);
      if (message == 0) break;
      // A click the layer does not post is still consumed and is logged as dropped.
      bool posted = Ui_TrayEvent(t.hwnd, t.entry, message);
      if (Ui_LogEnabled()) {
        char line[128];
        std::snprintf(line, sizeof line, "tray input hwnd=0x%08X id=%u message=0x%04X%s", static_cast<unsigned>(t.hwnd),
                      t.entry, message, posted ? "" : " dropped");
        Ui_Log(line);
      }
      break;
    }
    default:
      break;
  }
  // Any event on an icon window is consumed, even a type that is not handled.
  return true;
}

}  // namespace x11
