/*
 * Answers questions about each machine id's capabilities, mostly by reading one key of that
 * machine's row through devinfo::Value or IntValue. A missing row or key reads as an empty text or
 * 0. The series lookup, the print-driver name and the machine list add their own logic on top:
 * falling back to a model code, cutting the name on a character boundary, and copying row ids into
 * a bounded array.
 */
#include "maker/devinfo/devinfo.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "maker/devinfo/devinfo_table.h"
#include "platform/kernel/text_cut.h"

// Searched linearly by DevInf_IsModelCode; this array is the only place the codes are listed.
const int kDevInf_ModelCodes[22] = {11,   17,   20,   61,   63,   64,   65,   66,
                                    67,   97,   99,   101,  203,  8021, 8025, 8026,
                                    8111, 8501, 8503, 8551, 8552, 11001};

int DevInf_IsModelCode(int code) {
  for (int model : kDevInf_ModelCodes)
    if (model == code) return 1;
  return 0;
}

int DevInf_VekMachine_IdCheck_PrintDriverUse(int mid) { return devinfo::IntValue(mid, "PRINTDRIVER"); }

// A machine with a row answers its SERIES key, which is 0 when that key is absent. Without a row,
// the id answers itself only if it is a model code.
int DevInf_GetSeleaseMID(int mid) {
  if (devinfo::HasRow(mid)) return devinfo::IntValue(mid, "SERIES");
  return DevInf_IsModelCode(mid) ? mid : 0;
}

int DevInf_VekMachine_IdCheckPenRast(int mid) {
  const int value = devinfo::IntValue(mid, "PENRAST");
  // Any stored value other than 1 or 2 reads as 0.
  return value == 1 || value == 2 ? value : 0;
}

int DevInf_QueryDeviceUseColor(int mid) { return devinfo::IntValue(mid, "COLOR"); }

int DevInf_UseIF_QueryColorModeUse(int mid) { return devinfo::IntValue(mid, "COLORMODE"); }

int DevInf_UseIF_QueryBeUserInterface(int mid, int n) {
  const std::string list = devinfo::Value(mid, "UI");
  const char* p = list.c_str();
  // For a UI of "2, 4" and n = 4: strtol reads 2, the comma gives no number and is skipped, and "
  // 4" is read as 4, which matches.
  while (*p) {
    char* end = nullptr;
    const long choice = std::strtol(p, &end, 10);
    if (end == p) {
      ++p;  // separator or stray character
      continue;
    }
    if (choice == n) return 1;
    p = end;
  }
  return 0;
}

int DevInf_QueryDeviceForm_FlatBet(int mid) { return devinfo::IntValue(mid, "FLATBED"); }

int DevInf_UseIF_QuerySelectResCount(int mid) { return devinfo::IntValue(mid, "RESCOUNT"); }

int DevInf_GetPrintDriverName(int mid, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  // The output is emptied before any early return, so a failed lookup still leaves a valid empty
  // text.
  if (!DevInf_VekMachine_IdCheck_PrintDriverUse(mid)) return 0;
  const std::string name = devinfo::Value(mid, "PRINTER");
  // Cut on a character boundary: a lone lead byte would swallow the zero.
  const size_t keep = Kernel_CutLength(name, static_cast<size_t>(size - 1));
  std::memcpy(out, name.data(), keep);
  out[keep] = '\0';
  return static_cast<int>(keep);
}

int DevInf_TableMachines(int* mids, int max) {
  const std::vector<int> rows = devinfo::Rows();
  int count = 0;
  for (int mid : rows) {
    // At most max ids are counted. A null mids only counts them, and a max of 0 or less gives 0.
    if (count >= max) break;
    if (mids) mids[count] = mid;
    ++count;
  }
  return count;
}
