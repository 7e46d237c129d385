// Reading the calculation-sheet record file in either form, and the short
// form's conversion into the long one.
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "tools/k3s/k3s_files.h"
#include "toolframe/path_drive_dir.h"
#include "toolframe/dos_files.h"

namespace {

std::string ShortText(const uint8_t* short_record, int offset, size_t field) {
  const char* text = reinterpret_cast<const char*>(short_record + offset);
  return std::string(text, K3s_FieldLength(text, field));
}

// Copies text into a field of `field` bytes; false (field untouched) when it
// does not fit with its terminator.
bool PutField(uint8_t* record, int offset, const std::string& text, size_t field) {
  if (text.size() + 1 > field) return false;
  std::memcpy(record + offset, text.c_str(), text.size() + 1);
  return true;
}

// Half-width blanks removed, double-byte characters (lead bytes 0x80..0x9F and
// 0xE0..0xFD, as the calculation-sheet system counts them) passed whole.
std::string WithoutBlanks(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (((c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD)) && i + 1 < name.size()) {
      out += name.substr(i, 2);
      ++i;
    } else if (c != ' ') {
      out += name[i];
    }
  }
  return out;
}

}  // namespace

int GetK3sFileKind(const char* path, int* out_kind, int* out_flag) {
  int64_t size = Util_FileLength(path);
  int kind = size == kK3sLongSize ? 1 : size == kK3sShortSize ? 2 : 0;
  if (kind == 0) return 0;
  if (out_kind) *out_kind = kind;
  if (out_flag) *out_flag = 1;
  return 1;
}

int ReadK3sFile(const char* path, void* buffer, int length) {
  if (!path || !buffer || length < 0) return 0;
  if (crt_access(path, 0) != 0) {
    std::printf("     ファイルの有無 Error\n");
    return 0;
  }
  if (crt_access(path, 4) != 0) {
    std::printf("     ファイルの属性(読み取り) Error\n");
    return 0;
  }
  FILE* file = crt_fopen(path, "rb");
  if (!file) {
    std::string reason = Kernel_ErrorText(GetLastError());
    std::printf("     ファイルのオープン Error[%s] [%s]\n", path, reason.c_str());
    return 0;
  }
  size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  return got == static_cast<size_t>(length) ? 1 : 0;
}

int ReadK3sKeiRec(const char* path, uint8_t* record) {
  if (!ReadK3sFile(path, record, kK3sLongSize)) return 0;
  return K3sRecStrConv(1, record);
}

int ReadK3sShortRec(const char* path, uint8_t* buffer) {
  if (!ReadK3sFile(path, buffer, kK3sShortSize)) return 0;
  auto text = [buffer](int offset) { return reinterpret_cast<char*>(buffer + offset); };
  K3sPStrConv(1, text(0), 13);
  K3sPStrConv(1, text(13), 21);
  K3sPStrConv(1, text(34), 89);
  K3sPStrConv(1, text(123), 19);
  for (int i = 0; i < kK3sShortEntryCount; ++i)
    K3sPStrConv(1, text(kK3sShortEntries + kK3sShortEntrySize * i), kK3sShortEntrySize);
  return 1;
}

int GetK3sHeadRec(const char* path, uint8_t* record) {
  if (!record) return 0;
  std::memset(record, 0, kK3sLongSize);
  int kind = 0;
  if (!GetK3sFileKind(path, &kind, nullptr)) return 0;
  if (kind == 1) return ReadK3sKeiRec(path, record);
  uint8_t short_record[kK3sShortSize];
  if (!ReadK3sShortRec(path, short_record)) return 0;
  return K3sShortToLong(0, path, short_record, record);
}

int GetK3sTitleName(const char* path, const uint8_t* short_record, char* out_name) {
  if (!path || !short_record || !out_name) return 0;
  out_name[0] = 0;
  char dir[MAX_PATH];
  if (Path_GetDriveDir(path, dir, sizeof dir) != 0) return 0;
  std::string title = std::string(dir) + ShortText(short_record, kK3sShortEntries, kK3sShortEntrySize);
  char head[kK3sTitleHeadSize];
  if (!ReadK3sFile(title.c_str(), head, kK3sTitleHeadSize)) return 0;
  // The name text has no room for a terminator of its own when all 15 bytes
  // are used: the copy stops at the field's end.
  size_t length = K3s_FieldLength(head + 4, kK3sTitleNameSize - 1);
  std::memcpy(out_name, head + 4, length);
  out_name[length] = 0;
  return 1;
}

