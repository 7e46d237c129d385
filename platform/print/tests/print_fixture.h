// A suite root of its own with two file printers, no CUPS scheduler (a
// socket that does not exist) and, when asked, the fake queue backend.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "platform/print/testing/fake_queues.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// A file's bytes (empty when it cannot be read).
inline std::string PrnTest_Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pages of a PDF as cairo writes it (one "/Type /Page" object each).
inline int PrnTest_Pages(const std::string& pdf) {
  int n = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

// The WM_SETTINGCHANGE sections PrnTest_SettingsWindow's windows got.
inline std::vector<std::string>& PrnTest_Settings() {
  static std::vector<std::string> sections;
  return sections;
}

inline LRESULT PrnTest_SettingsProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTINGCHANGE) PrnTest_Settings().push_back(lp ? reinterpret_cast<const char*>(lp) : "(null)");
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// A top-level window of this thread that keeps the sections it is told of.
inline HWND PrnTest_SettingsWindow() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PrnTest_SettingsProc;
  wc.lpszClassName = "VekPrintSettingsTest";
  RegisterClassExA(&wc);  // fails quietly once registered
  PrnTest_Settings().clear();
  return CreateWindowExA(0, "VekPrintSettingsTest", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

// Pumps until the window was told something (at most `ms`), then takes it.
inline std::vector<std::string> PrnTest_SettingsHeard(unsigned ms) {
  Ui_PumpUntil([](void*) { return !PrnTest_Settings().empty(); }, nullptr, ms);
  std::vector<std::string> got;
  got.swap(PrnTest_Settings());
  return got;
}

class PrintRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/printtest-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    setenv("CUPS_SERVER", (root_ + "/no-cups.sock").c_str(), 1);
    cupsSetServer(nullptr);  // libcups keeps the server it read first
    setenv("VEK_ROOT", root_.c_str(), 1);
    WriteConf(
        "[drives]\nC = .\n"
        "[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4 A3 jis_b4_257x364mm Letter\n"
        "default-media = A4\nmargins = 5\n"
        "[printer VEK PS]\ntype = ps\nfolder = C:\\print\\ps\nmedia = iso_a4_210x297mm\n"
        "driver = VEK Distiller\n");
    std::filesystem::create_directories(root_ + "/windows");  // win.ini's folder
    Prn_Register();
    fake_ = std::make_shared<PrnFakeQueues>();
  }
  void TearDown() override {
    Prn_SetQueueBackend(nullptr);
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(root_);
  }
  void WriteConf(const std::string& text) {
    std::ofstream(root_ + "/vek.conf") << text;
    Kernel_ConfigReload();
  }
  void UseFake() { Prn_SetQueueBackend(fake_); }
  std::string root_;
  std::shared_ptr<PrnFakeQueues> fake_;
};
