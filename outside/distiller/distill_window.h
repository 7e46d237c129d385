// The Distiller stand-in's window: class "Distiller", top level, hidden.
// A WM_COPYDATA command ("CmdL" text or "sniD" block) is copied and taken
// at once; a worker converts the commands one at a time and sends each
// sender the answer ("elad" with the result). WM_CLOSE ends the program,
// a conversion in hand unanswered.
#pragma once

// Runs the window until it is closed; the program's exit status.
int Distill_Serve();
// A test seam, set by a test program's main before Distill_Serve (vekdistill
// never sets it): the program ends when a command arrives, unanswered, as a
// Distiller that crashes does.
void Distill_SetDieOnCommand(bool die);
