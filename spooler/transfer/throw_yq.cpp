// ThrowPrintData2YQ: the job's files copied into the YQ system's job folder
// and a control file naming them. The control file is written last, under
// a temporary name renamed into place, so the YQ system never sees a job
// whose files are not all there; a failed copy fails the transfer.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "base/devdef/device_def.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/system.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "spooler/machine/machine.h"
#include "tools/k3s/k3s_files.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_versions.h"

namespace {

// FreeNumber tries this many numbers, one second apart, so a busy job folder gets about a minute
// before the transfer fails.
constexpr int kNumberTries = 60;

std::mutex& ClockLock() {
  static std::mutex lock;
  return lock;
}
std::function<long()>& Clock() {
  static std::function<long()> clock;
  return clock;
}

// The clock is copied under the lock and called outside it, so a slow clock never blocks
// VekThrow_SetYqClock. With no clock set, local time is folded into seconds: 1 February 10:00:05
// gives 5 + 36000 + 86400 + 2678400 = 2800805.
long TakeNumber() {
  std::function<long()> clock;
  {
    std::lock_guard<std::mutex> hold(ClockLock());
    clock = Clock();
  }
  if (clock) return clock();
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wSecond + 60L * now.wMinute + 3600L * now.wHour + 86400L * now.wDay + 2678400L * (now.wMonth - 1);
}

// For example, folder "C:\Q\B\A", number 2800805 and ".CTL" give "C:\Q\B\A\2800805.CTL".
std::string Numbered(const std::string& folder, long n, const char* ext) {
  char out[MAX_PATH];
  std::snprintf(out, sizeof out, "%s\\%ld%s", folder.c_str(), n, ext);
  return out;
}

// A number whose name with ext is free: 0 after 60 tries.
bool FreeNumber(const std::string& folder, const char* ext, long* n) {
  // The number passed in is checked first. When that name is taken, the loop waits a second so the
  // next number from local time differs.
  for (int i = 0; i < kNumberTries; ++i) {
    if (!ThrowRemote_Exists(Numbered(folder, *n, ext).c_str())) return true;
    ThrowRemote_Sleep(1000);
    *n = TakeNumber();
  }
  DbgPrt_Printf("ThrowPrintData2YQ fstat(%s)\n", Numbered(folder, *n, ext).c_str());
  return false;
}

// Holds the control file's text and every path the job creates, so a failed transfer can remove
// all of them.
struct YqJob {
  std::string folder;
  std::string text;                 // the control file's lines
  std::vector<std::string> made;    // removed again when the job fails
  long machine_id = 0;