int GetK3sDataDir(const char* path, int kind, char* out) {
  if (!out) return 0;
  out[0] = 0;
  if (kind == -1) {
    kind = 0;
    int file_kind = 0;
    if (!GetK3sFileKind(path, &file_kind, nullptr)) return 0;
    if (file_kind == 1) {
      uint8_t record[kK3sLongSize];
      if (!ReadK3sKeiRec(path, record)) return 0;
      int16_t value = 0;
      std::memcpy(&value, record + kK3sLongKind, sizeof value);
      kind = value;
    }
  }
  if (!VekIni_ReadOS2Ini_Open()) return 0;
  const char* section = kind == 0 ? "QUZKORBASE" : kind == 1 ? "QUZCAMBAS" : nullptr;
  char kei3s[MAX_PATH] = "";
  char hyo[MAX_PATH] = "";
  if (section) {
    VekIni_ReadOS2Ini(section, "KEI3S", "", kei3s, sizeof kei3s);
    VekIni_ReadOS2Ini(section, "HYO", "", hyo, sizeof hyo);
  }
  VekIni_ReadOS2Ini_Close();
  if (!section) return 0;
  std::string dir = kei3s;
  if (dir.empty()) {
    char current[MAX_PATH] = "";
    if (!GetCurrentDirectory(sizeof current, current)) return 0;
    dir = current;
  }
  dir += "\\";
  if (dir.size() + 1 > MAX_PATH) return 0;
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return 1;
}

int K3sShortToLong(int form, const char* path, const uint8_t* short_record, uint8_t* record) {
  if (!path || !short_record || !record) return 0;
  int16_t zero = 0, one = 1;
  std::memcpy(record + kK3sLongKind, &zero, sizeof zero);
  std::memcpy(record + kK3sLongConverted, &one, sizeof one);
  std::memset(record + 127, 0, 16);

  char name[kK3sTitleNameSize + 1] = "";
  if (!GetK3sTitleName(path, short_record, name)) name[0] = 0;
  char data_dir[MAX_PATH] = "";
  if (!GetK3sDataDir("", 0, data_dir)) data_dir[0] = 0;
  // Only the name loses its blanks: a data folder may well hold a blank.
  std::string base = std::string(data_dir) + WithoutBlanks(name);

  char file_dir[MAX_PATH];
  if (Path_GetDriveDir(path, file_dir, sizeof file_dir) != 0) return 0;

  PutField(record, kK3sLongName, ShortText(short_record, 13, 21), 21);
  PutField(record, kK3sLongName2, ShortText(short_record, 0, 13), 21);
  if (form == 1) {
    record[kK3sLongText46] = 0;
    record[kK3sLongText143] = 0;
  }
  uint16_t count = 0;
  for (int i = 0; i < kK3sShortEntryCount; ++i) {
    std::string entry = ShortText(short_record, kK3sShortEntries + kK3sShortEntrySize * i, kK3sShortEntrySize);
    if (entry.empty()) break;
    if (!PutField(record, kK3sLongPaths + kK3sPathSize * i, file_dir + entry, kK3sPathSize)) return 0;
    ++count;
  }
  std::memcpy(record + kK3sLongCount, &count, sizeof count);

  // The paper and table files are named in the data folder, the current
  // one when the settings name none. A folder too deep for the field leaves
  // its name empty, neither cut short nor refusing the sheet: the sheet's
  // titles and related files stand, and a transfer that needs the paper or
  // table file says it is missing.
  for (const auto& [ext, offset] : {std::pair{"紙", kK3sLongPaper}, std::pair{"表", kK3sLongTable}}) {
    char changed[MAX_PATH];
    if (VekDos_ChangeExt(base.c_str(), ext, changed, sizeof changed) != 0 ||
        !PutField(record, offset, changed, kK3sPathSize))
      std::memset(record + offset, 0, kK3sPathSize);
  }
  return form == 1 ? K3sRecStrConv(0, record) : 1;
}
