// Pixels to the server: each shown window keeps its picture in the
// server's layout (a MIT-SHM segment when the server is local, else our
// memory) and puts the damaged boxes from it.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "platform/user/x11/x11_display_impl.h"

namespace x11 {

void Display::Impl::DropImage(XWin& w) {
  if (w.image == nullptr) return;
  if (w.shared) {
    if (!lost) XShmDetach(dpy, &w.shm);
    shmdt(w.shm.shmaddr);
  }
  w.image->data = nullptr;  // the memory is ours (or the segment's)
  XDestroyImage(w.image);
  w.image = nullptr;
  w.shared = false;
  w.frontData = nullptr;
  w.front.clear();
  w.putPending = false;
}

void Display::Impl::EnsureImage(XWin& w, int width, int height) {
  if (w.image != nullptr && w.frontWidth == width && w.frontHeight == height) return;
  if (w.putPending) XSync(dpy, False);  // the server is done with the old segment
  DropImage(w);
  w.frontWidth = width;
  w.frontHeight = height;
  if (useShm) {
    w.image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &w.shm,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (w.image != nullptr) {
      size_t bytes = static_cast<size_t>(w.image->bytes_per_line) * static_cast<size_t>(height);
      w.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      void* at = w.shm.shmid >= 0 ? shmat(w.shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (at != reinterpret_cast<void*>(-1)) {
        w.shm.shmaddr = static_cast<char*>(at);
        w.shm.readOnly = False;
        w.image->data = w.shm.shmaddr;
        if (XShmAttach(dpy, &w.shm)) {
          XSync(dpy, False);
          // Gone with the last detach: nothing is left behind by a crash.
          shmctl(w.shm.shmid, IPC_RMID, nullptr);
          w.shared = true;
          w.frontData = reinterpret_cast<uint8_t*>(w.shm.shmaddr);
          w.stride = static_cast<size_t>(w.image->bytes_per_line);
          std::memset(w.frontData, 0xFF, bytes);
          return;
        }
        shmdt(at);
      }
      if (w.shm.shmid >= 0) shmctl(w.shm.shmid, IPC_RMID, nullptr);
      w.image->data = nullptr;
      XDestroyImage(w.image);
      w.image = nullptr;
    }
    useShm = false;  // no segment: plain puts from now on
  }
  int bytes = format.bitsPerPixel / 8;
  w.stride = (static_cast<size_t>(width) * bytes + 3) & ~size_t{3};
  w.front.assign(w.stride * static_cast<size_t>(height), 0xFF);
  w.frontData = w.front.data();
  w.image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, reinterpret_cast<char*>(w.frontData),
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, static_cast<int>(w.stride));
  if (w.image) w.image->byte_order = format.msbFirst ? MSBFirst : LSBFirst;
}

void Display::Impl::PutBox(XWin& w, const RECT& b, bool notify) {
  unsigned width = static_cast<unsigned>(b.right - b.left), height = static_cast<unsigned>(b.bottom - b.top);
  if (w.shared) {
    XShmPutImage(dpy, w.id, gc, w.image, b.left, b.top, b.left, b.top, width, height, notify ? True : False);
    if (notify) w.putPending = true;
  } else {
    XPutImage(dpy, w.id, gc, w.image, b.left, b.top, b.left, b.top, width, height);
  }
}

void Display::Impl::PutWindow(HWND hwnd) {
  XWin* w = Find(hwnd);
  if (w == nullptr || !w->mapped) return;  // put whole once it is shown
  if (w->putPending) {
    // The segment is the server's until the put completes.
    w->putAgain = true;
    return;
  }
  std::shared_ptr<Staging> staging;
  {
    std::lock_guard<std::mutex> lock(p.model().mu);
    auto it = p.model().windows.find(hwnd);
    if (it == p.model().windows.end()) return;
    staging = it->second.staging;
  }
  std::vector<RECT> boxes;
  {
    // Only the copy happens under the staging image's mutex: the owner
    // never waits for the X server.
    std::lock_guard<std::mutex> lock(staging->mu);
    if (staging->width <= 0 || staging->height <= 0) return;
    if (w->frontWidth != staging->width || w->frontHeight != staging->height) staging->damage.AddAll();
    EnsureImage(*w, staging->width, staging->height);
    if (w->image == nullptr) return;
    boxes = staging->damage.Take();
    const bool native = IsNativeLayout(format);
    const size_t bytes = static_cast<size_t>(format.bitsPerPixel / 8);
    for (const RECT& b : boxes) {
      const int width = b.right - b.left;
      for (int y = b.top; y < b.bottom; ++y) {
        const uint32_t* src = &staging->pixels[static_cast<size_t>(y) * staging->width + b.left];
        uint8_t* dst = w->frontData + static_cast<size_t>(y) * w->stride + static_cast<size_t>(b.left) * bytes;
        if (native) std::memcpy(dst, src, static_cast<size_t>(width) * 4);
        else ConvertRow(src, dst, width, format);
      }
    }
  }
  for (size_t i = 0; i < boxes.size(); ++i) PutBox(*w, boxes[i], i + 1 == boxes.size());
}

void Display::Impl::Repaint(HWND hwnd, const XExposeEvent& e) {
  XWin* w = Find(hwnd);
  if (w == nullptr || w->image == nullptr) return;
  int right = std::min(e.x + e.width, w->frontWidth), bottom = std::min(e.y + e.height, w->frontHeight);
  if (right <= e.x || bottom <= e.y) return;
  // Reading the segment needs no completion: nothing writes it meanwhile.
  PutBox(*w, RECT{e.x, e.y, right, bottom}, false);
}

bool Display::Impl::AnyPutAgain() const {
  for (const auto& [h, w] : wins)
    if (w.putAgain || w.putPending) return true;
  return false;
}

}  // namespace x11
