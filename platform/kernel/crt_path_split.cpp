// _splitpath and _makepath, double-byte aware with both separators.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/kernel/text.h"

namespace {

bool isSeparatorAt(const char* s, size_t i) { return s[i] == '\\' || s[i] == '/'; }

// Copies [from, from + len) into out (capacity bytes with the zero), cut
// at a whole character when it does not fit.
void copyPart(char* out, size_t capacity, const char* from, size_t len) {
  if (!out) return;
  size_t take = 0;
  while (take < len) {
    size_t c = Kernel_CharLen(from + take);
    if (c == 0 || take + c > len || take + c > capacity - 1) break;
    take += c;
  }
  std::memcpy(out, from, take);
  out[take] = 0;
}

}  // namespace

void crt_splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  if (drive) *drive = 0;
  if (dir) *dir = 0;
  if (fname) *fname = 0;
  if (ext) *ext = 0;
  if (!path) return;
  size_t len = std::strlen(path);
  size_t start = 0;
  if (len >= 2 && path[1] == ':' && !Kernel_IsLeadByte(static_cast<unsigned char>(path[0]))) {
    copyPart(drive, CRT_MAX_DRIVE, path, 2);
    start = 2;
  }
  // The last separator and the last dot after it, walking whole characters.
  size_t name_at = start;
  size_t dot = std::string::npos;
  size_t i = start;
  while (i < len) {
    size_t c = Kernel_CharLen(path + i);
    if (c == 0) {
      len = i;  // a dangling lead byte ends the text
      break;
    }
    if (c == 1 && isSeparatorAt(path, i)) {
      name_at = i + 1;
      dot = std::string::npos;
    } else if (c == 1 && path[i] == '.') {
      dot = i;
    }
    i += c;
  }
  copyPart(dir, CRT_MAX_DIR, path + start, name_at - start);
  size_t name_end = dot == std::string::npos ? len : dot;
  copyPart(fname, CRT_MAX_FNAME, path + name_at, name_end - name_at);
  if (dot != std::string::npos) copyPart(ext, CRT_MAX_EXT, path + dot, len - dot);
}

void crt_makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  std::string out;
  if (drive && *drive) {
    out += drive[0];
    out += ':';
  }
  if (dir && *dir) {
    out += dir;
    // Ends with a separator unless its last byte is a trail byte.
    size_t i = 0, last = 0;
    while (dir[i]) {
      size_t c = Kernel_CharLen(dir + i);
      if (c == 0) break;
      last = i;
      i += c;
    }
    bool ends_sep = (i - last == 1) && (dir[last] == '\\' || dir[last] == '/');
    if (!ends_sep) out += '\\';
  }
  if (fname) out += fname;
  if (ext && *ext) {
    if (ext[0] != '.') out += '.';
    out += ext;
  }
  // The caller's buffer holds MAX_PATH bytes: a longer path is refused
  // rather than cut into another name.
  if (out.size() > static_cast<size_t>(MAX_PATH - 1)) {
    path[0] = 0;
    errno = ERANGE;
    return;
  }
  std::memcpy(path, out.c_str(), out.size() + 1);
}
