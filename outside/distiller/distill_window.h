// The Distiller stand-in's window: class "Distiller", top level, hidden.
// A WM_COPYDATA command ("CmdL" text or "sniD" block) is copied and taken
// at once; a worker converts the commands one at a time and sends each
// sender the answer ("elad" with the result). WM_CLOSE ends the program,
// a conversion in hand unanswered.
//
// VEKDISTILL_TEST (tests): "die" ends the program when a command arrives,
// unanswered; "fail" fails every conversion with a log; "slow" answers
// after a pause.
#pragma once

// Runs the window until it is closed; the program's exit status.
int Distill_Serve();
