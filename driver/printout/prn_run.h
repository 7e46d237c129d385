// The printer output stage's run: the collecting pass over one page
// script, then, when a book is complete, the printer book output (or the
// PDF book output of the PDF machine).
#pragma once

// The whole job for the script; the exit status of the stage's programs
// (prn_util.h: done, output failure, PDF failure, stopped or cancelled).
int DrvPrn_Run(const char* script);

// The program: "--help", one argument (the script) or nothing.
int DrvPrn_Main(int argc, char** argv);

// The drawing codes every pass handles alike: PAINT and DRAFT lines, IMAGE
// records; other codes do nothing.
void DrvPrn_Draw(int code, const void* record, const char* line);
