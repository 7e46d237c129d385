/*
 * Turns a path into a reason it cannot be read, in English or Japanese. WhyNot checks in order: a
 * null or empty name, the attribute lookup, a folder, then a real open for reading. It keeps the
 * last error of whichever call failed. The two reason functions turn that answer into text, an
 * empty string meaning the file opens, and Kernel_WhyNotRead builds on the English one so that it
 * never returns empty.
 */
#include "platform/kernel/file_reason.h"

#include <cstdio>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

namespace {

enum class Unreadable { kNo, kNoName, kFolder, kError };

// Why the file cannot be read, and the error code of a failed call.
Unreadable WhyNot(const char* suitePath, DWORD* code) {
  if (!suitePath || !*suitePath) return Unreadable::kNoName;
  const DWORD attributes = GetFileAttributes(suitePath);
  // code is written only on kError, so callers start it at 0.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *code = GetLastError();
    return Unreadable::kError;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Unreadable::kFolder;
  // The attributes do not show whether reading is allowed, so the file is opened and closed at
  // once.
  FILE* file = crt_fopen(suitePath, "rb");
  if (!file) {
    *code = GetLastError();
    return Unreadable::kError;
  }
  std::fclose(file);
  return Unreadable::kNo;
}

// Japanese words for the codes a file that cannot be opened gives.
std::string ErrorWords(DWORD code) {
  const char8_t* words = nullptr;
  switch (code) {
    case 2: words = u8"ファイルがありません"; break;
    case 3: words = u8"フォルダがありません"; break;
    case 5: words = u8"アクセスが拒否されました"; break;
    case 21: words = u8"デバイスの準備ができていません"; break;
    case 32:
    case 33: words = u8"ほかのプログラムが使用中です"; break;
    case 53: words = u8"ネットワークパスが見つかりません"; break;
    case 123: words = u8"名前が正しくありません"; break;
    case 206: words = u8"名前が長すぎます"; break;
    // Any code without a case gives the prefix and the decimal number: 87 gives "エラー 87".
    default: return reinterpret_cast<const char*>(u8"エラー ") + std::to_string(code);
  }
  // The u8 literals are char8_t, so they are reinterpreted as char to build a std::string of the
  // same UTF-8 bytes.
  return reinterpret_cast<const char*>(words);
}

}  // namespace

std::string Kernel_WhyUnreadable(const char* suitePath) {
  DWORD code = 0;
  switch (WhyNot(suitePath, &code)) {
    case Unreadable::kNoName: return "no file was named";
    case Unreadable::kFolder: return "it is a folder";
    case Unreadable::kError: return Kernel_ErrorText(code);
    // kNo leaves the switch and reaches the empty string.
    case Unreadable::kNo: break;
  }
  return {};
}

std::string Kernel_WhyUnreadableWords(const char* suitePath) {
  DWORD code = 0;
  switch (WhyNot(suitePath, &code)) {
    case Unreadable::kNoName: return reinterpret_cast<const char*>(u8"ファイルが指定されていません");
    case Unreadable::kFolder: return reinterpret_cast<const char*>(u8"フォルダです");
    case Unreadable::kError: return ErrorWords(code);
    case Unreadable::kNo: break;
  }
  return {};
}

std::string Kernel_WhyNotRead(const char* suitePath) {
  std::string why = Kernel_WhyUnreadable(suitePath);
  // A read already failed but the file opens now, so a fixed phrase keeps the result non-empty.
  return why.empty() ? "it could not be read" : why;
}
