/*
 * Keeps a per-machine book folder of numbered page files and the file copies they refer to. Page
 * names come from the folder that VekIni_GetTmpMetaBookDir reports. Counting and finding a free
 * page both walk the names upward from page 1. AppendScript copies a script line by line into the
 * first free page, moving absolute FILENAME/PROPERTY_FILE files into the folder under temporary
 * names and rewriting those lines. DeletePage reads a page back to delete only the copies inside
 * the folder, and Clear removes the whole folder.
 */
#include "driver/printout/prn_book.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/printout/prn_util.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "spooler/dos_delete.h"

namespace {

// The highest page number, the largest that fits the five digits of a page name.
constexpr long kLastPage = 99999;

// Fails both when the folder cannot be obtained and when its name comes back empty.
bool BookDir(long machine_id, std::string* out) {
  char dir[MAX_PATH] = {};
  if (!VekIni_GetTmpMetaBookDir(int(machine_id), dir) || !dir[0]) return false;
  *out = dir;
  return true;
}

// Any attributes count, so a folder with a page's name also makes that page taken.
bool Exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A whole line of any length (its line feed and carriage return cut).
bool ReadLine(FILE* file, std::string* line) {
  line->clear();
  char chunk[512];
  bool any = false;
  // Reads in 512-byte chunks until one ends in a line feed; a last line without one is still
  // returned.
  while (std::fgets(chunk, sizeof chunk, file)) {
    any = true;
    size_t n = std::strlen(chunk);
    bool end = n > 0 && chunk[n - 1] == '\n';
    if (end) chunk[--n] = '\0';
    line->append(chunk, n);
    if (end) break;
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // False only when nothing at all was read, so an empty line yields true with an empty string.
  return any;
}

// "KEY = [value]" of the two keys whose values are files; false otherwise.
bool FileValue(const std::string& line, std::string* key, std::string* value) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  size_t end = line.find_first_of(" \t", start);
  if (end == std::string::npos) return false;
  *key = line.substr(start, end - start);
  if (*key != "FILENAME" && *key != "PROPERTY_FILE") return false;
  // The separator must be exactly " = ", so "FILENAME\t= [x]" is not matched; "[]" gives an empty
  // value, which IsAbsolute then refuses.
  size_t eq = line.find(" = ", end - 1);
  if (eq == std::string::npos) return false;
  std::string v = line.substr(eq + 3);
  if (v.size() < 2 || v.front() != '[' || v.back() != ']') return false;
  *value = v.substr(1, v.size() - 2);
  return true;
}

bool IsAbsolute(const std::string& path) {
  // A drive letter with a slash, a "\\" share or a leading slash; "C:foo" is not absolute.
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         path.compare(0, 2, "\\\\") == 0 || path.compare(0, 1, "/") == 0;
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // The second byte of a double-byte character is skipped, so only single-byte letters and
    // slashes change.
    if (Kernel_IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '/') out[i] = '\\';
    else if (c >= 'a' && c <= 'z') out[i] = char(c - 32);
  }
  return out;
}

// Inside the book folder itself (no sub-folder, no "..").
bool InBook(const std::string& dir, const std::string& path) {
  std::string d = Upper(dir) + "\\", p = Upper(path);
  // The prefix ends in a backslash, so for folder C:\book the path "c:/book/a.tmp" matches (rest
  // "A.TMP"), while "C:\BOOKS\X" and "C:\BOOK\SUB\X" do not.
  if (p.size() <= d.size() || p.compare(0, d.size(), d) != 0) return false;
  std::string rest = p.substr(d.size());
  return rest.find('\\') == std::string::npos && rest != "." && rest != "..";
}

}  // namespace

bool DrvBook_PageName(long machine_id, long page, std::string* out) {
  if (!out || page < 1 || page > kLastPage) return false;
  std::string dir;
  if (!BookDir(machine_id, &dir)) return false;
  char name[32];
  // The first group is always 1: page 7 becomes "\00100007.PMP".
  std::snprintf(name, sizeof name, "\\%03ld%05ld.PMP", 1L, page);
  *out = dir + name;
  return true;
}

long DrvBook_CountPages(long machine_id) {
  long n = 0;
  std::string name;
  while (n < kLastPage && DrvBook_PageName(machine_id, n + 1, &name) && Exists(name)) ++n;
  // Stops at the first gap (pages 1, 2 and 4 count 2); when all 99999 exist it returns 100000.
  return n == kLastPage ? kLastPage + 1 : n;
}

bool DrvBook_NextFreePage(long machine_id, std::string* out) {
  // Returns the first gap, so with pages 1, 2 and 4 an append fills page 3.
  for (long page = 1; page <= kLastPage; ++page) {
    if (!DrvBook_PageName(machine_id, page, out)) return false;
    if (!Exists(*out)) return true;
  }
  return false;
}

int DrvBook_AppendScript(long machine_id, const char* script) {
  std::string dir, page;
  if (!script || !BookDir(machine_id, &dir) || !DrvBook_NextFreePage(machine_id, &page)) return 0;
  FILE* in = crt_fopen(script, "rt");
  if (!in) return 0;
  FILE* out = crt_fopen(page.c_str(), "wt");
  if (!out) {
    std::fclose(in);
    return 0;
  }
  std::string line, key, value;
  bool ok = true;
  while (ReadLine(in, &line)) {
    if (FileValue(line, &key, &value) && IsAbsolute(value)) {
      char copy[MAX_PATH];
      if (VekFile_MakeTempName(dir.c_str(), "", nullptr, copy) == 0) {
        // FALSE lets the copy go over an existing file of that name; when it fails, the temporary
        // name is deleted and the line is kept.
        if (CopyFile(value.c_str(), copy, FALSE)) line = key + " = [" + copy + "]";
        else DeleteFile(copy);
      }
    }
    line += "\n";
    if (std::fputs(line.c_str(), out) < 0) ok = false;
  }
  std::fclose(in);
  if (std::fclose(out) != 0) ok = false;
  // A failed write removes the partial page, so it is never counted or read as a page.
  if (!ok) {
    crt_remove(page.c_str());
    return 0;
  }
  return 1;
}

void DrvBook_DeletePage(long machine_id, const char* page_file) {
  if (!page_file) return;
  std::string dir;
  // When the folder cannot be obtained, only the page file itself is deleted.
  if (BookDir(machine_id, &dir)) {
    if (FILE* in = crt_fopen(page_file, "rt")) {
      std::string line, key, value;
      while (ReadLine(in, &line))
        if (FileValue(line, &key, &value) && InBook(dir, value)) DeleteFile(value.c_str());
      std::fclose(in);
    }
  }
  DeleteFile(page_file);
}

void DrvBook_Clear(long machine_id) {
  std::string dir;
  if (BookDir(machine_id, &dir)) VekDos_DeleteDir(dir.c_str(), 0);
}
