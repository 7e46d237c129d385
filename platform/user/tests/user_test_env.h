// What the window layer's tests share: a run directory of its own for every
// test, test window classes registered once per process, and the windows a
// test made destroyed after it with the queue emptied.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/tests/run_dir_test.h"
#include "platform/user/dlg_icon_art.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace usertest {

// A window procedure that leaves everything to the default.
inline LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// Registers a test window class; later calls fail quietly on the class an
// earlier test registered.
inline void RegisterTestClass(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

// A 32-bit top-down DIB section; *bits gets its rows.
inline HBITMAP TopDownDib(HDC dc, int width, int height, void** bits) {
  BITMAPINFO bmi = user::TopDown32Info(width, height);
  return CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, bits, 0, 0);
}

// The base of the fixtures: VEK_RUNDIR names a fresh folder during each test
// (tag names it: /tmp/vek-<tag>-XXXXXX); the windows given to keep() are
// destroyed after the test, first kept first.
class UserTest : public RunDirTest {
 protected:
  explicit UserTest(const char* tag) : RunDirTest(tag) {}
  void TearDown() override {
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
    windows_.clear();
    Ui_Pump();
    RunDirTest::TearDown();
  }
  HWND keep(HWND w) {
    if (w != 0) windows_.push_back(w);
    return w;
  }
  // A top-level window of a test class, kept.
  HWND makeTop(const char* cls, const char* title, DWORD style, int x, int y, int w, int h, DWORD exStyle = 0) {
    return keep(CreateWindowExA(exStyle, cls, title, style, x, y, w, h, 0, 0, 0, nullptr));
  }

  std::vector<HWND> windows_;
};

}  // namespace usertest
