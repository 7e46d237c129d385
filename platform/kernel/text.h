// CP932 (Shift-JIS) text: conversion at the boundaries, double-byte walking
// and case folding as Windows folds what CP932 holds.
//
// Inside the suite every text is CP932. UTF-8 appears only where text leaves
// or enters the process: file names on disk, the terminal, command-line
// arguments from a shell, fontconfig, CUPS. Conversions never substitute: a
// byte sequence with no counterpart is an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/win_types.h"

// Lead bytes of double-byte characters: 0x81..0x9F, 0xE0..0xFC.
inline bool Kernel_IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Two-byte codes (lead << 8 | trail) drawn full-width: 0x8140..0x9FFC,
// 0xE040..0xEFFC and 0xF040..0xFCFC.
inline bool Kernel_IsFullWidthCode(unsigned code) {
  return (code >= 0x8140 && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEFFC) ||
         (code >= 0xF040 && code <= 0xFCFC);
}

// Byte length of the character starting at text[0] (0 at the terminating
// zero). A lead byte followed by the terminating zero ends the text, so it
// gives 0 as well: no walker ever steps over the zero.
inline size_t Kernel_CharLen(const char* text) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c == 0) return 0;
  if (Kernel_IsLeadByte(c)) return text[1] == 0 ? 0 : 2;
  return 1;
}

// Conversions. nullopt when the input holds a sequence the other side cannot
// represent (sets ERROR_INVALID_NAME when asked through the path layer).
std::optional<std::string> Kernel_Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Kernel_Utf8ToCp932(std::string_view utf8);

// Case folding on whole characters: ASCII, full-width Latin, Greek and
// Cyrillic. A trail byte is never folded ("ア" 83 41 stays apart from
// "ヂ" 83 61). Upper returns the upper-case form of one character given as
// its code (one byte, or lead << 8 | trail).
unsigned Kernel_CharUpper(unsigned code);
unsigned Kernel_CharLower(unsigned code);
// Upper-cases a text in place, character by character.
void Kernel_StrUpper(char* text);
void Kernel_StrLower(char* text);
std::string Kernel_ToUpper(std::string_view text);
// Compares two texts without case (the folding above): <0, 0, >0 in the
// order of their upper-cased bytes.
int Kernel_CompareNoCase(std::string_view a, std::string_view b);
inline bool Kernel_EqualNoCase(std::string_view a, std::string_view b) {
  return Kernel_CompareNoCase(a, b) == 0;
}

// The lines of a text at its line feeds, each without a carriage return
// before the feed; a text that ends with a feed has no empty last line.
std::vector<std::string> Kernel_SplitLines(std::string_view text);

// Opens every main: shell arguments (UTF-8) become CP932 in place (one with
// no CP932 form ends the program with a message naming it); a child
// started by the kernel already has CP932 arguments and an environment mark
// saying so, which is removed here. Standard output and error on a terminal
// are turned into UTF-8; on files and pipes they stay CP932. LC_NUMERIC
// stays "C".
void Kernel_InitProcess(int& argc, char**& argv);

// Starts the kernel inside a host process that is no suite program (a shared
// object's load): unlike Kernel_InitProcess it converts no arguments and
// leaves the host's standard streams and its locale alone. The suite's code
// then runs under KernelCLocale on each thread it is called on.
void Kernel_InitLibrary();

// The current thread runs under the "C" locale while the object lives (the
// suite formats and reads numbers with '.'), and under its own again after.
// For a library's entry points and the threads it starts: the host's locale
// is the host's.
class KernelCLocale {
 public:
  KernelCLocale();
  ~KernelCLocale();
  KernelCLocale(const KernelCLocale&) = delete;
  KernelCLocale& operator=(const KernelCLocale&) = delete;

 private:
  void* previous_;  // the thread's locale_t before
};

// The environment mark the kernel gives children whose arguments are CP932.
inline constexpr const char* kKernelCp932ArgsMark = "VEK_ARGS_CP932";