  // The key is left-justified in 15 columns, then the value follows: Line("MID", "7") adds "MID",
  // 12 spaces and "7\n".
  void Line(const char* key, const std::string& value) {
    char line[400];
    std::snprintf(line, sizeof line, "%-15s%s\n", key, value.c_str());
    text += line;
  }
  bool Copy(const char* source, const std::string& target) {
    // The target is recorded before copying, so a partly written target is deleted too when the
    // copy fails.
    made.push_back(target);
    if (CopyFile(source, target.c_str(), FALSE)) return true;
    DbgPrt_Printf("ThrowPrintData2YQ !CopyFile(%s, %s)\n", source, target.c_str());
    return false;
  }
  // Writes n.PST from a copy of the record's print condition, so the record is left untouched. It
  // names the file in the control text only once the file is written.
  bool PrintSheet(const VekSheetRecord* record, long n) {
    VekPrintCondition copy;
    std::memcpy(&copy, &record->print, sizeof copy);
    // Machine 12003 always gets one copy; any other machine gets its default count from the
    // settings.
    copy.copies = static_cast<uint8_t>(machine_id == 12003 ? 1 : VekIni_ReadMid_Def_Count(static_cast<int>(machine_id)));
    VekPrn_PrintSheetToVer200(static_cast<int>(machine_id), &copy);
    std::string target = Numbered(folder, n, ".PST");
    made.push_back(target);
    if (!VekPrn_MakePrintSheet(target.c_str(), &copy)) return false;
    Line("VEKSHEETNAME", target);
    return true;
  }
};

// An existing directory succeeds and an existing file fails. Otherwise it creates one level only,
// which is why the base and each level below it are made in order.
bool MakeFolder(const std::string& path) {
  DWORD attributes = GetFileAttributes(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return attributes & FILE_ATTRIBUTE_DIRECTORY;
  return CreateDirectory(path.c_str(), nullptr) != 0;
}

std::string DataPath(const VekSheetRecord* record) {
  char data[sizeof record->drawing_path + 1] = {};
  VekSheet_DrawingPath(record, data, sizeof data);
  return data;
}

bool WriteControlFile(const YqJob& job, long n) {
  std::string temp = Numbered(job.folder, n, ".CTW");
  std::string target = Numbered(job.folder, n, ".CTL");
  FILE* file = crt_fopen(temp.c_str(), "wb");
  if (!file) {
    DbgPrt_Printf("ThrowPrintData2YQ !fopen[%s]\n", temp.c_str());
    return false;
  }
  bool ok = std::fwrite(job.text.data(), 1, job.text.size(), file) == job.text.size();
  // fflush and fclose run even after a short write, so the file is closed before it is renamed or
  // deleted.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  // Without MOVEFILE_REPLACE_EXISTING the rename fails when n.CTL already exists; the temporary
  // file is then deleted.
  if (ok && MoveFileEx(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  DbgPrt_Printf("ThrowPrintData2YQ !fopen[%s]\n", target.c_str());
  DeleteFile(temp.c_str());
  return false;
}

}  // namespace

void VekThrow_SetYqClock(std::function<long()> clock) {
  std::lock_guard<std::mutex> hold(ClockLock());
  Clock() = std::move(clock);
}

// Returns 1 once the control file is in place, else 0 after removing what was made. first heads
// the list that VekSheet_Next walks.
int ThrowPrintData2YQ(HWND, VekSheetRecord* first) {
  if (!first) return 0;
  YqJob job;
  job.machine_id = VekSheet_MachineId(first);
  // Read from the machine's files every time: the YQ system takes the device
  // class from the control file, and a definition changed since the last
  // transfer must not go out stale.
  if (!device_machine_read(static_cast<int>(job.machine_id), &first->device)) {
    DbgPrt_Printf("ThrowPrintData2YQ !VekDev_QueryDeviceNote[%ld]\n", job.machine_id);
    return 0;
  }
  int kind = VekSheet_Kind(first);
  // Drawing gives 0, calc 1 and text 9; any other kind is rejected before any folder is made.
  int paper_kind = kind == kVekSheetDrawing ? 0 : kind == kVekSheetCalc ? 1 : kind == kVekSheetText ? 9 : -1;
  if (paper_kind < 0) {
    DbgPrt_Printf("ThrowPrintData2YQ PKind[%d]\n", kind);
    return 0;
  }

  char base[MAX_PATH] = "", target_name[MAX_PATH] = "", own_name[MAX_PATH] = "";
  if (VekIni_ReadOS2Ini_Open()) {
    // The base folder comes from the YQVEK key in the QUZSYS section. The system temp folder is
    // used when that value is empty or cannot be read.
    VekIni_ReadOS2Ini("QUZSYS", "YQVEK", "", base, sizeof base);
    VekIni_ReadOS2Ini_Close();
  }
  if (!base[0]) VekIni_GetSystemTempPath(base);
  // A separator of its own ends the base; the trail byte 0x5C of a base
  // ending in 表 or ソ is part of its name.
  if (Path_EndsInSeparator(base)) base[std::strlen(base) - 1] = 0;
  // The target's name comes from the first record's net index byte, read as signed. It is appended
  // to the base with no separator, and net id 0's name forms the level below it.
  VekIni_SovGetNetName(static_cast<int8_t>(ThrowRemote_Bytes(first)[kRecNetIndex]), target_name);
  VekIni_SovGetNetName(0, own_name);
  std::string level1 = std::string(base) + target_name;
  job.folder = level1 + "\\" + own_name;
  if (!MakeFolder(base) || !MakeFolder(level1) || !MakeFolder(job.folder)) {
    DbgPrt_Printf("ThrowPrintData2YQ !mkdir[%s]\n", job.folder.c_str());
    return 0;
  }
  // The first number names the control file and is checked against .CTL names. Text and calc files
  // reuse it; drawing sheets after the first take their own.
  long n = TakeNumber();
  if (!FreeNumber(job.folder, ".CTL", &n)) return 0;
  const long control_number = n;

  // The buffer is zeroed, so SYSTEM is 0 for a non-calc sheet or an unreadable header. The calc
  // branch reads its paper path and file list from it.
  std::vector<uint8_t> head(3072);
  int system = 0;
  if (kind == kVekSheetCalc && GetK3sHeadRec(DataPath(first).c_str(), head.data())) {
    int16_t value = 0;
    std::memcpy(&value, head.data(), sizeof value);
    system = value;
  }
  job.Line("DEV_KIND", std::to_string(first->device.common.device_class));
  job.Line("MID", std::to_string(job.machine_id));
  job.Line("SYSTEM", std::to_string(system));
  job.Line("PAPERKIND", std::to_string(paper_kind));
  char name[sizeof first->sheet_name + 1] = {};
  VekSheet_SheetName(first, name, sizeof name);
  job.Line("S_NAM", name);

  bool ok = true;
  if (kind == kVekSheetDrawing) {
    int sheets = 0;
    // The sheets are counted first so that COUNT is written before the SHEETNAME lines.
    for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) ++sheets;
    job.Line("COUNT", std::to_string(sheets));
    for (VekSheetRecord* r = first; r && ok; r = VekSheet_Next(r)) {
      if (r != first) n = TakeNumber();
      ok = FreeNumber(job.folder, ".001", &n);
      std::string target = Numbered(job.folder, n, ".001");
      ok = ok && job.Copy(DataPath(r).c_str(), target);
      if (ok) job.Line("SHEETNAME", target);
      ok = ok && job.PrintSheet(r, n);
    }
  } else if (kind == kVekSheetText) {
    std::string target = Numbered(job.folder, n, ".001");
    ok = job.Copy(DataPath(first).c_str(), target);
    if (ok) job.Line("SHEETNAME", target);
    ok = ok && job.PrintSheet(first, n);
  } else {
    // For calc, KAMINAME is the file-name part of the paper path. The related files go out as
    // n.001, n.002 and so on (i = 12 gives ".012"), and one print sheet covers them all.
    char paper[kK3sPathSize + 1] = {};
    std::memcpy(paper, head.data() + kK3sLongPaper, kK3sPathSize);
    job.Line("KAMINAME", paper + Path_NameStart(paper));
    uint16_t count = 0;
    std::memcpy(&count, head.data() + kK3sLongCount, sizeof count);
    if (count > kK3sMaxPaths) count = kK3sMaxPaths;
    job.Line("COUNT", std::to_string(count));
    for (int i = 1; i <= count && ok; ++i) {
      char source[kK3sPathSize + 1] = {}, ext[16];
      std::memcpy(source, K3s_RelatedPath(head.data(), i - 1), kK3sPathSize);
      std::snprintf(ext, sizeof ext, ".0%02d", i);
      std::string target = Numbered(job.folder, n, ext);
      ok = job.Copy(source, target);
      if (ok) job.Line("SHEETNAME", target);
    }
    ok = ok && job.PrintSheet(first, n);
  }
  job.text += "EOF            \n";
  // The control file is written only after every copy and print sheet succeeded. On any failure
  // each recorded file is deleted.
  if (ok) ok = WriteControlFile(job, control_number);
  if (!ok) {
    for (const std::string& path : job.made) DeleteFile(path.c_str());
    return 0;
  }
  return 1;
}
