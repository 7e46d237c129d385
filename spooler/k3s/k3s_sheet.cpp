/*
 * Builds a print job's list information and keeps a received calculation sheet's records and
 * companion files consistent. GetK3sListInfo empties the information, and GetK3sHyouRec reads the
 * short or long record chosen by GetK3sFileKind. It then takes the name, resolves the title's
 * sheet name, builds the "表" table path in the data directory and maps byte 36 of the chart header
 * to a paper. K3sFileNameChange and K3s_TitleIntoSheet read the long record with GetK3sHeadRec and
 * write it back. K3s_ReceiveFixup checks the sheet name with IsPlainName before any local path is
 * built from it.
 */
#include "spooler/k3s/k3s_sheet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "spooler/k3s/k3s_chart.h"
#include "toolframe/dos_files.h"
#include "tools/k3s/k3s_files.h"

namespace {

// Orientation and valid stay 0 from the memset.
void EmptyInfo(K3sListInfo* info) {
  std::memset(info, 0, sizeof *info);
  info->paper_kind = -1;
  info->paper_number = -1;
}

void CopyName(char (&out)[21], const char* text, size_t field) {
  // The length is capped at 20, so the terminator always fits the 21-byte name.
  size_t length = K3s_FieldLength(text, field < sizeof out ? field : sizeof out - 1);
  std::memcpy(out, text, length);
  out[length] = 0;
}

// The title's sheet name names files in the local data directory: it must
// stay a plain name there.
bool IsPlainName(const char* name) {
  // Empty names and any ".." are rejected. Example: "..\\data\\TAB" fails here.
  if (!name[0] || std::strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (Kernel_IsLeadByte(c)) {
      // A lead byte with nothing after it rejects the name.
      if (!p[1]) return false;
      ++p;  // a trail byte 0x5C is part of its character
      continue;
    }
    // Example: "x/TAB" fails at the '/'.
    if (c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

const char* Field(const uint8_t* record, int offset) { return reinterpret_cast<const char*>(record + offset); }

}  // namespace

void K3s_PaperOfTable(const uint8_t* chart_header, int16_t* kind, int16_t* orientation, int16_t* number) {
  struct Paper {
    int16_t kind, orientation, number;
  };
  Paper paper{2, 1, 4};  // A4 portrait
  // A null header, or any kind not listed (0 or 3, for example), keeps {2, 1, 4}. Kinds 4 and 6
  // share one paper. Each out pointer may be null.
  switch (chart_header ? chart_header[36] : 0) {
    case 1: paper = {3, 2, 4}; break;
    case 2: paper = {3, 1, 5}; break;
    case 4:
    case 6: paper = {2, 2, 4}; break;
    case 5: paper = {3, 1, 4}; break;
    case 7: paper = {2, 1, 3}; break;
    case 9: paper = {3, 2, 5}; break;
    default: break;
  }
  if (kind) *kind = paper.kind;
  if (orientation) *orientation = paper.orientation;
  if (number) *number = paper.number;
}

int K3s_TitleSheetName(const uint8_t* record, char* out_name) {
  if (!record || !out_name) return 0;
  // Cleared first, so every 0 return after this leaves an empty name.
  out_name[0] = 0;
  char title[kK3sPathSize];
  // The title path is related path 0, copied as a terminated string. An empty path or an
  // unreadable title gives 0.
  size_t length = K3s_FieldLength(Field(record, kK3sLongPaths), kK3sPathSize - 1);
  std::memcpy(title, record + kK3sLongPaths, length);
  title[length] = 0;
  char head[kK3sTitleHeadSize];
  if (!length || !ReadK3sFile(title, head, sizeof head)) return 0;
  // The name starts after the title head's first 4 bytes, which hold the signature in the test
  // titles.
  size_t name_length = K3s_FieldLength(head + 4, kK3sTitleNameSize - 1);
  std::memcpy(out_name, head + 4, name_length);
  out_name[name_length] = 0;
  return 1;
}

int GetK3sHyouRec(const char* path, K3sListInfo* info) {
  if (!info) return 0;
  // Emptied before any step, so every 0 return leaves it empty. found is filled on the side and
  // copied only at the end.
  EmptyInfo(info);
  int kind = 0;
  if (!GetK3sFileKind(path, &kind, nullptr)) return 0;
  char data_dir[MAX_PATH] = "";
  char table_name[kK3sTitleNameSize + 1] = "";
  K3sListInfo found;
  EmptyInfo(&found);
  if (kind == 2) {
    uint8_t short_record[kK3sShortSize];
    if (!GetK3sDataDir("", 0, data_dir) || !ReadK3sShortRec(path, short_record)) return 0;
    CopyName(found.name, Field(short_record, 13), 21);
    if (!GetK3sTitleName(path, short_record, table_name)) return 0;
  } else {
    uint8_t record[kK3sLongSize];
    if (!ReadK3sKeiRec(path, record)) return 0;
    CopyName(found.name, Field(record, kK3sLongName), 21);
    int16_t source = 0;
    std::memcpy(&source, record + kK3sLongKind, 2);
    // The record's kind field selects which data directory is used.
    if (!GetK3sDataDir("", source, data_dir) || !K3s_TitleSheetName(record, table_name)) return 0;
  }
  char table[MAX_PATH];
  std::string base = std::string(data_dir) + table_name;
  // Example: sheet name "TAB" gives "TAB.表" in the data directory.
  if (VekDos_ChangeExt(base.c_str(), "表", table, sizeof table) != 0) return 0;
  DbgPrt_Printf(" vekk3s.lib GetK3sHyouRec()\n");
  uint8_t header[kK3sChartHeaderSize];
  // Only the header is taken, but the chart must read through to its end or the listing fails.
  if (!K3s_ReadChart(table, header, nullptr, nullptr, nullptr)) return 0;
  int16_t kind_out = 0, orientation = 0, number = 0;  // the packed fields are not aligned
  K3s_PaperOfTable(header, &kind_out, &orientation, &number);
  found.paper_kind = kind_out;
  found.orientation = orientation;
  found.paper_number = number;
  found.valid = 1;
  *info = found;
  return 1;
}

int GetK3sListInfo(const char* path, K3sListInfo* info) {
  if (!info) return 0;
  EmptyInfo(info);
  return GetK3sHyouRec(path, info);
}

int K3s_WriteFile(const char* path, const void* buffer, int size) {
  if (!path || !buffer || size < 0) return 0;
  FILE* file = crt_fopen(path, "wb");
  if (!file) return 0;
  bool ok = std::fwrite(buffer, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  // A failing fclose also counts as failure. Size 0 leaves an empty file.
  if (std::fclose(file) != 0) ok = false;
  return ok ? 1 : 0;
}

int PutK3sKeiRec(const char* path, const uint8_t* record) {
  if (!record) return 0;
  uint8_t copy[kK3sLongSize];
  std::memcpy(copy, record, sizeof copy);
  // The conversion works on a copy, so the caller's record stays as passed.
  if (!K3sRecStrConv(0, copy)) return 0;
  return K3s_WriteFile(path, copy, sizeof copy);
}

int K3sFileNameChange(int n, const char* path, const char* new_name) {
  // The name limit keeps a terminator inside the zero-filled field.
  if (!new_name || n < 0 || n > 1 + kK3sMaxPaths || std::strlen(new_name) > kK3sPathSize - 1) return 0;
  uint8_t record[kK3sLongSize];
  if (!GetK3sHeadRec(path, record)) return 0;
  char* target = nullptr;
  if (n == 0) {
    target = reinterpret_cast<char*>(record + kK3sLongPaper);
  } else if (n == 1) {
    target = reinterpret_cast<char*>(record + kK3sLongTable);
  } else {
    target = K3s_RelatedPath(record, n - 2);
    uint16_t count = 0;
    std::memcpy(&count, record + kK3sLongCount, 2);
    // Example: count 1 and n 4 write related path 2 and raise count to 3.
    if (count < n - 1) {  // the paths up to this one are listed, empty ones too
      count = static_cast<uint16_t>(n - 1);
      std::memcpy(record + kK3sLongCount, &count, 2);
    }
  }
  // The whole field is cleared, so no tail of a longer old name remains.
  std::memset(target, 0, kK3sPathSize);
  std::memcpy(target, new_name, std::strlen(new_name));
  return PutK3sKeiRec(path, record);
}

int K3s_IsNewPaperFile(const char* path) {
  FILE* file = path ? crt_fopen(path, "rb") : nullptr;
  if (!file) return 0;
  char head[5];
  // Compares five bytes: the four signature characters and the literal's terminator.
  bool ok = std::fread(head, 1, sizeof head, file) == sizeof head && std::memcmp(head, "@@@2", 5) == 0;
  std::fclose(file);
  return ok ? 1 : 0;
}

int K3s_ReceiveFixup(const uint8_t* record) {
  if (!record) return 0;
  char paper[kK3sPathSize], table[kK3sPathSize];
  for (auto [out, offset] : {std::pair<char*, int>{paper, kK3sLongPaper}, {table, kK3sLongTable}}) {
    size_t length = K3s_FieldLength(Field(record, offset), kK3sPathSize - 1);
    std::memcpy(out, record + offset, length);
    out[length] = 0;
  }
  // Both received files must exist.
  if (!paper[0] || !table[0] || crt_access(paper, 0) != 0 || crt_access(table, 0) != 0) return 0;
  // A received paper already in the new form is kept as it is.
  if (K3s_IsNewPaperFile(paper)) return 0;
  char name[kK3sTitleNameSize + 1];
  if (!K3s_TitleSheetName(record, name) || !IsPlainName(name)) return 0;
  int16_t source = 0;
  std::memcpy(&source, record + kK3sLongKind, 2);
  char data_dir[MAX_PATH] = "";
  // A failed lookup leaves an empty prefix, so the local paths are the bare names.
  if (!GetK3sDataDir("", source, data_dir)) data_dir[0] = 0;
  std::string base = std::string(data_dir) + name;
  char local_paper[MAX_PATH], local_table[MAX_PATH];
  if (VekDos_ChangeExt(base.c_str(), "紙", local_paper, sizeof local_paper) != 0 ||
      VekDos_ChangeExt(base.c_str(), "表", local_table, sizeof local_table) != 0)
    return 0;
  // Example: a sheet name "NONE" with no local paper stops here.
  if (!K3s_IsNewPaperFile(local_paper)) return 0;
  bool ok = CopyFile(local_paper, paper, FALSE) != 0;
  // The table copy is tried even when the paper copy failed. FALSE lets CopyFile overwrite an
  // existing file.
  ok = CopyFile(local_table, table, FALSE) != 0 && ok;
  return ok ? 1 : 0;
}

int K3s_TitleIntoSheet(const char* path, uint8_t* block) {
  if (!block) return 0;
  uint8_t record[kK3sLongSize];
  if (!GetK3sHeadRec(path, record)) return 0;
  // The fix-up result is not used; the title merge runs either way.
  K3s_ReceiveFixup(record);
  // A title that could not be read must not be written back from a block
  // that never held it.
  if (!GetK3sTitleRec(record, block, block)) return 0;
  PutK3sTitleRec(record, block);
  return 1;
}
