// The presenter thread's X side: one connection, one X window per shown
// top-level window, its pixels, and the events that become the layer's
// input. Every Xlib call of the process happens in here, on the presenter
// thread.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/user/x11/x11_presenter.h"

namespace x11 {

class Display {
 public:
  explicit Display(Presenter& presenter);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Connects to $DISPLAY. False (with one line on standard error unless
  // quiet) when no server answers or it has no usable visual.
  bool Open(bool quiet);
  bool Connected() const;
  // The connection broke: the Display is abandoned, never touched again.
  bool Lost() const;
  int Fd() const;
  bool Pending();

  // Brings the X windows to the model's state (every window after a new
  // connection), puts the damaged pixels, carries out requests.
  void Apply(const std::set<HWND>& changed);
  void ApplyAll();
  void Put(const std::set<HWND>& painted);
  void Carry(const std::vector<Request>& requests);
  void HandleEvents();
  // Waits until the server has handled every request sent.
  void SyncNow();
  void Flush();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace x11
