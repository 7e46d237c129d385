/*
 * Reads print conditions stored inside a CAD file by running XCHGSTD once per entry. Each run
 * writes to an exchange file, which must come back exactly 2048 bytes long. find walks entries 1
 * to 4 and keeps those whose DevInf_GetSeleaseMID value equals the machine's. Each kept entry is
 * brought to version 300 and copied out, and it can also have its pen entry written to a file.
 * Every run goes through runCommand, which calls the runner set by CadPrn_SetRunner, or
 * VekProc_RunCommand with waiting when none is set.
 */
#include "docprint/docjob/cad_entries.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docprint/docjob/cad_command.h"
#include "drawlib/whole_file.h"
#include "maker/devinfo/devinfo.h"
#include "spooler/proc_run.h"
#include "toolframe/dos_files.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "toolframe/temp_names.h"

namespace {

constexpr int kConditionSize = 2048;
// Set by CadPrn_SetRunner and read on every run; null means a real process is started.
CadPrnRunFn g_runner = nullptr;

int runCommand(const std::string& command) {
  if (g_runner) return g_runner(command.c_str());
  int exit_code = 0;
  const int started = VekProc_RunCommand(command.c_str(), 1, &exit_code);
  // A nonzero start code is returned as it is, so start failures and exit codes come back through
  // one value.
  return started != 0 ? started : exit_code;
}

const char* kindSwitch(CadKind kind) {
  switch (kind) {
    case kCadKindTuf: return "/TUF";
    case kCadKindDwg: return "/DWG";
    // Every kind other than TUF and DWG, DXF included, gets "/DXF".
    default: return "/DXF";
  }
}

// E.g. DXF file C:\a b.dxf, entry QUZVEK_PRN2 and exchange X give: XCHGSTD.EXE /DXF "C:\a b.dxf"
// QUZVEK_PRN2 /R "X". The entry is not quoted; find only passes its own fixed names.
int runExchange(const char* cad_file, CadKind kind, const char* entry, const char* exchange_file) {
  // The document's name is outside input: quoted so that it stays one
  // argument whatever it holds.
  const std::string command = "XCHGSTD.EXE " + std::string(kindSwitch(kind)) + " " + CadConv_Quoted(cad_file) + " " +
                              entry + " /R " + CadConv_Quoted(exchange_file);
  return runCommand(command);
}

int find(const char* cad_file, long machine_id, CadKind kind, VekPrintCondition* out, const char* pen_settings) {
  // Ties the struct to the 2048 bytes CadPrn_ReadEntry copies, so the cast buffer below is exactly
  // filled.
  static_assert(sizeof(VekPrintCondition) == kConditionSize);
  const int target = DevInf_GetSeleaseMID(static_cast<int>(machine_id));
  int found = 0;
  // No early stop: if entries 1 and 3 both match, out ends up holding entry 3, converted.
  for (int n = 1; n <= 4; ++n) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%s%d", "QUZVEK_PRN", n);
    VekPrintCondition condition;
    // An entry that cannot be read is skipped, not treated as a failure of the search.
    if (CadPrn_ReadEntry(cad_file, kind, entry, reinterpret_cast<unsigned char*>(&condition)) != 0) continue;
    if (DevInf_GetSeleaseMID(condition.machine_id) != target) continue;
    VekPrn_PrintSheetToVer300(static_cast<int>(machine_id), &condition);
    std::memcpy(out, &condition, sizeof condition);
    found = 1;
    if (pen_settings) {
      std::snprintf(entry, sizeof entry, "%s%d", "QUZVEK_TPRN", n);
      // Entry 1's pen file must not remain as entry 3's if entry 3's read writes nothing.
      VekDos_RemoveFile(pen_settings);  // a stale file of an earlier entry must not stay
      CadPrn_ReadPenEntry(cad_file, kind, entry, pen_settings);
    }
  }
  return found;
}

}  // namespace

void CadPrn_SetRunner(CadPrnRunFn run) { g_runner = run; }

int CadPrn_ReadEntry(const char* cad_file, CadKind kind, const char* entry, unsigned char* out2048) {
  char exchange[260] = {};
  // Without a unique exchange name nothing is run and -1 is returned.
  if (!TmpFile_UniqueName(0, exchange)) return -1;
  int result = runExchange(cad_file, kind, entry, exchange);
  if (result == 0) {
    std::vector<unsigned char> bytes;
    if (WholeFile_Read(exchange, &bytes) && bytes.size() == kConditionSize)
      std::memcpy(out2048, bytes.data(), kConditionSize);
    else
      result = -1;
  }
  // The exchange file is removed whether the read succeeded or not.
  VekDos_RemoveFile(exchange);
  return result;
}

int CadPrn_ReadPenEntry(const char* cad_file, CadKind kind, const char* entry, const char* pen_settings) {
  // The pen-settings file is itself the exchange target, so XCHGSTD's output stays there.
  return runExchange(cad_file, kind, entry, pen_settings);
}

int CadPrn_FindForDevice(const char* cad_file, long machine_id, CadKind kind, VekPrintCondition* out) {
  return find(cad_file, machine_id, kind, out, nullptr);
}

int CadPrn_FindForDeviceWithPens(const char* cad_file, long machine_id, CadKind kind, VekPrintCondition* out,
                                 const char* pen_settings) {
  return find(cad_file, machine_id, kind, out, pen_settings);
}
