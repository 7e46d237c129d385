// The PDF book output of the PDF machine (12003): its pages through the
// Distiller printer into PostScript parts and a PDF.
#pragma once

#include <string>

struct DrvPrnRun;

// The exit status of the run (prn_util.h); the run's keepGoing is cleared
// on a stop.
int DrvPdf_BookOutput(DrvPrnRun& run);

// The PDF machine file: the PDF path, then the job options, 260 bytes each,
// NUL-padded; its first 520 bytes are read, each field up to its first zero.
// False with the problem in words when the file cannot be read, names no
// PDF, or has a field without its zero or with a broken character.
bool DrvPdf_ReadMachineFile(const char* path, std::string* pdf, std::string* options, std::string* problem);
// The same, and a bad file told on standard error, in the trace and in the
// stage's message box.
bool DrvPdf_CheckMachineFile(const char* path, std::string* pdf, std::string* options);
