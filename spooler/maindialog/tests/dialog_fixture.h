// An in-process spooler of machine 101 (no device main program) in a
// scratch root: the main dialog headless, the programs it starts replaced
// by spooltest-prog, which logs its arguments and the files they name.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/device_def_writer.h"
#include "platform/kernel/config.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/print/printer_dc.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/machine/machine.h"
#include "spooler/launch/vek_spool.h"
#include "toolframe/printsheet/sheet_job.h"
#include "toolframe/tests/scratch_root.h"

namespace spooltest {

// Drives the modal dialogs whose title is `title` through the dialog hook:
// DriveDialog("...", fn) installs it, DriveDialog(nullptr, nullptr) removes it.
struct DialogDriver {
  std::string title;
  std::function<void(HWND)> drive;
};
inline DialogDriver& Driver() {
  static DialogDriver driver;
  return driver;
}
inline void DriveDialog(const char* title, std::function<void(HWND)> drive) {
  Driver() = DialogDriver{title ? title : "", std::move(drive)};
  Ui_SetDialogHook(
      title ? +[](HWND dialog, int, void*) {
        char text[80] = "";
        GetWindowTextA(dialog, text, sizeof text);
        if (Driver().drive && Driver().title == text) Driver().drive(dialog);
      }
            : nullptr,
      nullptr);
}

inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

class SpoolDialog : public ::testing::Test {
 protected:
  static constexpr int kMid = 101;

