// The printer output stage's run: the collecting pass over one page
// script, then, when a book is complete, the printer book output (or the
// PDF book output of the PDF machine).
#pragma once

#include "driver/printout/prn_pass.h"

// The whole job for the script; the exit status of the stage's programs
// (prn_util.h: done, output failure, PDF failure, stopped or cancelled,
// script unreadable or not a page script).
int DrvPrn_Run(const char* script);

// The program: "--help", one argument (the script) or nothing.
int DrvPrn_Main(int argc, char** argv);
