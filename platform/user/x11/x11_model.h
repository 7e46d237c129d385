// What the program's threads hand the presenter thread: each window's state
// as its owning thread last saw it, its staging image, and the work queued
// since the presenter thread last looked. Guarded by Model::mu; a staging
// image (x11_staging.h) by its own mutex, held only while pixels are copied.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/user/resources.h"
#include "platform/user/user_types.h"
#include "platform/user/x11/x11_staging.h"

namespace x11 {

struct WindowState {
  bool visible = false;
  bool minimized = false;  // rect is then the place it is restored to
  bool enabled = true;
  bool caption = false;   // WS_CAPTION: a window a manager decorates (we ask it not to)
  bool menuLike = false;  // a pop-up without caption: override-redirect
  bool modal = false;     // its owner is disabled by a modal loop
  bool fixedSize = false;
  RECT rect{};
  // Minimised: where the layer parks it, at the size it draws its caption
  // (shown as such on a display without a window manager).
  RECT parked{};
  std::string titleUtf8;
  HWND owner = 0;
  int minWidth = 1, minHeight = 1, maxWidth = 0, maxHeight = 0;  // 0: no maximum
};

struct Entry {
  WindowState state;
  std::shared_ptr<Staging> staging = std::make_shared<Staging>();
  bool destroyed = false;
};

// A cursor as the presenter makes it: an X font cursor for the standard
// ids, else the cursor's own pixels.
struct PointerShape {
  int font = -1;  // X cursor font glyph, -1 for a picture
  UiPixelImage image;
  POINT hot{};
};

// A tray entry as the presenter docks it: its icon's pixels read on the
// reporting thread.
struct TrayIcon {
  HWND window = 0;
  UINT id = 0;
  std::string tipUtf8;
  UiPixelImage image;
};

// A one-shot request for the presenter thread.
struct Request {
  enum Kind { Foreground, Bell, Flash, MoveSize, Cursor, Capture, Tray } kind;
  HWND hwnd = 0;  // Capture: the top-level window holding it, 0 released
  int value = 0;  // MoveSize: hit code; Flash: on
};

// Where a Sync call waits.
struct SyncPoint {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  void Signal();
  // False when the wait gave up (the presenter thread stuck or gone).
  bool Wait(int ms);
};

struct Model {
  std::mutex mu;
  std::map<HWND, Entry> windows;
  // Top-level windows in the order they were first shown: the first still
  // visible is the program's main window, which a snapshot request takes.
  std::vector<HWND> shownOrder;
  std::set<HWND> changed;  // state to apply
  std::set<HWND> painted;  // staging damage to put
  std::deque<Request> requests;
  std::vector<std::shared_ptr<SyncPoint>> syncs;
  // The layer's current cursor and the shapes seen so far.
  HCURSOR cursor = 0;
  std::map<HCURSOR, PointerShape> cursors;
  // The tray's entries as last reported.
  std::vector<TrayIcon> tray;
};

}  // namespace x11
