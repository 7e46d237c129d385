/*
 * Keeps the process-wide VekPenAuWork for vekpenau. Init reads the records, and for each sheet i
 * the [CALL] PSH_i file named in the list file is copied to a temporary work copy recorded as
 * [WORK] PSH_i; with two or more sheets an extra copy of sheet 1's file becomes PSH_0 for the
 * combined entry. The dialog edits copies only through the three setters, which record calls made
 * on PSH_0. Finish comes last: with OK it writes the records, replays the recorded calls on every
 * sheet copy when the combined entry was chosen, and copies each work copy back; in every case it
 * deletes the work copies.
 */
#include "tools/penau/penau_job.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "tools/controls/dlg_helpers.h"
#include "maker/pshpen/q2aprnsh.h"
#include "platform/kernel/files.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/error_text.h"
#include "platform/user/msgbox.h"
#include "toolframe/dos_files.h"
#include "toolframe/temp_names.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_start.h"

namespace {

// Key(3) is "PSH_3".
std::string Key(int i) { return "PSH_" + std::to_string(i); }

std::string Profile(const char* section, const std::string& key, const std::string& file) {
  char value[512] = "";
  // A missing key or file gives ""; values are cut at 511 characters.
  GetPrivateProfileString(section, key.c_str(), "", value, sizeof value, file.c_str());
  return value;
}

// A work copy of `source` (empty when there is none to copy).
std::string MakeWorkCopy(const std::string& source) {
  if (source.empty()) return "";
  char name[264] = "";
  // Without a unique name or a copy the sheet has no work copy, and CopyBack skips it.
  if (!TmpFile_UniqueName(0, name) || !VekDos_CopyFile(source.c_str(), name)) return "";
  return name;
}

}  // namespace

VekPenAuWork& VekPenAu_Work() {
  static VekPenAuWork work;
  return work;
}

int VekPenAu_ReadRecords(const char* frame, const char* list) {
  VekPenAuWork& w = VekPenAu_Work();
  // Drops whatever an earlier read left.
  w = VekPenAuWork{};
  w.list_path = list;
  if (!VekPen_ReadJob(frame, &VekPen_Job())) {
    std::printf("%s\n", Kernel_MessageText(std::string("VEKｲﾝﾌｫﾒｰｼｮﾝ･ﾌｧｲﾙを開けません [") + frame + "]").c_str());
    std::fflush(stdout);
    return 0;
  }
  const int n = VekPen_Job().count;
  w.count = n;
  // Slot 0 of call stays unused; work[0] is the combined copy.
  w.call.assign(n + 1, "");
  w.work.assign(n + 1, "");
  for (int i = 1; i <= n; ++i) {
    w.call[i] = Profile("CALL", Key(i), w.list_path);
    w.work[i] = MakeWorkCopy(w.call[i]);
    // Written even when empty, so every sheet has its [WORK] key.
    WritePrivateProfileString("WORK", Key(i).c_str(), w.work[i].c_str(), w.list_path.c_str());
  }
  if (n >= 2) {
    w.work[0] = MakeWorkCopy(w.call[1]);
    WritePrivateProfileString("WORK", Key(0).c_str(), w.work[0].c_str(), w.list_path.c_str());
  }
  char count[16];
  std::snprintf(count, sizeof count, "%d", n);
  WritePrivateProfileString("WORK", "COUNT", count, w.list_path.c_str());
  return 1;
}

int VekPenAu_Init(int argc, char** argv) {
  // At least FRAMEFILE, MODE and one more argument.
  if (argc <= 3) {
    Kernel_PrintError("vekpenau", "FRAMEFILE, MODE and /P2:LISTFILE are needed");
    return kVekPenStartBadArgs;
  }
  const char* list = nullptr;
  for (int i = 3; i < argc && !list; ++i)
    if (strncasecmp(argv[i], "/P2:", 4) == 0) list = argv[i] + 4;
  if (!list) {
    Kernel_PrintError("vekpenau", "no /P2:LISTFILE argument");
    return kVekPenStartBadArgs;
  }
  if (!VekPenAu_ReadRecords(argv[1], list)) {
    Kernel_PrintError("vekpenau", "no sheet record read from " + Kernel_UserPath(argv[1]) + ": " + VekPen_WhyNoRecord(argv[1]));
    // Copies made before the failure are removed.
    VekPenAu_DeleteWork();
    return kVekPenStartBadArgs;
  }
  // A non-numeric MODE gives 0.
  VekPen_Job().mode = std::atoi(argv[2]);
  VekSys_NoErrorBoxes();
  // A non-zero class check result is the start code, returned after the copies and the job are
  // freed.
  if (int rc = VekPen_CheckClass(VekPen_Job())) {
    VekPen_ReportStart("vekpenau", rc, VekPen_Job());
    VekPenAu_DeleteWork();
    VekPen_FreeJob(&VekPen_Job());
    return rc;
  }
  return kVekPenStartOk;
}

