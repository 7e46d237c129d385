// What the stage says to Distiller: the command text (Distiller 4 and
// later), the old 524-byte command block, and the kinds of the WM_COPYDATA
// messages that carry them and the answer.
#pragma once

#include <cstddef>
#include <string>

enum : unsigned long {
  kPdfCopyCommandText = 0x4C646D43,   // "CmdL"
  kPdfCopyCommandBlock = 0x44696E73,  // "sniD"
  kPdfCopyAnswer = 0x64616C65,        // "elad": first 32-bit value is the result
};

inline constexpr size_t kPdfCommandBlockSize = 524;

// " /Q", then " /O \"pdf\"", " /J \"options\"" when given, then " \"ps\"".
std::string VekPdf_CommandText(const char* ps_path, const char* job_options, const char* pdf_path);
// 0 at 0, the quoted PostScript path at 4 (260 bytes), the quoted PDF path
// at 264 (260 bytes, empty without one). Paths too long for their field
// are cut on a character.
void VekPdf_CommandBlock(const char* ps_path, const char* pdf_path, unsigned char out[kPdfCommandBlockSize]);
