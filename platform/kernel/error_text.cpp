/*
 * Turns error codes and suite paths into UTF-8 words for user messages. Kernel_ErrorText searches
 * a fixed table of codes in order and falls back to "error N". Kernel_MessageText converts CP932
 * text and escapes only the bytes that cannot be converted. Kernel_UserPath shows a path as the
 * user wrote it and adds the native form that nativeForm finds; it restores the last error around
 * those calls.
 */
#include "platform/kernel/error_text.h"

#include <cstdio>

#include "platform/kernel/errors.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace {

// One entry of the table: a code and the words for it. Several codes may share the same words.
struct CodeText {
  DWORD code;
  const char* text;
};

// Codes the platform layer sets (kernel, window layer, resources, modules).
// The words say what the user meets, not what the call was.
constexpr CodeText kTexts[] = {
    {0, "no error"},
    {1, "the operation is not valid here"},
    {2, "the file does not exist"},
    {3, "the folder does not exist"},
    {4, "too many files are open"},
    {5, "access is denied"},
    {6, "the handle is not valid"},
    {8, "there is not enough memory"},
    {14, "there is not enough memory"},
    {17, "it is on another disk"},
    {18, "there are no more files"},
    {19, "the disk is write-protected"},
    {21, "the device is not ready"},
    {32, "it is in use by another program"},
    {33, "it is in use by another program"},
    {38, "the end of the file was reached"},
    {39, "the disk is full"},
    {50, "the request is not supported"},
    {53, "the network path was not found"},
    {80, "it already exists"},
    {87, "a parameter is not valid"},
    {109, "the pipe has been ended"},
    {112, "the disk is full"},
    {121, "the wait timed out"},
    {122, "the buffer is too small"},
    {123, "the name is not valid"},
    {126, "the module was not found"},
    {127, "the procedure was not found"},
    {131, "the position is before the start of the file"},
    {145, "the folder is not empty"},
    {183, "it already exists"},
    {206, "the name is too long"},
    {223, "the file would exceed the largest file size allowed"},
    {231, "the pipe is busy"},
    {232, "the pipe is being closed"},
    {233, "no process is on the other end of the pipe"},
    {234, "more data is available"},
    {258, "the wait timed out"},
    {259, "there are no more items"},
    {288, "the caller does not own the mutex"},
    {487, "the address is not valid"},
    {536, "the pipe is waiting for a process to open the other end"},
    {1006, "the file is not valid"},
    {1117, "the device could not be read or written"},
    {1159, "the message can be used only with a synchronous call"},
    {1400, "the window handle is not valid"},
    {1407, "the window class was not found"},
    {1408, "the window belongs to another thread"},
    {1410, "the window class already exists"},
    {1411, "the window class does not exist"},
    {1412, "the window class still has windows"},
    {1413, "the index is not valid"},
    {1444, "the thread identifier is not valid"},
    {1460, "the operation timed out"},
    {1812, "the resource data was not found"},
    {1813, "the resource type was not found"},
    {1814, "the resource name was not found"},
    {1816, "there is not enough quota"},
};

// The native path the file calls would use, or the lexical one where a folder
// on the way is missing (the message is about exactly that folder). Empty
// when the text has no native form at all (unknown drive, bad name).
std::string nativeForm(const char* suitePath) {
  // MayCreate lets a path whose last part is missing still map, so a file yet to be written shows
  // its native place.
  if (auto mapped = Kernel_MapPath(suitePath, PathMust::MayCreate)) return *mapped;
  KernelLexicalPath lex;
  // The lexical form is the fallback for a folder that is missing on the way.
  if (Kernel_PathLexical(suitePath, lex)) return lex.exact;
  return {};
}

}  // namespace

std::string Kernel_ErrorText(DWORD code) {
  // A linear search in which the first matching entry wins; code 0 has its own words.
  for (const auto& t : kTexts)
    if (t.code == code) return t.text;
  return "error " + std::to_string(code);
}

std::string Kernel_MessageText(std::string_view cp932) {
  // The whole text is tried at once first; the slower walk below runs only when that fails.
  if (auto whole = Kernel_Cp932ToUtf8(cp932)) return *whole;
  std::string out;
  size_t i = 0;
  while (i < cp932.size()) {
    // A lead byte takes its trail with it only when a next byte exists. A lead byte at the very
    // end is tried alone.
    size_t len = Kernel_IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    if (auto one = Kernel_Cp932ToUtf8(cp932.substr(i, len))) {
      out += *one;
    } else {
      // Escape the first byte only: the next one may start a good character.
      char hex[5];
      // hex holds four characters, such as "\x81", plus the terminating zero.
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(cp932[i]));
      out += hex;
      // Resetting len to 1 escapes just the lead of a bad pair; its trail is then tried as a
      // character of its own.
      len = 1;
    }
    i += len;
  }
  return out;
}

std::string Kernel_UserPath(const char* suitePath) {
  if (suitePath == nullptr) return "(no path)";
  // The conversion and mapping below may change the last error, so it is saved here and put back
  // afterwards.
  const DWORD saved = GetLastError();
  std::string shown = Kernel_MessageText(suitePath);
  std::string native = nativeForm(suitePath);
  SetLastError(saved);
  // The native form is added only when it exists and differs from what is shown, so a path already
  // in native form appears once.
  if (!native.empty() && native != shown) shown += " (" + native + ")";
  return shown;
}
