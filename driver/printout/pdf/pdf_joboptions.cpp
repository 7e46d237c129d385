/*
 * Rewrites one setting of a Distiller job-options file, line by line. Each line is read with its
 * line end, the end is cut off, VekPdf_SetOptionInLine edits the rest through FindNoCase and the
 * blank-field helpers, and the end is put back before the line is written. Output goes to the
 * target, or, when the target is missing or names the source itself, to a temporary file beside
 * the source that then replaces it. On any failure the written file is deleted and the source
 * keeps its old text.
 */
#include "driver/printout/pdf/pdf_joboptions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/printout/pdf/pdf_temp_name.h"
#include "driver/printout/pdf/stage_strings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"

namespace {

// The first place of `key` in `line`, ASCII case ignored, on character
// boundaries only (a trail byte is never the start of a match).
size_t FindNoCase(const std::string& line, const std::string& key) {
  if (key.empty() || key.size() > line.size()) return std::string::npos;
  for (size_t i = 0; i + key.size() <= line.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < key.size() && same; ++k) {
      unsigned char a = static_cast<unsigned char>(line[i + k]), b = static_cast<unsigned char>(key[k]);
      if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
      same = a == b;
    }
    if (same) return i;
    // After a lead byte the loop also steps over its trail byte, so a match never starts inside a
    // double-byte character.
    if (Kernel_IsLeadByte(static_cast<unsigned char>(line[i]))) ++i;
  }
  return std::string::npos;
}

// Returns true for any line read, a last line without '\n' included; the line end stays in the
// text.
bool ReadLine(FILE* file, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    line->push_back(char(c));
    if (c == '\n') break;
  }
  return any;
}

// Compares the kernel's device and file identities, so two spellings of one path still count as
// the same file.
bool SameFile(const char* a, const char* b) {
  uint64_t da = 0, ia = 0, db = 0, ib = 0;
  return Kernel_FileIdentity(a, &da, &ia) && Kernel_FileIdentity(b, &db, &ib) && da == db && ia == ib;
}

}  // namespace

bool VekPdf_SetOptionInLine(const std::string& line, const char* key, const char* value, std::string* out) {
  size_t at = FindNoCase(line, key);
  if (at == std::string::npos) return false;
  std::string tail = line.substr(at);
  // The second blank-separated field of the text from the key on takes the
  // value wherever it stands after the key's own word.
  std::vector<char> field(tail.size() + 1);
  if (VekStr_GetBlankField(tail.c_str(), 2, field.data(), field.size()) == 0) {
    // Field 2 exists, so a blank follows the key's word and rest starts at it. Replacing only in
    // rest keeps the key's word as it is, and every copy of the old value changes: "/OK /OK"
    // becomes "/Warning /Warning".
    size_t key_end = tail.find_first_of(" \t");
    std::string rest = tail.substr(key_end);
    VekStr_ReplaceAll(&rest, field.data(), value);
    tail = tail.substr(0, key_end) + rest;
  } else {
    // Only the key is there: a blank is added unless the line already ends in one.
    if (tail.back() != ' ') tail += ' ';
    tail += value;
  }
  *out = line.substr(0, at) + tail;
  return true;
}

int VekPdf_SetJobOption(const char* source, const char* target, const char* key, const char* value) {
  if (!source || !*source) return -19084;
  if (!key || !*key || !value || !*value) return -19083;
  FILE* in = crt_fopen(source, "rb");
  if (!in) return -19086;
  bool inPlace = !target || !*target || std::strcmp(target, source) == 0 || SameFile(source, target);
  char temp[MAX_PATH] = {};
  if (inPlace) {
    std::string folder = Path_Folder(source);
    if (Path_EndsInSeparator(folder)) folder.pop_back();
    if (VekFile_MakeTempName(folder.c_str(), "TMP", "JobOptions", temp) != 0) {
      std::fclose(in);
      return -19087;
    }
  }
  const char* written = inPlace ? temp : target;
  FILE* out = crt_fopen(written, "wb");
  if (!out) {
    std::fclose(in);
    if (inPlace) DeleteFile(temp);
    return -19087;
  }
  bool found = false, ok = true;
  std::string line, edited;
  while (ReadLine(in, &line)) {
    size_t body = line.size();
    while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
    std::string end = line.substr(body);
    line.resize(body);
    if (VekPdf_SetOptionInLine(line, key, value, &edited)) {
      found = true;
      line = edited;
    }
    line += end;
    ok = ok && std::fwrite(line.data(), 1, line.size(), out) == line.size();
  }
  ok = !std::ferror(in) && ok;
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  if (!found || !ok) {
    // Nothing changes: the source stays as it was.
    DeleteFile(written);
    // A write or read error takes precedence over a missing key.
    return !ok ? -19088 : -19089;
  }
  if (inPlace && !MoveFileEx(temp, source, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFile(temp);
    return -19088;
  }
  return 0;
}
