/*
 * Reads a parameter file into lines and writes a parameter file's text, putting any failure into
 * why. Reading fails once more than 64 KiB has been gathered. Line splitting drops one trailing CR
 * per line, so CR LF and LF files yield the same lines.
 */
#include "raster/params/param_text.h"

#include <memory>

#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"

namespace rastprm {
namespace {
// Parameter files are a few lines; anything far larger is not one.
constexpr long kMaxFileBytes = 64 * 1024;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
}  // namespace

bool ReadLines(const char* path, std::vector<std::string>* lines, std::string* why) {
  // The deleter closes the file on every return below, including the size and read failures.
  std::unique_ptr<FILE, FileCloser> f(crt_fopen(path, "rb"));
  if (!f) {
    *why = std::string("cannot open ") + path + ": " + Kernel_ErrorText(GetLastError());
    return false;
  }
  std::string all;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    all.append(buffer, n);
    // The check runs after each 4096-byte append: exactly 65536 bytes passes, and one byte more
    // fails.
    if (all.size() > kMaxFileBytes) {
      *why = std::string(path) + " is too large for a parameter file";
      return false;
    }
  }
  // fread returning 0 means either end of file or an error; ferror tells the two apart.
  if (std::ferror(f.get())) {
    *why = std::string("cannot read ") + path;
    return false;
  }
  lines->clear();
  size_t start = 0;
  // Example: "a\r\nb" gives "a" and "b"; "a\n" gives only "a", because start reaches the size and
  // no empty last line is added; an empty file gives no lines at all.
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    size_t stop = end == std::string::npos ? all.size() : end;
    size_t len = stop - start;
    if (len && all[start + len - 1] == '\r') --len;
    lines->emplace_back(all, start, len);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

bool WriteText(const char* path, const std::string& text, std::string* why) {
  FILE* f = crt_fopen(path, "w");
  if (!f) {
    *why = std::string("cannot create ") + path;
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Flush and close run even when the write fell short, so the file is closed in every case; ok
  // ends false if any of the three steps failed.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *why = std::string("cannot write ") + path;
  return ok;
}

}  // namespace rastprm
