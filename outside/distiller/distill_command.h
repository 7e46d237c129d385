// The Distiller stand-in's commands: what a WM_COPYDATA command (or the
// program's own arguments) asks for, and the Ghostscript argument vector
// that carries it out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Kinds of the WM_COPYDATA blocks, as the callers send them.
enum : unsigned long {
  kDistillCommandText = 0x4C646D43,   // "CmdL": command text with its NUL
  kDistillCommandBlock = 0x44696E73,  // "sniD": 524 bytes, quoted paths at 4 and 264
  kDistillAnswer = 0x64616C65,        // "elad": the 32-bit result
};
inline constexpr size_t kDistillBlockSize = 524;

// One conversion; paths are the caller's Windows texts.
struct DistillJob {
  std::string postscript;  // the book
  std::string pdf;         // empty: the book's name with ".pdf"
  std::string jobOptions;  // empty: none
};

// "/Q", "/O pdf", "/J options", then the book, split by the Windows rules
// (quotes, backslashes). False without a book or with an option lacking
// its value.
bool Distill_ParseArguments(const std::vector<std::string>& args, DistillJob* job);
bool Distill_ParseCommandText(const char* text, size_t size, DistillJob* job);
bool Distill_ParseBlock(const void* bytes, size_t size, DistillJob* job);

// The PDF the job writes: its /O, else the book with ".pdf".
std::string Distill_PdfPath(const DistillJob& job);
// The log of a failed conversion: the PDF path with the extension "LOG".
std::string Distill_LogPath(const DistillJob& job);

// Ghostscript's pdfwrite for native paths: safe mode, reading allowed only
// in the book's folder (where its parts lie), the job options run first.
std::vector<std::string> Distill_GsArguments(const std::string& book, const std::string& output,
                                             const std::string& job_options);
