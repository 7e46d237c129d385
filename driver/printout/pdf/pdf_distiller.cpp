/*
 * Finds, starts, drives and closes the external PDF converter through platform window messages.
 * The program's path comes from the App Paths registry key, and the major number of its file
 * version chooses the request form: command text from 4 on, the 524-byte block below that.
 * VekPdf_Convert sends the request by WM_COPYDATA to the converter's window, naming a hidden
 * answer window as sender. It then runs a message loop until the answer arrives or a watcher
 * thread sees the converter's process end. Afterwards a log next to the output is offered when the
 * result is non-zero, then deleted.
 */
#include "driver/printout/pdf/pdf_distiller.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "driver/printout/pdf/pdf_commands.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_versions.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/threads.h"
#include "platform/print/devmode.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/proc_run.h"

namespace {

constexpr const char* kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe";
constexpr const char* kAnswerClass = "AcrDst_DummyWndProc";
constexpr const char* kAnswerProp = "__AcrDst_DummyWndProc_Prop";
// Value the answer property starts with. It becomes the result when the loop ends without an
// answer, as when the watcher closes the window.
constexpr long kNoAnswer = -99;
// A Distiller that has not made its window by then never will.
constexpr DWORD kStartLimitMs = 30000;
// Close waits this long for the process to end after WM_CLOSE, and returns 0 either way.
constexpr DWORD kCloseLimitMs = 10000;

// An answer stores its first 32-bit value in the window property and closes the window. WM_DESTROY
// takes the property out and posts it as the quit code, which ends Convert's GetMessage loop with
// that value in msg.wParam. A close from the watcher leaves kNoAnswer in the property, so it takes
// the same path.
LRESULT AnswerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      if (copy && copy->dwData == kPdfCopyAnswer && copy->cbData >= 4 && copy->lpData) {
        int32_t code = 0;
        std::memcpy(&code, copy->lpData, sizeof code);
        // Sign-extended through intptr_t so a negative result survives the handle-sized property.
        SetPropA(hwnd, kAnswerProp, static_cast<uintptr_t>(static_cast<intptr_t>(code)));
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
      }
      // FALSE tells the sender the data was not taken.
      return FALSE;  // other data is not ours
    }
    case WM_DESTROY: {
      auto code = static_cast<intptr_t>(RemovePropA(hwnd, kAnswerProp));
      PostQuitMessage(int(code));
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Lives on Convert's stack and is read by the watcher thread. Convert signals done and joins the
// thread before returning, so the fields stay valid. answer is the window to close, distiller the
// window whose process is watched.
struct Watch {
  HWND answer;
  HWND distiller;
  HANDLE done;
};

// Ends the wait for the answer when Distiller's process ends first.
DWORD WatchDistiller(void* parameter) {
  auto* w = static_cast<Watch*>(parameter);
  DWORD pid = 0;
  GetWindowThreadProcessId(w->distiller, &pid);
  HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : 0;
  if (process) {
    HANDLE both[2] = {process, w->done};
    // Either the process ending or done being set ends the wait, and the close is posted in both
    // cases.
    WaitForMultipleObjects(2, both, FALSE, INFINITE);
    CloseHandle(process);
  }
  PostMessageA(w->answer, WM_CLOSE, 0, 0);
  return 0;
}

bool RegisterAnswerClass() {
  // Registered at most once per process by the function-local static; a failed registration is
  // remembered, not retried.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = AnswerProc;
    wc.lpszClassName = kAnswerClass;
    return RegisterClassA(&wc) != 0;
  }();
  return registered;
}

