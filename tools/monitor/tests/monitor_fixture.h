// A suite root with the renderer's data, kept for the whole test binary (the
// window layer stays in the run directory it first saw), and a parent
// window holding one monitor view of a chosen client size.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/paint_writer.h"
#include "drawlib/render/renderer.h"
#include "drawlib/str_font_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dbcal.h"
#include "toolframe/db_display.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/tests/scratch_root.h"

namespace montest {

inline const std::string& RootDir() {
  // One root for the binary, kept to the end (programs of the suite may read
  // it then) and its folder removed as the binary exits.
  static tftest::ScratchRoot* root = [] {
    auto* r = new tftest::ScratchRoot("vek-monitor-test");
    static const std::string folder = r->dir();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    char fonts[MAX_PATH] = "", patterns[MAX_PATH] = "";
    VekIni_GetFontDir(fonts);
    VekIni_GetPPatternDir(patterns);
    std::filesystem::create_directories(r->dir() + "/fonts");
    std::filesystem::create_directories(r->dir() + "/patterns");
    StrFontWrite_Kanji(fonts, std::vector<StrFontKanjiRecord>(400, StrFontEncode_KanjiBox()));
    PPatternWrite_File((r->dir() + "/patterns/PPATTERN.FIL").c_str(), {PPatternWrite_Density(50)});
    std::ofstream(r->dir() + "/fonts/QUZFONTN.TXT", std::ios::binary) << "100 0 KANJI              ＭＳ ゴシック\r\n";
    return r;
  }();
  return root->dir();
}

// Points the suite root and run directory at the binary's root; drawings
// open without a manager.
inline void UseRoot() {
  setenv("VEK_ROOT", RootDir().c_str(), 1);
  setenv("VEK_RUNDIR", (RootDir() + "/run").c_str(), 1);
  Kernel_ConfigReload();
  DbServe_SetStartWait(-1, 0);
}

// A drawing with the frame (0, 0)-(w, h) and its diagonals in pen 1.
inline std::string SaveDrawing(const std::string& name, double w, double h) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, w, h);
  DrawDb_SetPen(&d, false, 1, 255, 255, 255, 0.25, 1, 1);
  double pitches[3] = {0, 0, 0};
  const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(0).F64(0).F64(w).F64(h).Bytes());
  DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(0).F64(h).F64(w).F64(0).Bytes());
  const std::string path = RootDir() + "/" + name;
  std::string error;
  EXPECT_TRUE(DrawDb_Save(path, d, &error)) << error;
  return path;
}

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRoot();
    Ui_SetScreen(1280, 1024);
    parent_ = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 900, 0, 0, 0, nullptr);
    ASSERT_EQ(WndMon_Create(parent_), 0);
    mon_ = WndMon_Get();
    view_ = WndMon_GetHwnd();
    ShowWindow(view_, SW_SHOW);
  }
  void TearDown() override {
    WndMon_Destroy();
    DestroyWindow(parent_);
    Ui_Pump();
  }
  int Bar() {
    RECT rc{};
    GetWindowRect(GetDlgItem(view_, kMonStatusBarId), &rc);
    return rc.bottom - rc.top;
  }
  // Sizes the view so that the area below its status bar is w x h.
  void SizeView(int w, int h) {
    MoveWindow(view_, 0, 0, w, h, TRUE);
    RECT client{};
    GetClientRect(view_, &client);
    MoveWindow(view_, 0, 0, w + (w - client.right), h + Bar() + (h - client.bottom), TRUE);
    Ui_Pump();
  }
  void Show(const std::string& path) {
    ASSERT_EQ(Mon_OpenDrawing(mon_, path.c_str(), 0, 0), 0);
    ASSERT_EQ(Mon_ZoomAll(mon_, 0.1), 0);
    Ui_Pump();
  }

  HWND parent_ = 0;
  HWND view_ = 0;
  HMONITORVIEW mon_ = nullptr;
};

}  // namespace montest
