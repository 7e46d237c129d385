// Distiller: where it is installed, its version, its start and close, and
// the conversion of a PostScript book into a PDF (one command sent to its
// window, the answer awaited on a window of our own).
#pragma once

#include <cstddef>

// The App Paths entry of AcroDist.exe. 0; -1 no key; -2 no value.
int VekPdf_DistillerPath(char* out, size_t size);
// The "FileVersion" text of a program's version block (mode 1).
// 0; -9560 no path; -1 no version block.
int VekFile_Version(const char* path, int mode, char* out, size_t size);
// Distiller's major version; -1 when its path or version cannot be read.
int VekPdf_DistillerVersion();
// Starts Distiller (with the command line when given) and waits until it
// takes input, with `wait` until it ends. 0 (with `wait` also when it ended
// without ever taking input); -1/-2 no path; -3 not started.
int VekPdf_DistillerStart(const char* command_line, int wait, int show);
// Asks the window of class "Distiller" to close and waits up to 10 s for its
// process. 0, or -19004 when there is no such window.
int VekPdf_Close();

// Sends the conversion command and waits for Distiller's answer (-99 when it
// ended or closed without answering). A failed conversion whose log exists
// offers the log, which is deleted afterwards. The send result: 0 sent,
// -19000 no PostScript path, -8 no command, -5 no Distiller window, -6 no
// answer window, -9 no watcher thread.
int VekPdf_Convert(const char* ps_path, const char* job_options, const char* pdf_path, long* answer);

// The log beside the PDF (or the PostScript book without one): the same
// path with the extension "LOG".
void VekPdf_LogPath(const char* ps_path, const char* pdf_path, char* out, size_t size);
