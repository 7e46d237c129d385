// `vekroot show`: every answer of the settings library on $VEK_ROOT.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "maker/settings/root.h"
#include "maker/settings/settings.h"
#include "maker/settings/settings_internal.h"
#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace {

// Gathers the show's output as one UTF-8 text, one line per answer, and remembers whether any
// folder getter failed; that flag alone decides whether VekRoot_Show returns 1 instead of 0.
class Lines {
 public:
  // A line of CP932 text, shown in UTF-8.
  void Add(const std::string& cp932, const std::string& native_utf8 = {}) {
    // Text that does not convert from CP932 is kept as its raw bytes rather than dropped, so every
    // answer still gets its line.
    std::string line = Kernel_Cp932ToUtf8(cp932).value_or(cp932);
    if (!native_utf8.empty()) line += "  (" + native_utf8 + ")";
    out_ += line + "\n";
  }
  // A zero ok makes the whole show count as failed. Otherwise the getter's Windows text is mapped
  // back to a native path for the parenthesised part, with "?" when mapping fails.
  void Folder(const std::string& call, int ok, const char* answer) {
    if (!ok) {
      failed_ = true;
      Add(call + " = (no answer)");
      return;
    }
    auto native = Kernel_MapPath(answer, PathMust::MayCreate);
    Add(call + " = " + answer, native ? *native : std::string("?"));
  }
  // For text that is already UTF-8, such as the native root path, which must not go through the
  // CP932 conversion.
  void AddUtf8(const std::string& utf8) { out_ += utf8 + "\n"; }
  void Value(const std::string& call, long value) { Add(call + " = " + std::to_string(value)); }
  const std::string& Text() const { return out_; }
  bool Failed() const { return failed_; }

 private:
  std::string out_;
  bool failed_ = false;
};

// Builds the call label, e.g. Arg("VekIni_GetSpoolDir", 101) gives "VekIni_GetSpoolDir(101)".
std::string Arg(const char* name, int value) { return std::string(name) + "(" + std::to_string(value) + ")"; }

// Machine 0 is always present. Each vek.conf [machines] key counts only when it is a whole
// positive decimal within int range: "101" is kept, while "0", "-5", "12x" and "" are dropped. The
// set removes duplicates and returns the ids in ascending order.
std::vector<int> ConfiguredMachines() {
  std::set<int> mids = {0};
  for (auto& [key, value] : Kernel_ConfigSection("machines")) {
    char* end = nullptr;
    long mid = std::strtol(key.c_str(), &end, 10);
    if (end != key.c_str() && *end == 0 && mid > 0 && mid <= 0x7FFFFFFF) mids.insert(static_cast<int>(mid));
  }
  return {mids.begin(), mids.end()};
}

// Shows both program-folder getters, then lists that folder's file names in sorted order with
// sub-folders left out. The listing is skipped when the first getter fails.
void ShowProgramFolder(Lines& lines) {
  char folder[MAX_PATH];
  int ok = VekIni_GetQuzprogsDir(folder);
  lines.Folder("VekIni_GetQuzprogsDir", ok, folder);
  lines.Folder("VekIni_GetQuzprogsDir2", VekIni_GetQuzprogsDir2(folder), folder);
  if (!ok) return;
  std::set<std::string> names;
  WIN32_FIND_DATA data{};
  // The getter answers a Windows text, so the search pattern uses a backslash, unlike the native
  // "/" paths used elsewhere.
  HANDLE search = FindFirstFile((std::string(folder) + "\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(data.cFileName);
    } while (FindNextFile(search, &data));
    FindClose(search);
  }
  std::string list = "programs:";
  for (auto& n : names) list += " " + n;
  lines.Add(list);
}

}  // namespace

