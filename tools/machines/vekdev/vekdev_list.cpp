// vekdev list: the machines of the definition index, then the cross-check
// of the definitions against DEVINFO.INI and DMY_PEN.BIN.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "tools/machines/vekdev/vekdev_commands.h"
#include "maker/devinfo/devinfo.h"
#include "tools/machines/machine_ids.h"

namespace {

// Formats up to three values, each passed as long, so the format must use %ld for them; unused
// zeros are ignored and text past 255 bytes is cut.
std::string Format(const char* format, long a, long b = 0, long c = 0) {
  char line[256];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

int RunList(int argc, char** argv) {
  if (argc != 0) return VekDev_BadArguments(std::string("unknown argument '") + argv[0] + "'");
  // A first call with no buffer and a cap of 1 << 20 yields the entry count, negative when there
  // is no index; the second call fills a vector of that size.
  const int total = VekMachi_ReadIndex(nullptr, 1 << 20);
  if (total < 0) {
    VekDev_Err("vekdev: no device definitions (VEKMACHI.IDX) in the product folder\n");
    return 1;
  }
  std::vector<VekMachIdxEntry> index(total);
  VekMachi_ReadIndex(index.data(), total);

  std::vector<int> row_list(DevInf_TableMachines(nullptr, 1 << 20));
  // The same two calls for the DEVINFO.INI table, shrinking the list to the count the filling call
  // returns.
  row_list.resize(DevInf_TableMachines(row_list.data(), static_cast<int>(row_list.size())));
  const std::set<int> rows(row_list.begin(), row_list.end());

  std::vector<std::string> complaints;
  std::set<int> defined;
  VekDev_Out("mid    name / short name                                class output series\n");
  for (const VekMachIdxEntry& entry : index) {
    // For a mid seen before, only the first entry is listed and checked; each repeat adds a
    // complaint.
    if (!defined.insert(entry.mid).second) {
      complaints.push_back(Format("machine %ld: a second index entry (never used)\n", entry.mid));
      continue;
    }
    VekDeviceDef def;
    // An unreadable definition is not listed, but its mid stays in defined, so no "row but no
    // definition" complaint follows for it.
    if (!device_machine_read(entry.mid, &def)) {
      complaints.push_back(Format("machine %ld: its definition cannot be read\n", entry.mid));
      continue;
    }
    std::string names = std::string(VekDevDef_Name(&def)) + " / " + VekDevDef_ShortName(&def);
    const int series = DevInf_GetSeleaseMID(entry.mid);
    char line[256];
    std::snprintf(line, sizeof line, "%-6d %-48s %5d %6d %6d\n", entry.mid, names.c_str(),
                  VekDevDef_DeviceClass(&def), VekDevDef_OutputKind(&def), series);
    VekDev_Out(line);

    const int model = VekDevDef_ModelCode(&def);
    // The series is compared with the model code only when a row exists, so a missing row gives
    // one complaint, not two.
    if (!rows.count(entry.mid))
      complaints.push_back(Format("machine %ld: a definition but no DEVINFO.INI row\n", entry.mid));
    else if (series != model)
      complaints.push_back(
          Format("machine %ld: DEVINFO.INI series %ld differs from the model code %ld\n", entry.mid, series, model));
    const int dmy_model = VekPrn_DmyPenLookup(entry.mid);
    if (dmy_model != model)
      complaints.push_back(
          Format("machine %ld: DMY_PEN.BIN model %ld differs from the model code %ld\n", entry.mid, dmy_model, model));
  }
  for (int mid : row_list)
    if (!defined.count(mid)) complaints.push_back(Format("machine %ld: a DEVINFO.INI row but no definition\n", mid));

  if (complaints.empty()) {
    VekDev_Out("check: every definition has its DEVINFO.INI row and DMY_PEN.BIN model, and every row its definition\n");
  } else {
    for (const std::string& complaint : complaints) VekDev_Out("check: " + complaint);
  }
  // The exit code is 0 whether or not there are complaints; the check is reported only as text
  // after the table.
  return 0;
}

const VekDevCommandRegistrar kList({"list", "", RunList});

}  // namespace
