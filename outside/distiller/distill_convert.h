// One conversion of the Distiller stand-in: the book through Ghostscript
// into a temporary file beside the PDF, renamed into place only when it
// succeeded; Ghostscript's messages of a failure stay in the log.
#pragma once

#include "outside/distiller/distill_command.h"

// 0, or Ghostscript's exit status (1 when it could not be started or a path
// could not be used). VEKDISTILL_TEST=fail fails with a log, without
// Ghostscript.
int Distill_Convert(const DistillJob& job);
// Ends the conversion running on another thread (its result is then
// nonzero and nothing is put in place).
void Distill_AbortRunning();
