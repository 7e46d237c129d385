/*
 * Makes one pass over whole characters, recording the last separator and the last dot after it.
 * The drive, folder, name and extension are then cut at those positions. The other functions
 * rebuild their results from these parts.
 */
#include "platform/kernel/path_split.h"

#include "platform/kernel/text.h"

PathParts Path_Split(std::string_view path) {
  // Walk whole characters so a trail byte 0x5C is never taken for "\".
  std::string text(path);
  size_t end = 0, last_sep = std::string::npos, last_dot = std::string::npos;
  // The walk stops where Kernel_CharLen gives 0, so end may fall short of path.size(). All slices
  // below use end.
  while (size_t step = Kernel_CharLen(text.c_str() + end)) {
    if (step == 1) {
      char c = text[end];
      if (c == '\\' || c == '/') {
        last_sep = end;
        // A dot before the last separator belongs to a folder, as in "a.b\c", whose name is "c"
        // with no extension.
        last_dot = std::string::npos;
      } else if (c == '.') {
        last_dot = end;
      }
    }
    end += step;
  }
  PathParts parts;
  size_t start = 0;
  // For "C:\a\b.txt", the drive is "C:", the folder "\a\", the name "b" and the extension ".txt".
  if (end >= 2 && text[1] == ':' && static_cast<unsigned char>(text[0]) < 0x80) {
    parts.drive = text.substr(0, 2);
    start = 2;
  }
  size_t name_start = start;
  if (last_sep != std::string::npos && last_sep >= start) {
    parts.dir = text.substr(start, last_sep + 1 - start);
    name_start = last_sep + 1;
  }
  if (last_dot != std::string::npos && last_dot >= name_start) {
    // ".profile" gives an empty name and the extension ".profile".
    parts.name = text.substr(name_start, last_dot - name_start);
    parts.ext = text.substr(last_dot, end - last_dot);
  } else {
    parts.name = text.substr(name_start, end - name_start);
  }
  return parts;
}

std::string Path_Folder(std::string_view path) {
  PathParts parts = Path_Split(path);
  return parts.drive + parts.dir;
}

std::string Path_WithExt(std::string_view path, std::string_view ext) {
  if (path.empty()) return "";
  PathParts parts = Path_Split(path);
  std::string out = parts.drive + parts.dir + parts.name;
  if (!ext.empty() && ext[0] != '.') out += '.';
  out += ext;
  return out.size() < static_cast<size_t>(MAX_PATH) ? out : "";
}

std::string Path_FileName(std::string_view path) {
  PathParts parts = Path_Split(path);
  return parts.name + parts.ext;
}

size_t Path_NameStart(std::string_view path) {
  PathParts parts = Path_Split(path);
  return parts.drive.size() + parts.dir.size();
}

bool Path_EndsInSeparator(std::string_view path) {
  const std::string text(path);
  bool separator = false;
  for (size_t at = 0; size_t step = Kernel_CharLen(text.c_str() + at); at += step)
    separator = step == 1 && (text[at] == '\\' || text[at] == '/');
  return separator;
}
