/*
 * Builds the two request forms for the PDF converter: a switch string that starts with " /Q" and
 * adds output and job-options switches when they are given, and a zeroed 524-byte block of quoted
 * paths at fixed offsets.
 */
#include "driver/printout/pdf/pdf_commands.h"

#include <cstring>

#include "platform/print/devmode.h"

std::string VekPdf_CommandText(const char* ps_path, const char* job_options, const char* pdf_path) {
  std::string text = " /Q";
  if (pdf_path && *pdf_path) text += std::string(" /O \"") + pdf_path + "\"";
  if (job_options && *job_options) text += std::string(" /J \"") + job_options + "\"";
  text += std::string(" \"") + (ps_path ? ps_path : "") + "\"";
  return text;
}

void VekPdf_CommandBlock(const char* ps_path, const char* pdf_path, unsigned char out[kPdfCommandBlockSize]) {
  std::memset(out, 0, kPdfCommandBlockSize);
  auto quoted = [](const char* path) { return std::string("\"") + (path ? path : "") + "\""; };
  // The path with its quotes goes into 260 bytes from offset 4, and bytes 0 to 3 stay zero from
  // the memset.
  Prn_CopyText(reinterpret_cast<char*>(out + 4), 260, quoted(ps_path));
  if (pdf_path && *pdf_path) Prn_CopyText(reinterpret_cast<char*>(out + 264), 260, quoted(pdf_path));
}