// Each of the three early exits returns 2 with only a message: no VEK_ROOT, a root that does not
// exist, or a folder without vek.conf.
int VekRoot_Show(std::string* out) {
  std::string root = Kernel_RootDir();  // native, UTF-8
  if (root.empty()) {
    *out = "vekroot show: VEK_ROOT is not set; set it to a suite root made by \"vekroot init DIR\"\n";
    return 2;
  }
  if (vek_settings::RootFolder().empty()) {
    *out = "vekroot show: the suite root " + root + " does not exist\n";
    return 2;
  }
  // The folder getters below make the folders they answer: on a folder that
  // is no root they would litter it with spool and tmp trees.
  auto conf = vek_settings::KernelText(root + "/vek.conf");
  // A vek.conf path that cannot be turned into kernel text is treated like a missing vek.conf.
  if (!conf || GetFileAttributes(conf->c_str()) == INVALID_FILE_ATTRIBUTES) {
    *out = "vekroot show: " + root + " is not a suite root (it holds no vek.conf); make one with \"vekroot init " +
           root + "\"\n";
    return 2;
  }
  Lines lines;
  lines.AddUtf8("suite root: " + root);
  char buffer[MAX_PATH];
  lines.Folder("VekIni_GetVekDir", VekIni_GetVekDir(buffer), buffer);
  lines.Folder("VekIni_GetSystemTempPath", VekIni_GetSystemTempPath(buffer), buffer);
  lines.Folder("VekIni_GetSheetDir", VekIni_GetSheetDir(buffer), buffer);
  lines.Folder("VekIni_GetFontDir", VekIni_GetFontDir(buffer), buffer);
  lines.Folder("VekIni_GetSymbolDir", VekIni_GetSymbolDir(buffer), buffer);
  lines.Folder("VekIni_GetPPatternDir", VekIni_GetPPatternDir(buffer), buffer);
  lines.Folder("VekIni_GetCabrunDir", VekIni_GetCabrunDir(buffer), buffer);
  // Kinds 1, 2 and 6 are the only cabinets the getter accepts. A cabinet without a drive letter
  // shows "(none)" instead of a character.
  for (int kind : {1, 2, 6}) {
    lines.Folder(Arg("VekIni_GetTolvanCabinetDir", kind), VekIni_GetTolvanCabinetDir(kind, buffer), buffer);
    char drive = VekIni_GetTolvanCabinetDrive(kind);
    lines.Add(Arg("VekIni_GetTolvanCabinetDrive", kind) + " = " + (drive ? std::string(1, drive) : "(none)"));
  }

  for (int mid : ConfiguredMachines()) {
    lines.Folder(Arg("VekIni_GetSpoolDir", mid), VekIni_GetSpoolDir(mid, buffer), buffer);
    lines.Folder(Arg("VekIni_GetTmpDir", mid), VekIni_GetTmpDir(mid, buffer), buffer);
    lines.Folder(Arg("VekIni_GetTmp100Dir", mid), VekIni_GetTmp100Dir(mid, buffer), buffer);
    lines.Folder(Arg("VekIni_GetTmpMetaBookDir", mid), VekIni_GetTmpMetaBookDir(mid, buffer), buffer);
    lines.Folder(Arg("VekIni_GetTmpQdmlMetaDir", mid), VekIni_GetTmpQdmlMetaDir(mid, buffer), buffer);
    // The MidIni line appears only when the machine's ini path can be answered, and it is not
    // counted as a failure when it is missing.
    std::string ini = vek_settings::RootFileText(vek_settings::MidIniRelative(mid));
    if (!ini.empty()) {
      auto native = Kernel_MapPath(ini.c_str(), PathMust::MayCreate);
      lines.Add("MidIni(" + std::to_string(mid) + ") = " + ini, native ? *native : std::string("?"));
    }
    lines.Value(Arg("VekIni_ReadMid_Spl_SplMode", mid), VekIni_ReadMid_Spl_SplMode(mid));
    lines.Value(Arg("VekIni_ReadMid_Spl_ProgressBar", mid), VekIni_ReadMid_Spl_ProgressBar(mid));
    lines.Value(Arg("VekIni_ReadMid_Spl_VekPen", mid), VekIni_ReadMid_Spl_VekPen(mid));
    lines.Value(Arg("VekIni_ReadMid_Def_Count", mid), VekIni_ReadMid_Def_Count(mid));
    lines.Value(Arg("VekIni_ReadMid_Def_HardInner", mid), VekIni_ReadMid_Def_HardInner(mid));
  }

  // The file is opened and closed at once only to learn whether it exists, since the open returns
  // nonzero just in that case.
  int os2 = VekIni_ReadOS2Ini_Open();
  VekIni_ReadOS2Ini_Close();
  std::string os2_text = vek_settings::RootFileText("ini/QUZOS2.INI");
  auto os2_native = Kernel_MapPath(os2_text.c_str(), PathMust::MayCreate);
  lines.Add("VekIni_ReadOS2Ini_Open = " + std::to_string(os2) + "  " + os2_text,
            os2_native ? *os2_native : std::string("?"));

  USHORT net_id = 0;
  if (VekIni_SovGetNetID(&net_id))
    lines.Value("VekIni_SovGetNetID", net_id);
  else
    lines.Add("VekIni_SovGetNetID = (none)");
  // Id 0 stands for this computer and is always shown. The network's and the YQ system's ids
  // follow it. The count printed is the full count, but at most 64 ids per kind are listed and
  // looked up.
  std::vector<int> ids = {0};
  for (int kind : {3, 4}) {
    USHORT found[64];
    int count = VekIni_SovGetNetCount(kind, found, 64);
    std::string line = Arg("VekIni_SovGetNetCount", kind) + " = " + std::to_string(count);
    for (int i = 0; i < count && i < 64; ++i) {
      line += (i == 0 ? "  ids " : ", ") + std::to_string(found[i]);
      ids.push_back(found[i]);
    }
    lines.Add(line);
  }
  for (int id : ids) {
    char name[MAX_PATH];
    lines.Add(Arg("VekIni_SovGetNetName", id) + " = " + (VekIni_SovGetNetName(id, name) ? name : "(none)"));
    lines.Value(Arg("VekIni_QuerySovNetComputerKind", id), VekIni_QuerySovNetComputerKind(id));
  }
  lines.Value("VekIni_IsVekEnv", VekIni_IsVekEnv());
  lines.Value("VekIni_GetSystemStage", VekIni_GetSystemStage());

  ShowProgramFolder(lines);
  *out = lines.Text();
  // Only failed folder getters give 1. Missing net names, values or programs still return 0.
  return lines.Failed() ? 1 : 0;
}