// The question about a failed conversion's log, then the log is gone.
void OfferLog(const char* log, HWND distiller) {
  // The yes/no box is owned by the converter's window. Only a yes runs the editor on the log.
  int choice = MessageBoxA(distiller,
                           "Acrobat Distiller が中断、あるいは失敗しました。ログファイルが作成されています。\n"
                           "ログファイルを開きますか？",
                           "Distiller", MB_YESNO | MB_ICONINFORMATION);
  if (choice != IDYES) return;
  std::string command = std::string("NotePad.exe \"") + log + "\"";
  if (VekProc_RunCommand(command.c_str(), 0, nullptr) != 0)
    MessageBoxA(0, "ログファイルのオープンに失敗しました", "NotePad", MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

}  // namespace

// Returns -1 when the key cannot be opened, and -2 for a bad buffer, a non-string value or an
// empty one.
int VekPdf_DistillerPath(char* out, size_t size) {
  if (!out || size == 0) return -2;
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD type = 0, bytes = DWORD(size);
  LONG rc = RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ || bytes == 0 || !out[0]) return -2;
  // A stored string need not end in a terminator, so the last byte is forced to 0.
  out[size - 1] = '\0';
  return 0;
}

// Returns -9560 for an empty path and -1 for any other failure; the mode is ignored.
int VekFile_Version(const char* path, int /*mode*/, char* out, size_t size) {
  if (!path || !*path) return -9560;
  if (!out || size == 0) return -1;
  DWORD ignored = 0;
  DWORD bytes = GetFileVersionInfoSizeA(path, &ignored);
  if (bytes == 0) return -1;
  std::vector<unsigned char> block(bytes);
  if (!GetFileVersionInfoA(path, 0, bytes, block.data())) return -1;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return -1;
  DWORD translation = 0;
  std::memcpy(&translation, value, sizeof translation);
  // Language in the high half, code page in the low one.
  char query[64];
  // The two 16-bit halves of the stored value are swapped. A translation read as 0x22221111 gives
  // the key part 11112222.
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%08X\\FileVersion",
                unsigned((translation & 0xFFFF) << 16 | (translation >> 16)));
  if (!VerQueryValueA(block.data(), query, &value, &length) || !value) return -1;
  Prn_CopyText(out, size, static_cast<const char*>(value));
  return 0;
}

int VekPdf_DistillerVersion() {
  char path[MAX_PATH], version[64];
  if (VekPdf_DistillerPath(path, sizeof path) != 0) return -1;
  if (VekFile_Version(path, 1, version, sizeof version) != 0) return -1;
  // Only the major number is kept: "6.0" or "5,0" cut at the first dot or comma give 6 or 5.
  version[std::strcspn(version, ".,")] = '\0';
  return std::atoi(version);
}

int VekPdf_DistillerStart(const char* command_line, int wait, int /*show*/) {
  // Headless, Distiller's window shows nothing either way.
  char path[MAX_PATH];
  int rc = VekPdf_DistillerPath(path, sizeof path);
  if (rc != 0) return rc;
  std::string command = std::string("\"") + path + "\"";
  if (command_line && *command_line) command += std::string(" ") + command_line;
  std::vector<char> text(command.begin(), command.end());
  text.push_back('\0');
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // DETACHED_PROCESS gives the converter no console of its own.
  if (!CreateProcess(nullptr, text.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | NORMAL_PRIORITY_CLASS,
                     nullptr, nullptr, &startup, &info))
    return -3;
  // WaitForInputIdle returns 0 once the process waits for input, or WAIT_TIMEOUT after 30 s. With
  // wait set, an idle process is then waited for until it ends.
  DWORD idle = WaitForInputIdle(info.hProcess, kStartLimitMs);
  if (idle == 0 && wait) WaitForSingleObject(info.hProcess, INFINITE);
  // Waited for to its end, a Distiller that ended without taking input (the
  // "/E" check makes no window) has run as asked: it was started.
  const bool ran = wait && idle != WAIT_TIMEOUT && WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // Registry errors come back unchanged. -3 means it could not start, or it neither became idle
  // nor had already ended.
  return idle == 0 || ran ? 0 : -3;
}

int VekPdf_Close() {
  HWND window = FindWindowA("Distiller", nullptr);
  // -19004 when no converter window is found. Otherwise WM_CLOSE is posted, and the process is
  // given up to kCloseLimitMs to end.
  if (!window) return -19004;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : 0;
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (process) {
    WaitForSingleObject(process, kCloseLimitMs);
    CloseHandle(process);
  }
  return 0;
}