void VekPenAu_InitMessage(int code) {
  if (code == 0) return;
  MessageBeep(MB_ICONQUESTION);
  VekPen_StartMessage(code, nullptr);
}

int VekPenAu_CopyBack() {
  VekPenAuWork& w = VekPenAu_Work();
  int failed = 0;
  for (int i = 1; i <= w.count; ++i) {
    if (w.work[i].empty() || w.call[i].empty()) continue;
    // The user's file is replaced whole or not at all.
    const std::string temporary = w.call[i] + ".pen~";
    // Copy to the ".pen~" file beside the target, then rename it over; on either failure the
    // temporary file goes and the sheet counts as failed.
    if (!CopyFile(w.work[i].c_str(), temporary.c_str(), FALSE) ||
        !MoveFileEx(temporary.c_str(), w.call[i].c_str(), MOVEFILE_REPLACE_EXISTING)) {
      DeleteFile(temporary.c_str());
      ++failed;
    }
  }
  return failed;
}

void VekPenAu_DeleteWork() {
  VekPenAuWork& w = VekPenAu_Work();
  for (const std::string& path : w.work)
    if (!path.empty()) DeleteFile(path.c_str());
  // Same size kept, so the sheet indices stay valid; the recorded calls go too.
  w.work.assign(w.work.size(), "");
  w.combined_calls.clear();
}

int VekPenAu_Finish(int write) {
  VekPenAuWork& w = VekPenAu_Work();
  // Read before the job is finished.
  const bool combined = VekPen_Job().combined && VekPen_Job().combined_chosen;
  int result = 0;
  // Records not written: nothing is replayed or copied back.
  if (VekPen_FinishJob(&VekPen_Job(), write) != 0) {
    result = 1;
  } else if (write) {
    // Each recorded call runs on every sheet copy, in the order it was made.
    if (combined)
      for (int i = 1; i <= w.count; ++i)
        if (!w.work[i].empty())
          for (const auto& call : w.combined_calls) call(w.work[i].c_str());
    if (VekPenAu_CopyBack() != 0) result = 1;
  }
  // Runs after OK and Cancel alike.
  VekPenAu_DeleteWork();
  return result;
}

std::string VekPenAu_WorkPathOf(const VekSheetRecord* record) {
  VekPenAuWork& w = VekPenAu_Work();
  if (!record) return "";
  // The combined record edits PSH_0; sheet index 0 edits work[1], index i work[i + 1]; an index
  // outside gives "".
  if (VekPen_IsCombined(VekPen_Job(), record)) return w.work.empty() ? "" : w.work[0];
  const int i = VekPenSheet_RecordIndex(record);
  return i >= 0 && i + 1 < static_cast<int>(w.work.size()) ? w.work[i + 1] : "";
}

namespace {

int Record(const std::string& path, std::function<int(const char*)> call) {
  VekPenAuWork& w = VekPenAu_Work();
  // The call runs first; only a call on PSH_0 is kept, and an empty path never counts, even when
  // work[0] is empty.
  const int rc = call(path.c_str());
  if (!w.work.empty() && !path.empty() && path == w.work[0]) w.combined_calls.push_back(std::move(call));
  return rc;
}

}  // namespace

int VekPenAu_SetMode(const std::string& path, int mode) {
  // Captured by value, so a replay at OK repeats the very values of this call.
  return Record(path, [mode](const char* p) { return Q2PrnSht_SetPshPenMode(p, mode); });
}

int VekPenAu_SetPen(const std::string& path, int16_t pen, uint8_t r, uint8_t g, uint8_t b, double width) {
  return Record(path, [=](const char* p) { return Q2PrnSht_SetPshDWGPen_pen(p, pen, r, g, b, width); });
}

int VekPenAu_SetLayer(const std::string& path, const std::string& name, uint8_t r, uint8_t g, uint8_t b,
                      double width) {
  // [=] copies name into the closure, so the replay does not depend on the caller's string.
  return Record(path, [=](const char* p) { return Q2PrnSht_SetPshDWGPen_layer(p, name.c_str(), r, g, b, width); });
}
