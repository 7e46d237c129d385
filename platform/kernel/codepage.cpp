/*
 * Converts text in a numbered code page to UTF-8 with glibc's iconv. IconvName picks the converter
 * name; all-ASCII input is returned unchanged, and other input goes through iconv into a buffer
 * that grows as needed. Bytes iconv rejects either fail the whole call or, when the caller passes
 * a counter, become U+FFFD one byte at a time.
 */
#include "platform/kernel/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace {

// glibc's names of the Windows code pages: "CP932" keeps 0x5C a backslash,
// as Windows reads it.
std::string IconvName(int code_page) {
  switch (code_page) {
    case 65001: return "UTF-8";
    case 936: return "GBK";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    case 850: return "IBM850";
    case 437: return "IBM437";
    default: return "CP" + std::to_string(code_page);
  }
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::optional<std::string> Kernel_CodePageToUtf8(int code_page, std::string_view bytes,
                                                 size_t* replaced) {
  const std::string name = IconvName(code_page);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // This check comes after iconv_open, so an unknown code page gives nullopt even for plain ASCII.
  if (IsAscii(bytes)) {
    iconv_close(cd);
    return std::string(bytes);
  }
  std::string out(bytes.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(bytes.data());
  size_t src_left = bytes.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  bool ok = true;
  while (src_left > 0) {
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    // A result other than -1 means all remaining input was converted.
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL (a sequence cut at the end): one byte is replaced.
    if (!replaced) {
      ok = false;
      break;
    }
    // Makes room for the three bytes of U+FFFD before they are written.
    if (dst_left < 3) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
    }
    static const char kReplacement[] = "\xEF\xBF\xBD";
    for (int i = 0; i < 3; ++i) *dst++ = kReplacement[i];
    dst_left -= 3;
    // Adds to the caller's count, which is never reset here, so repeated calls accumulate.
    ++*replaced;
    ++src;
    --src_left;
    // Clears the converter's shift state after the skipped byte, so a partial sequence does not
    // carry over; each byte of a sequence cut at the end becomes its own U+FFFD.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}
