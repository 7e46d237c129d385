// One conversion of the Distiller stand-in: the book through Ghostscript
// into a temporary file beside the PDF, renamed into place only when it
// succeeded; Ghostscript's messages of a failure stay in the log.
#pragma once

#include "outside/distiller/distill_command.h"

// 0, or Ghostscript's exit status (1 when it could not be started or a path
// could not be used).
int Distill_Convert(const DistillJob& job);
// A test seam, set by a test program's main (vekdistill never sets it):
// every conversion fails with a log, without Ghostscript.
void Distill_SetFailing(bool fail);
// Ends the conversion running on another thread (its result is then
// nonzero and nothing is put in place).
void Distill_AbortRunning();
