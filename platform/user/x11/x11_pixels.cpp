// Pixels to the server: each shown window keeps its picture in the
// server's layout (a MIT-SHM segment when the server is local, else our
// memory) and puts the damaged boxes from it.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "platform/user/x11/x11_display_impl.h"

namespace x11 {

std::shared_ptr<Staging> Display::Impl::StagingOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(p.model().mu);
  auto it = p.model().windows.find(hwnd);
  return it == p.model().windows.end() ? nullptr : it->second.staging;
}

void Display::Impl::GiveBack(XWin& w) {
  if (!w.lentTo) return;
  {
    std::lock_guard<std::mutex> lock(w.lentTo->mu);
    if (w.lentTo->Lent() == reinterpret_cast<uint32_t*>(w.frontData)) w.lentTo->TakeBack();
  }
  w.lentTo.reset();
}

void Display::Impl::DropImage(XWin& w) {
  if (w.image == nullptr) return;
  // The picture leaves the segment before the segment goes.
  GiveBack(w);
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
  w.putAgain = false;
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
  std::shared_ptr<Staging> staging = StagingOf(hwnd);
  if (!staging) return;
  int width = 0, height = 0;
  {
    std::lock_guard<std::mutex> lock(staging->mu);
    width = staging->width();
    height = staging->height();
  }
  if (width <= 0 || height <= 0) return;
  // A new image (outside the staging mutex: the old segment is given back
  // under it) is put whole.
  bool fresh = w->image == nullptr || w->frontWidth != width || w->frontHeight != height;
  if (fresh) EnsureImage(*w, width, height);
  if (w->image == nullptr) return;
  std::vector<RECT> boxes;
  {
    // Only copies happen under the staging image's mutex: the owner never
    // waits for the X server.
    std::lock_guard<std::mutex> lock(staging->mu);
    // Resized meanwhile: the new size's damage brings the window back here.
    if (staging->width() != width || staging->height() != height) return;
    if (fresh) staging->damage.AddAll();
    auto* segment = reinterpret_cast<uint32_t*>(w->frontData);
    const bool native = IsNativeLayout(format);
    // In the layer's own layout the image the server reads (the shared
    // segment, or our memory XPutImage sends) becomes the staging image:
    // the owner's copy from its surface is the only one.
    if (native && w->stride == static_cast<size_t>(width) * 4 && staging->Lent() != segment) {
      staging->Lend(segment);
      w->lentTo = staging;
    }
    boxes = staging->damage.Take();
    if (staging->Lent() == segment) {
      if (!boxes.empty()) staging->BeginRead();
    } else {
      const size_t bytes = static_cast<size_t>(format.bitsPerPixel / 8);
      for (const RECT& b : boxes) {
        const int count = b.right - b.left;
        for (int y = b.top; y < b.bottom; ++y) {
          const uint32_t* src = staging->Row(y) + b.left;
          uint8_t* dst = w->frontData + static_cast<size_t>(y) * w->stride + static_cast<size_t>(b.left) * bytes;
          if (native) std::memcpy(dst, src, static_cast<size_t>(count) * 4);
          else ConvertRow(src, dst, count, format);
        }
      }
    }
  }
  for (size_t i = 0; i < boxes.size(); ++i) PutBox(*w, boxes[i], i + 1 == boxes.size());
  if (!w->shared && !boxes.empty()) {
    // XPutImage has sent the pixels when it returns.
    std::lock_guard<std::mutex> lock(staging->mu);
    if (staging->Lent() == reinterpret_cast<uint32_t*>(w->frontData)) staging->EndRead();
  }
}

void Display::Impl::PutDone(XWin& w, unsigned long segment) {
  // A completion of a segment replaced since says nothing of this one.
  if (!w.shared || segment != w.shm.shmseg) return;
  w.putPending = false;
  if (w.lentTo) {
    std::lock_guard<std::mutex> lock(w.lentTo->mu);
    if (w.lentTo->Lent() == reinterpret_cast<uint32_t*>(w.frontData)) w.lentTo->EndRead();
  }
  if (w.putAgain) {
    w.putAgain = false;
    PutWindow(w.hwnd);
  }
}

void Display::Impl::Repaint(HWND hwnd, const XExposeEvent& e) {
  // Exposed parts go as damage: the picture may be the owner's to write
  // just now, and a put from the segment must wait for the last one.
  std::shared_ptr<Staging> staging = StagingOf(hwnd);
  if (!staging) return;
  {
    std::lock_guard<std::mutex> lock(staging->mu);
    staging->damage.Add(RECT{e.x, e.y, e.x + e.width, e.y + e.height});
  }
  PutWindow(hwnd);
}

bool Display::Impl::AnyPutAgain() const {
  for (const auto& [h, w] : wins)
    if (w.putAgain || w.putPending) return true;
  return false;
}

}  // namespace x11
