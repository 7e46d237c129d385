/*
 * Converts names between CP932 and UTF-8. Pure ASCII is copied unchanged, and other text goes
 * through an iconv descriptor kept per thread and per direction. Any invalid, incomplete or
 * irreversible input fails the whole conversion, and nothing is substituted.
 */
#include <iconv.h>

#include <cerrno>

#include "platform/kernel/path_internal.h"

namespace {

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool run(std::string_view in, std::string& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    // Resets the shift state left by the previous call on this thread.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Three output bytes per input byte plus slack is usually enough; on E2BIG the buffer doubles
    // and the conversion resumes where it stopped.
    out.resize(in.size() * 3 + 4);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    while (src_left > 0) {
      size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) {
          size_t used = static_cast<size_t>(dst - out.data());
          out.resize(out.size() * 2);
          dst = out.data() + used;
          dst_left = out.size() - used;
          continue;
        }
        return false;  // never substitute
      }
      // A nonzero count is the number of irreversible conversions.
      if (r != 0) return false;  // irreversible conversions count as failures
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool Kernel_NameToUtf8(std::string_view cp932, std::string& out) {
  if (isAscii(cp932)) {
    out.assign(cp932);
    return true;
  }
  thread_local Converter conv("UTF-8", "CP932");
  return conv.run(cp932, out);
}

bool Kernel_NameToCp932(std::string_view utf8, std::string& out) {
  if (isAscii(utf8)) {
    out.assign(utf8);
    return true;
  }
  thread_local Converter conv("CP932", "UTF-8");
  return conv.run(utf8, out);
}
