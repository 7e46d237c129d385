// Why a file named in a message cannot be read, for the words after its path.
#pragma once

#include <string>

// Why a suite path (CP932) names no file to read, in words that end a
// message ("the file does not exist", "it is a folder", "access is
// denied"); empty when it is a file that opens for reading.
std::string Kernel_WhyUnreadable(const char* suitePath);
// The same words for a file a read has already failed on: never empty ("it
// could not be read" when the file opens now).
std::string Kernel_WhyNotRead(const char* suitePath);
// The same reason in Japanese (UTF-8), for a box the operator reads
// ("ファイルがありません", "フォルダです", "アクセスが拒否されました"); empty
// when it is a file that opens for reading.
std::string Kernel_WhyUnreadableWords(const char* suitePath);
