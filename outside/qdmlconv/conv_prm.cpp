/*
 * Reads the spooler's parameter file as "KEY value" lines split at the first blank and keeps the
 * QDML document, the MONOCHROME flag and the metafile folder. Only "QDML", "METAINF", "METAFILE"
 * and "MONOCHROME" are acted on.
 */
#include "outside/qdmlconv/conv_prm.h"

#include <cstdio>
#include <cstdlib>

#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/path_split.h"

namespace {

// The folder of a listed file without its closing separator: the
// converters join names to it with their own "\\".
std::string FolderOf(const std::string& path) {
  std::string folder = Path_Folder(path);
  if (Path_EndsInSeparator(folder)) folder.pop_back();
  return folder;
}

}  // namespace

bool Conv_ReadParams(const char* prm_path, QdmlPrmFile* out, std::string* why) {
  *out = QdmlPrmFile{};
  // A null path fails just like an unreadable file.
  FILE* file = prm_path ? crt_fopen(prm_path, "rb") : nullptr;
  if (!file) {
    if (why) *why = "cannot read the parameter file " + Kernel_UserPath(prm_path ? prm_path : "") + ": " +
                    Kernel_ErrorText(GetLastError());
    return false;
  }
  std::string line;
  std::string inf_folder, emf_folder;
  // Lines are read up to EOF, so a last line without '\n' is still parsed. A key given twice keeps
  // its later value.
  for (int c = 0; c != EOF;) {
    line.clear();
    while ((c = std::fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    // The value is the whole rest after the first blank, so a document path with blanks stays
    // whole. A line without a blank has an empty value.
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (key == "QDML") out->document = value;
    else if (key == "METAINF") inf_folder = FolderOf(value);
    else if (key == "METAFILE") emf_folder = FolderOf(value);
    else if (key == "MONOCHROME") out->monochrome = std::atoi(value.c_str()) != 0;
  }
  std::fclose(file);
  // METAFILE's folder wins over METAINF's. For example, "C:\e\001.EMF" and "C:\m\001.INF" give
  // "C:\e".
  out->folder = !emf_folder.empty() ? emf_folder : inf_folder;
  // Only the first missing item is given as the reason.
  if (why && out->document.empty()) *why = "the parameter file " + Kernel_UserPath(prm_path) + " names no QDML document";
  else if (why && out->folder.empty())
    *why = "the parameter file " + Kernel_UserPath(prm_path) + " names no METAFILE or METAINF folder";
  return !out->document.empty() && !out->folder.empty();
}