void VekPdf_LogPath(const char* ps_path, const char* pdf_path, char* out, size_t size) {
  // The log sits beside the output file, or beside the PostScript file when there is no output
  // path, with the drive, folder and name parts kept and .LOG added.
  const char* path = pdf_path && *pdf_path ? pdf_path : ps_path ? ps_path : "";
  const PathParts parts = Path_Split(path);
  Prn_CopyText(out, size, parts.drive + parts.dir + parts.name + ".LOG");
}

// Returns -19000 without a PostScript path, -5 without a converter window, -6 when the answer
// window fails and -9 without a watcher. Otherwise it returns 0 whatever the converter answers;
// that answer goes to *answer.
int VekPdf_Convert(const char* ps_path, const char* job_options, const char* pdf_path, long* answer) {
  if (answer) *answer = kNoAnswer;
  if (!ps_path || !*ps_path) return -19000;
  std::string text = VekPdf_CommandText(ps_path, job_options, pdf_path);
  unsigned char block[kPdfCommandBlockSize];
  VekPdf_CommandBlock(ps_path, pdf_path, block);
  if (text.empty()) return -8;
  // An unreadable version (-1) also counts as below 4 and sends the block form.
  bool textForm = VekPdf_DistillerVersion() >= 4;

  HWND distiller = FindWindowA("Distiller", nullptr);
  if (!distiller) return -5;
  if (!RegisterAnswerClass()) return -6;
  HWND window = CreateWindowExA(0, kAnswerClass, "", WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (!window) return -6;
  // Preset so that WM_DESTROY reports kNoAnswer when no answer arrived.
  SetPropA(window, kAnswerProp, static_cast<uintptr_t>(static_cast<intptr_t>(kNoAnswer)));

  HANDLE done = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  Watch watch{window, distiller, done};
  HANDLE watcher = done ? CreateThread(nullptr, 0, WatchDistiller, &watch, 0, nullptr) : 0;
  if (!watcher) {
    if (done) CloseHandle(done);
    DestroyWindow(window);
    // The window's end posted a quit meant for the loop that never ran.
    MSG drop;
    while (PeekMessageA(&drop, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return -9;
  }

  COPYDATASTRUCT copy{};
  if (textForm) {
    copy.dwData = kPdfCopyCommandText;
    // The size includes the terminating 0 so the receiver gets a C string.
    copy.cbData = DWORD(text.size() + 1);
    copy.lpData = text.data();
  } else {
    copy.dwData = kPdfCopyCommandBlock;
    copy.cbData = DWORD(sizeof block);
    copy.lpData = block;
  }
  DbgPrt_Printf("Distiller へ [%s]\n", textForm ? text.c_str() : ps_path);
  // SendMessage blocks until the converter's window procedure returns. The answer comes later as a
  // WM_COPYDATA to the answer window.
  SendMessageA(distiller, WM_COPYDATA, static_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&copy));

  MSG msg{};
  long code = kNoAnswer;
  for (;;) {
    BOOL got = GetMessageA(&msg, 0, 0, 0);
    // 0 means WM_QUIT, whose wParam is the code posted from WM_DESTROY. A -1 error leaves
    // kNoAnswer.
    if (got == 0) {
      code = long(int(msg.wParam));
      break;
    }
    if (got < 0) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // done is signalled first so the watcher leaves its wait, then the thread is joined before its
  // handles close and watch goes out of scope.
  SetEvent(done);
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  CloseHandle(done);
  // The window is normally gone already through WM_CLOSE. This covers a loop ended by a GetMessage
  // error.
  if (IsWindow(window)) DestroyWindow(window);
  if (answer) *answer = code;

  char log[MAX_PATH];
  VekPdf_LogPath(ps_path, pdf_path, log, sizeof log);
  // The log is offered only for a non-zero answer, kNoAnswer included, but deleted whenever it
  // exists.
  bool haveLog = GetFileAttributes(log) != INVALID_FILE_ATTRIBUTES;
  if (code != 0 && haveLog) OfferLog(log, distiller);
  if (haveLog) DeleteFile(log);
  return 0;
}
