// Opening and closing the progress window. The record of the open window is
// process-wide and may be opened on one thread and closed on another, so it
// is guarded, and no lock is held while a window is being closed.
#include <memory>
#include <mutex>
#include <string>

#include "drawlib/prog_dlg.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"

namespace {

struct Record {
  ProgDlgParams params;
  std::string message;
  int mode = 0;
  HWND window = 0;
};

std::mutex g_mutex;
std::unique_ptr<Record> g_record;

std::unique_ptr<Record> takeRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::move(g_record);
}

// A window of another thread closes on its own thread; one whose thread
// has ended is gone already. A thread that does not answer in time gets
// the close posted, so closing never hangs.
void closeWindow(HWND window) {
  if (!IsWindow(window)) return;
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    SendMessageA(window, WM_CLOSE, 0, 0);
    return;
  }
  ULONG_PTR ignored = 0;
  if (!SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &ignored) && IsWindow(window))
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void closeRecord(const Record& record) {
  closeWindow(record.window);
  if (record.mode == 1) ProgDlg_Hook();
}

void replaced(std::unique_ptr<Record> old) {
  if (!old) return;
  Beep(100, 200);
  closeRecord(*old);
}

}  // namespace

void ProgDlg_Hook() {}

int ProgDlg_Open(HWND owner, int mode, const char* message) {
  ProgDlg_RegisterTemplate();
  replaced(takeRecord());

  auto record = std::make_unique<Record>();
  record->message = message ? message : "";
  record->params.flags = PROGDLG_SHOW_MESSAGE;
  record->params.message = record->message.c_str();
  record->params.owner = owner;
  record->mode = mode;
  if (mode == 1) ProgDlg_Hook();
  record->window = Dlg_CreateFromTemplate(0, PROGDLG_TEMPLATE, owner, ProgDlg_Proc,
                                          reinterpret_cast<LPARAM>(&record->params));
  if (!record->window) return 0;

  std::unique_ptr<Record> raced;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    raced = std::move(g_record);
    g_record = std::move(record);
  }
  // Another thread opened one meanwhile: it is replaced like any other.
  replaced(std::move(raced));
  return 1;
}

int ProgDlg_Close() {
  std::unique_ptr<Record> record = takeRecord();
  if (!record) return 0;
  closeRecord(*record);
  return 1;
}

HWND ProgDlg_Window() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_record ? g_record->window : 0;
}
