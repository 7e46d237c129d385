/*
 * Keeps the per-process list of PostScript part files for one book in g_parts. PartsBegin resets
 * the list, each PartsNewName adds a made file in the book's folder, PartsMerge turns the list
 * into the book, and PartsEnd deletes whatever the list still names. The list persists between
 * calls, so a book's calls must run PartsBegin first and PartsEnd last.
 */
#include "driver/printout/pdf/pdf_parts.h"

#include <cstdio>
#include <string>

#include "driver/printout/pdf/pdf_temp_name.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"

namespace {

struct PartList {
  std::string book;    // Windows text
  std::string folder;  // the book's folder
  std::vector<std::string> parts;
};

PartList g_parts;

}  // namespace

void VekPdf_PartsBegin(const char* book_path) {
  g_parts = PartList{};
  g_parts.book = book_path ? book_path : "";
  g_parts.folder = Path_Folder(g_parts.book);
}

int VekPdf_PartsNewName(char* out) {
  if (!out || g_parts.book.empty()) return -9702;
  int rc = VekFile_MakeTempName(g_parts.folder.c_str(), "PG", "PS", out);
  // Only a file that was made is listed, so the merge and the end never see a failed name.
  if (rc == 0) g_parts.parts.push_back(out);
  return rc;
}

const std::vector<std::string>& VekPdf_Parts() { return g_parts.parts; }

std::string VekPdf_WrapperText(const std::vector<std::string>& native_parts) {
  // Each part runs between save and restore, so what one part defines does not stay for the next.
  std::string text = "/prun { /mysave save def dup = flush RunFile clear cleardictstack mysave restore } def\n\n";
  for (const std::string& part : native_parts) {
    text += "(";
    for (char c : part) {
      if (c == '\\' || c == '(' || c == ')') text += '\\';
      text += c;
    }
    text += ") prun\n";
  }
  return text;
}

int VekPdf_PartsMerge() {
  if (g_parts.parts.empty()) return 0;
  const char* book = g_parts.book.c_str();
  // The part becomes the book, so the list is emptied and PartsEnd has nothing left to delete.
  if (g_parts.parts.size() == 1) {
    DeleteFile(book);
    if (!MoveFile(g_parts.parts[0].c_str(), book)) return -1;
    g_parts.parts.clear();
    return 0;
  }
  // Ghostscript reads the wrapper's paths itself: they are native.
  std::vector<std::string> native;
  for (const std::string& part : g_parts.parts) {
    auto mapped = Kernel_MapPath(part, PathMust::Exist);
    if (!mapped) return -1;
    native.push_back(*mapped);
  }
  std::string text = VekPdf_WrapperText(native);
  FILE* file = crt_fopen(book, "wb");
  if (!file) return -1;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = (std::fclose(file) == 0) && ok;
  return ok ? 0 : -1;
}

void VekPdf_PartsEnd() {
  for (const std::string& part : g_parts.parts) DeleteFile(part.c_str());
  g_parts = PartList{};
}
