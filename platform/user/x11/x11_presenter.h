// The presenter object: its program-thread side (reports, damage, syncs
// into the model) and the presenter thread that owns the X connection.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/user/present.h"
#include "platform/user/x11/x11_model.h"

namespace x11 {

class Display;  // the presenter thread's X side (x11_display.cpp)

class Presenter : public UiPresenter {
 public:
  Presenter();
  ~Presenter() override;

  bool Presenting() const override { return presenting_.load(); }
  void Changed(HWND top, UiChange change) override;
  void Damaged(HWND top, const RECT& box, const uint32_t* pixels, int width, int height) override;
  void Sync(HWND top) override;
  bool MoveSize(HWND top, int hit) override;
  void Bell() override;
  void Flash(HWND top, bool on) override;

  // The presenter thread's side.
  Model& model() { return model_; }
  int wakeFd() const { return wakeFd_; }
  // The display could not be opened, or has gone and not come back.
  void SetPresenting(bool on) { presenting_.store(on); }

  // VEK_SNAPSHOT=FILE: SIGUSR1 asks for a snapshot of the program's main
  // window (the first shown that is still visible), written on its owning
  // thread and presented before the UI log says "snapshot".
  void SnapshotOnSignal(const std::string& path);
  // From the signal handler: only an atomic store and an eventfd write.
  void AskSnapshotFromSignal();

  // Parks the presenter thread outside Xlib for the rest of the process,
  // for exit(): the libraries are torn down after the exit handlers (libX11
  // frees its global locks), and a thread still inside them would crash the
  // program on its way out. Waits at most timeoutMs for the thread (a
  // server that does not answer must not hang the exit); false then.
  bool Stop(int timeoutMs);

 private:
  void Wake();
  void Ask(x11::Request r);
  void StartOnce();
  void CursorChanged();
  void TrayChanged();
  void Run();
  void TakeSnapshot();
  [[noreturn]] void Park();

  Model model_;
  std::atomic<bool> presenting_{true};
  std::atomic<bool> started_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> snapshotAsked_{false};
  std::string snapshotPath_;
  std::shared_ptr<SyncPoint> parked_ = std::make_shared<SyncPoint>();
  int wakeFd_ = -1;
  std::thread thread_;
};

// The UI log's line for a window shown (xwindow 0 for a child); the title
// is read from the window unless given.
void LogWindow(HWND hwnd, uint32_t xwindow, const std::string* utf8Title);

// Reads what the owning thread sees of a top-level window (on that thread).
WindowState ReadState(HWND top);

}  // namespace x11