  void SetUp() override {
    for (const char* folder : {"/vek", "/ini", "/spool/101", "/tmp/101", "/tmp/0"})
      std::filesystem::create_directories(root_.dir() + folder);
    VekMachiMachine machine;
    std::memset(&machine, 0, sizeof machine);
    machine.mid = kMid;
    machine.def.common.device_class = 1;
    machine.def.common.printing_device_kind = 1;
    machine.def.common.output_kind = 5;  // no device main program
    VekDevDef_SetText(machine.def.common.name, sizeof machine.def.common.name, "TESTPLOT");
    VekDevDef_SetSheetKind(&machine.def, 1);
    VekDevDef_SetSheetKind(&machine.def, 4);
    ASSERT_EQ(VekMachi_WriteFiles((root_.dir() + "/vek").c_str(), &machine, 1), 1);

    VekSpoolContext& ctx = VekSpool_Ctx();
    ctx.mid = kMid;
    ASSERT_EQ(device_machine_read(kMid, &ctx.def), 1);
    ctx.devmain_used = false;
    ctx.net_id = 0;
    // An earlier test's dialog may have ended the spooler.
    ctx.shutting_down = false;
    VekSpool_OpenOutputStarts();
    VekQueue_Configure(kMid, "C:\\spool\\101", 0, "TEST");
    VekQueue_SetFlushes(false);
    log_ = root_.dir() + "/programs.log";
    setenv("SPOOLTEST_LOG", log_.c_str(), 1);
    for (const char* program : {"DRVVK.EXE", "TXTPRN.EXE", "VEKPSET.EXE", "VEKHARD.EXE", "VEKMETRA.EXE"})
      VekSpool_SetProgram(program, "spooltest-prog");
    Boxes().clear();
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) -> int {
      Boxes().push_back(text);
      return IDOK;
    });
    BeforeDialog();
    VekSpool_RegisterTemplate();
    dialog_ = VekDlg_CreateModeless(GetModuleHandleA(nullptr), kSpoolDialog, 0, VekSpool_DialogProc);
    ASSERT_NE(dialog_, 0u);
  }

  void TearDown() override {
    // Let threads still running report before the dialog goes.
    Ui_PumpUntil([](void*) { return !VekSpool_Ctx().dispatched; }, nullptr, 5000);
    VekQueue_Free();
    if (IsWindow(dialog_)) {
      SetWindowLongPtrA(dialog_, DWLP_DLGPROC, 0);
      DestroyWindow(dialog_);
    }
    Ui_Pump();
    // A quit posted by the window's end stays queued (the pumps pass it on)
    // and would end the next test's first modal dialog at once.
    MSG quit;
    while (PeekMessageA(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    VekSpoolContext& ctx = VekSpool_Ctx();
    ctx.dialog = 0;
    ctx.dispatched = false;
    ctx.tool_running = false;
    ctx.start_pending = false;
    unsetenv("SPOOLTEST_LOG");
    unsetenv("SPOOLTEST_EXIT");
    for (const char* program : {"DRVVK.EXE", "TXTPRN.EXE", "VEKPSET.EXE", "VEKHARD.EXE", "VEKMETRA.EXE"})
      VekSpool_SetProgram(program, nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    unsetenv("CUPS_SERVER");
  }

  // A fixture of another machine or computer sets it up here, before the
  // dialog starts.
  virtual void BeforeDialog() {}

  // PDF printers of the vek.conf sections given (their folder C:\print\pdf)
  // and no print system: CUPS_SERVER names a socket nobody serves.
  void UsePdfPrinters(const std::string& printer_sections) {
    setenv("CUPS_SERVER", (root_.dir() + "/no-cups.sock").c_str(), 1);
    cupsSetServer(nullptr);
    std::filesystem::create_directories(root_.dir() + "/print/pdf");
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n" << printer_sections;
    // The first of them is the default, named in win.ini as a suite root
    // names it: with no print system answering there is no other.
    const size_t at = printer_sections.find("[printer ");
    if (at != std::string::npos) {
      const size_t from = at + 9, end = printer_sections.find(']', from);
      std::filesystem::create_directories(root_.dir() + "/windows");
      std::ofstream(root_.dir() + "/windows/win.ini")
          << "[windows]\r\ndevice=" << printer_sections.substr(from, end - from) << ",vekprint,FILE:\r\n";
    }
    Kernel_ConfigReload();
    Prn_Register();
  }

  // Spool mode 1, 2 or 3.
  void SetMode(int mode) { SendDlgItemMessageA(dialog_, kSpoolModeList, CB_SETCURSEL, mode - 1, 0); }

  // A received job of `sheets` drawings, posted as the reception posts it.
  void PostJob(const char* name, int sheets = 1, int kind = kVekSheetDrawing) {
    PostMessageA(dialog_, kSpoolMsgJob, 0, reinterpret_cast<LPARAM>(NewJob(name, sheets, kind)));
  }
  // Such a job, with its (empty) drawings in the spool folder.
  static VekSheetJob* NewJob(const char* name, int sheets = 1, int kind = kVekSheetDrawing) {
    auto* job = new VekSheetJob;
    for (int i = 0; i < sheets; ++i) {
      VekSheetRecord* record = job->AddSheet();
      char drawing[MAX_PATH];
      char ps[MAX_PATH];
      EXPECT_EQ(VekQueue_NewSheetPaths(drawing, ps), 1);
      VekSheet_SetDrawingPath(record, drawing);
      VekSheet_SetSheetName(record, name);
      std::strcpy(record->print.name, name);
      record->print.output_code = static_cast<uint16_t>(kind);
      record->print.machine_id = kMid;
      record->print.copies = 1;
      record->print.print_items = 1;
      record->device = VekSpool_Ctx().def;
    }
    return job;
  }

  static bool Idle(void*) { return !VekSpool_Ctx().dispatched; }
  // Pumps until the head's program ended and its end was handled.
  void WaitIdle() {
    Ui_Pump();
    ASSERT_TRUE(Ui_PumpUntil(Idle, nullptr, 10000));
    Ui_Pump();
  }

  // The programs' log; the files they read are text-mode files (CR LF),
  // shown here with LF.
  std::string Log() const {
    std::string text = progrun::ReadFile(log_);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
  std::vector<std::string> FilesIn(const char* folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_.dir() + folder))
      names.push_back(entry.path().filename().string());
    return names;
  }

  tftest::ScratchRoot root_{"vek-spoolmain-test"};
  std::string log_;
  HWND dialog_ = 0;
};

}  // namespace spooltest
