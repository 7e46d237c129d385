// What the converter programs share: reading the input, messages on the
// standard streams (UTF-8 lines), switch parsing, saving the drawing and
// writing exchange files whole.
#pragma once

#include <string>

#include "outside/xchgcad/dxf_convert.h"
#include "platform/kernel/program_usage.h"

// "PROGRAM: error: MESSAGE" (kind "error" / "warning") as one UTF-8 line on
// standard error; a summary (kind empty) goes to standard output.
void Dxf_Message(const char* program, const char* kind, const std::string& utf8);

// A fault of the command line: the message line, then the program's usage,
// on standard error. kDxfUsage.
int Dxf_UsageError(const KernelProgram& program, const std::string& utf8);

// The whole file at a suite path (CP932). kDxfDone, or kDxfUnreadable with a
// message in `error` (UTF-8).
int Dxf_ReadInput(const std::string& path, std::string* bytes, std::string* error);

// Converts `in` into the drawing `out` and saves it (temporary name,
// rename). On failure, when `remove_on_failure`, no file is left at `out`.
int Dxf_RunConversion(const char* program, const std::string& in, const std::string& out,
                      const DxfConvertOptions& options, bool remove_on_failure);

// A whole C-locale number ("2e-05" included); false when it is not one.
bool Dxf_ParseNumber(const std::string& text, double* value);

// Writes bytes to a file whole: a temporary name beside it, renamed over it.
// False with the system's words in `error`.
bool Dxf_WriteWhole(const std::string& path, const std::string& bytes, std::string* error);

// The UTF-8 form of a CP932 argument for messages.
std::string Dxf_ArgText(const std::string& cp932);

// Whether $VEK_ROOT is set (fonts, fill patterns and paint colours come from it).
bool Dxf_HaveRoot(const char* program);
